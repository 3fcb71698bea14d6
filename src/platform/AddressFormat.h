#pragma once

#include <cstdint>
#include <string>

namespace bitloom {

// Upper-case hexadecimal, at least six digits, no prefix; a negative value shows
// as the eight digits of its two's complement. The address label, the window
// title and the stored scan addresses all use it.
std::string FormatAddress(std::int32_t value);

// A position in a file of any size in the same format: upper-case hexadecimal,
// at least six digits, no prefix.
std::string FormatFileOffset(std::int64_t offset);

} // namespace bitloom
