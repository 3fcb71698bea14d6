/*
 * Tests the named pixel formats and the codec that decodes bytes to RGBA colours and packs colours
 * or raw values back into bytes. Hand-made patterns fix each table row's bit layout. A reference
 * implementation then checks decoding, value writing and written-bit masks over random bytes for
 * each format and its padded forms, including spans cut short or empty. Further tests cover name
 * lookup, default and byte-built palettes, round trips, bits that packing leaves alone,
 * row-strided decoding, nearest-colour packing, agreement with the viewer's own three-mode decoder
 * and packer, and the baseline processor path.
 */
#include "viewer/PixelFormat.h"

#include "support/PixelReference.h"
#include "support/RandomBytes.h"
#include "viewer/Decoder.h"
#include "viewer/Encoder.h"
#include "viewer/PixelCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace bitloom;

namespace {

// 0xRRGGBBAA, as the hand-made patterns are easiest to read.
Rgba C(std::uint32_t rgba)
{
    // Shifts split 0xRRGGBBAA into four channel bytes, so C(0xFF0000FF) is red 255, green 0, blue
    // 0 and alpha 255.
    return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
            static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
}

constexpr std::uint32_t K = 0x000000FF; // opaque black
constexpr std::uint32_t W = 0xFFFFFFFF; // opaque white
// Opaque pure red, green and blue, in the same 0xRRGGBBAA form.
constexpr std::uint32_t R = 0xFF0000FF;
constexpr std::uint32_t G = 0x00FF00FF;
constexpr std::uint32_t B = 0x0000FFFF;

// The format test table: every format of the table draws a small hand-made
// byte pattern as these colours, through its default palette.
struct Pattern {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    // Exactly the picture's bytes: the test requires PictureBytes to return this count.
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> colours; // row after row
};

const std::vector<Pattern>& Patterns()
{
    // In mono a set bit draws black and the first pixel is the top bit, so 0xA0 = 1010 0000 reads
    // K W K W. The two-bit rows read 0x1B as indices 0, 1, 2 and 3. In rgb565le the bytes 00 F8
    // form the word 0xF800, all red. In the argb rows, 0xFF000000 is red with zero alpha.
    static const std::vector<Pattern> patterns{
        {"mono", 4, 1, {0xA0}, {K, W, K, W}},
        {"four", 4, 1, {0x1B}, {W, 0xBF2D6BFF, 0x0073AAFF, 0x3EA485FF}},
        {"grey", 4, 1, {0x1B}, {W, 0xC0C0C0FF, 0x808080FF, K}},
        // An X11 bitmap byte: the first pixel is bit 0.
        {"mono-lsb", 8, 1, {0x01}, {K, W, W, W, W, W, W, W}},
        // The letter L, three columns of one page.
        {"mono-pages", 3, 8, {0xFF, 0x80, 0x80}, {K, W, W, K, W, W, K, W, W, K, W, W,
                                                  K, W, W, K, W, W, K, W, W, K, K, K}},
        {"mono-pages-msb", 3, 8, {0xFF, 0x01, 0x01}, {K, W, W, K, W, W, K, W, W, K, W, W,
                                                      K, W, W, K, W, W, K, W, W, K, K, K}},
        {"i2", 4, 1, {0x1B}, {K, 0x555555FF, 0xAAAAAAFF, W}},
        {"i2-lsb", 4, 1, {0x1B}, {W, 0xAAAAAAFF, 0x555555FF, K}},
        {"i2-planar",
         8,
         2,
         {0xF0, 0x00, 0xCC, 0xFF},
         {W, W, 0x555555FF, 0x555555FF, 0xAAAAAAFF, 0xAAAAAAFF, K, K, 0xAAAAAAFF, 0xAAAAAAFF, 0xAAAAAAFF, 0xAAAAAAFF,
          0xAAAAAAFF, 0xAAAAAAFF, 0xAAAAAAFF, 0xAAAAAAFF}},
        {"i2-planar-rows",
         8,
         2,
         {0xF0, 0xCC, 0x00, 0xFF},
         {W, W, 0x555555FF, 0x555555FF, 0xAAAAAAFF, 0xAAAAAAFF, K, K, 0xAAAAAAFF, 0xAAAAAAFF, 0xAAAAAAFF, 0xAAAAAAFF,
          0xAAAAAAFF, 0xAAAAAAFF, 0xAAAAAAFF, 0xAAAAAAFF}},
        // A pair of pixels: blue, then white.
        {"i4", 2, 1, {0x1F}, {0x0000AAFF, W}},
        {"i4-lsb", 2, 1, {0x1F}, {W, 0x0000AAFF}},
        {"i8", 4, 1, {0xE0, 0x1C, 0x03, 0xFF}, {R, G, B, W}},
        {"rgb565le", 3, 1, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}, {R, G, B}},
        {"rgb565be", 3, 1, {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F}, {R, G, B}},
        {"bgr565le", 3, 1, {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8}, {R, G, B}},
        {"bgr565be", 3, 1, {0x00, 0x1F, 0x07, 0xE0, 0xF8, 0x00}, {R, G, B}},
        // The unused top bit draws nothing.
        {"xrgb1555le", 4, 1, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x00, 0x80}, {R, G, B, K}},
        {"xrgb1555be", 4, 1, {0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F, 0x80, 0x00}, {R, G, B, K}},
        {"argb1555le", 2, 1, {0x00, 0xFC, 0x00, 0x7C}, {R, 0xFF000000}},
        {"argb1555be", 2, 1, {0xFC, 0x00, 0x7C, 0x00}, {R, 0xFF000000}},
        {"xrgb4444le", 4, 1, {0x00, 0x0F, 0xF0, 0x00, 0x0F, 0x00, 0x00, 0xF0}, {R, G, B, K}},
        {"xrgb4444be", 4, 1, {0x0F, 0x00, 0x00, 0xF0, 0x00, 0x0F, 0xF0, 0x00}, {R, G, B, K}},
        {"argb4444le", 2, 1, {0x00, 0x8F, 0x0F, 0xF0}, {0xFF000088, B}},
        {"argb4444be", 2, 1, {0x8F, 0x00, 0xF0, 0x0F}, {0xFF000088, B}},
        {"rgb888", 3, 1, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}, {R, G, B}},
        {"bgr888", 3, 1, {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}, {R, G, B}},
        {"xrgb8888le", 2, 1, {0, 0, 0xFF, 0x12, 0xFF, 0, 0, 0}, {R, B}},
        {"xrgb8888be", 2, 1, {0x12, 0xFF, 0, 0, 0, 0, 0, 0xFF}, {R, B}},
        {"argb8888le", 2, 1, {0, 0, 0xFF, 0x80, 0xFF, 0, 0, 0xFF}, {0xFF000080, B}},
        {"argb8888be", 2, 1, {0x80, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF}, {0xFF000080, B}},
        {"rgba8888le", 2, 1, {0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}, {0xFF000080, B}},
        {"rgba8888be", 2, 1, {0xFF, 0, 0, 0x80, 0, 0, 0xFF, 0xFF}, {0xFF000080, B}},
        {"xbgr8888le", 2, 1, {0xFF, 0, 0, 0x12, 0, 0, 0xFF, 0}, {R, B}},
        {"xbgr8888be", 2, 1, {0x12, 0, 0, 0xFF, 0, 0xFF, 0, 0}, {R, B}},
    };
    return patterns;
}

