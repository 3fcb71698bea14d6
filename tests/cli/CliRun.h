#pragma once

#include "support/TempDir.h"

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

// What a run of bitloom-cli left: its exit status and what it wrote.
struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs bitloom-cli with the arguments (quoted as the shell wants them) in the
// folder, as a user would from a shell there.
inline CliResult RunCli(const TempDir& dir, const std::string& arguments)
{
    const std::string out = (dir / "stdout.txt").string();
    const std::string err = (dir / "stderr.txt").string();
    const std::string command = "cd \"" + dir.Path().string() + "\" && \"" BITLOOM_CLI "\" " + arguments + " >\"" +
                                out + "\" 2>\"" + err + "\" </dev/null";
    const int raw = std::system(command.c_str());
    CliResult result;
#ifdef _WIN32
    result.status = raw;
#else
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    result.out = FileText(out);
    result.err = FileText(err);
    return result;
}
