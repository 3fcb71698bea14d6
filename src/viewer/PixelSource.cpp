#include "viewer/PixelSource.h"

#include "platform/IntConv.h"
#include "viewer/Decoder.h"

namespace bitloom {

std::optional<PixelSource> PixelSourceAt(const ViewState& state, int x, int y)
{
    if (x < 0 || x >= PreviewWidth || y < 0 || y >= PreviewHeight)
        return std::nullopt;
    int bitCount = 0;
    std::int64_t wrap = 0;
    switch (state.ColorMode) {
    case Mono:
        bitCount = 1;
        wrap = state.RowBits;
        break;
    case FourColours:
    case GreyScale:
        bitCount = 2;
        wrap = static_cast<std::uint32_t>(state.RowBits) >> 1;
        break;
    default: return std::nullopt;
    }
    // The decoder walks one byte more than the picture needs, and stops at the
    // last row; a negative row count never stops it.
    const std::int32_t bytes = Wrap32(static_cast<std::int64_t>(state.RowBits) * state.RowCount) / 8 + 1;
    if (bytes <= 0 || state.RowCount == 0 || (state.RowCount > 0 && y >= state.RowCount))
        return std::nullopt;
    std::int64_t pixel = 0;
    if (wrap <= 0) {
        // A row that never wraps: everything lands in one row. The two-bit
        // walk tests for the row's end after every bit, so with a row of no
        // pixels it moves on once, before the first pixel is drawn.
        if (y != (bitCount == 2 ? 1 : 0))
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
