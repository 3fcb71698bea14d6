#pragma once

#include "viewer/PixelFormat.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bitloom {

// The size of a picture in pixels. pictureWidth is the catalogue's W: only a
// format with a margin rule looks at it.
struct PictureSize {
    std::int32_t width = 0;  // X, the pixels of a row
    std::int32_t height = 0; // Y, the rows
    std::int32_t pictureWidth = 0;
};

// The bytes of a picture that starts at offset: empty for an offset before
// the start or past the end, so that every pixel there reads as 0.
std::span<const std::uint8_t> BytesFrom(std::span<const std::uint8_t> bytes, std::int64_t offset);

// The bytes a picture of the format occupies, from its first byte to its last
// bit; 0 for a picture without pixels. The caller bounds the size: every
// function below holds width x height values.
std::int64_t PictureBytes(const PixelFormat& format, const PictureSize& size);

// Whether the codec may use instructions of the processor beyond the x86-64
// baseline (SSSE3) where it has them: yes unless told otherwise. For tests
// of the baseline's own path on a processor that has more.
void AllowProcessorExtensions(bool allow);

// The bits from the start of one row to the next: of the picture for rows, of
// one plane for planes (whole bytes), of one page row of bytes for pages.
std::int64_t RowStrideBits(const PixelFormat& format, std::int32_t width);

// The raw value of every pixel, row after row: the palette index of an indexed
// format, the pixel word of a direct one (X bits included). Bytes past the end
// of bytes read as 0.
std::vector<std::uint32_t> ReadPixelValues(const PixelFormat& format, const PictureSize& size,
                                           std::span<const std::uint8_t> bytes);

// The colour of one pixel value: the palette's entry (black for an index past
// its end), or the channels widened to 8 bits by repeating their bits.
Rgba ColourOfValue(const PixelFormat& format, std::span<const Rgba> palette, std::uint32_t value);

// The value a colour packs to under the format's packing rule; for a direct
// format the channels' high bits, X bits 0.
std::uint32_t ValueOfColour(const PixelFormat& format, std::span<const Rgba> palette, Rgba colour);

// The first column the format's margin rule draws in MarginColour: the width
// when it draws none.
std::int32_t MarginColumn(const PixelFormat& format, const PictureSize& size);

// The picture as colours, row after row: the pixels' colours, then
// MarginColour over the columns the format's margin rule gives.
std::vector<Rgba> DecodePixels(const PixelFormat& format, const PictureSize& size, std::span<const Rgba> palette,
                               std::span<const std::uint8_t> bytes);

// The same into pixels, which hold at least width x height colours (else
// nothing is drawn): a caller that decodes many pictures keeps one buffer.
void DecodePixelsInto(const PixelFormat& format, const PictureSize& size, std::span<const Rgba> palette,
                      std::span<const std::uint8_t> bytes, std::span<Rgba> pixels);

// The same with the picture's rows rowStride colours apart (at least width):
// decoded straight into the rows of a wider buffer, such as a window's.
// pixels hold (height - 1) x rowStride + width colours, else nothing is drawn;
// the colours between one row's end and the next row are left as they were.
void DecodeRowsInto(const PixelFormat& format, const PictureSize& size, std::span<const Rgba> palette,
                    std::span<const std::uint8_t> bytes, std::span<Rgba> pixels, std::int64_t rowStride);

// Writes width x height pixel values into bytes, which hold the picture from
// its first byte on. Only the bits of the pixels are written: row padding,
// X bits, the rest of the last byte and every bit past the end of bytes keep
// what they held.
void WritePixelValues(const PixelFormat& format, const PictureSize& size, std::span<const std::uint32_t> values,
                      std::span<std::uint8_t> bytes);

// Packs width x height colours through ValueOfColour, as WritePixelValues.
void PackPixels(const PixelFormat& format, const PictureSize& size, std::span<const Rgba> palette,
                std::span<const Rgba> pixels, std::span<std::uint8_t> bytes);

// PictureBytes bytes, each bit 1 where WritePixelValues writes: a search for
// the picture takes the other bits as wildcards.
std::vector<std::uint8_t> WrittenBitsMask(const PixelFormat& format, const PictureSize& size);

} // namespace bitloom
