#include "search/PatternSearch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace bitloom {

// The search under a mask: a skip loop over pairs of bytes (as Horspool's,
// the shift of each pair worked out from the pattern's allowed values),
// candidates checked eight bytes at a time, and Shift-And as the guarantee.
class MaskedSearch final {
public:
    MaskedSearch(std::span<const std::uint8_t> pattern, std::span<const std::uint8_t> mask);

    void Feed(std::span<const std::uint8_t> bytes, const std::function<void(std::int64_t)>& found);

private:
    using Found = std::function<void(std::int64_t)>;

    // Reports every start in [first, end) of data at which the pattern stands,
    // as base + start; data holds at least end - 1 + length bytes.
    void Search(const std::uint8_t* data, std::size_t first, std::size_t end, std::int64_t base, const Found& found);
    void SearchBitParallel(const std::uint8_t* data, std::size_t first, std::size_t end, std::int64_t base,
                           const Found& found);
    // The skip loop of Search with one cursor; work and passed carry the
    // budget of the checks from what went before.
    void SkipSearch(const std::uint8_t* data, std::size_t first, std::size_t end, std::int64_t base, const Found& found,
                    std::size_t& work, std::size_t passed);
    bool Matches(const std::uint8_t* at, std::size_t& work) const;
    // Checking candidates may cost a few times the bytes passed, no more.
    bool OverBudget(std::size_t work, std::size_t passed) const { return work > 4 * passed + 16 * length_; }
    bool Allows(std::size_t position, std::uint8_t value) const
    {
        return (value & mask_[position]) == pattern_[position];
    }
    std::size_t BestWindowEnd(std::size_t lastEnd) const;
    void MakeShifts();
    void MakeBitParallelTables();

    std::size_t length_;
    std::vector<std::uint8_t> pattern_; // already under the mask
    std::vector<std::uint8_t> mask_;
    bool anyKnown_ = false;
    // The part of the pattern the skip loop reads: it ends where BestWindowEnd
    // says, and holds at most LongestWindow bytes.
    std::size_t windowStart_ = 0;
    std::size_t window_ = 0;
    std::vector<std::uint16_t> shift_;      // by the pair of bytes at the window's end
    std::vector<std::uint16_t> shiftOnHit_; // the same, after a candidate there
    std::size_t words_ = 0;
    std::vector<std::uint64_t> high_; // Shift-And: which positions allow a high nibble
    std::vector<std::uint64_t> low_;  // and a low one; made when first needed
    std::vector<std::uint64_t> state_;
    std::vector<std::uint8_t> carry_; // the stream's last bytes, where unfinished starts lie
    std::vector<std::uint8_t> join_;
    std::vector<std::size_t> later_; // the second cursor's finds
    std::int64_t position_ = 0;
};

namespace {

// The shift table is kept small enough to stay in the first-level cache: the
// skip loop waits on one lookup each step. A pair shares its entry with a few
// others, and the entry holds the smallest shift of them all.
constexpr int PairKeyShift = 6;
constexpr std::size_t ShiftTableSize = std::size_t{256} << PairKeyShift;

std::size_t PairKey(std::uint8_t first, std::uint8_t second)
{
    return (std::size_t{first} << PairKeyShift) ^ second;
}

std::size_t PairAt(const std::uint8_t* at)
{
    return PairKey(at[0], at[1]);
}

// Calls use with every byte value that a position of the given pattern and mask allows.
template <typename Use>
void ForEachAllowed(std::uint8_t pattern, std::uint8_t mask, Use use)
{
    const auto free = static_cast<std::uint8_t>(~mask);
    std::uint8_t sub = free;
    for (;;) {
        use(static_cast<std::uint8_t>(pattern | sub));
        if (sub == 0)
            return;
        sub = static_cast<std::uint8_t>((sub - 1) & free);
    }
}

// A longer window skips further, but fills the table with more pairs, and a
// byte with few known bits lets many through: the window stops short where
// the pairs to enter would pass this many.
constexpr std::size_t LongestWindow = 2048;
constexpr std::size_t PairsEntered = std::size_t{1} << 20;
constexpr std::size_t PrefetchAhead = 1024;
// Below this many starts a half, one cursor does.
constexpr std::size_t TwoCursorsFrom = 4096;

} // namespace

