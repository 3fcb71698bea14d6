#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace bitloom {

class MaskedSearch;

// Finds every byte offset of a stream at which a run of bits stands, the bits
// most significant first from that byte on. The stream comes in pieces of any
// size; its offsets are counted from its first byte.
//
// Two kinds of pattern:
// - the first bitCount bits of the pattern: the bits after a picture's last bit
//   in its last byte are free. Time is linear in the stream, whatever the
//   pattern (a failure table: nothing is ever compared twice).
// - pattern and mask of the same length: where a mask bit is 1 the stream's bit
//   must equal the pattern's, where it is 0 anything goes (a row's padding, the
//   unused bits of a pixel). A pattern stands at an offset only when the stream
//   holds all of its bytes there, wildcards included; a mask that is all 0 thus
//   stands at every offset that leaves room for the pattern. The search skips
//   ahead on pairs of bytes the pattern cannot hold; should checking candidates
//   ever cost more than a few times the bytes passed (a stream of one repeated
//   byte, say), it goes on bit-parallel, a fixed ceil(length / 64) word steps a
//   byte, so the time stays linear in the stream on any input.
class PatternFinder final {
public:
    // pattern holds at least (bitCount + 7) / 8 bytes; bitCount is at least 1.
    PatternFinder(std::span<const std::uint8_t> pattern, std::int64_t bitCount);
    // pattern and mask have the same length, at least 1 (std::invalid_argument if not).
    PatternFinder(std::span<const std::uint8_t> pattern, std::span<const std::uint8_t> mask);
    ~PatternFinder();
    PatternFinder(PatternFinder&&) noexcept;
    PatternFinder& operator=(PatternFinder&&) noexcept;
    PatternFinder(const PatternFinder&) = delete;
    PatternFinder& operator=(const PatternFinder&) = delete;

    // Takes the next bytes of the stream and calls found with each offset at
    // which the whole pattern now stands, in ascending order.
    void Feed(std::span<const std::uint8_t> bytes, const std::function<void(std::int64_t)>& found);

private:
    void FeedPlain(std::span<const std::uint8_t> bytes, const std::function<void(std::int64_t)>& found);

    std::vector<std::uint8_t> body_;    // the pattern's bytes before its last one
    std::vector<std::size_t> fallback_; // for each matched length, the longest proper border
    std::uint8_t last_ = 0;
    std::uint8_t lastMask_ = 0xFF;
    std::size_t matched_ = 0;
    std::int64_t position_ = 0;
    std::optional<std::int64_t> pending_; // a start whose body matched, waiting for its last byte
    std::unique_ptr<MaskedSearch> masked_;
};

// All offsets in bytes at which the pattern stands, ascending.
std::vector<std::int64_t> FindPattern(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> pattern,
                                      std::int64_t bitCount);

// All offsets at which the pattern stands under its mask, ascending.
std::vector<std::int64_t> FindPattern(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> pattern,
                                      std::span<const std::uint8_t> mask);

} // namespace bitloom
