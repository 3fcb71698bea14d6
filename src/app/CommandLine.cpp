/*
 * Turns the program's arguments into a StartRequest: either a dump path to open once the window is
 * up, or a text with an exit code. AsksForTextOnly scans the raw argv before any QApplication
 * exists, so help and version need no display. PrintStartText then writes the text to stdout for
 * code 0 and to stderr otherwise.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

#include <cstdio>
#include <cstring>

StartRequest ReadCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Finds, shows and replaces the pictures in a phone's full-flash dump."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A dump (*.bin, *.bif) to open at start."),
                                 QStringLiteral("[file]"));
    // A parse failure ends the run with exit code 2 and prints the error followed by the help
    // text.
    if (!parser.parse(arguments))
        return {std::nullopt, 2, parser.errorText() + QLatin1Char('\n') + parser.helpText()};
    if (parser.isSet(help))
        return {std::nullopt, 0, parser.helpText()};
    if (parser.isSet(version))
        return {std::nullopt, 0, QStringLiteral("bitloom " BITLOOM_VERSION "\n")};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return {std::nullopt, 2, QStringLiteral("Only one file can be opened.\n") + parser.helpText()};
    // With no file the request is empty, with neither file nor exit code, so main only shows the
    // window.
    if (files.isEmpty())
        return {};
    // A file manager may hand over a file: address instead of a path.
    QString path = files.front();
    if (path.startsWith(QStringLiteral("file:")))
        path = QUrl(path).toLocalFile();
    // Relative to the folder the program was started in: the open dialog moves
    // the current folder later.
    return {QDir::current().absoluteFilePath(path), std::nullopt, {}};
}

bool AsksForTextOnly(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // After "--" every argument is a file name, even "-h", so the scan stops there.
        if (std::strcmp(arg, "--") == 0)
            return false;
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(arg, option) == 0)
                return true;
    }
    return false;
}

int PrintStartText(const StartRequest& request)
{
    // A request without an exit code counts as success, and its text goes to stdout.
    const int code = request.exitCode.value_or(0);
    std::fputs(request.text.toLocal8Bit().constData(), code == 0 ? stdout : stderr);
    return code;
}