PixelFormat Named(std::string_view name)
{
    const std::optional<PixelFormat> format = FindPixelFormat(name);
    EXPECT_TRUE(format.has_value()) << name;
    // A missing name is recorded as a failure but yields a default PixelFormat, so the calling
    // test runs on instead of stopping.
    return format.value_or(PixelFormat{});
}

TEST(PixelFormatTest, EveryFormatDrawsItsHandMadePattern)
{
    std::set<std::string> tested;
    for (const Pattern& p : Patterns()) {
        SCOPED_TRACE(p.name);
        // The names gathered here are checked at the end, so a table row added without a pattern
        // fails this test.
        tested.insert(p.name);
        const PixelFormat format = Named(p.name);
        // Row width and picture width are equal here, so the picture has no margin.
        const PictureSize size{p.width, p.height, p.width};
        std::vector<Rgba> expected;
        for (std::uint32_t c : p.colours)
            expected.push_back(C(c));
        EXPECT_EQ(DecodePixels(format, size, DefaultPalette(format), p.bytes), expected);
        EXPECT_EQ(PictureBytes(format, size), static_cast<std::int64_t>(p.bytes.size()));
        // And the colours pack to the same bytes, unused bits left as they were (0).
        std::vector<std::uint8_t> packed(p.bytes.size(), 0);
        PackPixels(format, size, DefaultPalette(format), expected, packed);
        // Packing into zeros sets only the bits that belong to pixels. The result must therefore
        // equal the pattern masked by WrittenBitsMask; for xrgb1555 the set X bit of the word
        // 0x8000 is masked away.
        const std::vector<std::uint8_t> mask = WrittenBitsMask(format, size);
        ASSERT_EQ(mask.size(), p.bytes.size());
        for (std::size_t i = 0; i < packed.size(); ++i)
            EXPECT_EQ(packed[i], p.bytes[i] & mask[i]) << "byte " << i;
    }
    for (const NamedPixelFormat& row : PixelFormatTable())
        EXPECT_TRUE(tested.contains(std::string(row.name))) << row.name << " has no pattern";
}

