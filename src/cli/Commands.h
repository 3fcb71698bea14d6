#pragma once

#include <span>
#include <string>

namespace bitloom::cli {

// Each sub-command takes the words after its name and returns the exit status.
// Errors are raised: UsageError for the command line, Error for a file.
int Render(std::span<const std::string> words);
int Export(std::span<const std::string> words);
int Import(std::span<const std::string> words);
int Find(std::span<const std::string> words);
int Sheet(std::span<const std::string> words);
int Detect(std::span<const std::string> words);
int Formats(std::span<const std::string> words);
int Width(std::span<const std::string> words);

// Writes a line to standard error as "bitloom-cli: text".
void Complain(const std::string& text);

} // namespace bitloom::cli
