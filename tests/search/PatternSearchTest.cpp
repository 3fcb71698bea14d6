#include "search/PatternSearch.h"

#include <gtest/gtest.h>

#include <random>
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