TEST(PixelFormatTest, NamesAliasesAndPadding)
{
    std::set<std::string_view> names;
    for (const NamedPixelFormat& row : PixelFormatTable()) {
        // Names and aliases share one set, so no alias may repeat a name or another alias. A
        // lookup by either gives the row's format, while PixelFormatName returns the name.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        if (!row.alias.empty()) {
            EXPECT_TRUE(names.insert(row.alias).second) << row.alias;
            EXPECT_EQ(FindPixelFormat(row.alias), row.format);
        }
        EXPECT_EQ(FindPixelFormat(row.name), row.format);
        EXPECT_EQ(PixelFormatName(row.format), std::string(row.name));
        // Two rows never describe the same bytes.
        for (const NamedPixelFormat& other : PixelFormatTable()) {
            if (&other != &row) {
                EXPECT_NE(other.format, row.format) << row.name << " " << other.name;
            }
        }
    }
    // Bytes in B, G, R, A order are a little-endian ARGB word, and 555 with no leading bit is
    // XRGB1555, so each pair of lookups must agree.
    EXPECT_EQ(FindPixelFormat("BGRA8888BE"), FindPixelFormat("argb8888le"));
    EXPECT_EQ(FindPixelFormat("rgb555le"), FindPixelFormat("xrgb1555le"));

    const std::optional<PixelFormat> font = FindPixelFormat("mono-pad16");
    ASSERT_TRUE(font.has_value());
    // A -pad16 row rounds 12 pixel bits up to 16, or 2 bytes, so ten rows take 20 bytes.
    EXPECT_EQ(font->rowAlignBits, 16);
    EXPECT_EQ(PixelFormatName(*font), "mono-pad16");
    EXPECT_EQ(PictureBytes(*font, {12, 10, 12}), 20); // a 12-pixel glyph in 16-bit rows
    EXPECT_EQ(PixelFormatName(Named("rgb565le-pad32")), "rgb565le-pad32");
    EXPECT_EQ(PixelFormatName(Named("i2-planar-pad16")), "i2-planar-pad16");

    // The refused names are: an empty name, padding on mono-pages, the width pad12, a bare -pad, a
    // name without byte order, a suffix with trailing text, a suffix with no base, and the bare
    // bgra8888.
    for (const char* refused :
         {"", "mono-pages-pad8", "mono-pad12", "mono-pad", "rgb565", "-pad8", "mono-lsb-pad8x", "pad8", "bgra8888"})
        EXPECT_FALSE(FindPixelFormat(refused).has_value()) << refused;
}

TEST(PixelFormatTest, TheViewersColourModesAreThreeRowsAndNoOthers)
{
    EXPECT_EQ(FormatOfColourMode(Mono), FindPixelFormat("mono"));
    EXPECT_EQ(FormatOfColourMode(FourColours), FindPixelFormat("four"));
    EXPECT_EQ(FormatOfColourMode(GreyScale), FindPixelFormat("grey"));
    for (std::int32_t mode : {0, 4, 5, 255, -1})
        EXPECT_FALSE(FormatOfColourMode(mode).has_value()) << mode;
}

TEST(PixelFormatTest, DefaultPalettesHoldEveryIndexOnce)
{
    for (const NamedPixelFormat& row : PixelFormatTable()) {
        SCOPED_TRACE(row.name);
        const std::vector<Rgba> palette = DefaultPalette(row.format);
        if (!IsIndexed(row.format)) {
            EXPECT_TRUE(palette.empty());
            continue;
        }
        // An indexed format of n bits per pixel has 2^n entries, for example 4 for i2.
        ASSERT_EQ(palette.size(), std::size_t{1} << row.format.bitsPerPixel);
        // A colour that two indices share could not pack back to its index.
        std::set<std::uint32_t> distinct;
        for (const Rgba& c : palette)
            distinct.insert(ColourValueOf(c) | (std::uint32_t{c.a} << 24));
        EXPECT_EQ(distinct.size(), palette.size());
    }
    // Index 0xE0 being red matches the i8 pattern, and the last i2 entry is the white of index 3.
    EXPECT_EQ(DefaultPalette(Named("i8"))[0xE0], C(R));
    EXPECT_EQ(DefaultPalette(Named("i2")).back(), C(W));
}

