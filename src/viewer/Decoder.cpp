#include "viewer/Decoder.h"

#include "platform/IntConv.h"
#include "viewer/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace bitloom {
namespace {

// The bit stream of the window, most significant bit first.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> window) : window_(window) {}
    bool Bit(std::int64_t index) const
    {
        const auto byte = static_cast<std::size_t>(index >> 3);
        if (byte >= window_.size())
            return false;
        return (window_[byte] & (0x80u >> (index & 7))) != 0;
    }

private:
    std::span<const std::uint8_t> window_;
};

// One bit a pixel: the row wraps when the column reaches wrap (RowBits).
void DecodeMono(const DecodeInput& in, std::int64_t totalBits, std::span<const ColourValue> palette, ColourValue margin,
                std::int64_t marginFrom, std::int64_t wrap, CanvasView out)
{
    const BitReader bits(in.window);
    std::int64_t col = 0;
    std::int64_t row = 0;
    for (std::int64_t i = 0; i < totalBits; ++i) {
        if (row == in.rowCount || row >= out.height)
            return;
        if (col >= out.width) {
            // Nothing to the right is visible: jump to the end of the row, or
            // stop when the row can never end.
            if (wrap <= col)
                return;
            i += wrap - 1 - col;
            col = wrap - 1;
            if (i >= totalBits)
                return;
        }
        ColourValue colour = palette[bits.Bit(i) ? 1 : 0];
        if (col >= marginFrom)
            colour = margin;
        out.Set(col, row, colour);
        ++col;
        if (col == wrap) {
            col = 0;
            ++row;
        }
    }
}

// Two bits a pixel, the first the high bit of the palette index. The pair
// counter restarts with every byte, and eight bits make whole pairs, so a pixel
// always starts at an even bit. The row test follows every bit.
void DecodeTwoBit(const DecodeInput& in, std::int64_t totalBits, std::span<const ColourValue> palette,
                  ColourValue margin, std::int64_t marginFrom, std::int64_t wrap, CanvasView out)
{
    const BitReader bits(in.window);
    std::int64_t col = 0;
    std::int64_t row = 0;
    unsigned hi = 0;
    for (std::int64_t i = 0; i < totalBits; ++i) {
        if (row == in.rowCount || row >= out.height)
            return;
        const bool odd = (i & 1) == 0; // the first bit of a pair
        if (odd && col >= out.width) {
            if (wrap <= col)
                return;
            i += 2 * (wrap - 1 - col);
            col = wrap - 1;
            if (i >= totalBits)
                return;
        }
        if (odd) {
            hi = bits.Bit(i) ? 2u : 0u;
        } else {
            const unsigned index = hi + (bits.Bit(i) ? 1u : 0u);
            out.Set(col, row, col < marginFrom ? palette[index] : margin);
            ++col;
        }
        if (col == wrap) {
            col = 0;
            ++row;
        }
    }
}

// The same pixels as the walks above for rows of at least one pixel, read
// straight from their place in the bit stream: pixel (r, c) starts at bit
// (r * wrap + c) * BitsPerPixel and shows when that bit lies before totalBits.
// Columns from colourLimit on are margin. A step through a dump draws the
// preview this way, so the inner loops test nothing.
template <int BitsPerPixel>
void DecodeRows(const DecodeInput& in, std::int64_t totalBits, std::int64_t wrap, std::span<const ColourValue> palette,
                ColourValue margin, std::int64_t colourLimit, CanvasView out)
{
    constexpr unsigned Mask = (1u << BitsPerPixel) - 1;
    constexpr int PerByte = 8 / BitsPerPixel;
    // The pixels of every byte value, for rows that start on a byte.
    std::array<std::array<ColourValue, PerByte>, 256> pixelsOf;
    for (unsigned b = 0; b < 256; ++b)
        for (int k = 0; k < PerByte; ++k)
            pixelsOf[b][static_cast<std::size_t>(k)] = palette[(b >> (8 - BitsPerPixel * (k + 1))) & Mask];
    const auto ceilDiv = [](std::int64_t bits) { return bits <= 0 ? 0 : (bits + BitsPerPixel - 1) / BitsPerPixel; };
    const std::int64_t rows = in.rowCount >= 0 ? std::min<std::int64_t>(in.rowCount, out.height) : out.height;
    const std::int64_t columns = std::min<std::int64_t>(wrap, out.width);
    const std::uint8_t* const bytes = in.window.data();
    const auto windowBits = static_cast<std::int64_t>(in.window.size()) * 8;
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t start = r * wrap * BitsPerPixel;
        const std::int64_t shown = std::min(columns, ceilDiv(totalBits - start));
        const std::int64_t coloured = std::clamp<std::int64_t>(colourLimit, 0, shown);
        const std::int64_t read = std::min(coloured, ceilDiv(windowBits - start)); // bits past the window read as 0
        ColourValue* const line = out.pixels.data() + r * out.width;
        std::int64_t c = 0;
        if ((start & 7) == 0) {
            const std::uint8_t* from = bytes + (start >> 3);
            for (; c + PerByte <= read; c += PerByte, ++from)
                std::memcpy(line + c, pixelsOf[*from].data(), sizeof pixelsOf[0]);
        }
        for (std::int64_t bit = start + c * BitsPerPixel; c < read; ++c, bit += BitsPerPixel) {
            const unsigned shift = 8 - BitsPerPixel - static_cast<unsigned>(bit & 7);
            line[c] = palette[(bytes[bit >> 3] >> shift) & Mask];
        }
        std::fill(line + read, line + coloured, palette[0]);
        std::fill(line + coloured, line + shown, margin);
        if (shown < columns)
            return;
    }
}

