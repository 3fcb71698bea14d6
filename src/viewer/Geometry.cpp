/*
 * Turns the viewer's typed sizes into bit and byte counts. It wraps the window length and address
 * to 32 bits and converts widths from pixels into bits using the colour mode's pixel format. It
 * also sizes a picture named by a PictureLayout and works out how far each step button moves the
 * offset. PictureBytes and StepAmount start from WindowLength, so a step covers the same wrapped
 * product the window is read with.
 */
#include "viewer/Geometry.h"

#include "platform/IntConv.h"
#include "viewer/PixelFormat.h"

#include <optional>

namespace bitloom {

std::int32_t WindowLength(const ViewState& state)
{
    // The product is formed in 64 bits and then wrapped, so 65536 by 65536 becomes 0, which
    // CheckedWindowBytes treats as an empty window.
    return Wrap32(static_cast<std::int64_t>(state.RowBits) * state.RowCount);
}

std::int32_t WindowAddress(const ViewState& state, std::int32_t offset)
{
    return Wrap32(static_cast<std::int64_t>(state.BaseOffset) + offset);
}

namespace {

// A width in pixels as the window holds it: in bits, wrapped to 32 bits. A
// mode without a format keeps the number as typed.
std::int32_t BitsOfWidth(std::int32_t pixels, std::int32_t colorMode)
{
    const std::optional<PixelFormat> format = FormatOfColourMode(colorMode);
    if (!format)
        return pixels;
    // For example, 100 pixels at 2 bits a pixel give 200 bits.
    return Wrap32(static_cast<std::int64_t>(pixels) * format->bitsPerPixel);
}

} // namespace

std::int32_t RowBitsOf(const PictureLayout& layout)
{
    return BitsOfWidth(layout.width, layout.colorMode);
}

std::int32_t PictureBitsOf(const PictureLayout& layout)
{
    return BitsOfWidth(layout.pictureWidth, layout.colorMode);
}

std::int64_t PictureBitCount(const PictureLayout& layout)
{
    const std::int64_t bits = static_cast<std::int64_t>(RowBitsOf(layout)) * layout.height;
    // A negative product, from a negative width or height, counts as no bits.
    return bits > 0 ? bits : 0;
}

std::int64_t PictureByteCount(const PictureLayout& layout)
{
    // Rounds up to whole bytes: 50 bits lie in 7 bytes.
    return (PictureBitCount(layout) + 7) / 8;
}

void ApplySizesTo(ViewState& state, const SizeTexts& texts)
{
    state.RowBits = StrToInt(texts.imageWidth);
    state.PictureBits = StrToInt(texts.pictureWidth);
    // Into bits only once both widths are numbers: a bad picture width leaves
    // the image width as typed.
    state.RowBits = BitsOfWidth(state.RowBits, state.ColorMode);
    state.PictureBits = BitsOfWidth(state.PictureBits, state.ColorMode);
    state.RowCount = StrToInt(texts.imageHeight);
}

namespace {

std::int32_t PictureBytes(const ViewState& state, int times)
{
    // The doubled product is wrapped before the division. For example, a 300-bit window doubled is
    // 600 bits, which is 75 bytes.
    return Wrap32(static_cast<std::int64_t>(WindowLength(state)) * times) / 8;
}

} // namespace

std::int64_t StepAmount(const ViewState& state, Step step)
{
    switch (step) {
    case Step::PicturePairForward: return PictureBytes(state, 2);
    case Step::PicturePairBackward: return -static_cast<std::int64_t>(PictureBytes(state, 2));
    case Step::PictureForward: return PictureBytes(state, 1);
    case Step::PictureBackward: return -static_cast<std::int64_t>(PictureBytes(state, 1));
    // A row that is not a whole number of bytes steps only by its whole bytes: 12 bits move 1
    // byte.
    case Step::RowForward: return state.RowBits / 8;
    case Step::RowBackward: return -static_cast<std::int64_t>(state.RowBits / 8);
    case Step::ByteForward: return 1;
    case Step::ByteBackward: return -1;
    }
    // Reached only for a value outside the eight enumerators.
    return 0;
}

} // namespace bitloom
