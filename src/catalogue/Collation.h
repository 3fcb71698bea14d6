#pragma once

#include "platform/Collation.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace bitloom {

// The catalogue's order test: whether a new entry named a goes before an
// existing entry named b. b is first cut to as many characters as a has, so a
// name goes before every longer name it begins; then a goes before b when it
// compares less than or equal. Equal names therefore put the newer one first.
bool GoesBefore(const Collation& collation, std::u16string_view a, std::u16string_view b);

// A name made ready for many order tests: its UTF-16 text and its length in characters.
struct OrderKey {
    explicit OrderKey(std::u16string name);
    std::u16string text;
    std::size_t characters;
};

// GoesBefore for prepared names.
bool GoesBefore(const Collation& collation, const OrderKey& a, const OrderKey& b);

// UTF-8 as UTF-16, the form the comparison takes; a malformed byte becomes U+FFFD.
std::u16string Utf16(std::string_view utf8);

// The number of characters (code points) in a UTF-16 text.
std::size_t CharacterCount(std::u16string_view text);

} // namespace bitloom
