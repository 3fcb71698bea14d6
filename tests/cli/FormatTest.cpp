// bitloom-cli over the whole format table: what render draws (held to the
// reference decoder and to bytes made by hand), that render then import of an
// unedited picture changes no byte and find finds it where it came from, and
// description files that name their format.

#include "catalogue/PictureDescription.h"
#include "cli/CliRun.h"
#include "cli/PngFile.h"
#include "support/PixelReference.h"
#include "support/TempDir.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace bitloom;

namespace {

constexpr std::size_t DumpSize = 4096;

std::vector<std::uint8_t> NoiseBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::int64_t from, std::int64_t count)
{
    return {bytes.begin() + from, bytes.begin() + from + count};
}

bool IsViewerFormat(const PixelFormat& format)
{
    for (const std::int32_t mode : {1, 2, 3}) {
        if (FormatOfColourMode(mode) == format)
            return true;
    }
    return false;
}

struct Geometry {
    std::int32_t width;
    std::int32_t height;
    std::int32_t pictureWidth;

    std::string Options(std::int64_t offset) const
    {
        std::ostringstream text;
        text << " --offset " << std::hex << offset << std::dec << " --width " << width << " --height " << height
             << " --picture-width " << pictureWidth;
        return text.str();
    }
};

// A dump of noise: every bit a format leaves unused is set somewhere.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(dir / "dump.bin", NoiseBytes(DumpSize, 23)); }

    std::vector<std::uint8_t> Dump() const { return ReadBytes(dir / "dump.bin"); }

    TempDir dir;
};

// Asserts that the PNG holds what render must make of the bytes: the viewer's
// formats as RGB with the margin, other indexed formats as palette indices,
// direct colour as RGB or RGBA.
void ExpectRendered(const PngPicture& png, const std::string& name, const Geometry& g,
                    std::span<const std::uint8_t> bytes)
{
    const PixelFormat format = *FindPixelFormat(name);
    const PictureSize size{g.width, g.height, g.pictureWidth};
    const std::vector<Rgba> palette = DefaultPalette(format);
    ASSERT_EQ(png.width, g.width) << name;
    ASSERT_EQ(png.height, g.height) << name;
    const std::vector<Rgba> expected = reference::Decode(format, size, palette, bytes);
    if (IsIndexed(format) && !IsViewerFormat(format)) {
        ASSERT_EQ(png.indices.size(), expected.size()) << name << ": a palette PNG";
        ASSERT_GE(png.palette.size(), palette.size()) << name;
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), png.palette.begin())) << name;
        const std::int64_t margin = reference::MarginStart(format, size);
        for (std::int32_t y = 0; y < g.height; ++y)
            for (std::int32_t x = 0; x < std::min<std::int64_t>(margin, g.width); ++x)
                ASSERT_EQ(png.indices[static_cast<std::size_t>(y * g.width + x)],
                          reference::ValueAt(format, size, bytes, x, y))
                    << name << " at " << x << "," << y;
    }
    ASSERT_EQ(png.rgba.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The viewer's formats and direct colour without alpha stay opaque RGB.
        Rgba wanted = expected[i];
        if (format.channels.alpha == 0)
            wanted.a = 255;
        ASSERT_EQ(png.rgba[i], wanted) << name << " pixel " << i;
    }
}

// Every name of the table, and padded variants of a few row-by-row and planar ones.
std::vector<std::string> FormatNames()
{
    std::vector<std::string> names;
    for (const NamedPixelFormat& row : PixelFormatTable())
        names.emplace_back(row.name);
    for (const char* padded : {"mono-pad16", "mono-lsb-pad32", "i2-planar-pad16", "i4-pad32", "rgb888-pad32",
                               "grey-pad8", "i2-planar-rows-pad16"})
        names.emplace_back(padded);
    return names;
}

} // namespace

