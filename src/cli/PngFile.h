#pragma once

#include "viewer/Decoder.h"
#include "viewer/Encoder.h"
#include "viewer/PixelFormat.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

// The largest picture read from or written to a PNG file at scale 1, in
// pixels: the largest picture the command line draws.
inline constexpr std::int64_t MaxPngPixels = std::int64_t{64} << 20;

// The largest PNG file that a picture of MaxPngPixels could need; a larger
// one is refused before it is read.
std::uint64_t LargestPngFile();

// A colour laid over white with its alpha, as a PNG's transparency is taken
// for a format without alpha.
ColourValue OverWhite(Rgba colour);

// A picture read from a PNG file, row after row.
struct PngPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Transparency laid over white, so that a transparent pixel packs as a
    // missing one does into a format without alpha.
    std::vector<ColourValue> pixels;
    // The colours as the file holds them, alpha kept.
    std::vector<Rgba> rgba;
    // A palette file's indices and its palette (with the alpha of its tRNS
    // chunk); both empty for any other file.
    std::vector<std::uint8_t> indices;
    std::vector<Rgba> palette;

    PixelGrid Grid() const { return {width, height, pixels}; }
};

// The picture in a PNG file's bytes. "Not a readable PNG file" for anything
// else, "PNG picture too large" beyond MaxPngPixels. The size the header
// declares bounds the rest: a file far larger than such a picture could be is
// refused, and its data is never inflated past what the picture needs.
PngPicture DecodePng(std::span<const std::uint8_t> bytes);

// The picture in the PNG file at path; the file's own errors ("File not found", ...).
PngPicture ReadPng(const std::filesystem::path& path);

// A picture to be written: true colour with or without alpha, or palette
// indices that an image editor keeps.
struct PngImage {
    enum class Kind : std::uint8_t { rgb, rgba, indexed };

    std::int32_t width = 0;
    std::int32_t height = 0;
    Kind kind = Kind::rgb;
    std::vector<Rgba> pixels;          // rgb and rgba
    std::vector<std::uint8_t> indices; // indexed
    std::vector<Rgba> palette;         // indexed: at most 256 entries
};

// The image as PNG bytes, every pixel an exact scale x scale block.
std::string EncodePng(const PngImage& image, int scale);
// The canvas as an RGB PNG.
std::string EncodePng(const Canvas& canvas, int scale);

// Writes the image as a PNG file in one step: a failure leaves the old file.
void WritePng(const std::filesystem::path& path, const PngImage& image, int scale);
void WritePng(const std::filesystem::path& path, const Canvas& canvas, int scale);

} // namespace bitloom
