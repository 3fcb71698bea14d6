/*
 * Checks the bit unpacking of the decoder through the small preview (DecodePreview) and the
 * full-size picture (DecodePicture). Each preview test turns rows of pixels into letters, so an
 * expected row reads like a picture: K black, W white, M margin, R/B/G the four-colour entries,
 * l/d the light and dark greys, '.' the background. The comparison test then requires the two
 * decoders to agree on every pixel the preview shows.
 */
#include "viewer/Decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace bitloom;

namespace {

// A colour no mode produces, so any pixel left undrawn reads as '.' rather than passing for white.
constexpr ColourValue Background = 0x123456;

// A colour outside this table reads as '?', so a wrong palette entry fails visibly instead of
// matching by chance.
char Letter(ColourValue c)
{
    switch (c) {
    case Black: return 'K';
    case White: return 'W';
    case MarginColour: return 'M';
    case 0x6B2DBF: return 'R';
    case 0xAA7300: return 'B';
    case 0x85A43E: return 'G';
    case 0xC0C0C0: return 'l';
    case 0x808080: return 'd';
    case Background: return '.';
    default: return '?';
    }
}

// Row y of the preview, columns 0 to width-1, as letters.
std::string Row(const Preview& p, int y, int width)
{
    std::string s;
    for (int x = 0; x < width; ++x)
        s += Letter(p.At(x, y));
    return s;
}

// Each call fills a fresh Preview over the Background colour.
Preview Decode(std::int32_t mode, std::int32_t rowBits, std::int32_t pictureBits, std::int32_t rowCount,
               std::vector<std::uint8_t> bytes)
{
    Preview p;
    DecodePreview({mode, rowBits, pictureBits, rowCount, bytes}, Background, p);
    return p;
}

} // namespace

TEST(Decoder, MonoBitsMostSignificantFirstRowAfterRow)
{
    // The ninth column and the third row lie outside the 8 x 2 geometry, so they stay background.
    const Preview p = Decode(1, 8, 8, 2, {0x80, 0x01});
    EXPECT_EQ(Row(p, 0, 9), "KWWWWWWW.");
    EXPECT_EQ(Row(p, 1, 9), "WWWWWWWK.");
    EXPECT_EQ(Row(p, 2, 9), ".........");
}

TEST(Decoder, MonoRowsAreNotAlignedToBytes)
{
    // Row 0: bits 7,6,5 of byte 0; row 1: 4,3,2; row 2: 1,0 and bit 7 of byte 1.
    const Preview p = Decode(1, 3, 3, 3, {0b10100101, 0b10000000});
    EXPECT_EQ(Row(p, 0, 4), "KWK.");
    EXPECT_EQ(Row(p, 1, 4), "WWK.");
    EXPECT_EQ(Row(p, 2, 4), "WKK.");
}

TEST(Decoder, MarginColumnsConsumeTheirBits)
{
    // Row 0 shows only bits 7-4 of 0xFF; row 1 starts at byte 1, whose 0x0F gives four white
    // pixels, proving that margin bits are skipped, not reused.
    const Preview p = Decode(1, 8, 4, 2, {0xFF, 0x0F});
    EXPECT_EQ(Row(p, 0, 8), "KKKKMMMM");
    EXPECT_EQ(Row(p, 1, 8), "WWWWMMMM");
}

TEST(Decoder, TwoBitPixelsTakeTheirPaletteInBothModes)
{
    // 0x1B holds the codes 00, 01, 10, 11 in order, so it walks each palette from index 0 to 3.
    EXPECT_EQ(Row(Decode(2, 8, 8, 1, {0x1B}), 0, 5), "WRBG.");
    EXPECT_EQ(Row(Decode(3, 8, 8, 1, {0x1B}), 0, 5), "WldK.");
}

TEST(Decoder, GreyScaleMarginStartsTwiceAsFarAsFourColour)
{
    // X = 8 (RowBits 16), W = 2 (PictureBits 4).
    EXPECT_EQ(Row(Decode(2, 16, 4, 1, {0, 0, 0}), 0, 8), "WWMMMMMM");
    EXPECT_EQ(Row(Decode(3, 16, 4, 1, {0, 0, 0}), 0, 8), "WWWWMMMM");
}

TEST(Decoder, ZeroWidthDrawsOneByteOfMarginAlongTheFirstRow)
{
    // Zero row bits still draws a margin strip eight pixels long in row 0 and nothing in later
    // rows.
    const Preview p = Decode(1, 0, 0, 5, {0xFF});
    EXPECT_EQ(Row(p, 0, 10), "MMMMMMMM..");
    EXPECT_EQ(Row(p, 1, 10), "..........");
}

TEST(Decoder, NothingButBackgroundForAnEmptyGeometryOrAnUnknownMode)
{
    // A row count of zero or below and the modes 0 and 4 each leave the preview untouched.
    for (const Preview& p : {Decode(1, 0, 0, 0, {0xFF}), Decode(0, 8, 8, 8, {0xFF}), Decode(4, 8, 8, 8, {0xFF}),
                             Decode(1, 8, 8, -3, {0xFF})}) {
        EXPECT_EQ(Row(p, 0, 8), "........");
    }
}