TEST_F(FormatTest, FormatsListsTheTableOneRowALine)
{
    const CliResult r = RunCli(dir, "formats");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::size_t row = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(row, PixelFormatTable().size()) << line;
        const NamedPixelFormat& named = PixelFormatTable()[row++];
        const std::string expected = std::string(named.name) + "\t" +
                                     (named.alias.empty() ? std::string("-") : std::string(named.alias)) + "\t" +
                                     std::to_string(named.format.bitsPerPixel) + "\t" + std::string(named.summary);
        EXPECT_EQ(line, expected);
    }
    EXPECT_EQ(row, PixelFormatTable().size());
    EXPECT_EQ(RunCli(dir, "formats extra").status, 2);
}

TEST_F(FormatTest, RenderDrawsEveryFormatAsTheReferenceReadsIt)
{
    const std::vector<std::uint8_t> dump = Dump();
    for (const Geometry& g : {Geometry{13, 9, 7}, Geometry{1, 1, 1}}) {
        for (const std::string& name : FormatNames()) {
            const CliResult r =
                RunCli(dir, "render dump.bin --format " + name + g.Options(0x31) + " --scale 1 -o out.png");
            ASSERT_EQ(r.status, 0) << name << ": " << r.err;
            const PixelFormat format = *FindPixelFormat(name);
            const std::int64_t count = PictureBytes(format, {g.width, g.height, g.pictureWidth});
            ExpectRendered(ReadPng(dir / "out.png"), name, g, Slice(dump, 0x31, count));
        }
    }
}

TEST_F(FormatTest, HandMadeBytesDrawAsTheirFormatsSay)
{
    constexpr Rgba Red{255, 0, 0, 255};
    constexpr Rgba Green{0, 255, 0, 255};
    constexpr Rgba Blue{0, 0, 255, 255};
    struct Case {
        const char* format;
        std::vector<std::uint8_t> bytes;
        Geometry geometry;
        std::vector<Rgba> rgba;              // the PNG's colours
        std::vector<std::uint8_t> indices{}; // a palette PNG's indices; empty for RGB(A)
    };
    // An "L" five columns wide in vertical pages: the first column whole, the
    // bottom row across.
    const std::vector<std::uint8_t> lBit0Top = {0xFF, 0x80, 0x80, 0x80, 0x80};
    const std::vector<std::uint8_t> lBit7Top = {0xFF, 0x01, 0x01, 0x01, 0x01};
    std::vector<std::uint8_t> letter(40, 0);
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 5; ++x)
            letter[y * 5 + x] = x == 0 || y == 7 ? 1 : 0;
    const Case cases[] = {
        {"rgb565le", {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}, {3, 1, 3}, {Red, Green, Blue}},
        {"rgb565be", {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F}, {3, 1, 3}, {Red, Green, Blue}},
        {"bgr565le", {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8}, {3, 1, 3}, {Red, Green, Blue}},
        {"rgb888", {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}, {3, 1, 3}, {Red, Green, Blue}},
        {"bgr888", {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}, {3, 1, 3}, {Red, Green, Blue}},
        // Blue, green, red, alpha in memory; the alpha reaches the PNG.
        {"argb8888le", {0x10, 0x20, 0x30, 0x80}, {1, 1, 1}, {{0x30, 0x20, 0x10, 0x80}}},
        {"bgra8888be", {0x10, 0x20, 0x30, 0x80}, {1, 1, 1}, {{0x30, 0x20, 0x10, 0x80}}},
        {"argb1555le", {0x00, 0x7C, 0x1F, 0x80}, {2, 1, 2}, {{255, 0, 0, 0}, {0, 0, 255, 255}}},
        // X11 bitmaps: the first pixel in the low bit.
        {"mono-lsb",
         {0x01},
         {8, 1, 8},
         {{0, 0, 0, 255},
          {255, 255, 255, 255},
          {255, 255, 255, 255},
          {255, 255, 255, 255},
          {255, 255, 255, 255},
          {255, 255, 255, 255},
          {255, 255, 255, 255},
          {255, 255, 255, 255}},
         {1, 0, 0, 0, 0, 0, 0, 0}},
        {"mono-pages", lBit0Top, {5, 8, 5}, {}, letter},
        {"mono-pages-msb", lBit7Top, {5, 8, 5}, {}, letter},
        // Indices 1 and 2 of the 4-bit palette, the first in the low nibble.
        {"i4-lsb", {0x21}, {2, 1, 2}, {}, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> dump(64, 0);
        std::copy(c.bytes.begin(), c.bytes.end(), dump.begin() + 16);
        WriteBytes(dir / "hand.bin", dump);
        const CliResult r =
            RunCli(dir, std::string("render hand.bin --format ") + c.format + c.geometry.Options(16) + " -o hand.png");
        ASSERT_EQ(r.status, 0) << c.format << ": " << r.err;
        const PngPicture png = ReadPng(dir / "hand.png");
        if (!c.rgba.empty()) {
            EXPECT_EQ(png.rgba, c.rgba) << c.format;
        }
        EXPECT_EQ(png.indices, c.indices) << c.format;
    }
}

