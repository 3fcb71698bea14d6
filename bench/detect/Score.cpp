/*
 * Turns what detect printed into ranked results and scores them against a dump's ground truth.
 * ParseResults reads each line either as JSON with a decimal offset or as whitespace columns with
 * a hex offset, resolves the format from a colour-mode number or a name, and throws on any line it
 * cannot read. ScoreResults walks the first 50 ranks and binary-searches the target or region
 * holding each offset. It credits each target at most once, to the first result whose row period
 * matches, then counts start, width, format and single reports from the credited result. Figures
 * reduces a Score to the named ratios that main's --at-least gate compares.
 */
#include "Score.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace detectbench {

using bitloom::PixelArrangement;
using bitloom::PixelFormat;

// Both page arrangements give width × 8 bits whatever the bit depth. Other arrangements give width
// × bitsPerPixel rounded up to rowAlignBits (0 counts as 1), e.g. 100 px at 1 bpp with 32-bit
// alignment gives 128.
std::int64_t RowPeriodBits(const PixelFormat& format, std::int32_t width)
{
    switch (format.arrangement) {
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: return std::int64_t{width} * 8;
    case PixelArrangement::planes:
    case PixelArrangement::planesByRow:
    case PixelArrangement::rows: break;
    }
    const std::int64_t bits = std::int64_t{width} * format.bitsPerPixel;
    const std::int64_t align = std::max<std::int64_t>(1, format.rowAlignBits);
    return (bits + align - 1) / align * align;
}

// Text that is entirely an integer is taken as a colour-mode number; anything else, including
// "12x", is looked up as a format name.
std::optional<PixelFormat> ResultFormat(std::string_view text)
{
    std::int32_t mode = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mode);
    if (error == std::errc() && end == text.data() + text.size())
        return bitloom::FormatOfColourMode(mode);
    return bitloom::FindPixelFormat(text);
}

// Two formats match when they lay out bytes alike: bit order only matters below 8 bpp, byte order
// only at 16 and 32 bpp, and the row period at this width must also agree.
bool SameLayout(const PixelFormat& found, const PixelFormat& truth, std::int32_t width)
{
    if (found.bitsPerPixel != truth.bitsPerPixel || found.arrangement != truth.arrangement)
        return false;
    if (found.bitsPerPixel < 8 && found.bitOrder != truth.bitOrder)
        return false;
    if ((found.bitsPerPixel == 16 || found.bitsPerPixel == 32) && found.byteOrder != truth.byteOrder)
        return false;
    // Without a palette only the channels' places tell RGB from BGR.
    if (!bitloom::IsIndexed(found) && found.channels != truth.channels)
        return false;
    return RowPeriodBits(found, width) == RowPeriodBits(truth, width);
}

SizeClass SizeClassOf(std::int64_t bytes)
{
    // E.g. 63 bytes is under64, 64 is under1024, and 1024 is from1024.
    return bytes < 64 ? under64 : bytes < 1024 ? under1024 : from1024;
}

namespace {

// Assumes items are sorted by offset: upper_bound finds the first item starting after offset, and
// the one before it is the last one starting at or before it. It counts only if offset lies below
// its end, e.g. items at 0 (100 bytes) and 200, offset 150 → nullptr.
template <typename Item>
const Item* Containing(const std::vector<Item>& items, std::int64_t offset)
{
    auto after = std::upper_bound(items.begin(), items.end(), offset,
                                  [](std::int64_t value, const Item& item) { return value < item.offset; });
    if (after == items.begin())
        return nullptr;
    const Item& item = *std::prev(after);
    return offset < item.offset + item.bytes ? &item : nullptr;
}

} // namespace

// The value after "key": in a JSON line, as text without quotes.
namespace {

// A plain text search: it finds the first occurrence of the quoted key and takes a quoted value up
// to the next quote, or a bare value up to a comma, brace or whitespace. A missing key gives an
// empty string.
std::string JsonField(const std::string& line, const std::string& key)
{
    const std::string quoted = "\"" + key + "\"";
    std::size_t at = line.find(quoted);
    if (at == std::string::npos)
        return {};
    at = line.find(':', at + quoted.size());
    if (at == std::string::npos)
        return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos)
        return {};
    if (line[at] == '"') {
        const std::size_t end = line.find('"', at + 1);
        return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
    }
    const std::size_t end = line.find_first_of(",} \t", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

std::vector<Result> ParseResults(const std::string& out)
{
    std::vector<Result> results;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        Result result;
        std::string format;
        std::string offset;
        std::string width;
        std::string score;
        // Plain columns print the offset in hex and JSON prints it in decimal; the width is read
        // as decimal either way.
        int base = 10;
        if (!line.empty() && line[0] == '{') {
            offset = JsonField(line, "offset");
            width = JsonField(line, "width");
            format = JsonField(line, "format");
            score = JsonField(line, "score");
        } else {
            std::istringstream fields(line);
            fields >> offset >> width >> format >> score;
            base = 16;
        }
        const auto number = [&line](const std::string& text, int numberBase) {
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, numberBase);
            // Empty, negative, partly numeric or out-of-range text throws, and the message quotes
            // the whole line.
            if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
                throw std::runtime_error("detect printed a line that does not read: " + line);
            return value;
        };
        result.offset = number(offset, base);
        const std::int64_t pixels = number(width, 10);
        if (pixels < 1 || pixels > 1 << 20)
            throw std::runtime_error("detect printed a width that does not read: " + line);
        result.width = static_cast<std::int32_t>(pixels);
        // A missing score reads as 0.
        result.score = score.empty() ? 0 : std::strtod(score.c_str(), nullptr);
        const std::optional<bitloom::PixelFormat> known = ResultFormat(format);
        if (!known)
            throw std::runtime_error("detect printed a format that is not known: " + line);
        result.format = *known;
        results.push_back(result);
    }
    return results;
}

