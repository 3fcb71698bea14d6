#include "viewer/Geometry.h"

#include "platform/IntConv.h"

namespace bitloom {

std::int32_t WindowLength(const ViewState& state)
{
    return Wrap32(static_cast<std::int64_t>(state.RowBits) * state.RowCount);
}

std::int32_t WindowAddress(const ViewState& state, std::int32_t offset)
{
    return Wrap32(static_cast<std::int64_t>(state.BaseOffset) + offset);
}

namespace {

bool TwoBitsAPixel(std::int32_t colorMode)
{
    return colorMode == FourColours || colorMode == GreyScale;
}

} // namespace

std::int32_t RowBitsOf(const PictureLayout& layout)
{
    return TwoBitsAPixel(layout.colorMode) ? Wrap32(2LL * layout.width) : layout.width;
}

std::int32_t PictureBitsOf(const PictureLayout& layout)
{
    return TwoBitsAPixel(layout.colorMode) ? Wrap32(2LL * layout.pictureWidth) : layout.pictureWidth;
}

std::int64_t PictureBitCount(const PictureLayout& layout)
{
    const std::int64_t bits = static_cast<std::int64_t>(RowBitsOf(layout)) * layout.height;
    return bits > 0 ? bits : 0;
}

std::int64_t PictureByteCount(const PictureLayout& layout)
{
    return (PictureBitCount(layout) + 7) / 8;
}

void ApplySizesTo(ViewState& state, const SizeTexts& texts)
{
    state.RowBits = StrToInt(texts.imageWidth);
    state.PictureBits = StrToInt(texts.pictureWidth);
    if (TwoBitsAPixel(state.ColorMode)) {
        state.RowBits = Wrap32(2LL * state.RowBits);
        state.PictureBits = Wrap32(2LL * state.PictureBits);
    }
    state.RowCount = StrToInt(texts.imageHeight);
}

namespace {

std::int32_t PictureBytes(const ViewState& state, int times)
{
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
    case Step::RowForward: return state.RowBits / 8;
    case Step::RowBackward: return -static_cast<std::int64_t>(state.RowBits / 8);
    case Step::ByteForward: return 1;
    case Step::ByteBackward: return -1;
    }
    return 0;
}

} // namespace bitloom
