#pragma once

#include "explorer/DumpReader.h"
#include "explorer/ExplorerView.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace bitloom {

// What a block of bytes holds, as the strip colours it.
enum class BlockKind : std::uint8_t {
    unknown,     // not classified yet
    zeros,       // 00 only (also a sparse hole)
    ones,        // FF only (erased flash)
    text,        // printable ASCII or UTF-16 text, line ends and tabs
    highEntropy, // near-random bytes: compressed or encrypted
    data,        // anything else: code, tables, pictures
};

// A block's kind and its byte entropy (0 to 8 bits a byte).
struct BlockClass {
    BlockKind kind = BlockKind::unknown;
    double entropy = 0;
};

// The rule: all 00 is zeros and all FF ones (whatever its length); at least
// 90 % printable ASCII (with tab, CR, LF), or UTF-16 whose every other byte
// is 0 and whose other bytes are printable, is text; at least 256 bytes
// spread about evenly over all 256 values (a chi-square against the even
// spread of at most 384, where random bytes give about 255) is highEntropy;
// the rest is data. An empty block is unknown. entropy is reported for
// every block, for the strip's shading.
BlockClass ClassifyBlock(std::span<const std::uint8_t> bytes);

// One line of the strip: a stretch of the dump, what it holds, and how much
// it looks like a picture.
struct StripLine {
    std::int64_t from = 0;
    std::int64_t to = 0; // one past its last byte
    BlockKind kind = BlockKind::unknown;
    double entropy = 0;
    double score = -1; // the best detect score in its sample, 0 to 1; -1 not yet
};

// The dump cut into count lines of (nearly) equal length, line i covering
// [size x i / count, size x (i + 1) / count); fewer lines when the dump has
// fewer bytes than count, none for an empty dump or count <= 0.
std::vector<StripLine> StripLayout(std::int64_t dumpSize, std::int32_t count);

// The line that holds byte (for the strip's marks), or nothing outside the dump.
std::optional<std::size_t> StripLineOf(std::span<const StripLine> lines, std::int64_t byte);

// The most bytes a line's classification reads: evenly spread pieces of the
// line, so that a 5 GiB dump is classified in seconds.
inline constexpr std::int64_t StripSampleBytes = std::int64_t{64} * 1024;
// The most bytes the detect score looks at in one line (from the line's first
// data on): detection is far slower than classification.
inline constexpr std::int64_t ScoreSampleBytes = std::int64_t{8} * 1024;

// Called after each line is done, with its index and its new state, on the
// thread that runs the pass.
using StripReport = std::function<void(std::size_t index, const StripLine& line)>;

// The first pass: classifies every line still unknown, in order, reading at
// most StripSampleBytes of it; a line wholly inside a sparse hole is zeros
// without reading. stop is looked at before each line and between the reads
// of a line (at most a few milliseconds apart). Returns false when stopped
// (the lines done so far keep their kind), true when all are done. Read
// failures leave the line unknown and go on.
bool ClassifyStrip(const ByteSource& source, std::span<StripLine> lines, const std::stop_token& stop,
                   const StripReport& report);

// The second pass: the score of every line still -1, from DetectPictures over
// at most ScoreSampleBytes from the line's first byte (zeros and ones lines
// score 0 without reading). Stops as ClassifyStrip does.
bool ScoreStrip(const ByteSource& source, std::span<StripLine> lines, const std::stop_token& stop,
                const StripReport& report);

// A run of one byte value 00 or FF at least this long is padding.
inline constexpr std::int64_t PaddingRun = 16;

// The next place that is not padding: forward, the first byte of the next
// stretch of other bytes that starts after from (past the padding at from, or
// past the data at from and the padding after it); back, the first byte of
// the nearest such stretch that starts before from. Sparse holes count as
// padding without being read. Nothing when there is no such stretch. stop,
// when requested, ends the search with nothing.
std::optional<std::int64_t> NextNonPadding(const ByteSource& source, std::int64_t from, bool forward,
                                           const std::stop_token& stop = {});

} // namespace bitloom