Score ScoreResults(const Truth& truth, std::span<const Result> results)
{
    Score score;
    // Only the first 50 results are scored, even if detect printed more.
    const std::size_t looked = std::min<std::size_t>(results.size(), 50);
    // credited holds the rank of the result credited to each target, or -1 if none; inside counts
    // the top-50 results landing in each target.
    std::vector<int> credited(truth.targets.size(), -1);
    std::vector<int> inside(truth.targets.size(), 0);
    for (std::size_t rank = 0; rank < looked; ++rank) {
        const Result& result = results[rank];
        const Target* target = Containing(truth.targets, result.offset);
        bool counts = false;
        std::string missKind;
        if (target != nullptr) {
            const auto index = static_cast<std::size_t>(target - truth.targets.data());
            ++inside[index];
            const std::optional<PixelFormat> format = bitloom::FindPixelFormat(target->format);
            // The match is by row period, not by width, e.g. 100 px and 120 px at 1 bpp with
            // 32-bit alignment both give 128 bits and count as right.
            const bool periodRight =
                format && RowPeriodBits(result.format, result.width) == RowPeriodBits(*format, target->width);
            // Once a target is credited, every later result inside it is a fragment, even if its
            // period is right.
            if (credited[index] >= 0) {
                ++score.fragmentsTop50;
                missKind = "fragment";
            } else if (periodRight) {
                credited[index] = static_cast<int>(rank);
                counts = true;
            } else {
                missKind = "target";
            }
        } else {
            const Region* region = Containing(truth.regions, result.offset);
            // A result outside every target takes the kind of the region holding it, or "outside".
            missKind = region != nullptr ? region->kind : "outside";
        }
        if (rank < 10) {
            ++score.precisionTop10.of;
            score.precisionTop10.hits += counts ? 1 : 0;
            if (!counts)
                ++score.missesTop10ByKind[missKind];
        }
        ++score.precisionTop50.of;
        score.precisionTop50.hits += counts ? 1 : 0;
    }
    for (std::size_t i = 0; i < truth.targets.size(); ++i) {
        const Target& target = truth.targets[i];
        const SizeClass size = SizeClassOf(target.bytes);
        ++score.targets[size];
        if (credited[i] < 0)
            continue;
        // Because credited stores a rank, a target credited below rank 10 counts toward recall in
        // both the top 10 and the top 50.
        if (credited[i] < 10)
            ++score.foundInTop10[size];
        ++score.foundInTop50[size];
        const Result& result = results[static_cast<std::size_t>(credited[i])];
        const std::optional<PixelFormat> format = bitloom::FindPixelFormat(target.format);
        ++score.startExact.of;
        ++score.widthRight.of;
        ++score.formatRight.of;
        ++score.reportedOnce.of;
        score.startExact.hits += result.offset == target.offset ? 1 : 0;
        score.widthRight.hits += result.width == target.width ? 1 : 0;
        score.formatRight.hits += format && SameLayout(result.format, *format, target.width) ? 1 : 0;
        // A target counts as reported once only when the credited result is the only top-50 result
        // inside it.
        score.reportedOnce.hits += inside[i] == 1 ? 1 : 0;
    }
    return score;
}

std::map<std::string, double> Figures(const Score& score)
{
    // A zero denominator gives a default: recall is 1 when there are no targets of 64 B or more,
    // so it passes any floor, and the other figures are 0.
    const auto share = [](int hits, int of, double none) { return of == 0 ? none : static_cast<double>(hits) / of; };
    // The recall figures count only targets of 64 B and more; targets under 64 B appear in the
    // table but never in the gate.
    const int large = score.targets[under1024] + score.targets[from1024];
    return {
        {"recall10", share(score.foundInTop10[under1024] + score.foundInTop10[from1024], large, 1)},
        {"recall50", share(score.foundInTop50[under1024] + score.foundInTop50[from1024], large, 1)},
        {"precision10", share(score.precisionTop10.hits, score.precisionTop10.of, 0)},
        {"precision50", share(score.precisionTop50.hits, score.precisionTop50.of, 0)},
        {"start", share(score.startExact.hits, score.startExact.of, 0)},
        {"width", share(score.widthRight.hits, score.widthRight.of, 0)},
        {"format", share(score.formatRight.hits, score.formatRight.of, 0)},
        {"once", share(score.reportedOnce.hits, score.reportedOnce.of, 0)},
    };
}

} // namespace detectbench
