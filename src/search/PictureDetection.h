#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

// A place in a dump that looks like a picture, or like a table of glyphs.
struct DetectedPicture {
    std::int64_t offset = 0; // the byte its first row starts in
    std::int32_t width = 0;  // pixels a row (of one glyph)
    std::string format;      // a name of the pixel format table, with its -padN suffix
    std::int32_t height = 0; // rows in all: a glyph's height times count
    std::int32_t count = 1;  // glyphs of one size back to back; 1 for a single picture
    std::int64_t bytes = 0;  // from offset to the end of its last row
    double score = 0;        // 0 to 1: how much it looks like a picture

    std::int64_t Bytes() const { return bytes; }
};

// Pictures in bytes whose first byte lies at offset base, best first, each once.
//
// A picture's rows are alike one after the other at its true row length, and
// alike beyond what its columns alone explain: a stroke or an edge carries on
// into the next row. Machine code, compressed data and text have no such
// length; tables of 16- and 32-bit numbers and text in UTF-16 do, but their
// rows agree only because each column keeps nearly one value, and runs of one
// value or of a repeated pattern agree at every length and vary in no row. So
// stretches whose bits form runs (at a pixel's distance of 1, 2, 4, 8 or 16
// bits) are tried at every row length up to 1,024 bits, in both bit orders;
// the length whose rows agree best above its neighbouring lengths is taken;
// its score is how much more the rows agree than their columns' own densities
// make them, weighed by how many rows change at all. Neighbouring results of
// one row length are one picture; a table of glyphs is told by its rows
// falling blank at a regular count.
std::vector<DetectedPicture> DetectPictures(std::span<const std::uint8_t> bytes, std::int64_t base);

// The bytes [from, to) of a file read through read in blocks; progress is told
// the number of bytes looked at after each block. At most top results.
using BlockReader = std::function<void(std::int64_t position, std::span<std::uint8_t> out)>;
std::vector<DetectedPicture> DetectPicturesIn(std::int64_t from, std::int64_t to, std::size_t top,
                                              const BlockReader& read,
                                              const std::function<void(std::int64_t)>& progress);

// A row width suggested for pictures that start at a place.
struct WidthSuggestion {
    std::int32_t width = 0;          // pixels a row
    std::string format;              // the format it was judged in
    double confidence = 0;           // 0 to 1
    std::vector<std::int32_t> alike; // its half or double, scoring too, best first
};

// The row widths from 1 to 1,024 pixels (as far as four rows fit in bytes) at
// which rows of the picture that starts at bytes[0] agree better than a pixel
// narrower and wider, best first; a width whose half or double scores too is
// listed once, as the best of them, with the others in alike. format names a
// format of the table; empty: the bits a pixel are judged from the bytes.
// WidthBytes bytes are enough.
constexpr std::size_t WidthBytes = 4096;
std::vector<WidthSuggestion> SuggestWidths(std::span<const std::uint8_t> bytes, const std::string& format);

} // namespace bitloom
