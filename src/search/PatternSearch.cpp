#include "search/PatternSearch.h"

#include <cstring>

namespace bitloom {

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

void PatternFinder::Feed(std::span<const std::uint8_t> bytes, const std::function<void(std::int64_t)>& found)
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

} // namespace bitloom
