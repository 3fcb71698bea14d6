/*
 * Tests the explorer's strip. StripLayout cuts a dump into lines, and ClassifyBlock and
 * ClassifyStrip give each line a BlockKind. ScoreStrip scores the lines, StripLineOf maps an
 * offset back to its line, and NextNonPadding skips runs of 00 or FF. The helpers build byte
 * patterns, some from seeded generators so that every run gets the same bytes. SparseBytes counts
 * its reads and every byte read outside its data ranges, so a test can prove a hole was passed
 * over and not read. In the scoring test ClassifyStrip runs before ScoreStrip, and reads are
 * counted only from that point.
 */
#include "explorer/Strip.h"

#include "support/RandomBytes.h"
#include "support/SyntheticDump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace bitloom;

namespace {

std::vector<std::uint8_t> Fill(std::size_t count, std::uint8_t value)
{
    return std::vector<std::uint8_t>(count, value);
}

// Puts a zero byte after each character for little-endian and before it for big-endian, so "Ab"
// gives A,0,b,0 or 0,A,0,b.
std::vector<std::uint8_t> Utf16(const std::string& text, bool bigEndian)
{
    std::vector<std::uint8_t> out;
    for (const char c : text) {
        out.push_back(bigEndian ? 0 : static_cast<std::uint8_t>(c));
        out.push_back(bigEndian ? static_cast<std::uint8_t>(c) : 0);
    }
    return out;
}

// The same seed always gives the same bytes. The resize makes the length exactly count, whatever
// AppendCode appended.
std::vector<std::uint8_t> Code(std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    synthetic::Bytes out;
    synthetic::AppendCode(out, count, rng);
    out.resize(count);
    return out;
}

std::vector<std::uint8_t> Text(std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    synthetic::Bytes out;
    synthetic::AppendText(out, count, rng);
    out.resize(count);
    return out;
}

// A source whose holes are said, not stored: a read that touches one is
// counted, since a hole must be passed without reading.
class SparseBytes final : public ByteSource {
public:
    // data holds half-open [begin, end) ranges that count as stored. Every byte outside them is a
    // hole, even though bytes_ still holds a value there.
    SparseBytes(std::vector<std::uint8_t> bytes, std::vector<std::pair<std::int64_t, std::int64_t>> data)
        : bytes_(std::move(bytes)), data_(std::move(data))
    {
    }
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    // Counts every call, and every byte from at up to the clipped end that lies in no data range.
    // The bytes themselves then come from bytes_ through MemoryBytes, holes included.
    std::size_t Read(std::int64_t at, std::span<std::uint8_t> out) const override
    {
        ++reads;
        const auto end = std::min<std::int64_t>(Size(), at + static_cast<std::int64_t>(out.size()));
        for (std::int64_t i = at; i < end; ++i)
            if (!InData(i))
                ++holeBytesRead;
        return MemoryBytes(bytes_).Read(at, out);
    }
    // Clips each overlapping data range to [from, to) and drops the rest. With data {0,100},
    // asking for 50 to 80 gives {50,80}.
    std::vector<std::pair<std::int64_t, std::int64_t>> DataRanges(std::int64_t from, std::int64_t to) const override
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
        for (const auto& [b, e] : data_)
            if (e > from && b < to)
                ranges.emplace_back(std::max(b, from), std::min(e, to));
        return ranges;
    }

    // These counters are mutable because Read is const. Tests read them directly after the calls.
    mutable std::int64_t reads = 0;
    mutable std::int64_t holeBytesRead = 0;

private:
    bool InData(std::int64_t at) const
    {
        for (const auto& [b, e] : data_)
            if (at >= b && at < e)
                return true;
        return false;
    }
    std::vector<std::uint8_t> bytes_;
    std::vector<std::pair<std::int64_t, std::int64_t>> data_;
};

