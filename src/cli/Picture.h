#pragma once

#include "cli/PngFile.h"
#include "viewer/Geometry.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bitloom::cli {

// An indexed format's colours kept in the dump: 2^bpp pixels of a
// direct-colour format from offset on.
struct PaletteSource {
    std::int64_t offset = 0;
    PixelFormat format;
};

// Where a picture lies and how it is laid out.
struct Placement {
    std::int64_t offset = 0;
    // The sizes; colorMode is the viewer's mode of the format, 0 for a format
    // the viewer does not draw.
    PictureLayout layout;
    PixelFormat format = *FormatOfColourMode(1);
    std::string formatName = "mono";
    std::optional<PaletteSource> palette; // none: the format's own

    PictureSize Size() const { return {layout.width, layout.height, layout.pictureWidth}; }
};

// The viewer's colour mode (1..3) of a format, nothing for the others.
std::optional<std::int32_t> ViewerMode(const PixelFormat& format);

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

// The picture a PNG file of the image holds, as DecodePng reads it.
PngPicture PictureOf(const PngImage& image);

} // namespace bitloom::cli
