#include "app/CommandLine.h"
#include "app/Program.h"
#include "gui/main/uMain.h"
#include "gui/main/uMainInput.h"
#include "gui/platform/DesktopServices.h"
#include "platform/StandardStreams.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before Qt opens anything: a dump opened later must never take the number
    // of a closed standard stream and receive the program's messages.
    if (!bitloom::GuardStandardStreams())
        return 1;
    if (AsksForTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        return PrintStartText(ReadCommandLine(QCoreApplication::arguments()));
    }

    QApplication app(argc, argv);
    Program::PrepareApplication();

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
