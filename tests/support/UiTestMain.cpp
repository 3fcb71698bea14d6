// Runs the window tests inside one QApplication on the offscreen platform.

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef _WIN32
    // The offscreen platform knows only the fonts of its one folder: the
    // forms' Windows face is measured as the Wine test prefix draws it.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
#endif
    QApplication::setApplicationName(QStringLiteral("Bitloom"));
    return RUN_ALL_TESTS();
}
