#pragma once

#include "viewer/Decoder.h"
#include "viewer/Encoder.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

// The largest picture read from or written to a PNG file, in pixels.
inline constexpr std::int64_t MaxPngPixels = 4096LL * 4096;

// The largest PNG file that a picture of MaxPngPixels could need; a larger
// one is refused before it is read.
std::uint64_t LargestPngFile();

// A picture read from a PNG file: exact colour values, row after row.
struct PngPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<ColourValue> pixels;

    PixelGrid Grid() const { return {width, height, pixels}; }
};

// The picture in a PNG file's bytes. Transparency is laid over white, so that a
// transparent pixel packs as a missing one does. "Not a readable PNG file" for
// anything else, "PNG picture too large" beyond MaxPngPixels. The size the
// header declares bounds the rest: a file far larger than such a picture could
// be is refused, and its data is never inflated past what the picture needs.
PngPicture DecodePng(std::span<const std::uint8_t> bytes);

// The picture in the PNG file at path; the file's own errors ("File not found", ...).
PngPicture ReadPng(const std::filesystem::path& path);

// The canvas as PNG bytes, every pixel an exact scale x scale block.
std::string EncodePng(const Canvas& canvas, int scale);

// Writes the canvas as a PNG file in one step: a failure leaves the old file.
void WritePng(const std::filesystem::path& path, const Canvas& canvas, int scale);

} // namespace bitloom
