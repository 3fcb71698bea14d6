#pragma once

#include "explorer/DumpReader.h"
#include "explorer/ExplorerView.h"
#include "viewer/PixelFormat.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bitloom {

// A canvas pixel as QImage::Format_RGB32 / ARGB32 holds it: 0xAARRGGBB in a
// native 32-bit word, so the window wraps the buffer in a QImage without
// converting it.
using Argb = std::uint32_t;

constexpr Argb ArgbOf(Rgba c)
{
    return (Argb{c.a} << 24) | (Argb{c.r} << 16) | (Argb{c.g} << 8) | Argb{c.b};
}

// Where the dump has no bytes (past its end): a dark slate no table palette
// draws, so the end of a dump is never mistaken for a black picture.
inline constexpr Argb NoDataColour = 0xFF3A3F4B;
// Columns right of the picture's width, when the canvas is wider than a row.
inline constexpr Argb BesideColour = 0xFFD4D0C8;

// The colours an indexed view draws: its palette read from the dump at
// view.paletteOffset (2^bpp entries of view.paletteFormat; missing bytes read
// as 0), or the format's DefaultPalette when it has none or the palette
// format is unknown. Empty for a direct-colour format.
std::vector<Rgba> PaletteOfView(const ExplorerView& view, const ByteSource& source);

// The part of the long picture the canvas shows: columns x rows canvas pixels
// starting at the picture's column firstColumn and its row firstRow (0 is the
// row at view.place). Zoom is not applied here: one canvas pixel is one
// picture pixel. The page formats keep 8 rows in a byte: for them firstRow is
// taken as the multiple of 8 at or below it.
struct CanvasArea {
    std::int32_t firstColumn = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t firstRow = 0;
};

// A stretch of the dump's bits that the renderer gathers at dstByte of the
// picture it decodes.
struct CanvasPiece {
    std::int64_t bit = 0;
    std::int64_t bits = 0;
    std::int64_t dstByte = 0;
};

// Draws the canvas. Keeps its buffers between calls, so a repaint allocates
// nothing once the first has run at that size: the window keeps one renderer.
class CanvasRenderer final {
public:
    // Fills out (columns x rows, row after row; at least that large, else
    // nothing is drawn) with the long picture of view: row r of the picture
    // from place + r rows on (see BandOf), decoded by the core's codec in the
    // view's format and palette, also from a place inside a byte; pixels whose
    // bits lie past the end of the source in NoDataColour, columns at or past
    // view.width in BesideColour. Reads only the bytes shown.
    void Render(const ExplorerView& view, const ByteSource& source, const CanvasArea& area, std::span<Argb> out);

private:
    std::vector<CanvasPiece> pieces_;
    std::vector<std::int64_t> available_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> gather_;
    std::vector<Rgba> pixels_;
    std::vector<Rgba> palette_;
};

// What the pointer is on.
struct PixelInfo {
    DumpPlace place;         // the pixel's first bit (of plane 0 for a planar format; of its word's
                             // first byte, bit 0, for a 16- to 32-bit format)
    std::int32_t bits = 0;   // bits per pixel
    std::uint32_t value = 0; // the raw value: index or pixel word, as the codec reads it
    bool inside = false;     // false: the pixel lies (partly) past the end of the dump, value 0
};

// The pixel at canvas column (from the picture's column 0) and row.
// column must lie in [0, view.width) and row be >= 0.
PixelInfo PixelAt(const ExplorerView& view, const ByteSource& source, std::int32_t column, std::int32_t row);

// The place of that pixel (PixelInfo::place without reading): what a click
// there makes current. Clamped to the dump.
DumpPlace PlaceOfPixel(const ExplorerView& view, std::int32_t column, std::int32_t row, std::int64_t dumpSize);

// The bytes of one picture of the view from its place, shifted so that the
// place's bit is bit 0 of byte 0 in the format's reading order: what a copy,
// a PNG or a description takes. Bytes past the end read as 0.
std::vector<std::uint8_t> PictureBytesAt(const ExplorerView& view, const ByteSource& source);

// One picture of the view (width x height) as colours, row after row: for the
// clipboard and the PNG.
std::vector<Rgba> PictureAt(const ExplorerView& view, const ByteSource& source);

} // namespace bitloom