TEST(Decoder, WidestFourColourPictureFillsThePreview)
{
    // 256 bits a row at 2 bits a pixel gives 128 columns; 185 rows need 5920 bytes, plus one
    // spare. The last pixel (127,184) is the fourth code of 0x1B, green.
    std::vector<std::uint8_t> bytes(5921, 0x1B);
    const Preview p = Decode(2, 256, 256, 185, bytes);
    EXPECT_EQ(Row(p, 0, 8), "WRBGWRBG");
    EXPECT_EQ(Row(p, 184, 4), "WRBG");
    EXPECT_EQ(Letter(p.At(127, 184)), 'G');
}

TEST(Decoder, RowsAndColumnsBeyondThePreviewAreNotDrawn)
{
    // 200 columns: the row still wraps at 200, so row 1 begins with bit 200.
    std::vector<std::uint8_t> bytes(200 * 190 / 8 + 1, 0);
    // Bit 200 is the top bit of byte 25 (200 / 8).
    bytes[25] = 0x80; // bit 200
    const Preview p = Decode(1, 200, 200, 190, bytes);
    EXPECT_EQ(Row(p, 1, 2), "KW");
    EXPECT_EQ(Letter(p.At(127, 184)), 'W');
}

TEST(Decoder, BytesPastTheWindowReadAsZero)
{
    // Only row 0 has data; rows 1 and 2 lie inside the geometry, so they draw white from zero
    // bits, and row 3 lies outside it.
    const Preview p = Decode(1, 8, 8, 3, {0xFF});
    EXPECT_EQ(Row(p, 0, 8), "KKKKKKKK");
    EXPECT_EQ(Row(p, 1, 8), "WWWWWWWW");
    EXPECT_EQ(Row(p, 2, 8), "WWWWWWWW");
    EXPECT_EQ(Row(p, 3, 8), "........");
}

TEST(Decoder, PictureOfAnySizeIsDrawnAsThePreviewDrawsIt)
{
    struct Case {
        std::int32_t mode, width, pictureWidth, height;
    };
    const Case cases[] = {{1, 8, 8, 2},      {1, 3, 3, 3},    {1, 200, 150, 190}, {2, 100, 60, 100},
                          {3, 100, 60, 100}, {3, 40, 15, 12}, {2, 129, 129, 186}, {1, 301, 301, 7}};
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        const PictureLayout layout{c.mode, c.width, c.pictureWidth, c.height};
        // Random bytes exactly as many as the layout needs, from a fixed seed so a failure
        // repeats.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(PictureByteCount(layout)));
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rng());
        const Canvas picture = DecodePicture(layout, bytes);
        ASSERT_EQ(picture.Width(), c.width);
        ASSERT_EQ(picture.Height(), c.height);
        const Preview preview = Decode(c.mode, RowBitsOf(layout), PictureBitsOf(layout), c.height, bytes);
        // Only the overlap of the picture and the preview is compared; the preview shows no more
        // than its own size.
        for (int y = 0; y < std::min(c.height, PreviewHeight); ++y)
            for (int x = 0; x < std::min(c.width, PreviewWidth); ++x)
                ASSERT_EQ(picture.At(x, y), preview.At(x, y)) << c.mode << " " << c.width << " at " << x << "," << y;
    }
}

TEST(Decoder, PictureBeyondThePreviewKeepsItsRowsAndMargin)
{
    // 300 columns of which 260 are picture: bit 250 is in row 0, row 1 begins at bit 300.
    std::vector<std::uint8_t> bytes(76, 0);
    // Bit 250 is in byte 31 under mask 0x80 >> 2; bit 300 is in byte 37 under mask 0x80 >> 4.
    bytes[250 / 8] = static_cast<std::uint8_t>(0x80u >> (250 % 8));
    bytes[300 / 8] = static_cast<std::uint8_t>(0x80u >> (300 % 8));
    const Canvas picture = DecodePicture({1, 300, 260, 2}, bytes);
    EXPECT_EQ(Letter(picture.At(250, 0)), 'K');
    EXPECT_EQ(Letter(picture.At(249, 0)), 'W');
    EXPECT_EQ(Letter(picture.At(0, 1)), 'K');
    EXPECT_EQ(Letter(picture.At(260, 0)), 'M');
    EXPECT_EQ(Letter(picture.At(299, 1)), 'M');
    // Grey: the margin begins at twice the picture width, as in the preview.
    const Canvas grey = DecodePicture({3, 300, 140, 1}, std::vector<std::uint8_t>(75, 0xFF));
    // 75 bytes of 0xFF give code 3, black, at every grey position before the margin.
    EXPECT_EQ(Letter(grey.At(279, 0)), 'K');
    EXPECT_EQ(Letter(grey.At(280, 0)), 'M');
}
