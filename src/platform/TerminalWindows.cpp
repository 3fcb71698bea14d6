#include "platform/Terminal.h"

#include "platform/WindowsFile.h"

#include <cstdio>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

namespace bitloom {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) // Only when out of memory; the code page's words are better than none.
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> words;
    for (int i = 1; i < count; ++i)
        words.push_back(windows::Utf8(wide[i]));
    ::LocalFree(wide);
    return words;
}

bool StandardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}

void WriteStandardError(std::string_view text)
{
    const HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (console != INVALID_HANDLE_VALUE && console != nullptr && ::GetConsoleMode(console, &mode)) {
        std::fflush(stderr);
        const std::wstring wide = windows::Wide(text);
        DWORD written = 0;
        if (::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
            return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string LineEraser(std::size_t width)
{
    // A console need not know the terminal escapes: spaces over the old line.
    return "\r" + std::string(width, ' ') + "\r";
}

} // namespace bitloom
