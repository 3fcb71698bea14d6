#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace bitloom {

// A place in a dump that looks like a picture.
struct DetectedPicture {
    std::int64_t offset = 0;    // the byte its first row starts in
    std::int32_t width = 0;     // pixels a row
    std::int32_t colorMode = 1; // 1, 2 or 3, as the viewer's colour modes
    std::int32_t height = 0;    // the rows that follow one another alike
    double score = 0;           // 0 to 1: how much it looks like a picture

    std::int64_t Bytes() const;
};

// Pictures in bytes whose first byte lies at offset base, best first, each once.
//
// A picture's rows are alike one after the other at its true width; machine
// code, compressed data, text and tables are not, or only in the way their
// columns always are, and runs of 00 or FF are alike at every width. So the
// bytes are first screened for stretches whose neighbouring bits mostly agree
// (in one or two bit planes) and that are not one repeated value; each stretch
// is tried at every row length, the length at which rows agree best above
// their neighbouring lengths is taken, and the rows that agree at it make the
// picture. Its score is how much more its rows agree than their columns alone
// would make them.
std::vector<DetectedPicture> DetectPictures(std::span<const std::uint8_t> bytes, std::int64_t base);

// The bytes [from, to) of a file read through read in blocks; progress is told
// the number of bytes looked at after each block. At most top results.
using BlockReader = std::function<void(std::int64_t position, std::span<std::uint8_t> out)>;
std::vector<DetectedPicture> DetectPicturesIn(std::int64_t from, std::int64_t to, std::size_t top,
                                              const BlockReader& read,
                                              const std::function<void(std::int64_t)>& progress);

} // namespace bitloom
