#include "search/PictureDetection.h"

#include "search/BitStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace bitloom {

namespace {

constexpr std::int64_t MinStride = 8;    // bits a row, at least
constexpr std::int64_t MaxStride = 1024; // and at most: 1024 pixels in 1 bpp, 512 in 2 bpp
constexpr std::int64_t MinRows = 4;      // fewer rows are no evidence of anything
constexpr double SmoothShare = 0.5;      // of the neighbouring bit pairs that differ by chance
constexpr int MaxRoughWords = 1;         // a stretch goes on across one rough word, not two
constexpr int MaxBlankWords = 64;        // 512 bytes of one value are fill, not a picture's white
constexpr int MinSmoothWords = 4;        // 32 bytes of evidence at least
constexpr std::int64_t PadWords = 32;    // a picture's plain first rows may lie before its stretch
constexpr std::int64_t PieceBits = std::int64_t{32} * 1024 * 8;
constexpr std::int64_t PieceOverlapBits = std::int64_t{4} * 1024 * 8;
constexpr std::int64_t MinStretchBits = std::int64_t{32} * 8;
constexpr std::int64_t Beside = 4;  // the row lengths a true one stands above: two pixels off in 2 bpp
constexpr int Samples = 64;         // 64-bit words compared at each trial row length
constexpr double ClearMargin = 0.4; // of the disagreement chance leaves, a picture avoids this much
constexpr double RowMargin = 0.25;  // and its rows, which curves and edges cross, this much
constexpr double MinScore = 0.2;
constexpr std::size_t BlockBytes = 8u << 20;
constexpr std::size_t BlockOverlap = 256u << 10;

enum class WordKind { Blank, Smooth, Rough };

// A word is smooth when its neighbouring bits (or, for two bits a pixel, the
// bits two apart) differ at most half as often as bits of its density would
// by chance: shapes have runs, noise, code and tables do not.
WordKind KindOf(const BitStream& bits, std::int64_t at)
{
    const std::uint64_t x = bits.At(at);
    if (x == 0 || x == ~std::uint64_t{0})
        return WordKind::Blank;
    const int ones = std::popcount(x);
    const int oneApart = std::popcount(x ^ bits.At(at + 1));
    const int twoApart = std::popcount(x ^ bits.At(at + 2));
    const double chance = 2.0 * ones * (64 - ones) / 64.0;
    return std::min(oneApart, twoApart) <= SmoothShare * chance + 1 ? WordKind::Smooth : WordKind::Rough;
}

double Correlation(double agreement, double expected)
{
    return expected < 0.999 ? (agreement - expected) / (1 - expected) : 0.0;
}

// Agreement expected of bits that are 1 with probability p and independent.
double ChanceAgreement(double p)
{
    return p * p + (1 - p) * (1 - p);
}

class Detector final {
public:
    Detector(std::span<const std::uint8_t> bytes, std::int64_t base) : bits_(bytes), base_(base) {}

    std::vector<DetectedPicture> Run()
    {
        const std::int64_t words = bits_.Bits() / 64;
        std::int64_t start = -1;
        std::int64_t end = 0;
        int smooth = 0;
        int rough = 0;
        int blank = 0;
        auto close = [&] {
            if (start >= 0 && smooth >= MinSmoothWords)
                Stretch(std::max<std::int64_t>(0, start - PadWords) * 64, std::min(bits_.Bits(), (end + PadWords) * 64),
                        start * 64, end * 64);
            start = -1;
        };
        for (std::int64_t k = 0; k < words; ++k) {
            const WordKind kind = KindOf(bits_, k * 64);
            if (start < 0) {
                if (kind == WordKind::Smooth) {
                    start = k;
                    end = k + 1;
                    smooth = 1;
                    rough = blank = 0;
                }
                continue;
            }
            if (kind == WordKind::Smooth) {
                ++smooth;
                rough = blank = 0;
                end = k + 1;
            } else if (kind == WordKind::Rough) {
                blank = 0;
                if (++rough > MaxRoughWords)
                    close();
            } else {
                rough = 0;
                if (++blank > MaxBlankWords)
                    close();
            }
        }
        close();
        return std::move(found_);
    }

private:
    // A long stretch is looked at in overlapping pieces, so that the cost of
    // trying every row length stays in proportion to its length.
    void Stretch(std::int64_t from, std::int64_t to, std::int64_t coreFrom, std::int64_t coreTo)
    {
        if (to - from <= PieceBits) {
            Piece(from, to, coreFrom, coreTo);
            return;
        }
        for (std::int64_t at = from; at < to; at += PieceBits - PieceOverlapBits) {
            const std::int64_t pieceTo = std::min(to, at + PieceBits);
            Piece(at, pieceTo, std::max(at, coreFrom), std::min(pieceTo, coreTo));
            if (at + PieceBits >= to)
                break;
        }
    }