MaskedSearch::MaskedSearch(std::span<const std::uint8_t> pattern, std::span<const std::uint8_t> mask)
    : length_(pattern.size()), pattern_(pattern.begin(), pattern.end()), mask_(mask.begin(), mask.end())
{
    if (pattern.empty() || pattern.size() != mask.size())
        throw std::invalid_argument("PatternFinder: pattern and mask must have the same length, at least 1");
    for (std::size_t i = 0; i < length_; ++i)
        pattern_[i] &= mask_[i];
    std::size_t windowEnd = length_;
    while (windowEnd > 0 && mask_[windowEnd - 1] == 0)
        --windowEnd;
    anyKnown_ = windowEnd > 0;
    if (windowEnd >= 2)
        windowEnd = BestWindowEnd(windowEnd);
    const auto allowed = [&](std::size_t p) { return std::size_t{1} << (8 - std::popcount(mask_[p])); };
    window_ = std::min(windowEnd, std::size_t{2});
    for (std::size_t pairs = 0; window_ < std::min(windowEnd, LongestWindow); ++window_) {
        const std::size_t p = windowEnd - window_ - 1;
        pairs += allowed(p) * allowed(p + 1);
        if (pairs > PairsEntered)
            break;
    }
    windowStart_ = windowEnd - window_;
    if (window_ >= 2)
        MakeShifts();
    carry_.reserve(length_);
}

// Where the skip loop's window ends: the end whose pair of bytes promises the
// longest shifts. Dumps hold long runs of 00 and FF (erased flash, fill), and
// pictures hold them too (a white background, a black frame): a window that
// ends on such a pair makes a candidate of every byte of a run. So each end is
// judged by the shifts it gives in a run of 00 and of FF, and in other bytes
// by its window's length and how many pairs its own pair lets through.
std::size_t MaskedSearch::BestWindowEnd(std::size_t lastEnd) const
{
    const auto cost = [&](std::size_t end, std::size_t last00, std::size_t lastFF) {
        const std::size_t w = std::min(end, LongestWindow);
        const auto inRun = [&](std::size_t last) {
            // The pair at (last, last + 1) is the run's nearest inside the window.
            if (last == SIZE_MAX || last + w < end)
                return 1.0 / static_cast<double>(w);
            const std::size_t shift = end - 2 - last;
            return shift == 0 ? 4.0 : 1.0 / static_cast<double>(shift);
        };
        const auto allowed = [&](std::size_t p) { return static_cast<double>(1u << (8 - std::popcount(mask_[p]))); };
        const double passing = allowed(end - 2) * allowed(end - 1) / 65536.0;
        return 0.1 * (inRun(last00) + inRun(lastFF)) + 0.8 * (1.0 / static_cast<double>(w) + 4.0 * passing);
    };
    std::size_t best = lastEnd;
    double bestCost = 0;
    std::size_t last00 = SIZE_MAX;
    std::size_t lastFF = SIZE_MAX;
    for (std::size_t end = 2; end <= lastEnd; ++end) {
        const std::size_t p = end - 2;
        if (Allows(p, 0x00) && Allows(p + 1, 0x00))
            last00 = p;
        if (Allows(p, 0xFF) && Allows(p + 1, 0xFF))
            lastFF = p;
        const double c = cost(end, last00, lastFF);
        if (end == 2 || c <= bestCost) {
            best = end;
            bestCost = c;
        }
    }
    return best;
}

