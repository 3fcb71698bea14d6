/*
 * Checks that PixelSourceAt, which names the dump bits behind a preview pixel, agrees with
 * DecodePreview across many geometries, including zero, negative and oversized sizes. The
 * parameterised test decodes an all-zero window to learn which pixels are drawn. It then sets the
 * last bit of a few pixels, one at a time, and decodes again to confirm that only that pixel
 * changes. A second test checks the address and bit arithmetic under base and step offsets.
 */
#include "viewer/PixelSource.h"
#include "viewer/Decoder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bitloom;

namespace {

// Every decode is given this colour, so a pixel that decodes to it counts as undrawn.
constexpr ColourValue Background = 0x123456;

struct Geometry {
    std::int32_t mode, rowBits, pictureBits, rowCount;
};

ViewState StateOf(const Geometry& g)
{
    ViewState s;
    s.ColorMode = g.mode;
    s.RowBits = g.rowBits;
    s.PictureBits = g.pictureBits;
    s.RowCount = g.rowCount;
    return s;
}

Preview Decode(const Geometry& g, const std::vector<std::uint8_t>& window)
{
    Preview p;
    DecodePreview({g.mode, g.rowBits, g.pictureBits, g.rowCount, window}, Background, p);
    return p;
}

std::int64_t BitIndex(const PixelSource& source)
{
    // Numbers bits from the window's start, most significant first: address 2 with highBit 5 gives
    // 2*8 + (7-5) = 18.
    return static_cast<std::int64_t>(source.address) * 8 + (7 - source.highBit);
}

} // namespace

class PixelSourceAgreesWithDecoder : public ::testing::TestWithParam<Geometry> {};

// The tool tip must name the very bits the decoder drew there: every drawn
// pixel has a source, the background none, and setting a pixel's bits changes
// that pixel alone.
TEST_P(PixelSourceAgreesWithDecoder, EveryDrawnPixelAndOnlyThose)
{
    const Geometry g = GetParam();
    const ViewState state = StateOf(g);
    const std::vector<std::uint8_t> zeros(64 * 1024, 0);
    const Preview blank = Decode(g, zeros);
    std::vector<std::pair<int, int>> drawn;
    for (int y = 0; y < PreviewHeight; ++y)
        for (int x = 0; x < PreviewWidth; ++x) {
            const bool isDrawn = blank.At(x, y) != Background;
            ASSERT_EQ(PixelSourceAt(state, x, y).has_value(), isDrawn) << x << "," << y;
            if (isDrawn)
                drawn.emplace_back(x, y);
        }
    if (drawn.empty())
        return;
    // Takes the first, middle and last drawn pixels in scan order rather than all of them, since
    // each one needs a full second decode.
    for (const auto& [x, y] : {drawn.front(), drawn[drawn.size() / 2], drawn.back()}) {
        const PixelSource source = *PixelSourceAt(state, x, y);
        ASSERT_EQ(source.bitCount, g.mode == Mono ? 1 : 2);
        std::vector<std::uint8_t> window = zeros;
        const std::int64_t bit = BitIndex(source) + source.bitCount - 1; // the pixel's last bit
        // The mask follows the same most-significant-first order: bit 11 sets byte 1 to 0x80 >> 3
        // = 0x10.
        window[static_cast<std::size_t>(bit / 8)] = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        const Preview marked = Decode(g, window);
        for (int v = 0; v < PreviewHeight; ++v) {
            for (int u = 0; u < PreviewWidth; ++u) {
                if (u != x || v != y) {
                    ASSERT_EQ(marked.At(u, v), blank.At(u, v))
                        << "pixel " << x << "," << y << " also changed " << u << "," << v;
                }
            }
        }
        // Margin pixels hide their bits.
        const std::int32_t marginFrom = g.mode == FourColours ? g.pictureBits / 2 : g.pictureBits;
        // In four-colour mode a column holds two bits, so the visible picture ends at pictureBits
        // / 2 columns.
        if (x < marginFrom) {
            EXPECT_NE(marked.At(x, y), blank.At(x, y)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Geometries, PixelSourceAgreesWithDecoder,
                         ::testing::Values(Geometry{1, 8, 8, 2}, Geometry{1, 3, 3, 3}, Geometry{1, 12, 8, 40},
                                           Geometry{1, 128, 128, 185}, Geometry{1, 200, 200, 3}, Geometry{1, 0, 0, 5},
                                           Geometry{1, 1, 1, -5}, Geometry{1, -12, -12, 1}, Geometry{1, 16, 16, 0},
                                           Geometry{2, 8, 8, 3}, Geometry{2, 32, 24, 10}, Geometry{3, 32, 24, 10},
                                           Geometry{2, 1, 1, 3}, Geometry{2, 1, 1, 1}, Geometry{3, 0, 0, -2},
                                           Geometry{3, 256, 256, 2}, Geometry{4, 8, 8, 8}));

TEST(PixelSource, AddressAndBitFollowTheOffsetOnShow)
{
    ViewState s = StateOf({1, 8, 8, 2});
    s.BaseOffset = 0x10;
    s.StepOffset = 5;
    // Pixel (3, 1) is bit 11 of the window: byte 1, fourth from the top.
    const PixelSource p = *PixelSourceAt(s, 3, 1);
    // 0x10 + 5 + byte 1 = 0x16, and bit 3 from the top is highBit 7 - 3 = 4.
    EXPECT_EQ(p.address, 0x16);
    EXPECT_EQ(p.highBit, 4);

    s.BaseOffset = 0;
    s.StepOffset = -2; // below the start of the file, as "8 -" can ask
    // A negative step is passed through, so the address goes below zero.
    EXPECT_EQ(PixelSourceAt(s, 0, 0)->address, -2);

    s = StateOf({2, 8, 8, 2}); // four two-bit pixels a row
    const PixelSource two = *PixelSourceAt(s, 3, 1);
    // Row 1 starts at bit 8, and pixel 3 adds 3*2, giving bit 14: byte 1, highBit 7 - 6 = 1.
    EXPECT_EQ(two.address, 1);
    EXPECT_EQ(two.highBit, 1);
    EXPECT_EQ(two.bitCount, 2);
}
