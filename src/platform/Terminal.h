#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

// What a command-line program gets from and gives to the shell that started
// it. One implementation file per operating system.

// The program's arguments after its own name, as UTF-8 text. Windows hands
// argv over in the system's code page, which cannot hold every file name; its
// own UTF-16 command line can.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether standard error goes to a terminal, where a progress line that
// rewrites itself makes sense.
bool StandardErrorIsTerminal();

// Writes UTF-8 text to standard error: to a Windows console as its own UTF-16
// characters, so that names show whatever the console's code page; elsewhere
// the bytes as they are.
void WriteStandardError(std::string_view text);

// What takes a line of width characters away on a terminal and leaves the
// cursor at its start.
std::string LineEraser(std::size_t width);

} // namespace bitloom