TEST_F(FormatTest, RenderThenImportChangesNoByteAndFindFindsThePlace)
{
    const std::vector<std::uint8_t> dump = Dump();
    // A margin for the viewer's formats, odd sizes that leave bits after the
    // last pixel, and rows of whole bytes.
    for (const Geometry& g : {Geometry{13, 9, 5}, Geometry{12, 5, 12}, Geometry{3, 2, 3}}) {
        for (const std::string& name : FormatNames()) {
            const std::string options = " --format " + name + g.Options(0x231);
            const std::string what = name + options;
            ASSERT_EQ(RunCli(dir, "render dump.bin" + options + " -o p.png").status, 0) << what;
            const CliResult back = RunCli(dir, "import dump.bin p.png" + options);
            EXPECT_EQ(back.status, 0) << what << ": " << back.err;
            EXPECT_EQ(back.out, "0 bytes changed\n") << what;
            const CliResult found = RunCli(dir, "find dump.bin p.png --format " + name + " --picture-width " +
                                                    std::to_string(g.pictureWidth));
            EXPECT_EQ(found.status, 0) << what << ": " << found.err;
            EXPECT_NE(("\n" + found.out).find("\n000231\n"), std::string::npos) << what << ": " << found.out;
        }
    }
    EXPECT_EQ(Dump(), dump);

    // With a palette kept in the dump as well.
    const std::string options =
        " --format i4 --palette-offset 100 --palette-format argb4444be" + Geometry{9, 4, 9}.Options(0x31);
    ASSERT_EQ(RunCli(dir, "render dump.bin" + options + " -o p.png").status, 0);
    EXPECT_EQ(RunCli(dir, "import dump.bin p.png" + options).out, "0 bytes changed\n");
    EXPECT_EQ(Dump(), dump);
}

TEST_F(FormatTest, AnImportWritesTheColoursAndAlphaItIsGiven)
{
    WriteBytes(dir / "dump.bin", std::vector<std::uint8_t>(64, 0xAA));
    // 2 x 1 in ARGB4444 little-endian: half-transparent red, then opaque blue.
    PngImage image;
    image.width = 2;
    image.height = 1;
    image.kind = PngImage::Kind::rgba;
    image.pixels = {{255, 0, 0, 0x88}, {0, 0, 255, 255}};
    WriteRawText(dir / "in.png", EncodePng(image, 1));
    const CliResult r = RunCli(dir, "import dump.bin in.png --format argb4444le --offset 10 --width 2 --height 1");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::uint8_t> expected(64, 0xAA);
    expected[0x10] = 0x00;
    expected[0x11] = 0x8F;
    expected[0x12] = 0x0F;
    expected[0x13] = 0xF0;
    EXPECT_EQ(Dump(), expected);

    // A palette PNG whose palette is not the format's goes in by colour: the
    // 16-colour palette's white (15) and black (0) from a two-entry palette
    // listing white first.
    image.kind = PngImage::Kind::indexed;
    image.pixels.clear();
    image.palette = {{255, 255, 255, 255}, {0, 0, 0, 255}};
    image.indices = {1, 0};
    WriteRawText(dir / "in.png", EncodePng(image, 1));
    ASSERT_EQ(RunCli(dir, "import dump.bin in.png --format i4 --offset 20 --width 2 --height 1").status, 0);
    EXPECT_EQ(Dump()[0x20], 0x0F);
}