TEST(PixelFormatTest, PaletteFromBytesReadsColoursInAnyLayout)
{
    const std::vector<std::uint8_t> bytes{0x00, 0xF8, 0xE0, 0x07, 0x1F};
    // rgb565le takes 2 bytes per entry: 00 F8 is red and E0 07 is green. 1F with its missing high
    // byte is 0x001F, blue, and the fourth entry lies wholly past the end, so it is black.
    EXPECT_EQ(PaletteFromBytes(bytes, Named("rgb565le"), 4), (std::vector<Rgba>{C(R), C(G), C(0x0000FFFF), C(K)}))
        << "the last entry runs past the bytes and reads as 0";
    EXPECT_EQ(PaletteFromBytes(std::vector<std::uint8_t>{0x12, 0x34, 0x56}, Named("rgb888"), 1),
              std::vector<Rgba>{C(0x123456FF)});
    // Zero or negative counts give an empty palette, and a count of 2^30 is capped at 256 entries.
    EXPECT_TRUE(PaletteFromBytes(bytes, Named("rgb565le"), 0).empty());
    EXPECT_TRUE(PaletteFromBytes(bytes, Named("rgb565le"), -3).empty());
    EXPECT_EQ(PaletteFromBytes(bytes, Named("rgb565le"), 1 << 30).size(), 256u);
}

// Every row of the table, and its padded forms.
std::vector<std::pair<std::string, PixelFormat>> EveryFormat()
{
    std::vector<std::pair<std::string, PixelFormat>> formats;
    for (const NamedPixelFormat& row : PixelFormatTable()) {
        formats.emplace_back(row.name, row.format);
        // Only suffixes that the lookup accepts are added, so a format that refuses padding, such
        // as mono-pages, contributes its plain row alone.
        for (const char* pad : {"-pad8", "-pad16", "-pad32"})
            if (const auto padded = FindPixelFormat(std::string(row.name) + pad))
                formats.emplace_back(std::string(row.name) + pad, *padded);
    }
    return formats;
}

// Odd widths, widths below 8, one pixel, rows that end inside a byte.
constexpr std::pair<std::int32_t, std::int32_t> Sizes[] = {{1, 1}, {3, 1},   {5, 3},  {7, 9},  {8, 8},
                                                           {9, 5}, {12, 10}, {13, 9}, {16, 2}, {33, 3}};

std::vector<std::uint32_t> RandomValues(std::size_t count, unsigned seed)
{
    // A fixed seed makes each failing case reproducible, and mt19937 yields 32-bit values.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> values(count);
    for (auto& v : values)
        v = static_cast<std::uint32_t>(random());
    return values;
}

TEST(PixelFormatTest, DecodeAndWriteMatchTheReferenceInEveryFormat)
{
    // Each case takes the next seed, so no two cases share random bytes.
    unsigned seed = 1;
    for (const auto& [name, format] : EveryFormat())
        for (const auto& [width, height] : Sizes) {
            SCOPED_TRACE(name + " " + std::to_string(width) + "x" + std::to_string(height));
            const PictureSize size{width, height, width};
            const auto count = static_cast<std::size_t>(PictureBytes(format, size));
            const std::vector<Rgba> palette = DefaultPalette(format);
            // Three spare bytes past the picture make the first span longer than needed, and the
            // write checks below compare them too.
            const std::vector<std::uint8_t> bytes = RandomBytes(count + 3, ++seed);

            // Every bit of every pixel lies inside the picture's bytes, which
            // end at most a row's padding after the last one.
            std::int64_t last = -1;
            for (std::int64_t y = 0; y < height; ++y)
                for (std::int64_t x = 0; x < width; ++x)
                    for (int k = 0; k < format.bitsPerPixel; ++k)
                        last = std::max(last, reference::PlaceOf(format, size, x, y, k).byte);
            EXPECT_LT(last, static_cast<std::int64_t>(count));
            EXPECT_GE(last + 1 + (reference::RowBits(format, width) + 7) / 8, static_cast<std::int64_t>(count));

            // Whole bytes, bytes that end inside the picture, no bytes.
            for (std::size_t have : {count + 3, count / 2, std::size_t{0}}) {
                const std::span<const std::uint8_t> part(bytes.data(), have);
                EXPECT_EQ(DecodePixels(format, size, palette, part), reference::Decode(format, size, palette, part))
                    << have << " bytes";
            }

            // A margin, for the formats that have one.
            const PictureSize narrower{width, height, width / 2};
            EXPECT_EQ(DecodePixels(format, narrower, palette, bytes),
                      reference::Decode(format, narrower, palette, bytes));

            // Writing sets exactly the pixels' own bits, also into a span that
            // ends inside the picture.
            const std::vector<std::uint32_t> values = RandomValues(static_cast<std::size_t>(width) * height, ++seed);
            for (std::size_t have : {count + 3, count / 2}) {
                std::vector<std::uint8_t> written = bytes;
                std::vector<std::uint8_t> expected = bytes;
                // Both vectors start from the same bytes and are compared whole, so bytes past the
                // span must stay as they were.
                WritePixelValues(format, size, values, std::span(written.data(), have));
                reference::Write(format, size, values, std::span(expected.data(), have));
                EXPECT_EQ(written, expected) << have << " bytes";
            }

            std::vector<std::uint8_t> mask(count, 0);
            // Writing all-ones values into zeros marks each bit a pixel owns, and WrittenBitsMask
            // must mark exactly those.
            reference::Write(format, size, std::vector<std::uint32_t>(values.size(), 0xFFFFFFFF), mask);
            EXPECT_EQ(WrittenBitsMask(format, size), mask);
        }
}