std::vector<std::uint8_t> Joined(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(Strip, BlocksAreClassedByWhatTheyHold)
{
    const std::string english = "The quick brown fox jumps over the lazy dog.\r\nPack my box with five dozen jugs.\t";
    std::string prose;
    // The text is repeated until it reaches at least 4000 characters, so the block is long enough
    // to classify.
    while (prose.size() < 4000)
        prose += english;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        BlockKind kind;
    };
    // The length matters here. One zero byte is already zeros, and an empty block is unknown.
    // Random bytes read as highEntropy at 4096 and 65536 bytes, but at 100 bytes they read only as
    // data. A single 01 among zeros, or alternating F0 and 0F runs, make a block plain data.
    const Case cases[] = {
        {"zeros", Fill(4096, 0), BlockKind::zeros},
        {"one zero", Fill(1, 0), BlockKind::zeros},
        {"erased flash", Fill(4096, 0xFF), BlockKind::ones},
        {"ascii", std::vector<std::uint8_t>(prose.begin(), prose.end()), BlockKind::text},
        {"made-up text", Text(8192, 2), BlockKind::text},
        {"utf-16le", Utf16(prose, false), BlockKind::text},
        {"utf-16be", Utf16(prose, true), BlockKind::text},
        {"random", RandomBytes(65536, 5), BlockKind::highEntropy},
        {"random, short", RandomBytes(4096, 6), BlockKind::highEntropy},
        {"random, too short to tell", RandomBytes(100, 6), BlockKind::data},
        {"code", Code(65536, 3), BlockKind::data},
        {"zeros with a byte", Joined({Fill(2000, 0), {1}, Fill(2000, 0)}), BlockKind::data},
        {"stripes", Joined({Fill(512, 0xF0), Fill(512, 0x0F), Fill(512, 0xF0)}), BlockKind::data},
        {"nothing", {}, BlockKind::unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyBlock(c.bytes).kind, c.kind) << c.what;
    // Entropy is measured in bits per byte. A single value gives 0. Random bytes come close to the
    // 8-bit maximum. 100 ones and 100 twos are two equally likely values, which is exactly 1 bit.
    EXPECT_DOUBLE_EQ(ClassifyBlock(Fill(100, 0)).entropy, 0);
    EXPECT_GT(ClassifyBlock(RandomBytes(65536, 5)).entropy, 7.9);
    EXPECT_NEAR(ClassifyBlock(Joined({Fill(100, 1), Fill(100, 2)})).entropy, 1.0, 1e-9);
}

TEST(Strip, LinesCutTheDumpIntoNearlyEqualStretches)
{
    const auto bounds = [](const std::vector<StripLine>& lines) {
        std::vector<std::int64_t> out;
        for (const StripLine& line : lines)
            out.push_back(line.to);
        return out;
    };
    // Ten bytes in four lines end at 2, 5, 7 and 10, which is floor(i*10/4) for i = 1..4. The
    // lengths 2,3,2,3 alternate.
    EXPECT_EQ(bounds(StripLayout(10, 4)), (std::vector<std::int64_t>{2, 5, 7, 10}));
    // With fewer bytes than lines asked for, there is one line per byte and never an empty line.
    EXPECT_EQ(bounds(StripLayout(3, 10)), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(StripLayout(0, 10).empty());
    EXPECT_TRUE(StripLayout(10, 0).empty());
    // The size is above 32 bits, so every cut is checked on offsets past 4 GiB.
    const std::int64_t huge = 5'368'709'121; // 5 GiB and a byte
    const std::vector<StripLine> lines = StripLayout(huge, 1000);
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front().from, 0);
    EXPECT_EQ(lines.back().to, huge);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].from, lines[i - 1].to);
        // The lines are contiguous, and a line is at most one byte longer than the line before it.
        EXPECT_LE(lines[i].to - lines[i].from - (lines[i - 1].to - lines[i - 1].from), 1);
    }
    // A freshly laid-out line is unclassified, and its score of -1 marks it as not yet scored.
    EXPECT_EQ(lines[3].kind, BlockKind::unknown);
    EXPECT_EQ(lines[3].score, -1);

    EXPECT_EQ(StripLineOf(lines, 0), 0u);
    EXPECT_EQ(StripLineOf(lines, lines[500].from), 500u);
    EXPECT_EQ(StripLineOf(lines, lines[500].from - 1), 499u);
    EXPECT_EQ(StripLineOf(lines, huge - 1), 999u);
    EXPECT_EQ(StripLineOf(lines, huge), std::nullopt);
    EXPECT_EQ(StripLineOf(lines, -1), std::nullopt);
}