void MaskedSearch::MakeShifts()
{
    const std::size_t w = window_;
    const std::uint8_t* pattern = pattern_.data() + windowStart_;
    const std::uint8_t* mask = mask_.data() + windowStart_;
    // Past the whole window when nothing of it allows the pair.
    shift_.assign(ShiftTableSize, static_cast<std::uint16_t>(w));
    shiftOnHit_.assign(ShiftTableSize, static_cast<std::uint16_t>(w));
    const auto lower = [](std::uint16_t& entry, std::size_t d) {
        if (entry > d)
            entry = static_cast<std::uint16_t>(d);
    };
    for (std::size_t d = 0; d + 2 <= w; ++d) {
        const std::size_t p = w - 2 - d;
        ForEachAllowed(pattern[p], mask[p], [&](std::uint8_t x) {
            ForEachAllowed(pattern[p + 1], mask[p + 1], [&](std::uint8_t y) {
                lower(shift_[PairKey(x, y)], d);
                if (d > 0)
                    lower(shiftOnHit_[PairKey(x, y)], d);
            });
        });
        if (d > 0 && mask[p] == 0 && mask[p + 1] == 0)
            break; // every pair is allowed here: no larger shift is ever taken
    }
    // The pair's second byte under the window's first, its first byte before the window.
    ForEachAllowed(pattern[0], mask[0], [&](std::uint8_t y) {
        for (unsigned x = 0; x < 256; ++x) {
            lower(shift_[PairKey(static_cast<std::uint8_t>(x), y)], w - 1);
            lower(shiftOnHit_[PairKey(static_cast<std::uint8_t>(x), y)], w - 1);
        }
    });
}

void MaskedSearch::MakeBitParallelTables()
{
    words_ = (length_ + 63) / 64;
    high_.assign(16 * words_, 0);
    low_.assign(16 * words_, 0);
    for (std::size_t i = 0; i < length_; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        for (unsigned nibble = 0; nibble < 16; ++nibble) {
            if (((nibble << 4) & mask_[i]) == (pattern_[i] & 0xF0))
                high_[nibble * words_ + i / 64] |= bit;
            if ((nibble & mask_[i]) == (pattern_[i] & 0x0F))
                low_[nibble * words_ + i / 64] |= bit;
        }
    }
    state_.assign(words_, 0);
}

bool MaskedSearch::Matches(const std::uint8_t* at, std::size_t& work) const
{
    std::size_t i = 0;
    for (; i + 8 <= length_; i += 8) {
        std::uint64_t text = 0;
        std::uint64_t pattern = 0;
        std::uint64_t mask = 0;
        std::memcpy(&text, at + i, 8);
        std::memcpy(&pattern, pattern_.data() + i, 8);
        std::memcpy(&mask, mask_.data() + i, 8);
        if (((text & mask) ^ pattern) != 0) {
            work += i + 8;
            return false;
        }
    }
    work += length_;
    for (; i < length_; ++i) {
        if (!Allows(i, at[i]))
            return false;
    }
    return true;
}

void MaskedSearch::Search(const std::uint8_t* data, std::size_t first, std::size_t end, std::int64_t base,
                          const Found& found)
{
    if (!anyKnown_) {
        for (std::size_t o = first; o < end; ++o)
            found(base + static_cast<std::int64_t>(o));
        return;
    }
    if (window_ < 2) {
        std::size_t work = 0;
        const std::size_t at = windowStart_;
        for (std::size_t o = first; o < end; ++o) {
            if (!Allows(at, data[o + at]))
                continue;
            if (Matches(data + o, work))
                found(base + static_cast<std::int64_t>(o));
            if (OverBudget(work, o - first)) {
                SearchBitParallel(data, o + 1, end, base, found);
                return;
            }
        }
        return;
    }
    if (end - first < 2 * TwoCursorsFrom) {
        std::size_t work = 0;
        SkipSearch(data, first, end, base, found, work, 0);
        return;
    }
    // Each step of the skip loop waits on the last: two cursors, one in each
    // half, keep the processor busy while either waits. The second half's
    // finds wait in a list until the first half is done.
    const std::uint16_t* const shift = shift_.data();
    const std::uint16_t* const onHit = shiftOnHit_.data();
    const std::uint8_t* const pair = data + windowStart_ + window_ - 2;
    const std::size_t mid = first + (end - first) / 2;
    std::size_t a = first;
    std::size_t b = mid;
    std::size_t work = 0;
    later_.clear();
    const auto flushLater = [&] {
        for (const std::size_t o : later_)
            found(base + static_cast<std::int64_t>(o));
    };
    while (a < mid && b < end) {
        const std::size_t da = shift[PairAt(pair + a)];
        const std::size_t db = shift[PairAt(pair + b)];
        if (da != 0 && db != 0) {
            a += da;
            b += db;
            __builtin_prefetch(pair + a + PrefetchAhead);
            __builtin_prefetch(pair + b + PrefetchAhead);
            continue;
        }
        if (da == 0) {
            if (Matches(data + a, work))
                found(base + static_cast<std::int64_t>(a));
            a += onHit[PairAt(pair + a)];
        }
        if (db == 0) {
            if (Matches(data + b, work))
                later_.push_back(b);
            b += onHit[PairAt(pair + b)];
        }
        if (OverBudget(work, (a - first) + (b - mid))) {
            SearchBitParallel(data, a, mid, base, found);
            flushLater();
            SearchBitParallel(data, b, end, base, found);
            return;
        }
    }
    const std::size_t passed = (std::min(a, mid) - first) + (std::min(b, end) - mid);
    if (a < mid)
        SkipSearch(data, a, mid, base, found, work, passed);
    flushLater();
    if (b < end)
        SkipSearch(data, b, end, base, found, work, passed + (a < mid ? mid - a : 0));
}

