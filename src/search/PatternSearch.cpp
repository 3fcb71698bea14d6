#include "search/PatternSearch.h"

#include <algorithm>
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
    bool Matches(const std::uint8_t* at, std::size_t& work) const;
    bool Allows(std::size_t position, std::uint8_t value) const
    {
        return (value & mask_[position]) == pattern_[position];
    }
    void MakeShifts();
    void MakeBitParallelTables();

    std::size_t length_;
    std::vector<std::uint8_t> pattern_; // already under the mask
    std::vector<std::uint8_t> mask_;
    bool anyKnown_ = false;
    // The part of the pattern the skip loop reads: it ends at the last byte with
    // a known bit, and is short enough for its shifts to fit in a byte.
    std::size_t windowStart_ = 0;
    std::size_t window_ = 0;
    std::vector<std::uint8_t> shift_; // by the pair of bytes at the window's end
    std::size_t shiftAfterHit_ = 1;
    std::size_t words_ = 0;
    std::vector<std::uint64_t> high_; // Shift-And: which positions allow a high nibble
    std::vector<std::uint64_t> low_;  // and a low one; made when first needed
    std::vector<std::uint64_t> state_;
    std::vector<std::uint8_t> carry_; // the stream's last bytes, where unfinished starts lie
    std::vector<std::uint8_t> join_;
    std::int64_t position_ = 0;
};

namespace {

// The pair's key in the shift table: the two bytes as one load reads them.
std::uint16_t PairKey(std::uint8_t first, std::uint8_t second)
{
    const std::uint8_t pair[2] = {first, second};
    std::uint16_t key = 0;
    std::memcpy(&key, pair, sizeof key);
    return key;
}

std::uint16_t PairAt(const std::uint8_t* at)
{
    std::uint16_t key = 0;
    std::memcpy(&key, at, sizeof key);
    return key;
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

// Whether some byte value is allowed by both positions.
bool Compatible(std::uint8_t pattern1, std::uint8_t mask1, std::uint8_t pattern2, std::uint8_t mask2)
{
    return ((pattern1 ^ pattern2) & mask1 & mask2) == 0;
}

constexpr std::size_t LongestWindow = 255; // the longest shift a byte holds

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
    window_ = std::min(windowEnd, LongestWindow);
    windowStart_ = windowEnd - window_;
    if (window_ >= 2)
        MakeShifts();
    carry_.reserve(length_);
}

void MaskedSearch::MakeShifts()
{
    const std::size_t w = window_;
    const std::uint8_t* pattern = pattern_.data() + windowStart_;
    const std::uint8_t* mask = mask_.data() + windowStart_;
    // Past the whole window when nothing of it allows the pair.
    shift_.assign(std::size_t{1} << 16, static_cast<std::uint8_t>(w));
    // Smallest shifts first; a pair is set once, by the smallest shift that allows it.
    for (std::size_t d = 0; d + 2 <= w; ++d) {
        const std::size_t p = w - 2 - d;
        const auto value = static_cast<std::uint8_t>(d);
        ForEachAllowed(pattern[p], mask[p], [&](std::uint8_t x) {
            ForEachAllowed(pattern[p + 1], mask[p + 1], [&](std::uint8_t y) {
                std::uint8_t& s = shift_[PairKey(x, y)];
                if (s > value)
                    s = value;
            });
        });
        if (mask[p] == 0 && mask[p + 1] == 0)
            break; // every pair is allowed here: no larger shift is ever taken
    }
    // The pair's second byte under the window's first, its first byte before the window.
    ForEachAllowed(pattern[0], mask[0], [&](std::uint8_t y) {
        for (unsigned x = 0; x < 256; ++x) {
            std::uint8_t& s = shift_[PairKey(static_cast<std::uint8_t>(x), y)];
            if (s > w - 1)
                s = static_cast<std::uint8_t>(w - 1);
        }
    });
    // After a candidate: the smallest shift at which the window's last pair
    // could stand again.
    shiftAfterHit_ = w;
    for (std::size_t d = 1; d < w; ++d) {
        const bool fits = d + 2 <= w ? Compatible(pattern[w - 2], mask[w - 2], pattern[w - 2 - d], mask[w - 2 - d]) &&
                                           Compatible(pattern[w - 1], mask[w - 1], pattern[w - 1 - d], mask[w - 1 - d])
                                     : Compatible(pattern[w - 1], mask[w - 1], pattern[0], mask[0]);
        if (fits) {
            shiftAfterHit_ = d;
            break;
        }
    }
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
    // Checking candidates may cost a few times the bytes passed, no more.
    std::size_t work = 0;
    const auto overBudget = [&](std::size_t o) { return work > 4 * (o - first) + 16 * length_; };
    if (window_ < 2) {
        const std::size_t at = windowStart_;
        for (std::size_t o = first; o < end; ++o) {
            if (!Allows(at, data[o + at]))
                continue;
            if (Matches(data + o, work))
                found(base + static_cast<std::int64_t>(o));
            if (overBudget(o)) {
                SearchBitParallel(data, o + 1, end, base, found);
                return;
            }
        }
        return;
    }
    const std::uint8_t* const shift = shift_.data();
    const std::uint8_t* const pair = data + windowStart_ + window_ - 2;
    std::size_t o = first;
    while (o < end) {
        std::size_t d = shift[PairAt(pair + o)];
        while (d != 0) {
            o += d;
            if (o >= end)
                return;
            d = shift[PairAt(pair + o)];
        }
        if (Matches(data + o, work))
            found(base + static_cast<std::int64_t>(o));
        o += shiftAfterHit_;
        if (overBudget(o)) {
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
