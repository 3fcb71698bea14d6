#include "platform/Terminal.h"

#include <cstdio>
#include <unistd.h>

namespace bitloom {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void WriteStandardError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string LineEraser(std::size_t)
{
    // Back to the line's start, then clear to its end.
    return "\r\033[K";
}

} // namespace bitloom