TEST(PixelFormatTest, RoundTripsChangeNothingInEveryFormat)
{
    unsigned seed = 100;
    for (const auto& [name, format] : EveryFormat())
        for (const auto& [width, height] : Sizes) {
            SCOPED_TRACE(name + " " + std::to_string(width) + "x" + std::to_string(height));
            const PictureSize size{width, height, width};
            const auto count = static_cast<std::size_t>(PictureBytes(format, size));
            const std::vector<Rgba> palette = DefaultPalette(format);
            const std::vector<std::uint8_t> bytes = RandomBytes(count + 2, ++seed);

            // Decode then pack: not a byte changes, padding and X bits included.
            std::vector<std::uint8_t> repacked = bytes;
            // The bytes survive only if packing leaves padding and X bits alone and each decoded
            // colour packs back to the value it came from. The distinct default palettes make that
            // possible.
            PackPixels(format, size, palette, DecodePixels(format, size, palette, bytes), repacked);
            EXPECT_EQ(repacked, bytes);

            // Pack then decode: the picture comes back.
            std::vector<Rgba> picture;
            // Since 1u << 32 is undefined, 32-bit formats take a full mask. Otherwise, for
            // example, 4 bits give 0xF, keeping each value inside the format.
            const std::uint32_t valueBits = format.bitsPerPixel >= 32 ? 0xFFFFFFFF : (1u << format.bitsPerPixel) - 1;
            for (std::uint32_t v : RandomValues(static_cast<std::size_t>(width) * height, ++seed))
                picture.push_back(ColourOfValue(format, palette, v & valueBits));
            // Packing into random bytes shows that the bits packing leaves alone do not change
            // what decodes.
            std::vector<std::uint8_t> packed = RandomBytes(count + 2, ++seed);
            PackPixels(format, size, palette, picture, packed);
            EXPECT_EQ(DecodePixels(format, size, palette, packed), picture);
        }
}

TEST(PixelFormatTest, PackKeepsEveryBitOutsideThePicturesPixels)
{
    // A 12-pixel glyph in 16-bit rows: the four padding bits of every row stay.
    const PixelFormat font = Named("mono-pad16");
    // With 16-bit rows, row 0 is bytes 0 and 1 and row 1 is bytes 2 and 3. White clears the 12
    // pixel bits, so 0xF5 keeps its low four bits as 0x05 and 0xFA becomes 0x0A. The fifth byte
    // 0x77 lies past the picture and is untouched.
    const PictureSize glyph{12, 2, 12};
    std::vector<std::uint8_t> bytes{0x0F, 0xF5, 0xFF, 0xFA, 0x77};
    const std::vector<Rgba> white(24, C(W));
    PackPixels(font, glyph, DefaultPalette(font), white, bytes);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0x05, 0x00, 0x0A, 0x77}));
    EXPECT_EQ(WrittenBitsMask(font, glyph), (std::vector<std::uint8_t>{0xFF, 0xF0, 0xFF, 0xF0}));

    // The X bit of XRGB1555 and the last byte's unused bits of a 3-pixel mono row.
    std::vector<std::uint8_t> words{0xFF, 0xFF};
    // Black clears the 15 colour bits of the little-endian word 0xFFFF and leaves only the X bit,
    // giving bytes 00 80.
    PackPixels(Named("xrgb1555le"), {1, 1, 1}, {}, std::vector<Rgba>{C(K)}, words);
    EXPECT_EQ(words, (std::vector<std::uint8_t>{0x00, 0x80}));
    std::vector<std::uint8_t> mono{0xFF};
    // mono-lsb puts pixels 0 to 2 in bits 0 to 2, so white clears them: 0xFF becomes 0xF8 and the
    // mask is 0x07.
    PackPixels(Named("mono-lsb"), {3, 1, 3}, DefaultPalette(Named("mono-lsb")), std::vector<Rgba>(3, C(W)), mono);
    EXPECT_EQ(mono, std::vector<std::uint8_t>{0xF8});
    EXPECT_EQ(WrittenBitsMask(Named("mono-lsb"), {3, 1, 3}), std::vector<std::uint8_t>{0x07});
    // A page of 3 rows: the five rows below them keep their bits.
    std::vector<std::uint8_t> page{0xFF};
    // Row 0 is bit 0, as in the mono-pages pattern, so three white rows clear bits 0 to 2.
    PackPixels(Named("mono-pages"), {1, 3, 1}, DefaultPalette(Named("mono")), std::vector<Rgba>(3, C(W)), page);
    EXPECT_EQ(page, std::vector<std::uint8_t>{0xF8});
}

