#pragma once

#include "cli/CommandLine.h"
#include "cli/PngFile.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bitloom::cli {

// The first column drawn in MarginColour under the placement's format: its
// width when it draws none.
std::int32_t MarginFrom(const Placement& placement);

// The picture in the placement's bytes as its PNG holds it: the viewer's three
// formats as the preview draws them (RGB, margin included); other indexed
// formats as palette indices, so that an image editor keeps them (the margin,
// if any, an entry of its own after the palette); direct colour as RGB, or
// RGBA where the format has alpha.
PngImage DrawPicture(const Placement& placement, std::span<const Rgba> palette, std::span<const std::uint8_t> bytes);

// The placement's bytes once the PNG, of the placement's size, is written over
// before (the bytes there now). Only the bits of the picture's own pixels
// change: row padding, unused bits of a pixel, bits past the width or the last
// pixel and the margin's columns keep what before holds. A palette PNG whose
// palette begins with the format's palette goes in by index; any other by
// nearest colour; a format with alpha takes the PNG's alpha.
std::vector<std::uint8_t> ImportedBytes(const Placement& placement, std::span<const Rgba> palette,
                                        const PngPicture& png, std::span<const std::uint8_t> before);

// One bit for each bit of the placement's bytes that ImportedBytes writes:
// where a search for the picture must match.
std::vector<std::uint8_t> ImportedBitsMask(const Placement& placement);

} // namespace bitloom::cli
