#include "search/PictureDetection.h"

#include "search/BitStream.h"
#include "viewer/PixelFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace bitloom {

namespace {

constexpr std::int64_t MinStride = 4;    // bits a row, at least: a font four pixels wide
constexpr std::int64_t MaxStride = 1024; // and at most: 64 pixels of 16 bits
constexpr std::int64_t MaxRowsApart = 8; // rows this many apart may agree best of all
constexpr std::int64_t MinRows = 4;      // fewer rows are no evidence of anything
constexpr double SmoothShare = 0.5;      // of the neighbouring bit pairs that differ by chance
constexpr int MaxRoughWords = 1;         // a stretch goes on across one rough word, not two
constexpr int MaxBlankWords = 64;        // 512 bytes of one value are fill, not a picture's white
constexpr int MinSmoothWords = 5;        // 40 bytes of evidence at least
constexpr std::int64_t PadWords = 32;    // a picture's plain first rows may lie before its stretch
constexpr std::int64_t PieceBits = std::int64_t{32} * 1024 * 8;
constexpr std::int64_t PieceOverlapBits = std::int64_t{4} * 1024 * 8;
constexpr std::size_t MergeLookBack = 64; // pieces found in between one table's pieces, at most
// Pieces of one picture lie this many rows apart, at most, or this near,
// whatever their rows: blank glyphs, and glyphs the first screen passes over,
// part a table's pieces.
constexpr std::int64_t MergeRows = 64;
constexpr std::int64_t MergeGapBits = std::int64_t{1024} * 8;
constexpr std::int64_t GrowBits = std::int64_t{16} * 1024 * 8;
constexpr std::int64_t MinStretchBits = std::int64_t{24} * 8;
constexpr int Samples = 64;          // 64-bit words compared at each trial row length
constexpr double ClearMargin = 0.4;  // of the disagreement chance leaves, a picture avoids this much
constexpr double RowMargin = 0.25;   // and its rows, which curves and edges cross, this much
constexpr double ForeignCost = -2.0; // a rough byte unlike the row below counts against rows going on
constexpr double MinScore = 0.15;
constexpr double StripeShare = 0.9; // a column inked in this share of the rows is a stripe
constexpr double SharpRows = 0.05;  // rows agree this much better than a pixel off, at least
constexpr double AlongShapes = 0.3; // correlation of neighbouring pixels in a row, at least
constexpr double BusyRows = 0.3;    // of the rows of a picture, at least this many differ from the row above
constexpr std::size_t BlockBytes = 8u << 20;
constexpr std::size_t BlockOverlap = 256u << 10;
constexpr std::array<std::int64_t, 5> PixelSteps{1, 2, 4, 8, 16}; // bits from one pixel to the next

// The ones of a word, inline: the generic x86-64 build has no popcount
// instruction and would call a library function for every word.
constexpr int Ones(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

enum class WordKind { Blank, Smooth, Rough };

// A word is smooth when its bits agree with the bits one pixel further (for
// pixels of 1, 2, 4, 8 or 16 bits) at most half as often as bits of its
// density would by chance: shapes have runs, noise and code do not.
WordKind KindOf(const BitStream& bits, std::int64_t at)
{
    const std::uint64_t x = bits.At(at);
    if (x == 0 || x == ~std::uint64_t{0})
        return WordKind::Blank;
    const int ones = Ones(x);
    const double chance = 2.0 * ones * (64 - ones) / 64.0;
    int fewest = 64;
    for (const std::int64_t step : PixelSteps)
        fewest = std::min(fewest, Ones(x ^ bits.At(at + step)));
    return fewest <= SmoothShare * chance + 1 ? WordKind::Smooth : WordKind::Rough;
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

// The bytes with the bits of each byte in the other order, so that pixels
// stored first in the low bits follow each other as in the viewer's order.
std::vector<std::uint8_t> Mirrored(std::span<const std::uint8_t> bytes)
{
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int m = 0;
        for (int b = 0; b < 8; ++b)
            m |= ((v >> b) & 1) << (7 - b);
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(m);
    }
    std::vector<std::uint8_t> out(bytes.size());
    std::transform(bytes.begin(), bytes.end(), out.begin(), [&](std::uint8_t v) { return table[v]; });
    return out;
}

// Rows [start, end) of stride bits found in the bits as stored, or in the
// mirrored bits (the first pixel in a byte's low bit).
struct Candidate {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t stride = 0;
    bool mirrored = false;
    double score = 0;
    int pixelBits = 1;
    bool pages = false;
};

class Detector final {
public:
    Detector(std::span<const std::uint8_t> bytes, std::int64_t base)
        : bytes_(bytes), bits_(bytes), mirror_(Mirrored(bytes)), base_(base),
          kinds_(static_cast<std::size_t>(bits_.Bits() / 64 + 1), Unknown),
          mirrorKinds_(static_cast<std::size_t>(bits_.Bits() / 64 + 1), Unknown)
    {
    }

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
            const WordKind kind = KindAt(false, k * 64);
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
        return Describe(Merged(std::move(found_)));
    }

    // Row agreement as a correlation at every row length up to longest,
    // from samples spread over [from, to): the same words at every length.
    static std::vector<double> Correlations(const BitStream& bits, std::int64_t from, std::int64_t to,
                                            std::int64_t longest, double chance);

    // The bits of a pixel: 16, 4 or 2 when bits agree with the same bit of
    // the next pixel clearly more than with the bits nearer; else 1.
    static int PixelBitsOf(const std::vector<double>& rho);

private:
    const BitStream& BitsOf(bool mirrored) const { return mirrored ? mirror_ : bits_; }

    // A long stretch is looked at in overlapping pieces, so that the cost of
    // trying every row length stays in proportion to its length.
    void Stretch(std::int64_t from, std::int64_t to, std::int64_t coreFrom, std::int64_t coreTo)
    {
        // What rows already found cover is not looked at again.
        coreFrom = std::max(coreFrom, covered_);
        from = std::max(from, covered_);
        if (coreTo - coreFrom < MinStretchBits)
            return;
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
        // The size of a pixel first: the bits agree best with the same bit
        // of the next pixel. Then the row length among its multiples.
        const std::vector<double> rho = Correlations(bits_, coreFrom, coreTo, maxStride + 17, chance);
        const int pixelBits = PixelBitsOf(rho);
        auto [stride, quality] = BestStride(rho, maxStride, pixelBits);
        bool mirrored = false;
        bool pages = false;
        if (pixelBits == 1) {
            // Pixels stored from the low bit of a byte carry on from row to
            // row only in the mirrored bits when a row is not whole bytes.
            const std::vector<double> mirroredRho = Correlations(mirror_, coreFrom, coreTo, maxStride + 17, chance);
            const auto [mirroredStride, mirroredQuality] = BestStride(mirroredRho, maxStride, 1);
            if (mirroredStride % 8 != 0 && mirroredQuality > 1.2 * quality) {
                mirrored = true;
                stride = mirroredStride;
            }
            // Bytes that agree with the next byte as well as bits with the
            // next bit may be the columns of vertical pages.
            if (!mirrored && rho[8] >= std::max(rho[1], rho[16]) - 0.05) {
                const std::int64_t page = PageStride(coreFrom / 8, coreTo / 8);
                if (page != 0) {
                    stride = page;
                    pages = true;
                }
            }
        }
        if (stride == 0)
            return;
        const BitStream& bits = BitsOf(mirrored);
        // The rows go on as far as they stay alike, past the stretch that
        // showed them: a glyph table's rough words break it into many.
        const auto [alike, stop] = AlikeRows(bits, from, std::min(bits_.Bits(), to + GrowBits), to, stride);
        const std::int64_t start = FirstRow(bits, from, alike, stop, stride);
        const std::int64_t rows = (stop - start) / stride;
        if (rows < MinRows)
            return;
        const std::int64_t end = start + rows * stride;
        Report({start, end, stride, mirrored, 0.0, pixelBits, pages});
        covered_ = std::max(covered_, end);
        // What lies before and after the rows, where it is less than before.
        if (start < coreTo)
            Piece(from, start, std::max(from, coreFrom), std::min(start, coreTo));
        if (end > coreFrom)
            Piece(end, to, std::max(end, coreFrom), std::min(to, coreTo));
    }

    // The row length, a multiple of the pixel of at least four pixels, at
    // which rows agree better than at a pixel shorter and longer (there a
    // picture's rows are a diagonal step apart, while its plain areas agree
    // at every length); the shortest of its whole fractions that does nearly
    // as well, since rows two apart agree too. 0 when no length stands out.
    static std::pair<std::int64_t, double> BestStride(const std::vector<double>& rho, std::int64_t maxStride,
                                                      int pixelBits)
    {
        const auto unit = static_cast<std::int64_t>(pixelBits);
        auto at = [&](std::int64_t s) { return rho[static_cast<std::size_t>(s)]; };
        auto quality = [&](std::int64_t s) { return at(s) - (at(s - unit) + at(s + unit)) / 2; };
        std::int64_t best = 0;
        double bestQuality = 0.02;
        for (std::int64_t s = std::max(MinStride, 4 * unit); s <= maxStride; s += unit) {
            if (at(s) < 0.1)
                continue;
            const double q = quality(s);
            if (q > bestQuality) {
                best = s;
                bestQuality = q;
            }
        }
        if (best == 0)
            return {0, 0.0};
        for (std::int64_t k = MaxRowsApart; k >= 2; --k) {
            const std::int64_t part = best / k;
            if (best % k == 0 && part % unit == 0 && part >= std::max(MinStride, 4 * unit) && at(part) >= 0.1 &&
                quality(part) >= 0.75 * bestQuality)
                return {part, bestQuality};
        }
        return {best, bestQuality};
    }

    // Vertical pages: a byte is eight pixels of a column, and the bottom
    // pixel of one page lies above the top pixel of the byte a page's width
    // later. The width at which those pixels are ink together most often,
    // more than a byte nearer or further; 0 when none stands out.
    std::int64_t PageStride(std::int64_t first, std::int64_t last) const
    {
        auto together = [&](std::int64_t width) {
            std::int64_t both = 0;
            std::int64_t either = 0;
            for (std::int64_t k = first; k + width < last; ++k) {
                const int a = bytes_[static_cast<std::size_t>(k)];
                const int b = bytes_[static_cast<std::size_t>(k + width)];
                const int bottomTop = (a >> 7) + (b & 1);
                const int topBottom = (a & 1) + (b >> 7);
                both += (bottomTop == 2 ? 1 : 0) + (topBottom == 2 ? 1 : 0);
                either += (bottomTop > 0 ? 1 : 0) + (topBottom > 0 ? 1 : 0);
            }
            return either > 0 ? static_cast<double>(both) / static_cast<double>(either) : 0.0;
        };
        std::int64_t best = 0;
        double bestGain = 0;
        const std::int64_t widest = std::min<std::int64_t>(64, (last - first) / 3);
        for (std::int64_t w = 4; w <= widest; ++w) {
            const double gain = together(w) - std::max(together(w - 1), together(w + 1));
            if (gain > bestGain) {
                best = w;
                bestGain = gain;
            }
        }
        return bestGain > 0.1 ? best * 8 : 0;
    }

    // Whether the word at bit position at is code, noise or text rather than
    // picture: rough along its bits and unlike the row below. A picture's
    // thin upright lines are rough too, but the same in the next row.
    bool Foreign(const BitStream& bits, std::int64_t at, std::int64_t stride) const
    {
        return KindAt(&bits == &mirror_, at) == WordKind::Rough && Ones(bits.At(at) ^ bits.At(at + stride)) > 6;
    }

    // The kind of the word at a multiple of 64 bits, worked out once.
    WordKind KindAt(bool mirrored, std::int64_t at) const
    {
        std::vector<std::int8_t>& kinds = mirrored ? mirrorKinds_ : kinds_;
        std::int8_t& kind = kinds[static_cast<std::size_t>(at / 64)];
        if (kind == Unknown)
            kind = static_cast<std::int8_t>(KindOf(BitsOf(mirrored), at));
        return static_cast<WordKind>(kind);
    }

    // The run of bytes whose bits agree with the bits a row later clearly more
    // often than bits of their density would by chance; plain bytes that
    // agree only as much as they must, as a picture's white does, neither end
    // nor begin it. Pictures begin at a byte, so the run is measured in bytes
    // from the first byte of [from, to); the rows are [start, stop).
    std::pair<std::int64_t, std::int64_t> AlikeRows(const BitStream& bits, std::int64_t from, std::int64_t to,
                                                    std::int64_t startsBefore, std::int64_t stride) const
    {
        const std::int64_t first = (from + 7) / 8;
        const std::int64_t last = (to - stride) / 8; // bytes whose next row lies inside
        double bestSum = 0;
        std::int64_t bestFrom = first;
        std::int64_t bestTo = first;
        double runSum = 0;
        std::int64_t runFrom = first;
        for (std::int64_t k = first; k < last; ++k) {
            const std::uint64_t here = bits.At(k * 8) >> 56;
            const std::uint64_t below = bits.At(k * 8 + stride) >> 56;
            const int agree = 8 - Ones(here ^ below);
            const double p = static_cast<double>(Ones(here) + Ones(below)) / 16.0;
            const double chance = 8.0 * ChanceAgreement(p);
            // Code, noise and text are never inside a picture, whatever their rows do.
            const double gain =
                Foreign(bits, (k * 8) / 64 * 64, stride) ? ForeignCost : agree - chance - RowMargin * (8.0 - chance);
            if (runSum < 0) {
                // Rows begin inside the stretch; past it they only go on.
                if (k * 8 >= startsBefore)
                    break;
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
    std::int64_t FirstRow(const BitStream& bits, std::int64_t from, std::int64_t alike, std::int64_t stop,
                          std::int64_t stride) const
    {
        const std::int64_t lo =
            (std::max(from + stride + 2, (alike / 8) * 8 - std::max<std::int64_t>(8 * stride, 2048)) + 7) / 8 * 8;
        const std::int64_t hi = std::min(stop - stride, alike + stride);
        if (lo >= hi || lo >= alike)
            return (alike / 8) * 8;
        const std::int64_t ones = bits.Ones(lo, alike);
        const bool rare = ones * 2 < alike - lo;
        const double density = static_cast<double>(rare ? ones : alike - lo - ones) / static_cast<double>(alike - lo);
        // Six neighbours: how often one of them holds the value by chance, and
        // a margin above that which shapes clear and scattered bits do not.
        const double chance = 1 - std::pow(1 - density, 6);
        const double expected = chance + ClearMargin * (1 - chance);
        auto evidence = [&](std::int64_t i) {
            if (Foreign(bits, i / 64 * 64, stride))
                return -1.0;
            if (bits.Bit(i) != rare)
                return 0.0;
            for (const std::int64_t d : {std::int64_t{1}, std::int64_t{2}, stride}) {
                if (bits.Bit(i - d) == rare || bits.Bit(i + d) == rare)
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

    // How much more the rows [start, end) agree one with the next than their
    // columns' densities alone make them agree: tables, text in UTF-16 and
    // repeated patterns have columns that keep one value, so that their rows
    // agree without any shape; and how many rows change at all.
    double ScoreOf(const BitStream& bits, std::int64_t start, std::int64_t end, std::int64_t stride,
                   int pixelBits) const
    {
        const std::int64_t rows = (end - start) / stride;
        if (rows < 2)
            return 0;
        const std::int64_t n = rows * stride;
        std::vector<std::int32_t> columnOnes(static_cast<std::size_t>(stride), 0);
        std::int64_t busy = 0;
        std::int64_t inked = 0;
        for (std::int64_t r = 0; r < rows; ++r) {
            const std::int64_t row = start + r * stride;
            if (r + 1 < rows && bits.Ones(row, row + stride) != 0) {
                ++inked;
                if (bits.Agreements(row, row + stride, stride) != stride)
                    ++busy;
            }
            for (std::int64_t j = 0; j < stride; j += 64) {
                const int count = static_cast<int>(std::min<std::int64_t>(64, stride - j));
                std::uint64_t word = bits.At(row + j);
                for (int b = 0; b < count; ++b, word <<= 1)
                    columnOnes[static_cast<std::size_t>(j + b)] += static_cast<std::int32_t>(word >> 63);
            }
        }
        const double agreement =
            static_cast<double>(bits.Agreements(start, start + n - stride, stride)) / static_cast<double>(n - stride);
        double columnChance = 0;
        for (const std::int32_t ones : columnOnes)
            columnChance += ChanceAgreement(static_cast<double>(ones) / static_cast<double>(rows));
        columnChance /= static_cast<double>(stride);
        // A column that never changes tells nothing; rows that change in
        // almost no bit are a pattern repeated, not a picture.
        if (1 - columnChance < 0.02)
            return 0;
        const double beyondColumns = Correlation(agreement, columnChance);
        // Ink in fewer than four pixels' columns is a number's low bits.
        const auto inkedColumns =
            std::count_if(columnOnes.begin(), columnOnes.end(), [](std::int32_t o) { return o > 0; });
        if (inkedColumns < std::int64_t{4} * pixelBits)
            return 0;
        const double busyShare = inked > 0 ? static_cast<double>(busy) / static_cast<double>(inked) : 0.0;
        // Columns inked in nearly every row are the fixed bits of numbers or
        // instructions of one kind, one after another: stripes, not shapes.
        const auto stripes = std::count_if(columnOnes.begin(), columnOnes.end(), [&](std::int32_t o) {
            return static_cast<double>(o) >= StripeShare * static_cast<double>(rows);
        });
        const double plainShare = 1 - static_cast<double>(stripes) / static_cast<double>(inkedColumns);
        const double size = std::min(1.0, static_cast<double>(rows) / 8.0);
        return std::clamp(beyondColumns, 0.0, 1.0) * size * std::min(1.0, busyShare / BusyRows) * plainShare *
               plainShare;
    }

    void Report(Candidate c)
    {
        const BitStream& bits = BitsOf(c.mirrored);
        c.score = ScoreOf(bits, c.start, c.end, c.stride, c.pixelBits);
        // A picture's ink forms shapes along its rows as well as down them;
        // scattered bits, and numbers whose low bits change alone, do not.
        const std::int64_t step = c.pages ? 1 : c.pixelBits;
        const double p = static_cast<double>(bits.Ones(c.start, c.end)) / static_cast<double>(c.end - c.start);
        const double along = Correlation(static_cast<double>(bits.Agreements(c.start, c.end - step, step)) /
                                             static_cast<double>(c.end - c.start - step),
                                         ChanceAgreement(p));
        c.score *= std::clamp(along / AlongShapes, 0.0, 1.0);
        // Rows a pixel longer or shorter are a diagonal step apart in a
        // picture and agree less; long runs of one value agree at any length.
        if (!c.pages) {
            auto rowCorrelation = [&](std::int64_t stride) {
                return Correlation(static_cast<double>(bits.Agreements(c.start, c.end - stride, stride)) /
                                       static_cast<double>(c.end - c.start - stride),
                                   ChanceAgreement(p));
            };
            const double sharp = rowCorrelation(c.stride) - std::max(rowCorrelation(c.stride - c.pixelBits),
                                                                     rowCorrelation(c.stride + c.pixelBits));
            c.score *= std::clamp(sharp / SharpRows, 0.0, 1.0);
        }
        if (c.score >= MinScore)
            found_.push_back(c);
    }

    // Neighbouring runs of rows of one length are pieces of one picture or of
    // one table: they become one, scored as their best piece.
    static std::vector<Candidate> Merged(std::vector<Candidate> all)
    {
        std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
        std::vector<Candidate> merged;
        for (const Candidate& c : all) {
            // Pieces of other lengths found in between (a glyph read at
            // another length) do not part the pieces of one table.
            bool joined = false;
            const std::size_t nearest = merged.size() > MergeLookBack ? merged.size() - MergeLookBack : 0;
            for (std::size_t n = nearest; n < merged.size(); ++n) {
                Candidate& k = merged[n];
                const std::int64_t gap = std::max(MergeRows * c.stride, MergeGapBits);
                if (k.end + gap < c.start)
                    continue;
                if (k.stride == c.stride && k.mirrored == c.mirrored && k.pages == c.pages) {
                    k.end = std::max(k.end, k.start + (c.end - k.start) / k.stride * k.stride);
                    k.score = std::max(k.score, c.score);
                    joined = true;
                    break;
                }
            }
            if (!joined)
                merged.push_back(c);
        }
        return merged;
    }

    std::vector<DetectedPicture> Describe(const std::vector<Candidate>& candidates) const
    {
        std::vector<DetectedPicture> pictures;
        pictures.reserve(candidates.size());
        for (const Candidate& c : candidates)
            pictures.push_back(Describe(c));
        return pictures;
    }

    // Of the byte pairs from first to last, how often the low field of bits
    // of one equals the high field of the next (pixels stored from the high
    // bits meet there) against the high field of one and the low of the next.
    std::pair<std::int64_t, std::int64_t> FieldMeetings(std::int64_t first, std::int64_t last, int fieldBits) const
    {
        const int low = (1 << fieldBits) - 1;
        std::int64_t highFirst = 0;
        std::int64_t lowFirst = 0;
        for (std::int64_t k = first; k + 1 < last; ++k) {
            const int a = bytes_[static_cast<std::size_t>(k)];
            const int b = bytes_[static_cast<std::size_t>(k + 1)];
            if (a == 0 && b == 0)
                continue;
            highFirst += (a & low) == (b >> (8 - fieldBits)) ? 1 : 0;
            lowFirst += (a >> (8 - fieldBits)) == (b & low) ? 1 : 0;
        }
        return {highFirst, lowFirst};
    }

    // The format and width of rows of stride bits: the bits a pixel where bits
    // agree best with the same bit of the next pixel; vertical pages where
    // bytes agree with the next byte but their last bit does not with the
    // next byte's first; the bit order where the pixels on either side of a
    // byte's edge agree; row padding where the last columns are blank in every
    // row and the first is not (a picture's margins are alike on both sides).
    DetectedPicture Describe(const Candidate& c) const
    {
        DetectedPicture picture;
        picture.offset = base_ + c.start / 8;
        picture.score = c.score;
        const std::int64_t stride = c.stride;
        const std::int64_t rows = (c.end - c.start) / stride;
        picture.height = static_cast<std::int32_t>(rows);
        picture.bytes = (c.end - c.start + 7) / 8;
        if (c.mirrored) {
            picture.format = "mono-lsb";
            picture.width = static_cast<std::int32_t>(stride);
            picture.count = GlyphCount(bits_, c);
            return picture;
        }
        const int pixelBits = c.pixelBits;
        const std::int64_t first = c.start / 8;
        const std::int64_t last = c.end / 8;
        if (pixelBits == 16) {
            // The high byte of a word holds red and the high bits of green,
            // which change less from pixel to pixel than the low byte.
            std::int64_t evenSame = 0;
            std::int64_t oddSame = 0;
            for (std::int64_t k = first; k + 2 < last; ++k) {
                const bool same =
                    (bytes_[static_cast<std::size_t>(k)] >> 5) == (bytes_[static_cast<std::size_t>(k + 2)] >> 5);
                ((k - first) % 2 == 0 ? evenSame : oddSame) += same ? 1 : 0;
            }
            picture.format = oddSame > evenSame ? "rgb565le" : "rgb565be";
            picture.width = static_cast<std::int32_t>(stride / 16);
            return picture;
        }
        if (c.pages) {
            // The bottom pixel of a page lies above the top pixel of the
            // byte a page later: bit 7 above bit 0 when bit 0 is the top.
            std::int64_t bit7Above = 0;
            std::int64_t bit0Above = 0;
            const std::int64_t pageBytes = stride / 8;
            for (std::int64_t k = first; k + pageBytes < last; ++k) {
                const int a = bytes_[static_cast<std::size_t>(k)];
                const int below = bytes_[static_cast<std::size_t>(k + pageBytes)];
                bit7Above += ((a >> 7) & (below & 1));
                bit0Above += ((a & 1) & (below >> 7));
            }
            picture.format = bit7Above >= bit0Above ? "mono-pages" : "mono-pages-msb";
            picture.width = static_cast<std::int32_t>(pageBytes);
            picture.height = static_cast<std::int32_t>(rows * 8);
            return picture;
        }
        std::string name = pixelBits == 1 ? "mono" : pixelBits == 2 ? "i2" : "i4";
        if (stride % 8 == 0) {
            const auto [highFirst, lowFirst] = FieldMeetings(first, last, pixelBits);
            if (lowFirst > highFirst)
                name += "-lsb";
        }
        std::int64_t width = stride / pixelBits;
        picture.width = static_cast<std::int32_t>(width);
        // Blank last columns are row padding when they fill a byte and a
        // quarter of the row and the first column is not blank: a picture's
        // own margins are narrower, and alike on both sides.
        if (stride % 8 == 0) {
            const bool lowFirst = name.ends_with("-lsb");
            const std::int64_t blank = BlankLastColumns(c, pixelBits, lowFirst);
            if (blank * pixelBits >= 8 && blank * 4 >= width && blank < width &&
                !FirstColumnBlank(c, pixelBits, lowFirst)) {
                const std::int64_t kept = width - blank;
                for (const std::int64_t pad : {8, 16, 32}) {
                    if ((kept * pixelBits + pad - 1) / pad * pad == stride) {
                        name += "-pad" + std::to_string(pad);
                        picture.width = static_cast<std::int32_t>(kept);
                        break;
                    }
                }
            }
        }
        picture.format = name;
        if (pixelBits == 1)
            picture.count = GlyphCount(bits_, c);
        return picture;
    }

    // The value of pixel x of the row at bit position row.
    std::uint32_t Pixel(std::int64_t row, std::int64_t x, int pixelBits, bool lowFirst) const
    {
        std::int64_t at = row + x * pixelBits;
        if (lowFirst) {
            const std::int64_t inByte = at % 8;
            at = at - inByte + (8 - pixelBits - inByte);
        }
        return static_cast<std::uint32_t>(bits_.At(at) >> (64 - pixelBits));
    }

    std::int64_t BlankLastColumns(const Candidate& c, int pixelBits, bool lowFirst) const
    {
        const std::int64_t width = c.stride / pixelBits;
        std::int64_t blank = 0;
        for (std::int64_t x = width - 1; x >= 0; --x) {
            for (std::int64_t row = c.start; row < c.end; row += c.stride) {
                if (Pixel(row, x, pixelBits, lowFirst) != 0)
                    return blank;
            }
            ++blank;
        }
        return blank;
    }

    bool FirstColumnBlank(const Candidate& c, int pixelBits, bool lowFirst) const
    {
        for (std::int64_t row = c.start; row < c.end; row += c.stride) {
            if (Pixel(row, 0, pixelBits, lowFirst) != 0)
                return false;
        }
        return true;
    }

    // A table of glyphs of one height: some rows of every glyph (its top or
    // bottom margin) are blank in nearly all glyphs. The height is the
    // shortest at which the rows blank at that place in the glyph repeat.
    static std::int32_t GlyphCount(const BitStream& bits, const Candidate& c)
    {
        const std::int64_t rows = (c.end - c.start) / c.stride;
        std::vector<bool> blank(static_cast<std::size_t>(rows));
        for (std::int64_t r = 0; r < rows; ++r)
            blank[static_cast<std::size_t>(r)] = bits.Ones(c.start + r * c.stride, c.start + (r + 1) * c.stride) == 0;
        for (std::int64_t h = 5; h <= 32 && rows / h >= 4; ++h) {
            const std::int64_t glyphs = rows / h;
            for (std::int64_t y = 0; y < h; ++y) {
                std::int64_t blanks = 0;
                for (std::int64_t g = 0; g < glyphs; ++g)
                    blanks += blank[static_cast<std::size_t>(g * h + y)] ? 1 : 0;
                if (blanks * 10 >= glyphs * 9) {
                    // The rows between are not all blank at this place too.
                    std::int64_t inked = 0;
                    for (std::int64_t g = 0; g < glyphs; ++g)
                        inked += blank[static_cast<std::size_t>(g * h + (y + h / 2) % h)] ? 0 : 1;
                    if (inked * 2 >= glyphs)
                        return static_cast<std::int32_t>(glyphs);
                }
            }
        }
        return 1;
    }

    std::span<const std::uint8_t> bytes_;
    BitStream bits_;
    BitStream mirror_;
    std::int64_t base_;
    std::vector<Candidate> found_;
    std::int64_t covered_ = 0; // bits before this lie in rows found
    static constexpr std::int8_t Unknown = -1;
    mutable std::vector<std::int8_t> kinds_;
    mutable std::vector<std::int8_t> mirrorKinds_;
};

std::vector<double> Detector::Correlations(const BitStream& bits, std::int64_t from, std::int64_t to,
                                           std::int64_t longest, double chance)
{
    const std::int64_t span = std::max<std::int64_t>(0, to - from - 65);
    const std::int64_t count = std::min<std::int64_t>(Samples, span / 64 + 1);
    std::array<std::int64_t, Samples> at{};
    std::array<std::uint64_t, Samples> word{};
    for (std::int64_t k = 0; k < count; ++k) {
        at[static_cast<std::size_t>(k)] = from + (count > 1 ? span * k / (count - 1) : 0);
        word[static_cast<std::size_t>(k)] = bits.At(at[static_cast<std::size_t>(k)]);
    }
    std::vector<double> rho(static_cast<std::size_t>(longest + 1), 0.0);
    // At each length, the samples whose words a row later lie inside.
    auto inside = static_cast<std::size_t>(count);
    for (std::int64_t s = 1; s <= longest; ++s) {
        while (inside > 0 && at[inside - 1] + s + 64 > to)
            --inside;
        if (inside == 0)
            break;
        std::int64_t same = 0;
        for (std::size_t k = 0; k < inside; ++k)
            same += 64 - Ones(word[k] ^ bits.At(at[k] + s));
        rho[static_cast<std::size_t>(s)] =
            Correlation(static_cast<double>(same) / static_cast<double>(inside * 64), chance);
    }
    return rho;
}

int Detector::PixelBitsOf(const std::vector<double>& rho)
{
    constexpr double Clearly = 0.03;
    if (rho[16] > std::max({rho[1], rho[2], rho[4], rho[8]}) + Clearly)
        return 16;
    if (rho[4] > std::max(rho[1], rho[2]) + Clearly)
        return 4;
    if (rho[2] > rho[1] + Clearly)
        return 2;
    return 1;
}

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
        for (DetectedPicture& picture : Detector(block, at).Run())
            all.push_back(std::move(picture));
        // Only the best are kept from block to block, so that memory does not
        // grow with the dump: a place that falls out can never come back.
        all = BestOnly(std::move(all), top);
        const std::int64_t next = at + static_cast<std::int64_t>(BlockBytes);
        at = next >= to || at + count >= to ? to : next;
        if (progress)
            progress(at - from);
    }
    return BestOnly(std::move(all), top);
}

} // namespace bitloom

namespace bitloom {

namespace {

constexpr std::int32_t MostPixels = 1024;
constexpr double SharpWidth = 0.05; // rows agree this much better than a pixel off for full confidence
constexpr std::size_t MostSuggestions = 10;
constexpr double MinConfidence = 0.1;                       // less is no suggestion
constexpr std::int64_t NearestBits = std::int64_t{256} * 8; // the rows of short widths are judged on these

// How sure a width is, from row agreement at its row length and a pixel off.
double Confidence(const std::vector<double>& rho, std::int64_t stride, std::int64_t pixel)
{
    const auto at = [&](std::int64_t s) { return rho[static_cast<std::size_t>(s)]; };
    const double here = at(stride);
    const double sharp = here - std::max(at(stride - pixel), at(stride + pixel));
    return std::clamp(here, 0.0, 1.0) * std::clamp(sharp / SharpWidth, 0.0, 1.0);
}

// Of vertical pages, how often the bottom pixel of a byte and the top pixel
// of the byte a page's width later are ink together, of the times either is.
double PagesTogether(std::span<const std::uint8_t> bytes, std::size_t width, bool bit0Top)
{
    std::int64_t both = 0;
    std::int64_t either = 0;
    for (std::size_t k = 0; k + width < bytes.size(); ++k) {
        const int bottom = bit0Top ? bytes[k] >> 7 : bytes[k] & 1;
        const int top = bit0Top ? bytes[k + width] & 1 : bytes[k + width] >> 7;
        both += bottom & top;
        either += bottom | top;
    }
    return either > 0 ? static_cast<double>(both) / static_cast<double>(either) : 0.0;
}

} // namespace

std::vector<WidthSuggestion> SuggestWidths(std::span<const std::uint8_t> bytes, const std::string& format)
{
    std::optional<PixelFormat> named;
    if (!format.empty())
        named = FindPixelFormat(format);
    std::vector<std::pair<std::int32_t, double>> scored; // width, confidence
    std::string judged = format;
    if (named && named->arrangement != PixelArrangement::rows && named->arrangement != PixelArrangement::pagesBit0Top &&
        named->arrangement != PixelArrangement::pagesBit7Top)
        return {};
    if (named && named->arrangement != PixelArrangement::rows) {
        const bool bit0Top = named->arrangement == PixelArrangement::pagesBit0Top;
        const auto widest = std::min<std::size_t>(MostPixels, bytes.size() / 3);
        std::vector<double> together(widest + 2, 0.0);
        for (std::size_t w = 1; w <= widest + 1 && w < bytes.size(); ++w)
            together[w] = PagesTogether(bytes, w, bit0Top);
        for (std::size_t w = 2; w <= widest; ++w) {
            const double gain = together[w] - std::max(together[w - 1], together[w + 1]);
            const double confidence = std::clamp(together[w], 0.0, 1.0) * std::clamp(gain / SharpWidth, 0.0, 1.0);
            if (confidence >= MinConfidence)
                scored.emplace_back(static_cast<std::int32_t>(w), confidence);
        }
    } else {
        const bool lowFirst = named && named->bitOrder == BitOrder::lsbFirst && named->bitsPerPixel == 1;
        std::vector<std::uint8_t> mirrored;
        if (lowFirst)
            mirrored = Mirrored(bytes);
        const BitStream bits(lowFirst ? std::span<const std::uint8_t>(mirrored) : bytes);
        const std::int64_t length = bits.Bits();
        const double p =
            static_cast<double>(bits.Ones(0, length)) / static_cast<double>(std::max<std::int64_t>(1, length));
        const double chance = ChanceAgreement(p);
        if (chance > 0.98 || length < 64 * MinRows)
            return {};
        const std::int64_t rowAlign = named ? named->rowAlignBits : 1;
        const std::int64_t longest = length / MinRows;
        // A short row is judged on the rows nearest the place, a long one on
        // as many bytes as four of its rows need: what follows a small
        // picture is not its rows.
        std::vector<std::pair<std::int64_t, std::vector<double>>> near; // bits looked at, correlations
        for (std::int64_t look = NearestBits; look < length; look *= 4)
            near.emplace_back(look, Detector::Correlations(bits, 0, look, look / MinRows + 17, chance));
        near.emplace_back(length, Detector::Correlations(bits, 0, length, longest + 17, chance));
        const std::vector<double>& rho = near.back().second;
        auto nearest = [&](std::int64_t stride) -> const std::vector<double>& {
            for (const auto& [look, correlations] : near)
                if (stride + 16 <= look / MinRows)
                    return correlations;
            return rho;
        };
        const std::int64_t pixel = named ? named->bitsPerPixel : Detector::PixelBitsOf(near.front().second);
        if (!named)
            judged = pixel == 16 ? "rgb565le" : pixel == 4 ? "i4" : pixel == 2 ? "i2" : "mono";
        std::int64_t lastStride = 0;
        for (std::int64_t w = 1; w <= MostPixels; ++w) {
            const std::int64_t stride = (w * pixel + rowAlign - 1) / rowAlign * rowAlign;
            if (stride > longest)
                break;
            if (stride == lastStride || stride <= pixel)
                continue; // padded rows of one length are one width: the widest
            lastStride = stride;
            const double confidence = Confidence(nearest(stride), stride, pixel);
            if (confidence >= MinConfidence)
                scored.emplace_back(static_cast<std::int32_t>(rowAlign > 1 ? stride / pixel : w), confidence);
        }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<WidthSuggestion> out;
    for (const auto& entry : scored) {
        const std::int32_t width = entry.first;
        // Rows two apart agree too, and half a row of a wide picture may:
        // a width whose half or double is listed goes with it.
        auto kin = std::find_if(out.begin(), out.end(), [&](const WidthSuggestion& s) {
            return s.width == 2 * width || 2 * s.width == width ||
                   std::any_of(s.alike.begin(), s.alike.end(),
                               [&](std::int32_t a) { return a == 2 * width || 2 * a == width; });
        });
        if (kin != out.end()) {
            if (kin->alike.size() < 2)
                kin->alike.push_back(width);
            continue;
        }
        if (out.size() >= MostSuggestions)
            continue;
        out.push_back({width, judged, entry.second, {}});
    }
    return out;
}

} // namespace bitloom