TEST(PixelFormatTest, APictureAtAnOffsetReadsPastTheEndAsZero)
{
    const std::vector<std::uint8_t> dump{0x11, 0x00, 0xF8, 0xE0};
    const PixelFormat rgb565 = Named("rgb565le");
    // From offset 1 the span is 00 F8 E0. Pixel 0 is the word 0xF800, red, and pixel 1 is 0x00E0,
    // a green field of 7 out of 63, drawn as 0x1C.
    EXPECT_EQ(DecodePixels(rgb565, {2, 1, 2}, {}, BytesFrom(dump, 1)), (std::vector<Rgba>{C(R), C(0x001C00FF)}))
        << "the second pixel's high byte lies past the end";
    // Offset -1, the dump's length 4 and anything beyond it all give an empty span instead of an
    // error.
    for (std::int64_t outside : {-1, 4, 1000})
        EXPECT_TRUE(BytesFrom(dump, outside).empty()) << outside;

    // Into a kept buffer: the same colours; a buffer too small is left alone.
    std::vector<Rgba> kept(3, C(0x12345678));
    DecodePixelsInto(rgb565, {2, 1, 2}, {}, BytesFrom(dump, 1), kept);
    EXPECT_EQ(kept, (std::vector<Rgba>{C(R), C(0x001C00FF), C(0x12345678)}));
    // A 4-pixel picture needs four entries, so the 3-entry buffer is too small and none of it
    // changes.
    DecodePixelsInto(rgb565, {4, 1, 4}, {}, dump, kept);
    EXPECT_EQ(kept, (std::vector<Rgba>{C(R), C(0x001C00FF), C(0x12345678)}));
}

// Rows decoded into a wider buffer, as a window's rows are: each row as the
// picture's own, every colour between rows kept; a buffer that cannot hold the
// last row, or a stride narrower than a row, draws nothing.
TEST(PixelFormatTest, RowsDecodedApartAreThePicturesRowsAndTouchNothingBetween)
{
    const Rgba kept = C(0x12345678);
    unsigned seed = 40;
    for (const auto& [name, format] : EveryFormat()) {
        SCOPED_TRACE(name);
        const PictureSize size{37, 11, 37};
        // Width 37 in a stride of 45 leaves an 8-entry gap after each row, and only two thirds of
        // the picture's bytes exist.
        const std::int64_t stride = 45;
        const std::vector<std::uint8_t> bytes =
            RandomBytes(static_cast<std::size_t>(PictureBytes(format, size)) * 2 / 3, ++seed);
        const std::vector<Rgba> palette = DefaultPalette(format);
        const std::vector<Rgba> picture = DecodePixels(format, size, palette, bytes);
        // The last row starts at 10 times 45 and ends 37 entries later, so 487 entries are needed.
        const auto needed = static_cast<std::size_t>((size.height - 1) * stride + size.width);

        // Five spare entries past the last row must also keep their colour.
        std::vector<Rgba> rows(needed + 5, kept);
        DecodeRowsInto(format, size, palette, bytes, rows, stride);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto y = static_cast<std::int64_t>(i) / stride;
            const auto x = static_cast<std::int64_t>(i) % stride;
            const Rgba expected =
                y < size.height && x < size.width ? picture[static_cast<std::size_t>(y * size.width + x)] : kept;
            ASSERT_EQ(rows[i], expected) << "at " << x << ", " << y;
        }

        // 486 entries are one too few, and a stride of 36 is narrower than a row, so both calls
        // must leave the buffer as it was.
        std::vector<Rgba> small(needed - 1, kept);
        DecodeRowsInto(format, size, palette, bytes, small, stride);
        DecodeRowsInto(format, size, palette, bytes, small, size.width - 1);
        EXPECT_EQ(small, std::vector<Rgba>(needed - 1, kept));
    }
}

