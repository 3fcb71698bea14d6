#pragma once

#include "viewer/Geometry.h"
#include "viewer/Palette.h"
#include "viewer/PixelFormat.h"
#include "viewer/ViewState.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace bitloom {

inline constexpr int PreviewWidth = 128;
inline constexpr int PreviewHeight = 185;

// The preview canvas: exact colour values, row after row.
struct Preview {
    std::array<ColourValue, std::size_t{PreviewWidth} * PreviewHeight> pixels{};

    ColourValue At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * PreviewWidth + static_cast<std::size_t>(x)];
    }
    void Set(std::int64_t x, std::int64_t y, ColourValue c)
    {
        // Pixels outside the canvas have no effect.
        if (x >= 0 && x < PreviewWidth && y >= 0 && y < PreviewHeight)
            pixels[static_cast<std::size_t>(y * PreviewWidth + x)] = c;
    }
};

// Where the decoder draws: width x height exact colour values, row after row.
// Pixels set outside it have no effect.
struct CanvasView {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<ColourValue> pixels; // width x height values

    void Set(std::int64_t x, std::int64_t y, ColourValue c) const
    {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[static_cast<std::size_t>(y * width + x)] = c;
    }
};

// A canvas of any size that owns its pixels.
class Canvas final {
public:
    Canvas(std::int32_t width, std::int32_t height, ColourValue fill);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    ColourValue At(std::int32_t x, std::int32_t y) const
    {
        return pixels_[static_cast<std::size_t>(static_cast<std::int64_t>(y) * width_ + x)];
    }
    std::span<const ColourValue> Pixels() const { return pixels_; }
    CanvasView View() { return {width_, height_, pixels_}; }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<ColourValue> pixels_;
};

struct DecodeInput {
    std::int32_t colorMode;
    std::int32_t rowBits;
    std::int32_t pictureBits;
    std::int32_t rowCount;
    std::span<const std::uint8_t> window; // bytes past its end read as 0
};

// The colours a decode draws with: the program's exact colour values, or the
// same colours in the pixel format of whatever the canvas lies over.
struct DecodeColours {
    std::array<ColourValue, 2> mono{White, Black}; // a bit of 0, of 1
    std::array<ColourValue, 4> fourColours = FourColourPalette;
    std::array<ColourValue, 4> grey = GreyPalette;
    ColourValue margin = MarginColour;

    // Every colour passed through convert, which maps a ColourValue to the
    // canvas's own format.
    template <typename Convert>
    static constexpr DecodeColours Through(Convert convert)
    {
        DecodeColours colours;
        for (ColourValue& c : colours.mono)
            c = convert(c);
        for (ColourValue& c : colours.fourColours)
            c = convert(c);
        for (ColourValue& c : colours.grey)
            c = convert(c);
        colours.margin = convert(colours.margin);
        return colours;
    }
};

// The pixels of a row the window draws for RowBits in a format: the preview,
// the picture and the pixel under the pointer all wrap here.
std::int64_t RowWrap(const PixelFormat& format, std::int32_t rowBits);

// Draws the window's bits in the given colour mode onto the canvas, over what
// it holds. Only what the canvas can show is walked; the pixels are those of a
// walk over every bit of the window.
void DecodeInto(const DecodeInput& input, CanvasView canvas, const DecodeColours& colours = {});

// The picture alone, X x Y pixels, drawn from its bytes exactly as the preview
// draws them: the palettes, the margin beyond the picture width, the grey-scale
// margin rule. Bytes past the end of bytes read as 0.
Canvas DecodePicture(const PictureLayout& layout, std::span<const std::uint8_t> bytes);

// Fills the preview with background, then draws the window into it.
void DecodePreview(const DecodeInput& input, ColourValue background, Preview& preview);

} // namespace bitloom