// The colours the window draws a format's indices in. The window shows its own
// three formats only: the table's other palettes draw nothing here.
std::span<const ColourValue> PaletteOf(PaletteKind kind, const DecodeColours& colours)
{
    switch (kind) {
    case PaletteKind::mono: return colours.mono;
    case PaletteKind::fourColours: return colours.fourColours;
    case PaletteKind::greyScale: return colours.grey;
    case PaletteKind::none:
    case PaletteKind::greyRamp:
    case PaletteKind::colours16:
    case PaletteKind::colours256: return {};
    }
    return {};
}

// The first column drawn in the margin colour, from PictureBits (the picture
// width W times the bits a pixel, wrapped to 32 bits).
std::int64_t MarginFrom(const PixelFormat& format, std::int32_t pictureBits)
{
    switch (format.margin) {
    case MarginRule::none: return std::numeric_limits<std::int64_t>::max();
    case MarginRule::atPictureWidth: return pictureBits / format.bitsPerPixel;
    // The four-colour margin starts at the picture width in pixels...
    case MarginRule::atUnsignedHalf: return static_cast<std::uint32_t>(pictureBits) >> 1;
    // ...the grey-scale one at PictureBits itself, twice as far: catalogues
    // were made against this, so it stays.
    case MarginRule::atTwicePictureWidth: return pictureBits;
    }
    return std::numeric_limits<std::int64_t>::max();
}

} // namespace

Canvas::Canvas(std::int32_t width, std::int32_t height, ColourValue fill)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(static_cast<std::int64_t>(width_) * height_), fill)
{
}

void DecodePreview(const DecodeInput& in, ColourValue background, Preview& preview)
{
    preview.pixels.fill(background);
    DecodeInto(in, {PreviewWidth, PreviewHeight, preview.pixels});
}

Canvas DecodePicture(const PictureLayout& layout, std::span<const std::uint8_t> bytes)
{
    // Every pixel of the picture is drawn in the three modes; white shows only
    // for a mode that draws nothing.
    Canvas canvas(layout.width, layout.height, White);
    DecodeInto({layout.colorMode, RowBitsOf(layout), PictureBitsOf(layout), layout.height, bytes}, canvas.View());
    return canvas;
}

std::int64_t RowWrap(const PixelFormat& format, std::int32_t rowBits)
{
    // At one bit a pixel a row of no or negative bits stays what it is (it
    // never wraps); wider pixels take the unsigned share.
    if (format.bitsPerPixel == 1)
        return rowBits;
    return static_cast<std::uint32_t>(rowBits) / format.bitsPerPixel;
}

void DecodeInto(const DecodeInput& in, CanvasView canvas, const DecodeColours& colours)
{
    const std::int32_t nbytes = Wrap32(static_cast<std::int64_t>(in.rowBits) * in.rowCount) / 8 + 1;
    if (nbytes <= 0)
        return;
    // Modes without a format (0, 4 and above, negative) leave the background.
    const std::optional<PixelFormat> format = FormatOfColourMode(in.colorMode);
    if (!format)
        return;
    const std::span<const ColourValue> palette = PaletteOf(format->palette, colours);
    if (palette.size() != (std::size_t{1} << format->bitsPerPixel))
        return;
    const std::int64_t totalBits = static_cast<std::int64_t>(nbytes) * 8;
    const std::int64_t wrap = RowWrap(*format, in.rowBits);
    const std::int64_t marginFrom = MarginFrom(*format, in.pictureBits);
    // Rows narrower than a pixel never wrap, or wrap at every bit: only the
    // walk knows what they show.
    switch (format->bitsPerPixel) {
    case 1:
        if (wrap < 1)
            DecodeMono(in, totalBits, palette, colours.margin, marginFrom, wrap, canvas);
        else
            DecodeRows<1>(in, totalBits, wrap, palette, colours.margin, marginFrom, canvas);
        return;
    case 2:
        if (wrap < 1)
            DecodeTwoBit(in, totalBits, palette, colours.margin, marginFrom, wrap, canvas);
        else
            DecodeRows<2>(in, totalBits, wrap, palette, colours.margin, marginFrom, canvas);
        return;
    }
    // Wider pixels have no walk here: no palette the window draws has more
    // than four colours, so the size test above already turned them away.
}

} // namespace bitloom