TEST(PixelFormatTest, ColoursPackToTheNearestPaletteEntry)
{
    const PixelFormat i4 = Named("i4");
    const std::vector<Rgba> palette = DefaultPalette(i4);
    EXPECT_EQ(ValueOfColour(i4, palette, C(0x0000A0FF)), 1u); // near the blue
    EXPECT_EQ(ValueOfColour(i4, palette, C(0xFEFEFEFF)), 15u);
    // Channels keep their high bits.
    EXPECT_EQ(ValueOfColour(Named("rgb565le"), {}, C(0x0C0804FF)), (1u << 11) | (2u << 5) | 0u);
    // The single alpha bit is set from 0x80 up and clear below it.
    EXPECT_EQ(ValueOfColour(Named("argb1555le"), {}, C(0x00000080)), 0x8000u);
    EXPECT_EQ(ValueOfColour(Named("argb1555le"), {}, C(0x0000007F)), 0u);
    // A palette shorter than the indices draws the rest black.
    EXPECT_EQ(ColourOfValue(i4, std::vector<Rgba>{C(W)}, 7), C(K));
}

// The three viewer formats against the viewer's own decoder and packer.
struct ViewerGeometry {
    // Row width, picture width and height as the viewer takes them. Zero, negative and very large
    // values appear alongside ordinary ones.
    std::int32_t width;
    std::int32_t pictureWidth;
    std::int32_t height;
};
constexpr ViewerGeometry ViewerGeometries[] = {
    {1, 1, 1},          {5, 5, 3},   {8, 8, 2}, {13, 13, 7}, {13, 7, 4},  {8, 0, 3},
    {6, -3, 2},         {20, 25, 3}, {3, 2, 5}, {4, 3, 9},   {31, 16, 2}, {4, 1 << 30, 2},
    {2, -(1 << 30), 3}, {0, 0, 4},   {4, 4, 0}, {-2, 1, 3},  {17, 9, 1},  {64, 40, 3},
};

std::vector<ColourValue> ViewerColours(std::size_t count, unsigned seed)
{
    // Half the colours come from those the viewer draws, which pack exactly. The other half are
    // random 24-bit values, which both packers must map to the same entries.
    static constexpr ColourValue Drawn[] = {
        Black,          White,         MarginColour, FourColourPalette[1], FourColourPalette[2], FourColourPalette[3],
        GreyPalette[1], GreyPalette[2]};
    std::mt19937 random(seed);
    std::vector<ColourValue> colours(count);
    for (auto& c : colours)
        c = random() % 2 == 0 ? Drawn[random() % std::size(Drawn)] : static_cast<ColourValue>(random() & 0xFFFFFF);
    return colours;
}

TEST(PixelFormatTest, TheViewerFormatsDrawAndPackAsTheViewerDoes)
{
    unsigned seed = 500;
    for (std::int32_t mode : {Mono, FourColours, GreyScale})
        for (const ViewerGeometry& g : ViewerGeometries) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " " + std::to_string(g.width) + "/" +
                         std::to_string(g.pictureWidth) + "x" + std::to_string(g.height));
            const PixelFormat format = FormatOfColourMode(mode).value();
            const PictureLayout layout{mode, g.width, g.pictureWidth, g.height};
            const PictureSize size{g.width, g.height, g.pictureWidth};
            const std::vector<Rgba> palette = DefaultPalette(format);
            // The byte counts must agree first, because each later comparison sizes its buffers
            // from them, even for zero, negative or oversized widths.
            ASSERT_EQ(PictureBytes(format, size), PictureByteCount(layout));
            const auto count = static_cast<std::size_t>(PictureByteCount(layout));

            const std::vector<std::uint8_t> bytes = RandomBytes(count + 2, ++seed);
            for (std::size_t have : {count + 2, count / 2}) {
                const std::span<const std::uint8_t> part(bytes.data(), have);
                const Canvas viewer = DecodePicture(layout, part);
                const std::vector<Rgba> ours = DecodePixels(format, size, palette, part);
                std::vector<ColourValue> viewerPixels(viewer.Pixels().begin(), viewer.Pixels().end());
                std::vector<ColourValue> ourPixels;
                for (const Rgba& c : ours) {
                    // The viewer's colours carry no alpha, so each decoded colour must be opaque
                    // and only its RGB value is compared.
                    EXPECT_EQ(c.a, 255);
                    ourPixels.push_back(ColourValueOf(c));
                }
                EXPECT_EQ(ourPixels, viewerPixels) << have << " bytes";
            }

            // Packing needs a real grid, so empty or negative sizes stop after decoding.
            if (g.width <= 0 || g.height <= 0)
                continue;
            const std::vector<ColourValue> colours =
                ViewerColours(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), ++seed);
            const std::vector<std::uint8_t> viewerBytes =
                PackPictureBytes(layout, PixelGrid{g.width, g.height, colours});
            std::vector<Rgba> rgba;
            for (ColourValue c : colours)
                rgba.push_back(RgbaOf(c));
            // Both packers start from zero bytes, so any bit set differently shows up in the
            // comparison.
            std::vector<std::uint8_t> ourBytes(count, 0);
            PackPixels(format, size, palette, rgba, ourBytes);
            EXPECT_EQ(ourBytes, viewerBytes);
        }
}

} // namespace