TEST_F(FormatTest, APaddedFontEditedInOneGlyphChangesOnlyThatGlyphsPixels)
{
    // Four glyphs 12 pixels wide and 16 tall, each row in 16 bits: 128 bytes.
    const std::vector<std::uint8_t> dump = Dump();
    const std::string font = " --format mono-pad16 --offset 400 --width 12 --height 64";
    ASSERT_EQ(RunCli(dir, "render dump.bin" + font + " -o font.png").status, 0);
    const PngPicture png = ReadPng(dir / "font.png");
    ASSERT_EQ(png.indices.size(), 12u * 64);

    // The third glyph (rows 32..47) inverted, once as the palette PNG an editor
    // keeps and once as the RGB PNG another saves.
    PngImage edited;
    edited.width = 12;
    edited.height = 64;
    edited.kind = PngImage::Kind::indexed;
    edited.palette = png.palette;
    edited.indices = png.indices;
    for (std::size_t i = 32 * 12; i < 48 * 12; ++i)
        edited.indices[i] ^= 1;
    PngImage rgb;
    rgb.width = 12;
    rgb.height = 64;
    for (const std::uint8_t index : edited.indices)
        rgb.pixels.push_back(png.palette[index]);

    std::vector<std::uint8_t> expected = dump;
    for (std::size_t row = 32; row < 48; ++row) {
        // The row's first 12 bits flip; the 4 bits of padding stay.
        expected[0x400 + 2 * row] ^= 0xFF;
        expected[0x400 + 2 * row + 1] ^= 0xF0;
    }
    for (const PngImage& image : {edited, rgb}) {
        WriteBytes(dir / "dump.bin", dump);
        WriteRawText(dir / "edited.png", EncodePng(image, 1));
        const CliResult r = RunCli(dir, "import dump.bin edited.png" + font);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "32 bytes changed\n");
        EXPECT_EQ(Dump(), expected);
    }
}

TEST_F(FormatTest, SheetsOfIndexedFormatsKeepTheIndices)
{
    const std::vector<std::uint8_t> dump = Dump();
    const CliResult r = RunCli(dir, "sheet dump.bin --format i4 --offset 40 --width 6 --height 3 --count 2 -o s.png");
    ASSERT_EQ(r.status, 0) << r.err;
    const PngPicture sheet = ReadPng(dir / "s.png");
    ASSERT_EQ(sheet.width, 2 * 6 + 2);
    ASSERT_EQ(sheet.palette.size(), 17u); // the 16 colours and the gap
    const PixelFormat i4 = *FindPixelFormat("i4");
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(sheet.indices[static_cast<std::size_t>(y * sheet.width + k * 8 + x)],
                          reference::ValueAt(i4, {6, 3, 6}, Slice(dump, 0x40 + k * 9, 9), x, y));
    EXPECT_EQ(sheet.indices[6], 16);

    // Direct colour with alpha: an RGBA sheet, the gap opaque grey.
    ASSERT_EQ(
        RunCli(dir, "sheet dump.bin --format argb8888le --offset 40 --width 2 --height 1 --count 2 -o a.png").status,
        0);
    const PngPicture alpha = ReadPng(dir / "a.png");
    ASSERT_EQ(alpha.width, 2 * 2 + 2);
    const std::vector<Rgba> expected =
        reference::Decode(*FindPixelFormat("argb8888le"), {4, 1, 4}, {}, Slice(dump, 0x40, 16));
    EXPECT_EQ(alpha.rgba[0], expected[0]);
    EXPECT_EQ(alpha.rgba[1], expected[1]);
    EXPECT_EQ(alpha.rgba[2], (Rgba{0xD4, 0xD0, 0xC8, 255}));
    EXPECT_EQ(alpha.rgba[4], expected[2]);
    EXPECT_EQ(alpha.rgba[5], expected[3]);
}