TEST(Strip, ClassifyingGivesEachLineItsKindAndPassesHolesUnread)
{
    // Each 200 KiB part becomes exactly one of the six lines, so each line is a single kind.
    const std::int64_t part = 200 * 1024; // longer than a line's sample
    const std::vector<std::uint8_t> bytes =
        Joined({Fill(part, 0), Fill(part, 0xFF), Text(part, 1), RandomBytes(part, 2), Code(part, 3), Fill(part, 0)});
    // The last line's zeros are a hole.
    SparseBytes source(bytes, {{0, 5 * part}});
    std::vector<StripLine> lines = StripLayout(6 * part, 6);
    std::vector<std::size_t> reported;
    // The callback receives each line index once and in order, as each line is finished.
    EXPECT_TRUE(ClassifyStrip(source, lines, {}, [&](std::size_t i, const StripLine&) { reported.push_back(i); }));
    const BlockKind expected[] = {BlockKind::zeros,       BlockKind::ones, BlockKind::text,
                                  BlockKind::highEntropy, BlockKind::data, BlockKind::zeros};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(lines[i].kind, expected[i]) << i;
    EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(source.holeBytesRead, 0);

    // A second pass has nothing left to do and reads nothing.
    const std::int64_t reads = source.reads;
    EXPECT_TRUE(ClassifyStrip(source, lines, {}, {}));
    EXPECT_EQ(source.reads, reads);
}

TEST(Strip, AStoppedPassKeepsTheLinesDoneAndGoesOnLater)
{
    const std::vector<std::uint8_t> bytes = RandomBytes(40000, 9);
    const MemoryBytes source(bytes);
    std::vector<StripLine> lines = StripLayout(40000, 10);
    std::stop_source stop;
    stop.request_stop();
    // With the stop asked for before the call, the pass returns false and leaves every line
    // unknown.
    EXPECT_FALSE(ClassifyStrip(source, lines, stop.get_token(), {}));
    EXPECT_EQ(lines[0].kind, BlockKind::unknown);

    std::stop_source later;
    std::size_t done = 0;
    EXPECT_FALSE(ClassifyStrip(source, lines, later.get_token(), [&](std::size_t, const StripLine&) {
        if (++done == 3)
            later.request_stop();
    }));
    EXPECT_EQ(done, 3u);
    EXPECT_NE(lines[2].kind, BlockKind::unknown);
    EXPECT_EQ(lines[3].kind, BlockKind::unknown);

    // A later pass without a stop classifies only the rest and returns true.
    EXPECT_TRUE(ClassifyStrip(source, lines, {}, {}));
    for (const StripLine& line : lines)
        EXPECT_NE(line.kind, BlockKind::unknown);
}

TEST(Strip, ScoringFindsThePictureAndPassesFillUnread)
{
    const synthetic::Picture picture = synthetic::MonoShapes(64, 64, 1);
    const synthetic::Bytes packed = picture.Pack();
    const std::int64_t part = 8192;
    // The lines are an FF fill, then generated code, then the packed 64x64 mono picture. The end
    // is padded with FF up to three parts.
    std::vector<std::uint8_t> bytes = Joined({Fill(part, 0xFF), Code(part, 4), packed});
    bytes.resize(static_cast<std::size_t>(3 * part), 0xFF);
    SparseBytes source(bytes, {{0, 3 * part}});
    std::vector<StripLine> lines = StripLayout(3 * part, 3);
    // The classification is done first, and its reads are taken as the baseline for counting
    // ScoreStrip's reads.
    EXPECT_TRUE(ClassifyStrip(source, lines, {}, {}));
    const std::int64_t reads = source.reads;
    EXPECT_TRUE(ScoreStrip(source, lines, {}, {}));
    EXPECT_EQ(lines[0].score, 0);
    EXPECT_LT(lines[1].score, 0.3);
    EXPECT_GT(lines[2].score, 0.3);
    // Only two reads are added in all, for the code line and the picture line.
    EXPECT_EQ(source.reads, reads + 2); // the fill line read nothing

    std::stop_source stop;
    stop.request_stop();
    // Resetting every score to -1 lets the stopped pass show that it scored nothing.
    for (StripLine& line : lines)
        line.score = -1;
    EXPECT_FALSE(ScoreStrip(source, lines, stop.get_token(), {}));
    EXPECT_EQ(lines[0].score, -1);
}

