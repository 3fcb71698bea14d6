/*
 * Converts between single-byte Cp1251 text and UTF-8, and lowers the case of a Cp1251 byte. Bytes
 * below 0x80 pass through unchanged, 0xC0 to 0xFF map by offset onto one run of code points, and
 * the rest go through the UpperHalf table, which FromUnicode searches in reverse. Utf8ToCp1251
 * decodes with a strict UTF-8 decoder and writes '?' for each invalid byte or unmappable code
 * point.
 */
#include "platform/Cp1251.h"

#include <array>
#include <cstdint>

namespace bitloom {
namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr std::array<char16_t, 64> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char32_t ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return 0x0410 + (byte - 0xC0);
    return UpperHalf[byte - 0x80];
}

int FromUnicode(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<int>(0xC0 + (cp - 0x0410));
    // Only the 64 table bytes remain, so a linear search finds the index i, and 0x80 + i is the
    // byte.
    for (std::size_t i = 0; i < UpperHalf.size(); ++i)
        if (UpperHalf[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Writes one, two or three bytes; every code point ToUnicode returns lies below 0x10000, so no
// four-byte form is needed.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Example: 0x0415 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x15 = 0x95.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when invalid.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is invalid.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 yields 0, below min 0x80), values past U+10FFFF and
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string Cp1251ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1251(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(text, i, cp);
        // The scan resumes at the very next byte, so each continuation byte of a broken sequence
        // also fails and gives its own '?'.
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        const int byte = FromUnicode(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += length;
    }
    return out;
}

// A–Z and 0xC0–0xDF lie exactly 0x20 below their lower-case forms; the other capitals pair
// irregularly and are listed one by one; any other byte is returned unchanged.
unsigned char Cp1251ToLower(unsigned char byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF))
        return static_cast<unsigned char>(byte + 0x20);
    switch (byte) {
    case 0x80: return 0x90; // Ђ ђ
    case 0x81: return 0x83; // Ѓ ѓ
    case 0x8A: return 0x9A; // Љ љ
    case 0x8C: return 0x9C; // Њ њ
    case 0x8D: return 0x9D; // Ќ ќ
    case 0x8E: return 0x9E; // Ћ ћ
    case 0x8F: return 0x9F; // Џ џ
    case 0xA1: return 0xA2; // Ў ў
    case 0xA3: return 0xBC; // Ј ј
    case 0xA5: return 0xB4; // Ґ ґ
    case 0xA8: return 0xB8; // Ё ё
    case 0xAA: return 0xBA; // Є є
    case 0xAF: return 0xBF; // Ї ї
    case 0xB2: return 0xB3; // І і
    case 0xBD: return 0xBE; // Ѕ ѕ
    default: return byte;
    }
}

} // namespace bitloom