void MaskedSearch::SkipSearch(const std::uint8_t* data, std::size_t first, std::size_t end, std::int64_t base,
                              const Found& found, std::size_t& work, std::size_t passed)
{
    const std::uint16_t* const shift = shift_.data();
    const std::uint8_t* const pair = data + windowStart_ + window_ - 2;
    std::size_t o = first;
    while (o < end) {
        std::size_t d = shift[PairAt(pair + o)];
        while (d != 0) {
            o += d;
            if (o >= end)
                return;
            // The next byte read depends on this one's shift: the processor
            // cannot run ahead, so the bytes to come are asked for now.
            __builtin_prefetch(pair + o + PrefetchAhead);
            d = shift[PairAt(pair + o)];
        }
        if (Matches(data + o, work))
            found(base + static_cast<std::int64_t>(o));
        o += shiftOnHit_[PairAt(pair + o)];
        if (OverBudget(work, passed + (o - first))) {
            SearchBitParallel(data, o, end, base, found);
            return;
        }
    }
}

void MaskedSearch::SearchBitParallel(const std::uint8_t* data, std::size_t first, std::size_t end, std::int64_t base,
                                     const Found& found)
{
    if (first >= end)
        return;
    if (words_ == 0)
        MakeBitParallelTables();
    std::fill(state_.begin(), state_.end(), 0);
    std::uint64_t* const state = state_.data();
    const std::size_t words = words_;
    const std::size_t lastWord = (length_ - 1) / 64;
    const std::uint64_t lastBit = std::uint64_t{1} << ((length_ - 1) % 64);
    // Bit i of the state: the pattern's first i + 1 bytes stand just before here.
    const std::size_t stop = end - 1 + length_;
    for (std::size_t t = first; t < stop; ++t) {
        const std::uint64_t* high = high_.data() + (data[t] >> 4) * words;
        const std::uint64_t* low = low_.data() + (data[t] & 0x0F) * words;
        std::uint64_t carry = 1;
        for (std::size_t k = 0; k < words; ++k) {
            const std::uint64_t next = state[k] >> 63;
            state[k] = ((state[k] << 1) | carry) & high[k] & low[k];
            carry = next;
        }
        if ((state[lastWord] & lastBit) != 0)
            found(base + static_cast<std::int64_t>(t + 1 - length_));
    }
}