namespace {

// Rows many bytes long, starting inside a byte or on one, and pictures large
// enough for the decoder's tables of whole bytes and 16-bit words; a palette
// shorter than the indices, whose missing entries draw black.
// Where the processor has more than the x86-64 baseline the codec takes its
// faster path; the baseline's own must draw the same.
TEST(PixelFormatTest, WithoutProcessorExtensionsEveryFormatDecodesAsTheReferenceDoes)
{
    struct Baseline {
        // Extensions are turned off for the test's scope and back on at its end, which keeps later
        // tests on the usual path. Copying is deleted so that the restore runs once.
        Baseline() { AllowProcessorExtensions(false); }
        ~Baseline() { AllowProcessorExtensions(true); }
        Baseline(const Baseline&) = delete;
        Baseline& operator=(const Baseline&) = delete;
    } baseline;
    unsigned seed = 700;
    for (const auto& [name, format] : EveryFormat())
        for (const auto& [width, height] : {std::pair{61, 3}, std::pair{257, 2}}) {
            SCOPED_TRACE(name + " " + std::to_string(width) + "x" + std::to_string(height));
            const PictureSize size{width, height, width};
            const auto count = static_cast<std::size_t>(PictureBytes(format, size));
            const std::vector<std::uint8_t> bytes = RandomBytes(count + 3, ++seed);
            const std::vector<Rgba> palette = DefaultPalette(format);
            // Half the bytes plus one cuts the picture off partway through.
            for (const std::size_t have : {count + 3, count / 2 + 1}) {
                const std::span<const std::uint8_t> part(bytes.data(), have);
                EXPECT_EQ(DecodePixels(format, size, palette, part), reference::Decode(format, size, palette, part))
                    << have << " bytes";
            }
        }
}

TEST(PixelFormatTest, LargePicturesAndShortPalettesDecodeAsTheReferenceDoes)
{
    constexpr std::pair<std::int32_t, std::int32_t> Large[] = {{61, 7}, {100, 5}, {257, 3}, {1030, 2}};
    unsigned seed = 900;
    for (const auto& [name, format] : EveryFormat()) {
        std::vector<std::pair<std::int32_t, std::int32_t>> sizes(std::begin(Large), std::end(Large));
        if (name == "rgb565le" || name == "argb1555be")
            sizes.emplace_back(400, 330); // enough pixels for a table of every 16-bit word
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(name + " " + std::to_string(width) + "x" + std::to_string(height));
            const PictureSize size{width, height, width};
            const auto count = static_cast<std::size_t>(PictureBytes(format, size));
            const std::vector<std::uint8_t> bytes = RandomBytes(count + 3, ++seed);
            std::vector<Rgba> palette = DefaultPalette(format);
            const bool large = width * height > 4096; // the reference is slow: no short palette
            for (const std::size_t have : {count + 3, count / 2 + 1}) {
                const std::span<const std::uint8_t> part(bytes.data(), have);
                EXPECT_EQ(DecodePixels(format, size, palette, part), reference::Decode(format, size, palette, part))
                    << have << " bytes";
            }
            // Indexed palettes are cut to half plus one, for example 16 entries to 9 for a 4-bit
            // format, so the higher indices fall outside the palette and draw black.
            if (palette.size() > 1 && !large) {
                palette.resize(palette.size() / 2 + 1);
                EXPECT_EQ(DecodePixels(format, size, palette, bytes), reference::Decode(format, size, palette, bytes))
                    << "a palette of " << palette.size();
            }
        }
    }
}

} // namespace
