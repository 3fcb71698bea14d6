#include "search/PatternSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

using namespace bitloom;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Offsets = std::vector<std::int64_t>;

struct SearchCase {
    const char* name;
    Bytes haystack;
    Bytes pattern;
    std::int64_t bits;
    Offsets expected;
};

} // namespace

TEST(PatternSearch, FindsEveryOffsetWhereTheBitsStand)
{
    const SearchCase cases[] = {
        {"whole bytes", {1, 2, 3, 1, 2, 3}, {1, 2, 3}, 24, {0, 3}},
        {"overlapping runs", {7, 7, 7, 7}, {7, 7}, 16, {0, 1, 2}},
        // 12 bits: the low nibble of the second byte is not compared.
        {"bits after the last one are free", {0xAB, 0xC0, 0xAB, 0xCF, 0xAB, 0xD0}, {0xAB, 0xC5}, 12, {0, 2}},
        {"a single bit", {0x80, 0x7F, 0xFF, 0x00}, {0x80}, 1, {0, 2}},
        {"one byte with spare bits", {0x12, 0x13, 0x22}, {0x10}, 4, {0, 1}},
        {"a border that backs up", {1, 1, 2, 1, 1, 1, 2, 9}, {1, 1, 2}, 24, {0, 4}},
        {"pattern at the very end", {0, 0, 5, 6}, {5, 6}, 16, {2}},
        {"cut off by the end", {0, 0, 5}, {5, 6}, 16, {}},
        {"nothing", {1, 2, 3}, {4}, 8, {}},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(FindPattern(c.haystack, c.pattern, c.bits), c.expected) << c.name;
}

TEST(PatternSearch, PiecesOfAnySizeFindWhatTheWholeFinds)
{
    std::mt19937 rng(3);
    const std::uint8_t values[] = {0, 1, 2, 0x80, 0x81}; // few values: many partial matches
    Bytes haystack(20000);
    for (auto& b : haystack)
        b = values[rng() % 5];
    const Bytes pattern = {0, 1, 2, 0, 1, 0x80};
    const std::int64_t bits = 41;
    for (const std::size_t at : {100u, 4090u, 4096u, 19994u})
        std::copy(pattern.begin(), pattern.end(), haystack.begin() + static_cast<std::ptrdiff_t>(at));
    const Offsets whole = FindPattern(haystack, pattern, bits);
    ASSERT_GE(whole.size(), 4u);
    for (const std::size_t piece : {1u, 2u, 5u, 7u, 64u, 4999u}) {
        PatternFinder finder(pattern, bits);
        Offsets found;
        for (std::size_t at = 0; at < haystack.size(); at += piece) {
            const std::size_t n = std::min(piece, haystack.size() - at);
            finder.Feed(std::span(haystack).subspan(at, n), [&](std::int64_t o) { found.push_back(o); });
        }
        EXPECT_EQ(found, whole) << "pieces of " << piece;
    }
    // And every offset it reports holds the bits, and none is missed.
    Offsets naive;
    for (std::size_t i = 0; i + 6 <= haystack.size(); ++i) {
        if (std::equal(pattern.begin(), pattern.begin() + 5, haystack.begin() + static_cast<std::ptrdiff_t>(i)) &&
            (haystack[i + 5] & 0x80) == 0x80)
            naive.push_back(static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(whole, naive);
}

namespace {

// Every offset at which each pattern bit under a 1 of the mask equals the stream's.
Offsets NaiveMaskedSearch(const Bytes& haystack, const Bytes& pattern, const Bytes& mask)
{
    Offsets offsets;
    for (std::size_t at = 0; at + pattern.size() <= haystack.size(); ++at) {
        bool stands = true;
        for (std::size_t i = 0; i < pattern.size() && stands; ++i)
            stands = ((haystack[at + i] ^ pattern[i]) & mask[i]) == 0;
        if (stands)
            offsets.push_back(static_cast<std::int64_t>(at));
    }
    return offsets;
}

// What a finder reports when the haystack comes in pieces of random sizes.
Offsets FindInPieces(const Bytes& haystack, const Bytes& pattern, const Bytes& mask, std::mt19937& rng,
                     std::size_t largest)
{
    PatternFinder finder(pattern, mask);
    Offsets found;
    for (std::size_t at = 0; at < haystack.size();) {
        const std::size_t n = std::min<std::size_t>(rng() % (largest + 1), haystack.size() - at);
        finder.Feed(std::span(haystack).subspan(at, n), [&](std::int64_t o) { found.push_back(o); });
        at += n;
    }
    return found;
}

struct MaskedCase {
    const char* name;
    Bytes haystack;
    Bytes pattern;
    Bytes mask;
    Offsets expected;
};

} // namespace

TEST(MaskedPatternSearch, WildcardBitsMatchAnything)
{
    const MaskedCase cases[] = {
        {"a full mask is a byte search", {1, 2, 3, 1, 2, 4}, {1, 2, 3}, {0xFF, 0xFF, 0xFF}, {0}},
        {"a wildcard byte in the middle", {1, 9, 3, 1, 2, 3, 1, 3}, {1, 0, 3}, {0xFF, 0, 0xFF}, {0, 3}},
        {"a first byte all wildcard", {7, 5, 6, 8, 5, 6}, {0, 5, 6}, {0, 0xFF, 0xFF}, {0, 3}},
        {"a last byte all wildcard still needs its byte", {5, 6, 1, 5, 6}, {5, 6, 0}, {0xFF, 0xFF, 0}, {0}},
        // A 12-pixel row in 16 bits: the low nibble of the second byte is padding.
        {"padding bits of a row", {0xAB, 0xC7, 0xAB, 0xD0, 0xAB, 0xCF}, {0xAB, 0xC0}, {0xFF, 0xF0}, {0, 4}},
        // An RGB555 pixel, little-endian: the top bit of its second byte is unused.
        {"an unused bit of a pixel", {0x1F, 0x80, 0x1F, 0x00, 0x1F, 0x01}, {0x1F, 0x00}, {0xFF, 0x7F}, {0, 2}},
        {"a lone bit", {0x00, 0x10, 0xFF, 0xEF}, {0x10}, {0x10}, {1, 2}},
        {"an all-0 mask stands wherever the pattern fits", {1, 2, 3}, {9, 9}, {0, 0}, {0, 1}},
        {"an all-0 mask and too short a stream", {1}, {9, 9}, {0, 0}, {}},
        {"overlapping matches", {0, 0, 0, 0}, {0, 7}, {0xFF, 0xF0}, {0, 1, 2}},
        {"nothing", {1, 2, 3}, {4}, {0xFF}, {}},
    };
    for (const MaskedCase& c : cases) {
        EXPECT_EQ(FindPattern(c.haystack, c.pattern, c.mask), c.expected) << c.name;
        std::mt19937 rng(1);
        EXPECT_EQ(FindInPieces(c.haystack, c.pattern, c.mask, rng, 2), c.expected) << c.name << ", in pieces";
    }
}

TEST(MaskedPatternSearch, RefusesAPatternAndMaskOfDifferentLengths)
{
    const Bytes pattern = {1, 2};
    const Bytes shortMask = {0xFF};
    const Bytes empty;
    EXPECT_THROW(PatternFinder(pattern, std::span<const std::uint8_t>(shortMask)), std::invalid_argument);
    EXPECT_THROW(PatternFinder(empty, std::span<const std::uint8_t>(empty)), std::invalid_argument);
}

// Random haystacks of few byte values (many near misses), random patterns cut
// from them, random masks with whole and partial wildcard bytes, fed whole and
// in pieces of random sizes, against the naive search.
TEST(MaskedPatternSearch, AgreesWithTheNaiveSearchOnRandomInput)
{
    std::mt19937 rng(23);
    const std::uint8_t maskBytes[] = {0xFF, 0xFF, 0xFF, 0x00, 0xF0, 0x0F, 0x7F, 0xFE, 0x80, 0x01};
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = rng() % 3000;
        const std::uint8_t values = static_cast<std::uint8_t>(2 + rng() % 6);
        Bytes haystack(size);
        for (auto& b : haystack)
            b = static_cast<std::uint8_t>(rng() % values * 0x31);
        // Up to 300 bytes: the skip loop reads only the last 255, the rest is checked.
        const std::size_t length = 1 + rng() % (round % 4 == 0 ? 300 : 24);
        Bytes pattern(length);
        if (size >= length && rng() % 4 != 0) {
            const std::size_t from = rng() % (size - length + 1);
            std::copy_n(haystack.begin() + static_cast<std::ptrdiff_t>(from), length, pattern.begin());
        } else {
            for (auto& b : pattern)
                b = static_cast<std::uint8_t>(rng() % values * 0x31);
        }
        Bytes mask(length);
        const int wildness = static_cast<int>(rng() % 4); // 0: no wildcards at all ... 3: many
        for (auto& m : mask)
            m = wildness == 0 ? 0xFF : maskBytes[rng() % (wildness == 3 ? 10 : 5)];
        if (round % 50 == 7)
            std::fill(mask.begin(), mask.end(), 0);
        const Offsets expected = NaiveMaskedSearch(haystack, pattern, mask);
        ASSERT_EQ(FindPattern(haystack, pattern, mask), expected) << "round " << round;
        const std::size_t largest = rng() % 2 == 0 ? 1 + rng() % 8 : 1 + rng() % 700;
        ASSERT_EQ(FindInPieces(haystack, pattern, mask, rng, largest), expected)
            << "round " << round << ", pieces up to " << largest;
    }
}

// A stream of one byte under a pattern of the same byte with wildcards stands
// at every offset: the search has to go on bit-parallel to stay linear, and
// must still find each offset, in one piece and across pieces.
TEST(MaskedPatternSearch, RepeatedBytesFindEveryOffset)
{
    for (const std::size_t length : {3u, 64u, 65u, 200u, 300u}) {
        const Bytes haystack(5000, 0x00);
        Bytes pattern(length, 0x00);
        Bytes mask(length, 0xFF);
        for (std::size_t i = 1; i < length; i += 3)
            mask[i] = 0xF0;
        Offsets every(haystack.size() - length + 1);
        for (std::size_t i = 0; i < every.size(); ++i)
            every[i] = static_cast<std::int64_t>(i);
        EXPECT_EQ(FindPattern(haystack, pattern, mask), every) << length;
        std::mt19937 rng(5);
        EXPECT_EQ(FindInPieces(haystack, pattern, mask, rng, 1000), every) << length << ", in pieces";
        // One byte off in the middle: the offsets whose pattern covers it drop out.
        Bytes broken = haystack;
        broken[2500] = 0x01;
        EXPECT_EQ(FindPattern(broken, pattern, mask), NaiveMaskedSearch(broken, pattern, mask)) << length;
    }
}
