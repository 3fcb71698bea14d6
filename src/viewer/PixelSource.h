#pragma once

#include "viewer/ViewState.h"

#include <cstdint>
#include <optional>

namespace bitloom {

// Where a pixel of the preview comes from: the byte's address (as the address
// label would show it) and its bits, numbered 7 for the most significant down to 0.
struct PixelSource {
    std::int32_t address;
    int highBit;  // the pixel's first bit
    int bitCount; // 1 in black/white, 2 in the two-bit modes
};

// The byte and bits that the decoder drew at preview pixel (x, y) for the window
// at BaseOffset + StepOffset; nothing where it drew no data (the background).
// Margin pixels still name the bits they hide.
std::optional<PixelSource> PixelSourceAt(const ViewState& state, int x, int y);

} // namespace bitloom
