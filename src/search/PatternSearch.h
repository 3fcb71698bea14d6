#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace bitloom {

// Finds every byte offset of a stream at which a run of bits stands, the bits
// most significant first from that byte on. Only the first bitCount bits are
// compared, so the bits after a picture's last bit in its last byte are free.
// The stream comes in pieces of any size; its offsets are counted from its first
// byte. Time is linear in the stream, whatever the pattern.
class PatternFinder final {
public:
    // pattern holds at least (bitCount + 7) / 8 bytes; bitCount is at least 1.
    PatternFinder(std::span<const std::uint8_t> pattern, std::int64_t bitCount);

    // Takes the next bytes of the stream and calls found with each offset at
    // which the whole pattern now stands, in ascending order.
    void Feed(std::span<const std::uint8_t> bytes, const std::function<void(std::int64_t)>& found);

private:
    std::vector<std::uint8_t> body_;    // the pattern's bytes before its last one
    std::vector<std::size_t> fallback_; // for each matched length, the longest proper border
    std::uint8_t last_ = 0;
    std::uint8_t lastMask_ = 0xFF;
    std::size_t matched_ = 0;
    std::int64_t position_ = 0;
    std::optional<std::int64_t> pending_; // a start whose body matched, waiting for its last byte
};

// All offsets in bytes at which the pattern stands, ascending.
std::vector<std::int64_t> FindPattern(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> pattern,
                                      std::int64_t bitCount);

} // namespace bitloom
