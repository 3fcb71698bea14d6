#include "explorer/Strip.h"

#include "platform/Error.h"
#include "search/PictureDetection.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bitloom {
namespace {

bool Printable(std::uint8_t b)
{
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\r' || b == '\n';
}

// Whether at least 90 % of count things are good.
bool MostOf(std::size_t good, std::size_t count)
{
    return count > 0 && good * 10 >= count * 9;
}

bool LooksUtf16(std::span<const std::uint8_t> bytes, std::size_t zeroAt)
{
    if (bytes.size() < 4)
        return false;
    std::size_t pairs = 0;
    std::size_t good = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2, ++pairs)
        good += bytes[i + zeroAt] == 0 && Printable(bytes[i + 1 - zeroAt]) ? 1 : 0;
    return MostOf(good, pairs);
}

// The stretches of the dump that hold data, looked up by position.
class DataMap {
public:
    DataMap(const ByteSource& source, std::int64_t from, std::int64_t to) : ranges_(source.DataRanges(from, to)) {}

    // Whether [from, to) lies wholly inside a hole.
    bool Hole(std::int64_t from, std::int64_t to) const
    {
        const auto it = std::lower_bound(ranges_.begin(), ranges_.end(), from,
                                         [](const auto& range, std::int64_t at) { return range.second <= at; });
        return it == ranges_.end() || it->first >= to;
    }

    const std::vector<std::pair<std::int64_t, std::int64_t>>& Ranges() const { return ranges_; }

private:
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges_;
};

// The pieces of a line a classification reads: all of a short line, else
// evenly spread pieces that add up to StripSampleBytes.
constexpr std::int64_t SamplePieces = 16;
constexpr std::int64_t ReadPieceBytes = std::int64_t{16} * 1024;

} // namespace

BlockClass ClassifyBlock(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    std::array<std::size_t, 256> counts{};
    for (const std::uint8_t b : bytes)
        ++counts[b];
    const auto n = static_cast<double>(bytes.size());
    double entropy = 0;
    double chiSquare = 0;
    const double expected = n / 256;
    for (const std::size_t count : counts) {
        if (count != 0) {
            const double p = static_cast<double>(count) / n;
            entropy -= p * std::log2(p);
        }
        const double d = static_cast<double>(count) - expected;
        chiSquare += d * d / expected;
    }
    BlockClass result{BlockKind::data, entropy};
    if (counts[0] == bytes.size())
        result.kind = BlockKind::zeros;
    else if (counts[0xFF] == bytes.size())
        result.kind = BlockKind::ones;
    else {
        std::size_t printable = 0;
        for (std::size_t b = 0; b < 256; ++b)
            printable += Printable(static_cast<std::uint8_t>(b)) ? counts[b] : 0;
        if (MostOf(printable, bytes.size()) || LooksUtf16(bytes, 1) || LooksUtf16(bytes, 0))
            result.kind = BlockKind::text;
        // Random bytes spread over all 256 values about evenly: their chi-square
        // against the even spread stays near 255 (within a few times 23), while
        // code, tables and pictures favour some values by thousands.
        else if (bytes.size() >= 256 && chiSquare <= 384)
            result.kind = BlockKind::highEntropy;
    }
    return result;
}

std::vector<StripLine> StripLayout(std::int64_t dumpSize, std::int32_t count)
{
    if (dumpSize <= 0 || count <= 0)
        return {};
    const std::int64_t lines = std::min<std::int64_t>(count, dumpSize);
    std::vector<StripLine> layout(static_cast<std::size_t>(lines));
    for (std::int64_t i = 0; i < lines; ++i) {
        // size x i / lines without overflowing for any size below 2^63 / 2^31.
        const auto at = [&](std::int64_t k) { return dumpSize / lines * k + dumpSize % lines * k / lines; };
        layout[static_cast<std::size_t>(i)].from = at(i);
        layout[static_cast<std::size_t>(i)].to = at(i + 1);
    }
    return layout;
}

