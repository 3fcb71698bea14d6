// Prints the family the windows ask for and, on the next line, the family the
// font database gives for it, so that the install test can see whether the
// fonts the package depends on are the ones the forms were laid out for.

#include "gui/platform/FormFont.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    const QGuiApplication application(argc, argv);
    const QFont font = bitloom::FormFont();
    std::printf("%s\n%s\n", font.family().toUtf8().constData(), QFontInfo(font).family().toUtf8().constData());
    return 0;
}
