#pragma once

// The window that both round trips of copy and paste start from: a picture the
// preview shows whole, without a margin, in any colour mode, and its bytes.

#include "viewer/Decoder.h"
#include "viewer/ViewState.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

namespace fuzz {

struct WholeWindow {
    bitloom::ViewState state;
    std::vector<std::uint8_t> bytes; // exactly the bytes the picture's bits lie in
    std::int64_t bits = 0;
};

inline WholeWindow TakeWholeWindow(FuzzedDataProvider& input)
{
    WholeWindow w;
    w.state.ColorMode = input.ConsumeIntegralInRange<std::int32_t>(1, 3);
    const bool twoBits = w.state.ColorMode != bitloom::Mono;
    const std::int32_t columns = input.ConsumeIntegralInRange<std::int32_t>(1, bitloom::PreviewWidth);
    w.state.RowCount = input.ConsumeIntegralInRange<std::int32_t>(1, bitloom::PreviewHeight);
    w.state.RowBits = twoBits ? 2 * columns : columns;
    w.state.PictureBits = w.state.RowBits;
    w.bits = static_cast<std::int64_t>(w.state.RowBits) * w.state.RowCount;
    const auto count = static_cast<std::size_t>((w.bits + 7) / 8);
    w.bytes = input.ConsumeBytes<std::uint8_t>(count);
    w.bytes.resize(count, 0);
    return w;
}

// Bit i of the bytes, most significant first.
inline bool BitAt(const std::vector<std::uint8_t>& bytes, std::int64_t i)
{
    return (bytes[static_cast<std::size_t>(i >> 3)] & (0x80u >> (i & 7))) != 0;
}

} // namespace fuzz