std::optional<std::size_t> StripLineOf(std::span<const StripLine> lines, std::int64_t byte)
{
    const auto it = std::upper_bound(lines.begin(), lines.end(), byte,
                                     [](std::int64_t at, const StripLine& line) { return at < line.to; });
    if (it == lines.end() || byte < it->from)
        return std::nullopt;
    return static_cast<std::size_t>(it - lines.begin());
}

bool ClassifyStrip(const ByteSource& source, std::span<StripLine> lines, const std::stop_token& stop,
                   const StripReport& report)
{
    if (lines.empty())
        return true;
    const DataMap data(source, lines.front().from, lines.back().to);
    std::vector<std::uint8_t> sample;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        StripLine& line = lines[i];
        if (line.kind != BlockKind::unknown)
            continue;
        if (stop.stop_requested())
            return false;
        const std::int64_t length = line.to - line.from;
        if (length <= 0)
            continue;
        if (data.Hole(line.from, line.to)) {
            line.kind = BlockKind::zeros;
            line.entropy = 0;
            if (report)
                report(i, line);
            continue;
        }
        // Whole when short, else pieces spread evenly from the line's start to its end.
        const std::int64_t pieces = length <= StripSampleBytes ? 1 : SamplePieces;
        const std::int64_t pieceBytes = length <= StripSampleBytes ? length : StripSampleBytes / SamplePieces;
        sample.resize(static_cast<std::size_t>(pieces * pieceBytes));
        std::size_t filled = 0;
        bool failed = false;
        for (std::int64_t k = 0; k < pieces && !failed; ++k) {
            const std::int64_t at = line.from + (pieces == 1 ? 0 : (length - pieceBytes) / (pieces - 1) * k);
            for (std::int64_t done = 0; done < pieceBytes; done += ReadPieceBytes) {
                if (stop.stop_requested())
                    return false;
                const std::int64_t want = std::min(ReadPieceBytes, pieceBytes - done);
                try {
                    filled += source.Read(at + done, std::span(sample.data() + filled, static_cast<std::size_t>(want)));
                } catch (const Error&) {
                    failed = true;
                    break;
                }
            }
        }
        if (failed)
            continue;
        const BlockClass found = ClassifyBlock(std::span(sample.data(), filled));
        line.kind = found.kind;
        line.entropy = found.entropy;
        if (report)
            report(i, line);
    }
    return true;
}

bool ScoreStrip(const ByteSource& source, std::span<StripLine> lines, const std::stop_token& stop,
                const StripReport& report)
{
    std::vector<std::uint8_t> sample;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        StripLine& line = lines[i];
        if (line.score >= 0)
            continue;
        if (stop.stop_requested())
            return false;
        if (line.kind == BlockKind::zeros || line.kind == BlockKind::ones) {
            line.score = 0;
        } else {
            sample.resize(static_cast<std::size_t>(std::min(ScoreSampleBytes, line.to - line.from)));
            std::size_t got = 0;
            try {
                got = source.Read(line.from, sample);
            } catch (const Error&) {
                continue;
            }
            double best = 0;
            for (const DetectedPicture& found : DetectPictures(std::span(sample.data(), got), line.from))
                best = std::max(best, found.score);
            line.score = best;
        }
        if (report)
            report(i, line);
    }
    return true;
}

namespace {

enum class RunKind : std::uint8_t { padding, data };

// Runs of one byte value, fed in the order of a scan (forward: rising
// positions; back: falling), classed as padding or data when they end.
class RunScanner {
public:
    explicit RunScanner(bool forward) : forward_(forward) {}

    // count bytes of value, the first (in the scan's order) at position at.
    // Returns the run that ended, if one did.
    template <typename OnRun>
    void Feed(int value, std::int64_t at, std::int64_t count, OnRun&& onRun)
    {
        if (value == value_) {
            length_ += count;
            return;
        }
        Close(onRun);
        value_ = value;
        first_ = at;
        length_ = count;
    }