TEST_F(FormatTest, DescriptionFilesNameTheirFormat)
{
    std::vector<std::uint8_t> dump(64, 0);
    dump[0x10] = 0x00;
    dump[0x11] = 0xF8; // red in RGB565 little-endian
    WriteBytes(dir / "dump.bin", dump);
    const DescriptionTexts texts{"logo", "1", "1", "1", "0x10", "1"};

    // A viewer format is written as ever, without the key; any other with
    // Bppc=0, for the main window, and the key after the six.
    WriteDescription(dir / "plain.txt", texts);
    WriteDescriptionWithFormat(dir / "mono.txt", texts, *FormatOfColourMode(1));
    EXPECT_EQ(FileText(dir / "mono.txt"), FileText(dir / "plain.txt"));
    std::filesystem::create_directories(dir / "menu");
    WriteDescriptionWithFormat(dir / "menu" / "red.txt", texts, *FindPixelFormat("rgb565le"));
    EXPECT_EQ(FileText(dir / "menu" / "red.txt"), "[values]\r\nHint=logo\r\nWidth=1\r\nWidthImage=1\r\nHeight=1\r\n"
                                                  "Offs=0x10\r\nBppc=0\r\nFormat=rgb565le\r\n");
    // Back to a viewer format: the key is emptied, so that Bppc counts again.
    WriteDescriptionWithFormat(dir / "again.txt", texts, *FindPixelFormat("rgb565le"));
    WriteDescriptionWithFormat(dir / "again.txt", texts, *FormatOfColourMode(2));
    EXPECT_EQ(FileText(dir / "again.txt"), "[values]\r\nHint=logo\r\nWidth=1\r\nWidthImage=1\r\nHeight=1\r\n"
                                           "Offs=0x10\r\nBppc=2\r\nFormat=\r\n");
    EXPECT_EQ(ReadDescriptionFormat(dir / "again.txt"), std::nullopt);

    // The key wins over Bppc in --from and in export.
    ASSERT_EQ(RunCli(dir, "render dump.bin --from menu/red.txt -o red.png").status, 0);
    EXPECT_EQ(ReadPng(dir / "red.png").rgba, (std::vector<Rgba>{{255, 0, 0, 255}}));
    WriteRawText(dir / "menu" / "odd.txt", "[values]\r\nHint=odd\r\nWidth=1\r\nHeight=1\r\nOffs=0x10\r\nBppc=1\r\n"
                                           "Format=rgb999\r\n");
    const CliResult render = RunCli(dir, "render dump.bin --from menu/odd.txt -o odd.png");
    EXPECT_EQ(render.status, 2);
    EXPECT_EQ(render.err,
              "bitloom-cli: menu/odd.txt: Unknown pixel format rgb999 ('bitloom-cli formats' lists them)\n");
    const CliResult exported = RunCli(dir, "export menu dump.bin -o out");
    EXPECT_EQ(exported.status, 4);
#ifdef _WIN32
    const char* separator = "\\";
#else
    const char* separator = "/";
#endif
    EXPECT_EQ(exported.err, std::string("bitloom-cli: menu") + separator +
                                "odd.txt: Unknown pixel format rgb999 ('bitloom-cli formats' lists them)\n");
    EXPECT_EQ(ReadPng(dir / "out" / "red.png").rgba, (std::vector<Rgba>{{255, 0, 0, 255}}));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "odd.png"));
    EXPECT_NE(FileText(dir / "out" / "index.html").find("1 &times; 1, rgb565le"), std::string::npos);
}
