#pragma once

// How a list of detected places compares with the ground truth.
//
// A result counts for a target when its first byte lies inside the target and
// its rows repeat at the target's period: the bits from one row to the next
// (one page of eight rows to the next for vertical pages), from the result's
// width in pixels of the result's own format. Only the best-ranked result that
// counts for a target is credited; every later result inside the same target
// is a fragment and counts against precision, whatever its width. Start,
// width and format are judged on the credited result.

#include "Truth.h"
#include "viewer/PixelFormat.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace detectbench {

struct Result {
    std::int64_t offset = 0;
    std::int32_t width = 0;
    bitloom::PixelFormat format;
    double score = 0;
};

// Bits from one row's start to the next's (a page's for vertical pages).
std::int64_t RowPeriodBits(const bitloom::PixelFormat& format, std::int32_t width);

// The format a result names: a name of the format table, or today's colour
// mode number 1, 2 or 3 (mono; the two 2-bit viewer formats).
std::optional<bitloom::PixelFormat> ResultFormat(std::string_view text);

// Right when the bits a pixel and the layout agree: bit order for pixels
// narrower than a byte, byte order for 16- and 32-bit words, pages or planes,
// and the row padding as far as it moves a row of the target's width. The
// palette is not judged.
bool SameLayout(const bitloom::PixelFormat& found, const bitloom::PixelFormat& truth, std::int32_t width);

// detect's output, best first: its plain lines (OFFSET in hexadecimal, WIDTH,
// a format name or colour mode, SCORE, and whatever columns follow) or its
// JSON lines (offset, width, format, score). Throws std::runtime_error at a
// line that does not read or a format that is not known.
std::vector<Result> ParseResults(const std::string& out);

enum SizeClass { under64, under1024, from1024, sizeClasses };
SizeClass SizeClassOf(std::int64_t bytes);

struct Fraction {
    int hits = 0;
    int of = 0;
};

struct Score {
    std::array<int, sizeClasses> targets{};
    std::array<int, sizeClasses> foundInTop10{};
    std::array<int, sizeClasses> foundInTop50{};
    Fraction precisionTop10;
    Fraction precisionTop50;
    Fraction startExact;    // of the targets found in the top 50
    Fraction widthRight;    // the same
    Fraction formatRight;   // the same
    Fraction reportedOnce;  // of the found targets: exactly one result of the top 50 inside
    int fragmentsTop50 = 0; // results of the top 50 inside a target already credited
    // Results of the top 10 that count for no target, by what they lie in: a
    // region's kind, or "target" for a result inside a target at a wrong period.
    std::map<std::string, int> missesTop10ByKind;
};

// results best first; only the first 50 are looked at.
Score ScoreResults(const Truth& truth, std::span<const Result> results);

// The figures a floor can be set on, 0 to 1, by name: recall10 and recall50
// (targets of 64 bytes and more; 1 when there are none), precision10,
// precision50, start, width, format, once (0 when nothing was found).
std::map<std::string, double> Figures(const Score& score);

} // namespace detectbench
