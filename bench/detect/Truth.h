#pragma once

// The ground truth of a detection benchmark dump: where its pictures lie and
// what they are, what surrounds them, and which installed files it was built
// from. docs/detect-bench.md describes the file.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace detectbench {

inline constexpr int GeneratorVersion = 1;

// A picture laid into the dump: one picture, or a table of count glyphs (or
// icons) of width x glyphHeight pixels, each as the format packs it, back to
// back. height is the rows of the whole table.
struct Target {
    std::int64_t offset = 0;
    std::int64_t bytes = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string format; // a name of the viewer's format table, with its -padN suffix
    std::int32_t glyphHeight = 0;
    std::int32_t count = 1;
    std::string kind; // font or icon
    std::int32_t source = -1;
};

// A stretch of surroundings: code (executables and libraries), compressed,
// utf16 (text), zeros or ones (runs of 00 or FF). Targets lie over them.
struct Region {
    std::int64_t offset = 0;
    std::int64_t bytes = 0;
    std::string kind;
    std::int32_t source = -1; // -1 for a run
    std::int64_t sourceOffset = 0;
};

struct Source {
    std::string sha256;
    std::string path;
};

struct Truth {
    int generator = GeneratorVersion;
    std::uint64_t seed = 0;
    std::string pool;
    std::string dump; // the dump's file name, beside the truth file
    std::int64_t size = 0;
    std::string dumpSha256;
    std::vector<Target> targets; // by offset, never overlapping
    std::vector<Region> regions; // by offset, covering the dump
    std::vector<Source> sources; // by index
};

void WriteTruth(std::ostream& out, const Truth& truth);

// Throws std::runtime_error naming the line that does not read.
Truth ReadTruth(std::istream& in);

} // namespace detectbench
