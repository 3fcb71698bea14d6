// Writes the program's icon as one PNG file a size into the folder given, named
// as the hicolor icon theme lays them out: 16x16/apps/ID.png and so on; given a
// third name, all sizes once more into that Windows icon file. The Windows
// program carries packaging/windows/bitloom.ico, made so, since a cross build
// cannot run this tool.

#include "gui/main/uMainGlyphs.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <cstdio>

namespace {

void AppendLittleEndian(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
}

// An icon file whose images are PNG streams, as Windows reads them since
// Vista: a six-byte header, one sixteen-byte entry per size, then the images.
QByteArray IconFile()
{
    QList<QByteArray> images;
    for (int size : ProgramIconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ProgramIconImage(size).save(&buffer, "PNG");
        images.append(png);
    }
    QByteArray out;
    AppendLittleEndian(out, 0, 2);
    AppendLittleEndian(out, 1, 2);
    AppendLittleEndian(out, static_cast<std::uint32_t>(images.size()), 2);
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = ProgramIconSizes.at(static_cast<std::size_t>(i));
        const auto side = static_cast<std::uint32_t>(size >= 256 ? 0 : size); // 0 means 256
        AppendLittleEndian(out, side, 1);
        AppendLittleEndian(out, side, 1);
        AppendLittleEndian(out, 0, 1);  // no palette
        AppendLittleEndian(out, 0, 1);  // reserved
        AppendLittleEndian(out, 1, 2);  // colour planes
        AppendLittleEndian(out, 32, 2); // bits a pixel
        const auto length = static_cast<std::uint32_t>(images.at(i).size());
        AppendLittleEndian(out, length, 4);
        AppendLittleEndian(out, offset, 4);
        offset += length;
    }
    for (const QByteArray& image : images)
        out.append(image);
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER APPLICATION-ID [ICON-FILE.ico]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString id = QString::fromLocal8Bit(argv[2]);
    for (int size : ProgramIconSizes) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, id);
        const QString temporary = file + QStringLiteral(".tmp");
        if (!QDir().mkpath(dir) || !ProgramIconImage(size).save(temporary, "PNG") ||
            !(QFile::remove(file), QFile::rename(temporary, file))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    if (argc == 3)
        return 0;
    QSaveFile icon(QString::fromLocal8Bit(argv[3]));
    if (!icon.open(QIODevice::WriteOnly) || icon.write(IconFile()) < 0 || !icon.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(icon.fileName()));
        return 1;
    }
    return 0;
}