    // Finds the most picture-like run of rows in [from, to), its row length
    // judged on the smooth core [coreFrom, coreTo) without the margins that may
    // hold a picture's plain rows or other data; then looks at what lies
    // before and after it.
    void Piece(std::int64_t from, std::int64_t to, std::int64_t coreFrom, std::int64_t coreTo)
    {
        const std::int64_t length = coreTo - coreFrom;
        if (length < MinStretchBits)
            return;
        const double p = static_cast<double>(bits_.Ones(coreFrom, coreTo)) / static_cast<double>(length);
        const double chance = ChanceAgreement(p);
        if (chance > 0.98)
            return;
        const std::int64_t maxStride = std::min(MaxStride, length / MinRows);
        if (maxStride < MinStride)
            return;
        const std::int64_t stride = BestStride(coreFrom, coreTo, maxStride, chance);
        if (stride == 0)
            return;
        const auto [alike, stop] = AlikeRows(from, to, stride);
        const std::int64_t start = FirstRow(from, alike, stop, stride);
        const std::int64_t rows = (stop - start) / stride;
        if (rows < MinRows)
            return;
        const std::int64_t end = start + rows * stride;
        Report(start, end, stride);
        Piece(from, start, std::max(from, coreFrom), std::min(start, coreTo));
        Piece(end, to, std::max(end, coreFrom), std::min(to, coreTo));
    }

    // Row agreement as a correlation, from samples spread over [from, to).
    double SampledCorrelation(std::int64_t from, std::int64_t to, std::int64_t stride, double chance) const
    {
        const std::int64_t last = to - stride - 64;
        if (last < from)
            return 0;
        const std::int64_t span = last - from;
        const std::int64_t count = std::min<std::int64_t>(Samples, span / 64 + 1);
        std::int64_t same = 0;
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t i = from + (count > 1 ? span * k / (count - 1) : 0);
            same += 64 - std::popcount(bits_.At(i) ^ bits_.At(i + stride));
        }
        return Correlation(static_cast<double>(same) / static_cast<double>(count * 64), chance);
    }

    // The row length in bits at which rows agree best, standing above the
    // lengths four bits shorter and longer (which a picture's rows do, being
    // a diagonal step apart there, while a picture's plain areas agree at every
    // length); the shortest of its multiples that does nearly as well. 0 when
    // no length makes rows agree.
    std::int64_t BestStride(std::int64_t from, std::int64_t to, std::int64_t maxStride, double chance) const
    {
        std::vector<double> rho(static_cast<std::size_t>(maxStride + Beside + 1), 0.0);
        for (std::int64_t s = 2; s <= maxStride + Beside; ++s)
            rho[static_cast<std::size_t>(s)] = SampledCorrelation(from, to, s, chance);
        // Half a row away lie pixels far apart in a picture, so its rows agree
        // far better than half rows do; a short length that only catches the
        // sameness of flat areas does not, and neither does twice the true one.
        auto quality = [&](std::int64_t s) {
            const double here = rho[static_cast<std::size_t>(s)];
            const double around =
                (rho[static_cast<std::size_t>(s - Beside)] + rho[static_cast<std::size_t>(s + Beside)]) / 2;
            const std::int64_t half = s % 2 == 0 ? (s / 2 + 1) / 2 * 2 : s / 2;
            return 3 * here - around - rho[static_cast<std::size_t>(half)];
        };
        std::int64_t best = 0;
        double bestQuality = 0;
        auto peak = [&](std::int64_t s) {
            const double here = rho[static_cast<std::size_t>(s)];
            for (const std::int64_t d : {-2, -1, 1, 2}) {
                const auto other = static_cast<std::size_t>(s + d);
                if (other < rho.size() && rho[other] > here)
                    return false;
            }
            return true;
        };
        for (std::int64_t s = MinStride; s <= maxStride; ++s) {
            if (!peak(s))
                continue;
            const double q = quality(s);
            if (q > bestQuality) {
                best = s;
                bestQuality = q;
            }
        }
        if (best == 0 || rho[static_cast<std::size_t>(best)] < 0.15)
            return 0;
        for (std::int64_t k = 4; k >= 2; --k) {
            if (best % k == 0 && best / k >= MinStride && peak(best / k) && quality(best / k) >= 0.9 * bestQuality)
                return best / k;
        }
        return best;
    }

