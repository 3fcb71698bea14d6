#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace bitloom {

// A run of bytes as one stream of bits, most significant bit of each byte
// first, read 64 bits at a time from any bit position. Two spare zero words at
// the end let a read run past the last bit.
class BitStream final {
public:
    explicit BitStream(std::span<const std::uint8_t> bytes) : bits_(static_cast<std::int64_t>(bytes.size()) * 8)
    {
        words_.assign(bytes.size() / 8 + 3, 0);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            words_[i / 8] |= static_cast<std::uint64_t>(bytes[i]) << (56 - 8 * (i % 8));
    }

    std::int64_t Bits() const { return bits_; }

    // The 64 bits from bit position on, the first in the highest place.
    std::uint64_t At(std::int64_t position) const
    {
        const auto word = static_cast<std::size_t>(position >> 6);
        const int shift = static_cast<int>(position & 63);
        if (shift == 0)
            return words_[word];
        return (words_[word] << shift) | (words_[word + 1] >> (64 - shift));
    }

    bool Bit(std::int64_t position) const { return (At(position) >> 63) != 0; }

    // The number of positions i in [from, to) at which bit i equals bit i + stride.
    std::int64_t Agreements(std::int64_t from, std::int64_t to, std::int64_t stride) const
    {
        std::int64_t same = 0;
        std::int64_t i = from;
        for (; i + 64 <= to; i += 64)
            same += 64 - std::popcount(At(i) ^ At(i + stride));
        if (i < to) {
            const int rest = static_cast<int>(to - i);
            const std::uint64_t differ = (At(i) ^ At(i + stride)) >> (64 - rest);
            same += rest - std::popcount(differ);
        }
        return same;
    }

    // The number of 1 bits in [from, to).
    std::int64_t Ones(std::int64_t from, std::int64_t to) const
    {
        std::int64_t ones = 0;
        std::int64_t i = from;
        for (; i + 64 <= to; i += 64)
            ones += std::popcount(At(i));
        if (i < to)
            ones += std::popcount(At(i) >> (64 - static_cast<int>(to - i)));
        return ones;
    }

private:
    std::int64_t bits_;
    std::vector<std::uint64_t> words_;
};

} // namespace bitloom
