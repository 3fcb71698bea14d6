#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/DesktopServices.h"
#include "viewer/uMain.h"
#include "viewer/uMainGlyphs.h"
#include "viewer/uMainInput.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (AsksForTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        return PrintStartText(ReadCommandLine(QCoreApplication::arguments()));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bitloom"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationVersion(QStringLiteral("4.02"));
    // Ties the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(BITLOOM_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());

    const StartRequest start = ReadCommandLine(QApplication::arguments());
    if (start.exitCode)
        return PrintStartText(start);

    bitloom::MessageBoxErrorReporter errors;
    bitloom::QtFileDialogs dialogs;
    bitloom::DesktopUrlLauncher launcher;
    bitloom::MessageBoxConfirmer confirmer;
    bitloom::Services services{errors, dialogs, launcher, confirmer};

    Program program(services);
    program.ShowMainWindow();
    if (start.file)
        program.Form1().OpenWhenActivated(*start.file);
    return QApplication::exec();
}
