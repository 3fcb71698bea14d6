// The geometry and the decoder with any sizes, modes and window contents,
// against a slow reference that walks every bit of the window as the drawing
// rules say. The window is a buffer of exactly its own size, so AddressSanitizer
// sees any read past it; the reference reads bytes past its end as zero.

#include "FuzzSupport.h"

#include "platform/Error.h"
#include "platform/IntConv.h"
#include "viewer/Decoder.h"
#include "viewer/Geometry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both DecodePreview and the reference are given this colour, so every preview pixel that neither
// of them draws must still hold it for the two pixel arrays to compare equal.
constexpr bitloom::ColourValue Background = 0x123456; // in no palette

// Bigger windows are decoded but not compared: the walk would take too long.
constexpr std::int64_t ReferenceLimit = 1 << 16;

// Walks the window byte by byte, and each byte from its most significant bit down. It lays pixels
// left to right and row by row, and draws nothing once rowCount rows are done. For any mode other
// than the three handled here, the preview is left entirely Background.
void ReferenceDecode(const bitloom::DecodeInput& in, bitloom::Preview& out)
{
    out.pixels.fill(Background);
    // The number of bytes that DecodePreview is expected to look at. For example, rowBits 10 and
    // rowCount 3 give 30 / 8 + 1 = 4 bytes, so 32 bits are walked and the last two fall after the
    // final row.
    const std::int32_t nbytes = bitloom::Wrap32(static_cast<std::int64_t>(in.rowBits) * in.rowCount) / 8 + 1;
    const auto bit = [&](std::int64_t k, int j) {
        const std::uint8_t byte =
            static_cast<std::size_t>(k) < in.window.size() ? in.window[static_cast<std::size_t>(k)] : 0;
        // Bit j = 0 is the byte's top bit, tested with the mask 0x80.
        return (byte & (0x80u >> j)) != 0;
    };
    std::int64_t col = 0;
    std::int64_t row = 0;
    // Each bit is one pixel. Columns at or beyond pictureBits show MarginColour whatever the bit
    // is. With rowBits 10 and pictureBits 8, columns 8 and 9 of every row are margin.
    if (in.colorMode == bitloom::Mono) {
        for (std::int64_t k = 0; k < nbytes; ++k) {
            for (int j = 0; j < 8; ++j) {
                // The walk goes on but draws nothing, because the bytes after the last row still
                // count towards nbytes.
                if (row == in.rowCount)
                    continue;
                bitloom::ColourValue colour = bit(k, j) ? bitloom::Black : bitloom::White;
                if (col >= in.pictureBits)
                    colour = bitloom::MarginColour;
                out.Set(col, row, colour);
                if (++col == in.rowBits) {
                    col = 0;
                    ++row;
                }
            }
        }
    } else if (in.colorMode == bitloom::FourColours || in.colorMode == bitloom::GreyScale) {
        const bool grey = in.colorMode == bitloom::GreyScale;
        // Two bits make a pixel, so a row holds rowBits / 2 pixels; rowBits 10 gives 5. The
        // unsigned shift turns a negative rowBits into a large positive count instead of a
        // negative one.
        const std::int64_t half = static_cast<std::uint32_t>(in.rowBits) >> 1;
        // Grey mode compares the pixel column with pictureBits itself, while four-colour mode
        // compares it with half of pictureBits. With pictureBits 8, the four-colour margin starts
        // at column 4 and the grey margin at column 8.
        const std::int64_t marginFrom =
            grey ? static_cast<std::int64_t>(in.pictureBits)
                 : static_cast<std::int64_t>(static_cast<std::uint32_t>(in.pictureBits) >> 1);
        const auto& palette = grey ? bitloom::GreyPalette : bitloom::FourColourPalette;
        for (std::int64_t k = 0; k < nbytes; ++k) {
            // cnt and hi restart with every byte, so a pixel's two bits never span two bytes.
            unsigned cnt = 0;
            unsigned hi = 0;
            for (int j = 0; j < 8; ++j) {
                if (row == in.rowCount)
                    continue;
                ++cnt;
                if (cnt % 2 == 1) {
                    hi = bit(k, j) ? 2 : 0;
                } else {
                    // The odd bit carries weight 2 and the even bit weight 1, so the bits 1 then 0
                    // give palette index 2.
                    const unsigned index = hi + (bit(k, j) ? 1 : 0);
                    out.Set(col, row, col < marginFrom ? palette[index] : bitloom::MarginColour);
                    ++col;
                }
                if (col == half) {
                    col = 0;
                    ++row;
                }
            }
        }
    }
}

