// Writes the program's icon as one PNG file a size into the folder given, named
// as the hicolor icon theme lays them out: 16x16/apps/ID.png and so on.

#include "viewer/uMainGlyphs.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER APPLICATION-ID\n", argv[0]);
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
    return 0;
}
