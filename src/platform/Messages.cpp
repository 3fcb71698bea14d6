/*
 * Builds the error texts that carry values, next to the fixed texts declared with them, by plain
 * concatenation. A text argument appears byte for byte, with no quoting beyond the quotes in the
 * wording itself. Numbers go through std::to_string, so they print in decimal, with a minus sign
 * when negative. WithFullStop finishes any message for the error box by adding a full stop where
 * one fits.
 */
#include "platform/Messages.h"

namespace bitloom::msg {

std::string IoError(int code)
{
    return "I/O error " + std::to_string(code);
}

std::string NotAnInteger(std::string_view text)
{
    std::string s = "'";
    s += text;
    s += "' is not a valid integer value";
    return s;
}

std::string UnableToWrite(std::string_view path)
{
    std::string s = "Unable to write to ";
    s += path;
    return s;
}

std::string UnableToWriteBecause(std::string_view path, std::string_view reason)
{
    // UnableToWriteBecause("a.ini", "Disk full") gives "Unable to write to a.ini: Disk full".
    return UnableToWrite(path) + ": " + std::string(reason);
}

std::string UnreadableOffset(std::string_view text)
{
    return "Offs " + std::string(text) + " is not a file offset";
}

std::string NegativeOffsetEntry(std::string_view text)
{
    return "Offs " + std::string(text) + " is a negative offset";
}

std::string UnknownCommand(std::string_view name)
{
    return "Unknown command " + std::string(name);
}

std::string UnknownOption(std::string_view name)
{
    return "Unknown option " + std::string(name);
}

std::string MissingValue(std::string_view option)
{
    return "Option " + std::string(option) + " needs a value";
}

std::string InvalidValue(std::string_view value, std::string_view option)
{
    return "Invalid value '" + std::string(value) + "' for " + std::string(option);
}

std::string OutOfRange(std::string_view what, long long low, long long high)
{
    // OutOfRange("Width", 1, 128) gives "Width must lie between 1 and 128"; low and high are
    // printed as given, in that order.
    return std::string(what) + " must lie between " + std::to_string(low) + " and " + std::to_string(high);
}

std::string Missing(std::string_view what)
{
    return "Missing " + std::string(what);
}

std::string UnexpectedArgument(std::string_view argument)
{
    return "Unexpected argument " + std::string(argument);
}

std::string ForeignJournal(std::string_view path)
{
    return std::string(path) + " is the journal of another file; it was left as it is";
}

std::string PngSizeMismatch(long long width, long long height, long long wanted, long long wantedHeight)
{
    // The size found comes first and the size needed second: (64, 32, 128, 32) gives "The PNG is
    // 64x32 pixels; this geometry needs 128x32".
    return "The PNG is " + std::to_string(width) + "x" + std::to_string(height) + " pixels; this geometry needs " +
           std::to_string(wanted) + "x" + std::to_string(wantedHeight);
}

std::string UnknownPixelFormat(std::string_view name)
{
    return "Unknown pixel format " + std::string(name) + " ('bitloom-cli formats' lists them)";
}

std::string FormatsDisagree(long long mode, std::string_view name)
{
    return "--mode " + std::to_string(mode) + " and --format " + std::string(name) + " are different formats";
}

std::string PictureTooLarge(long long width, long long height, long long most)
{
    return "The picture is " + std::to_string(width) + "x" + std::to_string(height) + " pixels; the most is " +
           std::to_string(most) + " (64 Mi)";
}

std::string TakesNoPalette(std::string_view name)
{
    return "The format " + std::string(name) + " takes no palette";
}

std::string NotDirectColour(std::string_view name)
{
    return std::string(name) + " is not a direct-colour format";
}

} // namespace bitloom::msg

namespace bitloom {

// Bytes are compared unsigned. "Disk full" ends in 'l' (0x6C, above 0x2E) and gains a stop. "(64
// Mi)" ends in 0x29 and does not. A text already ending in "." is not greater and keeps its single
// stop. An empty text stays empty.
std::string WithFullStop(std::string message)
{
    // Any byte of a multi-byte UTF-8 letter is above 0x7F and so sorts after ".".
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    return message;
}

} // namespace bitloom
