#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for: a dump to open once the main window is up,
// or only a text to print (help, version, a mistake) and an exit code.
struct StartRequest {
    std::optional<QString> file; // absolute
    std::optional<int> exitCode;
    QString text;
};

StartRequest ReadCommandLine(const QStringList& arguments);

// Whether the command line asks only for help or the version, which are
// answered without a display.
bool AsksForTextOnly(int argc, const char* const* argv);

// Prints the request's text where it belongs; returns its exit code.
int PrintStartText(const StartRequest& request);