    template <typename OnRun>
    void Close(OnRun&& onRun)
    {
        if (value_ < 0)
            return;
        const bool padding = (value_ == 0 || value_ == 0xFF) && length_ >= PaddingRun;
        const std::int64_t low = forward_ ? first_ : first_ - length_ + 1;
        onRun(padding ? RunKind::padding : RunKind::data, low, low + length_);
        value_ = -1;
    }

private:
    bool forward_;
    int value_ = -1;
    std::int64_t first_ = 0;
    std::int64_t length_ = 0;
};

constexpr std::int64_t ScanBlock = std::int64_t{64} * 1024;

} // namespace

std::optional<std::int64_t> NextNonPadding(const ByteSource& source, std::int64_t from, bool forward,
                                           const std::stop_token& stop)
{
    const std::int64_t size = source.Size();
    if (size <= 0)
        return std::nullopt;
    from = std::clamp<std::int64_t>(from, 0, size);
    // A little way to the other side of from, so that the run holding from is
    // seen long enough to tell whether it is padding.
    const std::int64_t low = forward ? std::max<std::int64_t>(0, from - PaddingRun) : 0;
    const std::int64_t high = forward ? size : std::min(size, from + PaddingRun + 1);
    if (low >= high)
        return std::nullopt;
    const DataMap data(source, low, high);

    std::optional<std::int64_t> answer;
    // Forward: a data run right after padding (or at the dump's start) begins
    // a stretch. Back: the lowest data run of a stretch is known once the
    // padding below it (or the dump's start) is reached.
    RunKind previous = low == 0 ? RunKind::padding : RunKind::data;
    std::optional<std::int64_t> pending;
    const auto onRun = [&](RunKind kind, std::int64_t runLow, std::int64_t) {
        if (answer)
            return;
        if (forward) {
            if (kind == RunKind::data && previous == RunKind::padding && runLow > from)
                answer = runLow;
            previous = kind;
        } else if (kind == RunKind::data) {
            pending = runLow;
        } else {
            if (pending && *pending < from)
                answer = pending;
            pending.reset();
        }
    };

    RunScanner scanner(forward);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(ScanBlock));
    // The stretches to walk, holes between them, in the scan's order.
    std::vector<std::pair<std::int64_t, std::int64_t>> pieces;
    std::int64_t at = low;
    for (const auto& [begin, end] : data.Ranges()) {
        if (begin > at)
            pieces.emplace_back(-at - 1, begin); // a hole: negative start marks it
        pieces.emplace_back(begin, end);
        at = end;
    }
    if (at < high)
        pieces.emplace_back(-at - 1, high);
    if (!forward)
        std::reverse(pieces.begin(), pieces.end());

    for (const auto& [mark, end] : pieces) {
        const bool hole = mark < 0;
        const std::int64_t begin = hole ? -mark - 1 : mark;
        if (hole) {
            scanner.Feed(0, forward ? begin : end - 1, end - begin, onRun);
            continue;
        }
        for (std::int64_t done = 0; done < end - begin && !answer; done += ScanBlock) {
            if (stop.stop_requested())
                return std::nullopt;
            const std::int64_t count = std::min(ScanBlock, end - begin - done);
            const std::int64_t first = forward ? begin + done : end - done - count;
            const std::size_t got = source.Read(first, std::span(block.data(), static_cast<std::size_t>(count)));
            if (got < static_cast<std::size_t>(count))
                std::fill(block.begin() + static_cast<std::ptrdiff_t>(got),
                          block.begin() + static_cast<std::ptrdiff_t>(count), std::uint8_t{0});
            if (forward)
                for (std::int64_t i = 0; i < count && !answer; ++i)
                    scanner.Feed(block[static_cast<std::size_t>(i)], first + i, 1, onRun);
            else
                for (std::int64_t i = count - 1; i >= 0 && !answer; --i)
                    scanner.Feed(block[static_cast<std::size_t>(i)], first + i, 1, onRun);
        }
        if (answer)
            return answer;
    }
    scanner.Close(onRun);
    if (!answer && !forward && pending && *pending < from && low == 0)
        answer = pending;
    return answer;
}

} // namespace bitloom
