/*
 * Keeps the one table of named pixel formats and turns names into formats and back, with an
 * optional -padN suffix that changes only rowAlignBits. FindPixelFormat lowercases the name,
 * strips at most one padding suffix, looks the rest up by name or alias, and refuses padding for
 * page arrangements. PixelFormatName inverts this by comparing every field but rowAlignBits with
 * each row. FormatOfColourMode picks the table's first three rows by position, so their order
 * matters. DefaultPalette builds 2^bpp colours for each palette kind, and PaletteFromBytes decodes
 * a stored palette through the codec as a one-row picture.
 */
#include "viewer/PixelFormat.h"

#include "viewer/PixelCodec.h"
#include "viewer/ViewState.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace bitloom {
namespace {

using enum PixelArrangement;

// byteOrder and channels keep their defaults, so two indexed formats differ only in the fields set
// here, which is what PixelFormatName's equality test sees.
constexpr PixelFormat Indexed(std::uint8_t bitsPerPixel, BitOrder order, PixelArrangement arrangement,
                              PaletteKind palette, MarginRule margin = MarginRule::none,
                              PackRule pack = PackRule::nearestColour)
{
    PixelFormat f;
    f.bitsPerPixel = bitsPerPixel;
    f.bitOrder = order;
    f.arrangement = arrangement;
    // Pages and planes are whole bytes by nature.
    f.rowAlignBits = arrangement == rows ? 1 : 8;
    f.palette = palette;
    f.margin = margin;
    f.pack = pack;
    return f;
}

// bitOrder, arrangement, rowAlignBits and margin keep their defaults (msbFirst, rows, 1, none);
// IsIndexed rests on bitsPerPixel alone, so 16, 24 and 32 are direct whatever the palette field
// holds.
constexpr PixelFormat Direct(std::uint8_t bitsPerPixel, ByteOrder order, ChannelMasks channels)
{
    PixelFormat f;
    f.bitsPerPixel = bitsPerPixel;
    f.byteOrder = order;
    f.channels = channels;
    f.palette = PaletteKind::none;
    f.pack = PackRule::channels;
    return f;
}

constexpr auto msb = BitOrder::msbFirst;
constexpr auto lsb = BitOrder::lsbFirst;
constexpr auto le = ByteOrder::littleEndian;
constexpr auto be = ByteOrder::bigEndian;

constexpr ChannelMasks Rgb565{0xF800, 0x07E0, 0x001F, 0};
constexpr ChannelMasks Bgr565{0x001F, 0x07E0, 0xF800, 0};
constexpr ChannelMasks Xrgb1555{0x7C00, 0x03E0, 0x001F, 0};
constexpr ChannelMasks Argb1555{0x7C00, 0x03E0, 0x001F, 0x8000};
constexpr ChannelMasks Xrgb4444{0x0F00, 0x00F0, 0x000F, 0};
constexpr ChannelMasks Argb4444{0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr ChannelMasks Rgb888{0xFF0000, 0x00FF00, 0x0000FF, 0};
constexpr ChannelMasks Bgr888{0x0000FF, 0x00FF00, 0xFF0000, 0};
constexpr ChannelMasks Xrgb8888{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
constexpr ChannelMasks Argb8888{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
constexpr ChannelMasks Rgba8888{0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};

// The one table. A new format is a row here and a row in the format test's table.
constexpr std::array<NamedPixelFormat, 35> Table{{
    {"mono", "", "1 bpp black and white, first pixel in the high bit (the viewer's mode 1)",
     Indexed(1, msb, rows, PaletteKind::mono, MarginRule::atPictureWidth, PackRule::monoBlack)},
    {"four", "", "2 bpp four colours, first pixel in the high bits (the viewer's mode 2)",
     Indexed(2, msb, rows, PaletteKind::fourColours, MarginRule::atUnsignedHalf, PackRule::colourClass)},
    {"grey", "", "2 bpp four greys, first pixel in the high bits (the viewer's mode 3)",
     Indexed(2, msb, rows, PaletteKind::greyScale, MarginRule::atTwicePictureWidth, PackRule::viewerGrey)},
    {"mono-lsb", "", "1 bpp black and white, first pixel in the low bit (X11 bitmap)",
     Indexed(1, lsb, rows, PaletteKind::mono)},
    {"mono-pages", "", "1 bpp vertical pages: a byte is 8 rows of a column, bit 0 at the top",
     Indexed(1, msb, pagesBit0Top, PaletteKind::mono)},
    {"mono-pages-msb", "", "1 bpp vertical pages: a byte is 8 rows of a column, bit 7 at the top",
     Indexed(1, msb, pagesBit7Top, PaletteKind::mono)},
    {"i2", "", "2 bpp indexed, first pixel in the high bits", Indexed(2, msb, rows, PaletteKind::greyRamp)},
    {"i2-lsb", "", "2 bpp indexed, first pixel in the low bits", Indexed(2, lsb, rows, PaletteKind::greyRamp)},
    {"i2-planar", "", "2 bpp in two bit planes: all of bit 0, then all of bit 1",
     Indexed(2, msb, planes, PaletteKind::greyRamp)},
    {"i2-planar-rows", "", "2 bpp in two bit planes row by row: a row of bit 0, then the row of bit 1",
     Indexed(2, msb, planesByRow, PaletteKind::greyRamp)},
    {"i4", "", "4 bpp indexed, first pixel in the high nibble", Indexed(4, msb, rows, PaletteKind::colours16)},
    {"i4-lsb", "", "4 bpp indexed, first pixel in the low nibble", Indexed(4, lsb, rows, PaletteKind::colours16)},
    {"i8", "", "8 bpp indexed", Indexed(8, msb, rows, PaletteKind::colours256)},
    {"rgb565le", "", "16 bpp RGB565, little-endian", Direct(16, le, Rgb565)},
    {"rgb565be", "", "16 bpp RGB565, big-endian", Direct(16, be, Rgb565)},
    {"bgr565le", "", "16 bpp BGR565, little-endian", Direct(16, le, Bgr565)},
    {"bgr565be", "", "16 bpp BGR565, big-endian", Direct(16, be, Bgr565)},
    {"xrgb1555le", "rgb555le", "16 bpp RGB555, top bit unused, little-endian", Direct(16, le, Xrgb1555)},
    {"xrgb1555be", "rgb555be", "16 bpp RGB555, top bit unused, big-endian", Direct(16, be, Xrgb1555)},
    {"argb1555le", "", "16 bpp RGB555 with a 1-bit alpha, little-endian", Direct(16, le, Argb1555)},
    {"argb1555be", "", "16 bpp RGB555 with a 1-bit alpha, big-endian", Direct(16, be, Argb1555)},
    {"xrgb4444le", "rgb444le", "16 bpp RGB444, top 4 bits unused, little-endian", Direct(16, le, Xrgb4444)},
    {"xrgb4444be", "rgb444be", "16 bpp RGB444, top 4 bits unused, big-endian", Direct(16, be, Xrgb4444)},
    {"argb4444le", "", "16 bpp RGB444 with a 4-bit alpha, little-endian", Direct(16, le, Argb4444)},
    {"argb4444be", "", "16 bpp RGB444 with a 4-bit alpha, big-endian", Direct(16, be, Argb4444)},
    {"rgb888", "", "24 bpp, bytes red, green, blue", Direct(24, be, Rgb888)},
    {"bgr888", "", "24 bpp, bytes blue, green, red", Direct(24, be, Bgr888)},
    {"xrgb8888le", "bgrx8888be", "32 bpp, bytes blue, green, red, unused", Direct(32, le, Xrgb8888)},
    {"xrgb8888be", "bgrx8888le", "32 bpp, bytes unused, red, green, blue", Direct(32, be, Xrgb8888)},
    {"argb8888le", "bgra8888be", "32 bpp, bytes blue, green, red, alpha", Direct(32, le, Argb8888)},
    {"argb8888be", "bgra8888le", "32 bpp, bytes alpha, red, green, blue", Direct(32, be, Argb8888)},
    {"rgba8888le", "abgr8888be", "32 bpp, bytes alpha, blue, green, red", Direct(32, le, Rgba8888)},
    {"rgba8888be", "abgr8888le", "32 bpp, bytes red, green, blue, alpha", Direct(32, be, Rgba8888)},
    {"xbgr8888le", "rgbx8888be", "32 bpp, bytes red, green, blue, unused",
     Direct(32, le, ChannelMasks{0x000000FF, 0x0000FF00, 0x00FF0000, 0})},
    {"xbgr8888be", "rgbx8888le", "32 bpp, bytes unused, blue, green, red",
     Direct(32, be, ChannelMasks{0x000000FF, 0x0000FF00, 0x00FF0000, 0})},
}};

// Tried in order, and only one suffix is stripped: "mono-pad8-pad16" leaves "mono-pad8", which is
// in no row, so the name is refused.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 3> PaddingSuffixes{{
    {"-pad8", 8},
    {"-pad16", 16},
    {"-pad32", 32},
}};

// Only the row and plane arrangements take padding; a page format gives false, so FindPixelFormat
// refuses "mono-pages-pad8" and PixelFormatName never gives a page format a suffix. The final
// return covers a value outside the enumerators.
bool TakesPadding(const PixelFormat& format)
{
    switch (format.arrangement) {
    case rows:
    case planes:
    case planesByRow: return true;
    case pagesBit0Top:
    case pagesBit7Top: return false;
    }
    return false;
}

// Each char goes through unsigned char because std::tolower on a negative value is undefined; the
// C locale changes only A to Z.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The empty-alias test keeps an empty name from matching every row that has no alias; the first
// matching row wins if a name is repeated.
const NamedPixelFormat* RowNamed(std::string_view name)
{
    const auto* row = std::find_if(Table.begin(), Table.end(), [name](const NamedPixelFormat& r) {
        return r.name == name || (!r.alias.empty() && r.alias == name);
    });
    return row == Table.end() ? nullptr : row;
}

} // namespace

std::span<const NamedPixelFormat> PixelFormatTable()
{
    return Table;
}

std::optional<PixelFormat> FindPixelFormat(std::string_view name)
{
    // The whole name is lowercased before the suffix test, so "MONO-PAD16" gives mono with 16-bit
    // rows.
    const std::string lower = Lower(name);
    std::string_view base = lower;
    std::uint8_t padding = 0;
    for (const auto& [suffix, bits] : PaddingSuffixes) {
        if (base.ends_with(suffix)) {
            base.remove_suffix(suffix.size());
            padding = bits;
            break;
        }
    }
    const NamedPixelFormat* row = RowNamed(base);
    if (row == nullptr)
        return std::nullopt;
    // A copy of the row; only rowAlignBits may change below, so an unpadded name gives the row's
    // format exactly.
    PixelFormat format = row->format;
    if (padding != 0) {
        if (!TakesPadding(format))
            return std::nullopt;
        // For "i2-planar-pad32" this replaces the 8 that Indexed set for planes with 32.
        format.rowAlignBits = padding;
    }
    return format;
}

// Each row is compared with the format's rowAlignBits replaced by the row's, so any padding
// matches; the padding then has to be the row's own or a suffix's size. An i4 format with
// rowAlignBits 16 matches row i4 (align 1) and gives "i4-pad16"; with rowAlignBits 4 no suffix
// fits, the loop moves on and ends in nullopt. A planar format with rowAlignBits 8 equals the
// row's own 8 and is named without "-pad8".
std::optional<std::string> PixelFormatName(const PixelFormat& format)
{
    for (const NamedPixelFormat& row : Table) {
        PixelFormat unpadded = format;
        unpadded.rowAlignBits = row.format.rowAlignBits;
        if (unpadded != row.format)
            continue;
        if (format.rowAlignBits == row.format.rowAlignBits)
            return std::string(row.name);
        for (const auto& [suffix, bits] : PaddingSuffixes)
            if (format.rowAlignBits == bits && TakesPadding(format))
                return std::string(row.name) + std::string(suffix);
    }
    return std::nullopt;
}

// Rows are picked by index: the table must start with mono, four and grey in that order.
std::optional<PixelFormat> FormatOfColourMode(std::int32_t colorMode)
{
    switch (colorMode) {
    case Mono: return Table[0].format;
    case FourColours: return Table[1].format;
    case GreyScale: return Table[2].format;
    }
    return std::nullopt;
}

std::vector<Rgba> DefaultPalette(const PixelFormat& format)
{
    if (!IsIndexed(format))
        return {};
    // 2 entries for 1 bpp up to 256 for 8 bpp; IsIndexed keeps the shift at most 8.
    const std::size_t count = std::size_t{1} << format.bitsPerPixel;
    std::vector<Rgba> palette;
    switch (format.palette) {
    case PaletteKind::none: break;
    case PaletteKind::mono: palette = {RgbaOf(White), RgbaOf(Black)}; break;
    case PaletteKind::fourColours:
        // Whatever the length of FourColourPalette or GreyPalette, the resize below leaves exactly
        // count entries.
        for (ColourValue c : FourColourPalette)
            palette.push_back(RgbaOf(c));
        break;
    case PaletteKind::greyScale:
        for (ColourValue c : GreyPalette)
            palette.push_back(RgbaOf(c));
        break;
    case PaletteKind::greyRamp:
        for (std::size_t i = 0; i < count; ++i) {
            // For count 4, i * 255 / 3 gives 0, 85, 170, 255; the count == 1 test, reached only
            // for bitsPerPixel 0, keeps the divisor from being 0.
            const auto grey = static_cast<std::uint8_t>(count == 1 ? 0 : i * 255 / (count - 1));
            palette.push_back({grey, grey, grey, 255});
        }
        break;
    case PaletteKind::colours16: {
        static constexpr std::array<ColourValue, 16> Pc{0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA,
                                                        0x0055AA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                                        0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
        // For an i4 format this gives exactly 16 entries; a narrower format with this kind is cut
        // to count by the resize.
        for (ColourValue c : Pc)
            palette.push_back(RgbaOf(c));
        break;
    }
    case PaletteKind::colours256:
        // Every entry differs, so that a decoded picture packs back to its own indices.
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Three bits widened by repeating them, as a direct format widens its channels.
            const auto three = [](std::uint32_t v) {
                // v runs 0 to 7, so v << 5 is at most 224 and fits a byte: 7 gives 224 | 28 | 3 =
                // 255, 1 gives 32 | 4 | 0 = 36.
                return static_cast<std::uint8_t>((v << 5) | (v << 2) | (v >> 1));
            };
            // Index RRRGGGBB: i >> 5 is red, bits 4 to 2 green, the low two bits blue times 0x55;
            // i = 255 gives 255, 255, 255, white.
            palette.push_back({three(i >> 5), three((i >> 2) & 7), static_cast<std::uint8_t>((i & 3) * 0x55), 255});
        }
        break;
    }
    // Cuts or fills with opaque black to exactly count entries; an indexed format with
    // PaletteKind::none gets all black.
    palette.resize(count, Rgba{0, 0, 0, 255});
    return palette;
}

std::vector<Rgba> PaletteFromBytes(std::span<const std::uint8_t> bytes, const PixelFormat& format, std::int32_t count)
{
    // Zero or a negative count gives an empty palette without reading bytes.
    if (count <= 0)
        return {};
    // No index names more than 256 colours: a larger count from a command line reads no further.
    count = std::min(count, 256);
    // One row of count pixels with pictureWidth count, so the mono rule's margin starts at the
    // row's end. A direct format's DefaultPalette is empty and its colours come from the channels.
    const PictureSize size{count, 1, count};
    return DecodePixels(format, size, DefaultPalette(format), bytes);
}

} // namespace bitloom
