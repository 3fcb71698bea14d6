#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <ostream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <sys/wait.h>
#endif

// What a run of bitloom-cli left: its exit status and what it wrote.
struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// How a try to start a child process went: started, or the system's error.
struct CliStart {
    bool started = false;
    unsigned long error = 0;
};

// Starts a child, trying again a few times, a short pause apart, while the
// start fails with an error that mayPass says can go away by itself. Only the
// start is tried again: a child that ran is never run twice, whatever it did.
// Each new try is told on log, so that a run that needed one says so.
inline CliStart StartRetrying(const std::function<CliStart()>& start, const std::function<bool(unsigned long)>& mayPass,
                              const std::function<void()>& pause, std::ostream& log, const std::string& program)
{
    constexpr int Tries = 5;
    CliStart attempt = start();
    for (int tried = 1; !attempt.started && tried < Tries && mayPass(attempt.error); ++tried) {
        log << "[ RETRY    ] " << program << " did not start (error " << attempt.error << "); try " << tried + 1
            << " of " << Tries << '\n';
        pause();
        attempt = start();
    }
    return attempt;
}

#ifdef _WIN32

// Wine, not the program, is at fault when it fails a start with an internal
// error of its own, as it can on the first runs after its prefix was made.
inline bool WineStartMayPass(unsigned long error)
{
    static const bool underWine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return underWine && error == ERROR_INTERNAL_ERROR;
}

inline std::wstring CliWide(const std::string& utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// A Windows program writes its lines in text mode, each ending in CR LF; the
// expectations are written with LF alone.
inline std::string FromTextMode(const std::string& text, const char* stream)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            ADD_FAILURE() << "a line on " << stream << " ends without CR: " << text;
        out += text[i];
    }
    return out;
}

// Runs bitloom-cli with the arguments (quoted as a Windows command line wants
// them, UTF-8 here and UTF-16 for the system) in the folder, its standard
// output and error sent to files and its input the null device.
inline CliResult RunCli(const TempDir& dir, const std::string& arguments)
{
    const std::filesystem::path out = dir / "stdout.txt";
    const std::filesystem::path err = dir / "stderr.txt";
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto create = [&](const wchar_t* name, DWORD access, DWORD disposition) {
        return CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE input = create(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = create(out.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE error = create(err.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    CliResult result;
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE || error == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot redirect the standard streams: error " << GetLastError();
    } else {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = error;
        const std::wstring program = CliWide(BITLOOM_CLI);
        std::wstring commandLine = L"\"" + program + L"\" " + CliWide(arguments);
        PROCESS_INFORMATION process{};
        const CliStart start = StartRetrying(
            [&] {
                CliStart attempt;
                attempt.started =
                    CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                   nullptr, dir.Path().c_str(), &startup, &process) != 0;
                if (!attempt.started)
                    attempt.error = GetLastError();
                return attempt;
            },
            WineStartMayPass, [] { Sleep(500); }, std::cerr, BITLOOM_CLI);
        if (start.started) {
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            if (GetExitCodeProcess(process.hProcess, &code))
                result.status = static_cast<int>(code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        } else {
            ADD_FAILURE() << "cannot start " << BITLOOM_CLI << ": error " << start.error;
        }
    }
    for (const HANDLE h : {input, output, error})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    result.out = FromTextMode(FileText(out), "standard output");
    result.err = FromTextMode(FileText(err), "standard error");
    return result;
}

#else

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
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = FileText(out);
    result.err = FileText(err);
    return result;
}

#endif
