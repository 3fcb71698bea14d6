#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace bitloom {

// File names cross between Qt and the core in the system's own encoding:
// UTF-16 on Windows, the locale's bytes elsewhere.
inline std::filesystem::path ToPath(const QString& text)
{
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

inline QString ToQString(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace bitloom