namespace {

// A dump written as pieces: "D5" five data bytes, "Z20" twenty 00, "F20"
// twenty FF, "z8" eight 00 that are too few to be padding.
std::vector<std::uint8_t> Layout(const std::string& pieces)
{
    std::vector<std::uint8_t> out;
    std::istringstream in(pieces);
    std::string piece;
    unsigned next = 0;
    while (in >> piece) {
        // The count is the number after the letter, so "Z20" gives 20.
        const auto count = static_cast<std::size_t>(std::stoul(piece.substr(1)));
        for (std::size_t i = 0; i < count; ++i)
            switch (piece[0]) {
            // Data bytes cycle from 0x31 to 0x94, so they are never 00 or FF and can never pass
            // for padding.
            case 'D': out.push_back(static_cast<std::uint8_t>(0x31 + next++ % 100)); break;
            case 'Z':
            // 'Z' and 'z' make the same zeros. The letter only tells the reader whether the run is
            // long enough to be padding.
            case 'z': out.push_back(0); break;
            case 'F': out.push_back(0xFF); break;
            }
    }
    return out;
}

} // namespace

TEST(Strip, NextNonPaddingSkipsRunsOfZerosAndOnesBothWays)
{
    struct Case {
        const char* dump;
        std::int64_t from;
        bool forward;
        std::optional<std::int64_t> expected;
    };
    // Traced on "D10 z8 D10 Z16 D4": the eight zeros at 10..18 count as data, the sixteen at
    // 28..44 as padding, so the first non-padding byte is the D4 at 44. Going back, a start
    // strictly inside a stretch gives that stretch's start: 35 gives 30. A start at a stretch's
    // beginning or inside padding gives the previous stretch's start: 30 and 20 both give 0. With
    // only padding before or after, the answer is nullopt.
    const Case cases[] = {
        {"D10 Z20 D10", 0, true, 30},
        {"D10 Z20 D10", 15, true, 30},           // from inside the padding
        {"D10 Z20 D10", 30, true, std::nullopt}, // from the last stretch's start
        {"D10 F20 Z20 D10", 2, true, 50},        // 00 after FF: one padding
        {"D10 z8 D10 Z16 D4", 0, true, 44},      // eight zeros are data; sixteen are padding
        {"D10 Z15 D10", 0, true, std::nullopt},  // fifteen are not
        {"Z20 D5", 0, true, 20},
        {"D5 Z20", 0, true, std::nullopt}, // padding to the end
        {"D5 Z20 D1", 3, true, 25},        // one byte at the end
        {"D10 Z20 D10", 40, false, 30},    // from the end: the last stretch
        {"D10 Z20 D10", 35, false, 30},    // from inside a stretch: its start
        {"D10 Z20 D10", 30, false, 0},
        {"D10 Z20 D10", 20, false, 0},
        {"Z20 D10", 20, false, std::nullopt},
        {"D10 F20 Z20 D10 F16 D3", 62, false, 50},
        {"D10 F20 Z20 D10 F16 D3", 79, false, 76},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = Layout(c.dump);
        const MemoryBytes source(bytes);
        EXPECT_EQ(NextNonPadding(source, c.from, c.forward), c.expected)
            << c.dump << " from " << c.from << (c.forward ? " forward" : " back");
    }
}

TEST(Strip, NextNonPaddingPassesHolesUnreadAndReadsAcrossBlocks)
{
    // Data, a hole of 600 KiB, stored zeros, data: both ways the answer lies
    // across the hole, which is never read.
    const std::int64_t hole = 600 * 1024;
    // The layout is 100 data bytes, a 600 KiB hole, 100 KiB of stored zeros, then 50 data bytes.
    // The nearest answer each way is past both zero runs.
    std::vector<std::uint8_t> bytes = Joined({Layout("D100"), Fill(hole, 0), Fill(100 * 1024, 0), Layout("D50")});
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Only the first 100 bytes and everything after the hole are data ranges.
    SparseBytes source(bytes, {{0, 100}, {100 + hole, size}});
    EXPECT_EQ(NextNonPadding(source, 10, true), size - 50);
    EXPECT_EQ(NextNonPadding(source, size - 10, false), size - 50);
    EXPECT_EQ(NextNonPadding(source, size - 50, false), 0);
    EXPECT_EQ(source.holeBytesRead, 0);

    std::stop_source stop;
    stop.request_stop();
    // A stop asked for before the call gives nullopt, even though an answer exists.
    EXPECT_EQ(NextNonPadding(source, 10, true, stop.get_token()), std::nullopt);
}
