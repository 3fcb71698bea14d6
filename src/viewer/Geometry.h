#pragma once

#include "viewer/ViewState.h"

#include <cstdint>
#include <string_view>

namespace bitloom {

// RowBits x RowCount as the 32-bit product the window length is taken from.
std::int32_t WindowLength(const ViewState& state);

// BaseOffset + offset, wrapped to 32 bits: the address the label shows.
std::int32_t WindowAddress(const ViewState& state, std::int32_t offset);

// The three size texts of the main window, as typed.
struct SizeTexts {
    std::string_view imageWidth;   // Edit1
    std::string_view pictureWidth; // Edit3
    std::string_view imageHeight;  // Edit2
};

// Takes the geometry from the size texts into state, doubling the widths into
// bits in the two 2 bpp modes. A text that is not a number raises the
// conversion error; the fields assigned before it keep their new values.
void ApplySizesTo(ViewState& state, const SizeTexts& texts);

// A picture as the catalogue and the command line name it: sizes in pixels.
struct PictureLayout {
    std::int32_t colorMode = Mono;
    std::int32_t width = 0;        // X, the pixels of one row
    std::int32_t pictureWidth = 0; // W; columns at or beyond it are margin
    std::int32_t height = 0;       // Y, the rows
};

// The bits of a row and of the picture width, as the main window holds them
// after applying these sizes: doubled in the two 2 bpp modes.
std::int32_t RowBitsOf(const PictureLayout& layout);
std::int32_t PictureBitsOf(const PictureLayout& layout);

// The bits the picture occupies in the dump, and the bytes they lie in.
std::int64_t PictureBitCount(const PictureLayout& layout);
std::int64_t PictureByteCount(const PictureLayout& layout);

// The eight step buttons, by what they move the offset over.
enum class Step {
    PicturePairForward,  // "X*Y*2 +"
    PicturePairBackward, // "X*Y*2 -"
    PictureForward,      // "X*Y +"
    PictureBackward,     // "X*Y -"
    RowForward,          // "X +"
    RowBackward,         // "X -"
    ByteForward,         // "8 +"
    ByteBackward,        // "8 -"
};

// How far a step moves StepOffset: the 32-bit products of the geometry, in
// bytes, the division truncating toward zero.
std::int64_t StepAmount(const ViewState& state, Step step);

} // namespace bitloom
