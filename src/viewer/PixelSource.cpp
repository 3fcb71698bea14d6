#include "viewer/PixelSource.h"

#include "platform/IntConv.h"
#include "viewer/Decoder.h"
#include "viewer/PixelFormat.h"

namespace bitloom {

std::optional<PixelSource> PixelSourceAt(const ViewState& state, int x, int y)
{
    if (x < 0 || x >= PreviewWidth || y < 0 || y >= PreviewHeight)
        return std::nullopt;
    // Modes without a format draw no pixel.
    const std::optional<PixelFormat> format = FormatOfColourMode(state.ColorMode);
    if (!format)
        return std::nullopt;
    const int bitCount = format->bitsPerPixel;
    const std::int64_t wrap = RowWrap(*format, state.RowBits);
    // A row that never wraps lands in one row; which one depends on the walk.
    // The two-bit walk tests for the row's end after every bit, so with a row
    // of no pixels it moves on once, before the first pixel is drawn.
    if (bitCount != 1 && bitCount != 2)
        return std::nullopt; // no walk draws wider pixels
    const int unwrappedRow = bitCount == 2 ? 1 : 0;
    // The decoder walks one byte more than the picture needs, and stops at the
    // last row; a negative row count never stops it.
    const std::int32_t bytes = Wrap32(static_cast<std::int64_t>(state.RowBits) * state.RowCount) / 8 + 1;
    if (bytes <= 0 || state.RowCount == 0 || (state.RowCount > 0 && y >= state.RowCount))
        return std::nullopt;
    std::int64_t pixel = 0;
    if (wrap <= 0) {
        if (y != unwrappedRow)
            return std::nullopt;
        pixel = x;
    } else {
        if (x >= wrap)
            return std::nullopt;
        pixel = y * wrap + x;
    }
    const std::int64_t bit = pixel * bitCount;
    if (bit >= static_cast<std::int64_t>(bytes) * 8)
        return std::nullopt;
    return PixelSource{Wrap32(static_cast<std::int64_t>(state.BaseOffset) + state.StepOffset + bit / 8),
                       7 - static_cast<int>(bit % 8), bitCount};
}

} // namespace bitloom