// The small range reaches zero and negative sizes; the full range reaches sizes that overflow.
std::int32_t Size(FuzzedDataProvider& input)
{
    // Mostly the sizes a user types, sometimes anything at all.
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int32_t>(-4, 300)
                               : input.ConsumeIntegral<std::int32_t>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    bitloom::ViewState state;
    // A mode number that the reference does not handle must also leave DecodePreview's output all
    // Background.
    state.ColorMode = input.ConsumeIntegralInRange<std::int32_t>(0, 4);
    if (input.ConsumeBool()) {
        // Through the size boxes, three characters each.
        const std::string width = input.ConsumeRandomLengthString(3);
        const std::string picture = input.ConsumeRandomLengthString(3);
        const std::string height = input.ConsumeRandomLengthString(3);
        try {
            bitloom::ApplySizesTo(state, {width, picture, height});
            const bool doubled = state.ColorMode == bitloom::FourColours || state.ColorMode == bitloom::GreyScale;
            // In four-colour and grey modes the width box counts pixels of two bits each, so a
            // width of "10" must give RowBits 20. The height is taken unchanged.
            FUZZ_CHECK(state.RowBits == bitloom::Wrap32((doubled ? 2LL : 1LL) * bitloom::StrToInt(width)));
            FUZZ_CHECK(state.RowCount == bitloom::StrToInt(height));
        } catch (const bitloom::Error&) {
            // An Error is acceptable only when at least one of the three boxes is not an integer.
            FUZZ_CHECK(!bitloom::TryStrToInt(width) || !bitloom::TryStrToInt(picture) || !bitloom::TryStrToInt(height));
        }
    } else {
        state.RowBits = Size(input);
        state.PictureBits = Size(input);
        state.RowCount = Size(input);
    }
    // The window's length does not depend on the geometry, so it is often shorter than the
    // picture.
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    // A buffer of its own, exactly as long as the bytes, so that a read past it is caught.
    const std::unique_ptr<std::uint8_t[]> window(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), window.get());

    const bitloom::DecodeInput decode{state.ColorMode, state.RowBits, state.PictureBits, state.RowCount,
                                      std::span<const std::uint8_t>(window.get(), bytes.size())};
    auto preview = std::make_unique<bitloom::Preview>();
    bitloom::DecodePreview(decode, Background, *preview);

    // This is the same byte count the reference walks. Beyond 65536 bytes, only the absence of a
    // crash or an out-of-bounds read is tested.
    const std::int64_t nbytes = bitloom::Wrap32(static_cast<std::int64_t>(state.RowBits) * state.RowCount) / 8 + 1;
    if (nbytes <= ReferenceLimit) {
        auto reference = std::make_unique<bitloom::Preview>();
        ReferenceDecode(decode, *reference);
        // The whole arrays are compared first. Only on a mismatch are the pixels walked to print
        // the first one that differs, and the check that follows then aborts the run.
        if (preview->pixels != reference->pixels) {
            for (int y = 0; y < bitloom::PreviewHeight; ++y)
                for (int x = 0; x < bitloom::PreviewWidth; ++x)
                    if (preview->At(x, y) != reference->At(x, y)) {
                        std::fprintf(stderr,
                                     "mode %d, row bits %d, picture bits %d, rows %d, %zu bytes: "
                                     "pixel (%d, %d) is %06X, drawn by the rules %06X\n",
                                     state.ColorMode, state.RowBits, state.PictureBits, state.RowCount, bytes.size(), x,
                                     y, preview->At(x, y), reference->At(x, y));
                        FUZZ_CHECK(preview->pixels == reference->pixels);
                    }
        }
    }
    return 0;
}