    // Whether the word at bit position at is code, noise or text rather than
    // picture: rough along its bits and unlike the row below. A picture's
    // thin upright lines are rough too, but the same in the next row.
    bool Foreign(std::int64_t at, std::int64_t stride) const
    {
        return KindOf(bits_, at) == WordKind::Rough && std::popcount(bits_.At(at) ^ bits_.At(at + stride)) > 6;
    }

    // The run of bytes whose bits agree with the bits a row later clearly more
    // often than bits of their density would by chance; plain bytes that
    // agree only as much as they must, as a picture's white does, neither end
    // nor begin it. Pictures begin at a byte, so the run is measured in bytes
    // from the first byte of [from, to); the rows are [start, stop).
    std::pair<std::int64_t, std::int64_t> AlikeRows(std::int64_t from, std::int64_t to, std::int64_t stride) const
    {
        const std::int64_t first = (from + 7) / 8;
        const std::int64_t last = (to - stride) / 8; // bytes whose next row lies inside
        double bestSum = 0;
        std::int64_t bestFrom = first;
        std::int64_t bestTo = first;
        double runSum = 0;
        std::int64_t runFrom = first;
        for (std::int64_t k = first; k < last; ++k) {
            const std::uint64_t here = bits_.At(k * 8) >> 56;
            const std::uint64_t below = bits_.At(k * 8 + stride) >> 56;
            const int agree = 8 - std::popcount(here ^ below);
            const double p = static_cast<double>(std::popcount(here) + std::popcount(below)) / 16.0;
            const double chance = 8.0 * ChanceAgreement(p);
            // Code, noise and text are never inside a picture, whatever their rows do.
            const double gain = Foreign((k * 8) / 64 * 64, stride) ? -8.0 : agree - chance - RowMargin * (8.0 - chance);
            if (runSum < 0) {
                runSum = 0;
                runFrom = k;
            }
            runSum += gain;
            if (runSum > bestSum) {
                bestSum = runSum;
                bestFrom = runFrom;
                bestTo = k + 1;
            }
        }
        return {bestFrom * 8, bestTo * 8 + stride};
    }