void MaskedSearch::Feed(std::span<const std::uint8_t> bytes, const Found& found)
{
    const std::size_t n = bytes.size();
    const std::size_t keep = length_ - 1;
    // Starts in the bytes kept from before, finished by this piece's first bytes.
    if (!carry_.empty()) {
        join_.assign(carry_.begin(), carry_.end());
        join_.insert(join_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, keep)));
        if (join_.size() >= length_)
            Search(join_.data(), 0, std::min(carry_.size(), join_.size() - length_ + 1),
                   position_ - static_cast<std::int64_t>(carry_.size()), found);
    }
    if (n >= length_)
        Search(bytes.data(), 0, n - length_ + 1, position_, found);
    if (n >= keep) {
        carry_.assign(bytes.end() - static_cast<std::ptrdiff_t>(keep), bytes.end());
    } else {
        carry_.insert(carry_.end(), bytes.begin(), bytes.end());
        if (carry_.size() > keep)
            carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(carry_.size() - keep));
    }
    position_ += static_cast<std::int64_t>(n);
}

PatternFinder::PatternFinder(std::span<const std::uint8_t> pattern, std::int64_t bitCount)
{
    const auto bytes = static_cast<std::size_t>((bitCount + 7) / 8);
    body_.assign(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(bytes - 1));
    const int spare = static_cast<int>(bytes * 8 - static_cast<std::size_t>(bitCount));
    lastMask_ = static_cast<std::uint8_t>(0xFFu << spare);
    last_ = static_cast<std::uint8_t>(pattern[bytes - 1] & lastMask_);

    // The failure table of the body: a match never backs up in the stream.
    fallback_.assign(body_.size() + 1, 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < body_.size(); ++i) {
        while (k > 0 && body_[i] != body_[k])
            k = fallback_[k];
        if (body_[i] == body_[k])
            ++k;
        fallback_[i + 1] = k;
    }
}

PatternFinder::PatternFinder(std::span<const std::uint8_t> pattern, std::span<const std::uint8_t> mask)
    : masked_(std::make_unique<MaskedSearch>(pattern, mask))
{
}

PatternFinder::~PatternFinder() = default;
PatternFinder::PatternFinder(PatternFinder&&) noexcept = default;
PatternFinder& PatternFinder::operator=(PatternFinder&&) noexcept = default;

void PatternFinder::Feed(std::span<const std::uint8_t> bytes, const std::function<void(std::int64_t)>& found)
{
    if (masked_)
        masked_->Feed(bytes, found);
    else
        FeedPlain(bytes, found);
}

void PatternFinder::FeedPlain(std::span<const std::uint8_t> bytes, const std::function<void(std::int64_t)>& found)
{
    const std::size_t m = body_.size();
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Nothing under way: skip straight to the next byte that can begin a match.
        if (matched_ == 0 && !pending_ && m > 0) {
            const void* next = std::memchr(bytes.data() + i, body_[0], bytes.size() - i);
            if (next == nullptr) {
                position_ += static_cast<std::int64_t>(bytes.size() - i);
                return;
            }
            const auto skip = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - (bytes.data() + i));
            i += skip;
            position_ += static_cast<std::int64_t>(skip);
        }
        const std::uint8_t b = bytes[i];
        if (pending_) {
            if ((b & lastMask_) == last_)
                found(*pending_);
            pending_.reset();
        }
        if (m == 0) {
            if ((b & lastMask_) == last_)
                found(position_);
        } else {
            while (matched_ > 0 && body_[matched_] != b)
                matched_ = fallback_[matched_];
            if (body_[matched_] == b)
                ++matched_;
            if (matched_ == m) {
                pending_ = position_ + 1 - static_cast<std::int64_t>(m);
                matched_ = fallback_[m];
            }
        }
        ++i;
        ++position_;
    }
}

std::vector<std::int64_t> FindPattern(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> pattern,
                                      std::int64_t bitCount)
{
    std::vector<std::int64_t> offsets;
    PatternFinder finder(pattern, bitCount);
    finder.Feed(haystack, [&](std::int64_t at) { offsets.push_back(at); });
    return offsets;
}

std::vector<std::int64_t> FindPattern(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> pattern,
                                      std::span<const std::uint8_t> mask)
{
    std::vector<std::int64_t> offsets;
    PatternFinder finder(pattern, mask);
    finder.Feed(haystack, [&](std::int64_t at) { offsets.push_back(at); });
    return offsets;
}

} // namespace bitloom
