/*
 * Carries out the desktop side of a link: reports the default browser's registered command, and
 * starts a command line as a detached program.
 */
#include "gui/info/BrowserProgram.h"

#include "platform/DefaultBrowser.h"

#include <QProcess>
#include <QString>

namespace bitloom {

std::optional<std::string> DesktopBrowserProgram::RegisteredCommand()
{
    return DefaultBrowserCommand();
}

void DesktopBrowserProgram::Start(const std::string& commandLine)
{
    // Quoting keeps a program path with spaces as one argument; an empty line gives no arguments,
    // so nothing starts.
    QStringList arguments = QProcess::splitCommand(QString::fromStdString(commandLine));
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    QProcess::startDetached(program, arguments);
}

} // namespace bitloom