    // Where the picture begins, near the start of its alike rows. Take the
    // value that is rarer in what lies before them (1 in sparse data and in
    // 00 fill): there it stands alone, without the same value beside it or a
    // row away, while in a picture it forms shapes. The start is the byte
    // before which that evidence is worst. Plain bytes tell nothing, so of
    // equal places the earliest is taken, but not more than two rows before
    // the row of the first shape: a picture's white margin after other data
    // is kept, fill before it is not.
    std::int64_t FirstRow(std::int64_t from, std::int64_t alike, std::int64_t stop, std::int64_t stride) const
    {
        const std::int64_t lo =
            (std::max(from + stride + 2, (alike / 8) * 8 - std::max<std::int64_t>(8 * stride, 2048)) + 7) / 8 * 8;
        const std::int64_t hi = std::min(stop - stride, alike + stride);
        if (lo >= hi || lo >= alike)
            return (alike / 8) * 8;
        const std::int64_t ones = bits_.Ones(lo, alike);
        const bool rare = ones * 2 < alike - lo;
        const double density = static_cast<double>(rare ? ones : alike - lo - ones) / static_cast<double>(alike - lo);
        // Six neighbours: how often one of them holds the value by chance, and
        // a margin above that which shapes clear and scattered bits do not.
        const double chance = 1 - std::pow(1 - density, 6);
        const double expected = chance + ClearMargin * (1 - chance);
        auto evidence = [&](std::int64_t i) {
            if (Foreign(i / 64 * 64, stride))
                return -1.0;
            if (bits_.Bit(i) != rare)
                return 0.0;
            for (const std::int64_t d : {std::int64_t{1}, std::int64_t{2}, stride}) {
                if (bits_.Bit(i - d) == rare || bits_.Bit(i + d) == rare)
                    return 1 - expected;
            }
            return -expected;
        };
        double sum = 0;
        double lowest = 0;
        std::int64_t best = lo;
        for (std::int64_t i = lo; i < hi; ++i) {
            if (i % 8 == 0 && sum < lowest) {
                lowest = sum;
                best = i;
            }
            sum += evidence(i);
        }
        std::int64_t shape = best;
        while (shape < hi && evidence(shape) <= 0)
            ++shape;
        return std::max(best, (shape - 2 * stride + 7) / 8 * 8);
    }

    // Decides the colour mode and the score of the rows [start, end) at stride.
    void Report(std::int64_t start, std::int64_t end, std::int64_t stride)
    {
        const std::int64_t n = end - start;
        const std::int64_t rows = n / stride;
        const int mode = ColourModeOf(start, end, stride);

        // How much more the rows agree than by chance, and than their columns
        // alone make them agree: tables and code have columns that are always
        // alike, pictures have shapes that carry on from row to row.
        const double agreement =
            static_cast<double>(bits_.Agreements(start, end - stride, stride)) / static_cast<double>(n - stride);
        const double p = static_cast<double>(bits_.Ones(start, end)) / static_cast<double>(n);
        const double plain = Correlation(agreement, ChanceAgreement(p));
        std::vector<std::int32_t> columnOnes(static_cast<std::size_t>(stride), 0);
        for (std::int64_t r = 0; r < rows; ++r)
            for (std::int64_t j = 0; j < stride; ++j)
                columnOnes[static_cast<std::size_t>(j)] += bits_.Bit(start + r * stride + j) ? 1 : 0;
        double columnChance = 0;
        for (std::int32_t ones : columnOnes)
            columnChance += ChanceAgreement(static_cast<double>(ones) / static_cast<double>(rows));
        columnChance /= static_cast<double>(stride);
        const double beyondColumns = Correlation(agreement, columnChance);
        const double size = std::min(1.0, static_cast<double>(rows) / 8.0);
        const double score = std::clamp(0.25 * plain + 0.75 * beyondColumns, 0.0, 1.0) * size;
        if (score < MinScore)
            return;

        DetectedPicture picture;
        picture.offset = base_ + start / 8;
        picture.colorMode = mode;
        picture.width = static_cast<std::int32_t>(mode == 1 ? stride : stride / 2);
        picture.height = static_cast<std::int32_t>(rows);
        picture.score = score;
        found_.push_back(picture);
    }

    // One bit a pixel unless the bits pair up: in two bits a pixel, neighbouring
    // bits differ far more often than bits two apart (flat colours), or almost
    // only between pixels (black and white drawn as 11 and 00). Mostly inside
    // pixels is no sign: a 1 bpp picture's frame of even width does that. Of the two 2 bpp modes, grey is taken
    // when neighbouring pixels mostly step to a neighbouring grey, as shading
    // does, and four colours when they jump between unrelated indexes.
    int ColourModeOf(std::int64_t start, std::int64_t end, std::int64_t stride) const
    {
        if (stride % 2 != 0)
            return 1;
        std::int64_t inside = 0;
        std::int64_t between = 0;
        std::int64_t twoApart = 0;
        constexpr std::uint64_t Even = 0xAAAAAAAAAAAAAAAAull; // the first bit of each pair
        for (std::int64_t i = start; i < end - 2; i += 64) {
            const int count = static_cast<int>(std::min<std::int64_t>(64, end - 2 - i));
            const std::uint64_t keep = count == 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> count);
            const std::uint64_t one = (bits_.At(i) ^ bits_.At(i + 1)) & keep;
            inside += std::popcount(one & Even);
            between += std::popcount(one & ~Even);
            twoApart += std::popcount((bits_.At(i) ^ bits_.At(i + 2)) & keep);
        }
        const std::int64_t neighbours = inside + between;
        const auto n = static_cast<double>(end - start);
        const bool paired = static_cast<double>(neighbours) > 1.5 * static_cast<double>(twoApart) + 0.02 * n ||
                            (static_cast<double>(neighbours) > 0.01 * n &&
                             static_cast<double>(between - inside) > 0.85 * static_cast<double>(neighbours));
        if (!paired)
            return 1;

