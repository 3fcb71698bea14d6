#pragma once

#include "viewer/Palette.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

// A colour with its alpha, red first. ColourValue (0x00BBGGRR) stays the
// viewer's own type; this one carries what 16- and 32-bit pictures hold.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba RgbaOf(ColourValue c)
{
    return {RedOf(c), GreenOf(c), BlueOf(c), 255};
}
// The colour without its alpha.
constexpr ColourValue ColourValueOf(Rgba c)
{
    return MakeColour(c.r, c.g, c.b);
}

// Inside a byte, for pixels narrower than a byte: where the first pixel sits.
// msbFirst is the viewer's own (the first pixel in the high bits); lsbFirst is
// the X11 bitmap's (the first pixel in the low bits). Either way a pixel's
// value keeps its own bit order inside its field.
enum class BitOrder : std::uint8_t { msbFirst, lsbFirst };

// The byte order of a 16- or 32-bit pixel word. A 24-bit format is named by
// its bytes in memory and counts as big-endian: the first byte is the word's
// high byte.
enum class ByteOrder : std::uint8_t { littleEndian, bigEndian };

// How the pixels of the picture follow each other in the bytes.
enum class PixelArrangement : std::uint8_t {
    rows,         // row after row, each pixel bitsPerPixel bits
    pagesBit0Top, // 1 bpp: a byte is 8 pixels of one column, bit 0 the top one; pages of 8 rows
    pagesBit7Top, // the same with bit 7 the top one
    planes,       // 2 bpp: the plane of bit 0 of every pixel, then the plane of bit 1
    planesByRow,  // 2 bpp: row y of the plane of bit 0, then row y of the plane of bit 1
};

// Which colours an indexed format's indices stand for when no palette is given.
enum class PaletteKind : std::uint8_t {
    none,        // direct colour
    mono,        // the viewer's black and white: 0 white, 1 black
    fourColours, // the viewer's FourColourPalette
    greyScale,   // the viewer's GreyPalette: 0 white .. 3 black
    greyRamp,    // 2^bpp greys from black (0) to white
    colours16,   // the 16 colours of the PC's text screen
    colours256,  // 3 bits red, 3 green, 2 blue: index RRRGGGBB
};

// Where the margin (columns drawn in MarginColour) starts, from the picture
// width W of the catalogue.
enum class MarginRule : std::uint8_t {
    none,               // every column is the picture's own
    atPictureWidth,     // columns from W on (the viewer's mono)
    atUnsignedHalf,     // from the unsigned half of 2W, wrapped to 32 bits (the viewer's four colours)
    atTwicePictureWidth // from 2W, wrapped to 32 bits (the viewer's grey scale)
};

// How a colour becomes a pixel value when a picture is packed.
enum class PackRule : std::uint8_t {
    monoBlack,     // black and MarginColour are 1, everything else 0
    colourClass,   // FourColourCode of ColourClass, MarginColour 3
    viewerGrey,    // NearestGrey, MarginColour 3
    nearestColour, // the index of the nearest palette colour (red, green, blue and alpha)
    channels,      // each channel's high bits into its mask
};

// The bits of each channel in a direct-colour pixel word. Bits in no mask
// (X bits) are never written.
struct ChannelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0; // 0: opaque

    friend constexpr bool operator==(const ChannelMasks&, const ChannelMasks&) = default;
};

// Everything about how pixels sit in bytes.
struct PixelFormat {
    std::uint8_t bitsPerPixel = 1; // 1, 2, 4, 8 indexed; 16, 24, 32 direct
    BitOrder bitOrder = BitOrder::msbFirst;
    ByteOrder byteOrder = ByteOrder::bigEndian;
    // Each row (of each plane) starts on a multiple of this many bits: 1 is
    // packed, the viewer's own; 8, 16, 32 pad the row.
    std::uint8_t rowAlignBits = 1;
    PixelArrangement arrangement = PixelArrangement::rows;
    ChannelMasks channels;
    PaletteKind palette = PaletteKind::mono;
    MarginRule margin = MarginRule::none;
    PackRule pack = PackRule::nearestColour;

    friend constexpr bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

constexpr bool IsIndexed(const PixelFormat& format)
{
    return format.bitsPerPixel <= 8;
}

// A row of the format table: the bytes of two names that mean the same bytes
// are one row, the second name its alias.
struct NamedPixelFormat {
    std::string_view name;
    std::string_view alias; // empty: none
    std::string_view summary;
    PixelFormat format;
};

// The named formats. How the names are made, lower case as typed:
//  - the viewer's three colour modes: mono (1), four (2), grey (3);
//  - other indexed formats: i<bits a pixel> (i2, i4, i8), mono for 1 bpp, with
//    -lsb for the first pixel in the low bits; mono-pages (bit 0 at the top)
//    and mono-pages-msb (bit 7 at the top) for vertical pages; i2-planar and
//    i2-planar-rows for two bit planes, whole or row by row;
//  - direct colour: the channels from the word's most significant bit
//    (x for unused bits), the bits of each, then le or be for the byte order
//    of a 16- or 32-bit word: rgb565le, argb8888be; a 24-bit name gives the
//    bytes in memory: rgb888, bgr888.
// Any name of a row-by-row or planar format may end in -pad8, -pad16 or
// -pad32: each row then starts on a multiple of that many bits (mono-pad16 is
// a 12-pixel font in 16-bit rows). The suffix is not a row of its own.
std::span<const NamedPixelFormat> PixelFormatTable();

// The format of a name or alias, with its -padN suffix; case does not matter.
// Nothing for a name that is not in the table.
std::optional<PixelFormat> FindPixelFormat(std::string_view name);

// The name of a format, the padding as its suffix: FindPixelFormat's inverse.
// Nothing for a format the table cannot name.
std::optional<std::string> PixelFormatName(const PixelFormat& format);

// The viewer's colour modes 1, 2 and 3 as formats. Every other mode (0, 4 and
// above) draws only the background: no format.
std::optional<PixelFormat> FormatOfColourMode(std::int32_t colorMode);

// The colours of an indexed format's indices when no palette is given: 2^bpp
// entries. Empty for a direct-colour format.
std::vector<Rgba> DefaultPalette(const PixelFormat& format);

// A palette kept in the dump: count colours (at most 256, the most an index
// names), one pixel each of format (any format; usually a direct-colour one),
// one after another from bytes[0] on; bytes past the end read as 0.
std::vector<Rgba> PaletteFromBytes(std::span<const std::uint8_t> bytes, const PixelFormat& format, std::int32_t count);

} // namespace bitloom