        const std::int64_t columns = stride / 2;
        const std::int64_t rows = (end - start) / stride;
        auto pixel = [&](std::int64_t x, std::int64_t y) {
            return static_cast<int>(bits_.At(start + y * stride + 2 * x) >> 62);
        };
        std::int64_t steps = 0;
        std::int64_t total = 0;
        for (std::int64_t y = 0; y < rows; ++y) {
            for (std::int64_t x = 0; x < columns; ++x) {
                const int v = pixel(x, y);
                for (const int w : {x + 1 < columns ? pixel(x + 1, y) : v, y + 1 < rows ? pixel(x, y + 1) : v}) {
                    if (w != v) {
                        ++steps;
                        total += std::abs(w - v);
                    }
                }
            }
        }
        return steps > 0 && static_cast<double>(total) < 1.45 * static_cast<double>(steps) ? 3 : 2;
    }

    BitStream bits_;
    std::int64_t base_;
    std::vector<DetectedPicture> found_;
};

bool Overlap(const DetectedPicture& a, const DetectedPicture& b)
{
    return a.offset < b.offset + b.Bytes() && b.offset < a.offset + a.Bytes();
}

// Best first; of pictures that overlap, only the best.
std::vector<DetectedPicture> BestOnly(std::vector<DetectedPicture> all, std::size_t top)
{
    std::stable_sort(all.begin(), all.end(), [](const DetectedPicture& a, const DetectedPicture& b) {
        return a.score != b.score ? a.score > b.score : a.offset < b.offset;
    });
    std::vector<DetectedPicture> kept;
    for (const DetectedPicture& candidate : all) {
        if (kept.size() >= top)
            break;
        if (std::none_of(kept.begin(), kept.end(), [&](const DetectedPicture& k) { return Overlap(k, candidate); }))
            kept.push_back(candidate);
    }
    return kept;
}

} // namespace

std::int64_t DetectedPicture::Bytes() const
{
    const std::int64_t bitsPerPixel = colorMode == 1 ? 1 : 2;
    return std::max<std::int64_t>(1, (static_cast<std::int64_t>(width) * height * bitsPerPixel + 7) / 8);
}

std::vector<DetectedPicture> DetectPictures(std::span<const std::uint8_t> bytes, std::int64_t base)
{
    return BestOnly(Detector(bytes, base).Run(), std::numeric_limits<std::size_t>::max());
}

std::vector<DetectedPicture> DetectPicturesIn(std::int64_t from, std::int64_t to, std::size_t top,
                                              const BlockReader& read,
                                              const std::function<void(std::int64_t)>& progress)
{
    std::vector<DetectedPicture> all;
    std::vector<std::uint8_t> block;
    for (std::int64_t at = from; at < to;) {
        // Blocks overlap, so that a picture across a boundary is seen whole in
        // one of them; the copies it leaves overlap and are dropped below.
        const std::int64_t count =
            std::min<std::int64_t>(to - at, static_cast<std::int64_t>(BlockBytes + BlockOverlap));
        block.resize(static_cast<std::size_t>(count));
        read(at, block);
        for (const DetectedPicture& picture : Detector(block, at).Run())
            all.push_back(picture);
        const std::int64_t next = at + static_cast<std::int64_t>(BlockBytes);
        at = next >= to || at + count >= to ? to : next;
        if (progress)
            progress(at - from);
    }
    return BestOnly(std::move(all), top);
}

} // namespace bitloom
