/*
 * Checks the detection bench's scoring: row periods, reading a format from a mode number or a
 * name, judging two layouts alike, ranking found results against a Truth of targets and regions,
 * parsing detector output, writing and reading truth files, and the SHA-256 hasher. ScoreResults
 * takes a Truth and results in rank order and fills a Score, which Figures turns into named
 * ratios. Only the first 50 results are scored, and the first 10 are scored apart.
 */
#include "Score.h"
#include "Sha256.h"
#include "Truth.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace detectbench {
namespace {

using bitloom::FindPixelFormat;
using bitloom::PixelFormat;

// An unknown name fails the test but still hands back a default format, so the case goes on and
// its other checks still report.
PixelFormat Format(const char* name)
{
    const std::optional<PixelFormat> format = FindPixelFormat(name);
    EXPECT_TRUE(format.has_value()) << name;
    return format.value_or(PixelFormat{});
}

TEST(DetectBenchScore, RowPeriodIsTheBitsFromOneRowOrPageToTheNext)
{
    struct Case {
        const char* format;
        std::int32_t width;
        std::int64_t bits;
    };
    // Each row is padded up to its unit: mono-pad16 at width 18 gives 18 bits rounded to 32;
    // i4-pad32 at width 22 gives 88 rounded to 96; rgb565le at width 3 gives 3×16 = 48; a mono
    // page spans eight rows, so width 16 gives 128.
    const Case cases[] = {
        {"mono", 6, 6},      {"mono-pad8", 6, 8},     {"mono-pad16", 18, 32},
        {"i2", 22, 44},      {"i2-pad8", 22, 48},     {"i4-pad32", 22, 96},
        {"rgb565le", 3, 48}, {"mono-pages", 16, 128}, {"mono-pages-msb", 6, 48},
        {"grey", 5, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowPeriodBits(Format(c.format), c.width), c.bits) << c.format << " " << c.width;
}

TEST(DetectBenchScore, ResultFormatReadsModesAndNames)
{
    // The mode numbers 1, 2 and 3 stand for the mono, four and grey formats; anything else,
    // including a name with a padding no format has, reads as nothing.
    EXPECT_EQ(ResultFormat("1"), Format("mono"));
    EXPECT_EQ(ResultFormat("2"), Format("four"));
    EXPECT_EQ(ResultFormat("3"), Format("grey"));
    EXPECT_EQ(ResultFormat("mono-lsb-pad8"), Format("mono-lsb-pad8"));
    for (const char* unknown : {"0", "4", "", "1x", "mono-pad7", "png"})
        EXPECT_FALSE(ResultFormat(unknown).has_value()) << unknown;
}

TEST(DetectBenchScore, SameLayoutJudgesBitsOrderPagesAndPaddingButNotPalette)
{
    struct Case {
        const char* found;
        const char* truth;
        std::int32_t width;
        bool same;
    };
    // Padding is judged only through the row period at the given width: at 8 pixels mono and
    // mono-pad8 both take 8 bits a row, at 6 pixels one takes 6 and the other 8.
    const Case cases[] = {
        {"four", "i2", 16, true}, // the palette is not judged
        {"grey", "four", 16, true},
        {"mono", "mono-pad8", 8, true}, // the padding moves no row of this width
        {"mono", "mono-pad8", 6, false},
        {"mono-pad16", "mono-pad32", 12, false},
        {"mono", "mono-lsb", 8, false},
        {"i4", "i4-lsb", 16, false},
        {"mono", "i2", 16, false},
        {"mono", "mono-pages", 16, false},
        {"mono-pages", "mono-pages-msb", 16, false},
        {"rgb565le", "rgb565be", 16, false},
        {"rgb565le", "bgr565le", 16, false},
        {"rgb565be", "rgb565be", 22, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameLayout(Format(c.found), Format(c.truth), c.width), c.same) << c.found << " / " << c.truth;
}

// Three targets, one of each size class, in code, with runs of zeros and
// compressed data around them.
Truth SmallTruth()
{
    // One MiB: code up to 4096, zeros up to 8192, compressed data to the end. The font's 1140
    // bytes are 95 glyphs of 12 rows, each 6-pixel row padded to one byte.
    Truth truth;
    truth.size = 1 << 20;
    truth.regions = {
        {0, 4096, "code", 0, 0}, {4096, 4096, "zeros", -1, 0}, {8192, (1 << 20) - 8192, "compressed", 1, 0}};
    truth.targets = {
        {1000, 32, 16, 16, "mono", 16, 1, "icon", 2},           // under 64 bytes
        {5000, 968, 22, 22, "rgb565le", 22, 1, "icon", 3},      // 64 to 1,023
        {20000, 1140, 6, 1140, "mono-pad8", 12, 95, "font", 4}, // 1,024 and more
    };
    return truth;
}

Result At(std::int64_t offset, std::int32_t width, const char* format)
{
    return {offset, width, Format(format), 0.5};
}

TEST(DetectBenchScore, CreditsTheFirstResultAtTheTargetsPeriodAndCountsFragmentsAgainst)
{
    std::vector<Result> results = {
        At(20000, 8, "mono"),     // the font at its period, but 8 pixels of a 6-pixel font: width wrong
        At(20100, 8, "mono"),     // a fragment of the same font
        At(5002, 11, "rgb565le"), // inside the icon at half its period: a miss
        At(100, 16, "mono"),      // code
        At(4500, 8, "mono"),      // zeros
        At(5004, 352, "mono"),    // the icon's period in another format, 4 bytes in: counts, start and format wrong
        At(300000, 4, "four"),    // compressed
    };
    // Fillers inside the code region push the small icon's result down to rank 13.
    while (results.size() < 12)
        results.push_back(At(200, 4, "four"));
    results.push_back(At(1000, 16, "mono")); // rank 13: in the top 50, not the top 10
    const Score score = ScoreResults(SmallTruth(), results);

    // The small icon is found only at rank 13, so it counts in the top 50 but not the top 10; the
    // font and the big icon count in both.
    EXPECT_EQ(score.targets, (std::array<int, sizeClasses>{1, 1, 1}));
    EXPECT_EQ(score.foundInTop10, (std::array<int, sizeClasses>{0, 1, 1}));
    EXPECT_EQ(score.foundInTop50, (std::array<int, sizeClasses>{1, 1, 1}));
    // Hits in the top 10 are the font at 20000 and the result at 5004, whose 352 mono bits match
    // the icon's 22 pixels × 16 bits a row.
    EXPECT_EQ(score.precisionTop10.hits, 2);
    EXPECT_EQ(score.precisionTop10.of, 10);
    EXPECT_EQ(score.precisionTop50.hits, 3);
    EXPECT_EQ(score.precisionTop50.of, 13);
    EXPECT_EQ(score.fragmentsTop50, 1);
    // Starts are exact for the font at 20000 and the small icon at 1000, but the big icon's result
    // begins 4 bytes in.
    EXPECT_EQ(score.startExact.hits, 2);
    EXPECT_EQ(score.startExact.of, 3);
    EXPECT_EQ(score.widthRight.hits, 1); // only the small icon
    EXPECT_EQ(score.formatRight.hits, 1);
    EXPECT_EQ(score.reportedOnce.hits, 1); // the font had a fragment, the big icon a miss inside
    // Of the 8 misses in the top 10, code holds rank 4 and the fillers at ranks 8 to 10; 20100 is
    // the fragment and 5002 the miss inside a target.
    const std::map<std::string, int> misses = {
        {"code", 4}, {"compressed", 1}, {"fragment", 1}, {"target", 1}, {"zeros", 1}};
    EXPECT_EQ(score.missesTop10ByKind, misses);

    // Precision in the top 10 is 2 of 10, in the top 50 3 of 13; only the small icon was reported
    // once, so that figure is 1 of 3.
    const std::map<std::string, double> figures = Figures(score);
    EXPECT_DOUBLE_EQ(figures.at("recall10"), 1.0); // both targets of 64 bytes and more
    EXPECT_DOUBLE_EQ(figures.at("recall50"), 1.0);
    EXPECT_DOUBLE_EQ(figures.at("precision10"), 0.2);
    EXPECT_DOUBLE_EQ(figures.at("precision50"), 3.0 / 13);
    EXPECT_DOUBLE_EQ(figures.at("start"), 2.0 / 3);
    EXPECT_DOUBLE_EQ(figures.at("once"), 1.0 / 3);
}

TEST(DetectBenchScore, LooksAtTheTop50Only)
{
    // Fifty results in code fill the window, so the small icon's result at rank 51 is never seen.
    std::vector<Result> results(50, At(100, 16, "mono"));
    results.push_back(At(1000, 16, "mono"));
    const Score score = ScoreResults(SmallTruth(), results);
    EXPECT_EQ(score.foundInTop50[under64], 0);
    EXPECT_EQ(score.precisionTop50.of, 50);
}

TEST(DetectBenchScore, NoResultsFindNothingAndLeavePrecisionUndefined)
{
    // With nothing to divide by, every figure comes out 0 rather than undefined.
    const Score score = ScoreResults(SmallTruth(), {});
    EXPECT_EQ(score.precisionTop10.of, 0);
    EXPECT_EQ(score.foundInTop50, (std::array<int, sizeClasses>{0, 0, 0}));
    EXPECT_EQ(score.startExact.of, 0);
    // Nothing found is no figure to pass a floor with.
    const std::map<std::string, double> figures = Figures(score);
    EXPECT_DOUBLE_EQ(figures.at("recall50"), 0.0);
    EXPECT_DOUBLE_EQ(figures.at("precision10"), 0.0);
    EXPECT_DOUBLE_EQ(figures.at("width"), 0.0);
}

TEST(DetectBenchScore, SizeClassesSplitAt64And1024Bytes)
{
    // Each bound starts the next class: 64 bytes is no longer under 64.
    EXPECT_EQ(SizeClassOf(63), under64);
    EXPECT_EQ(SizeClassOf(64), under1024);
    EXPECT_EQ(SizeClassOf(1023), under1024);
    EXPECT_EQ(SizeClassOf(1024), from1024);
}

TEST(DetectBenchScore, ReadsDetectsPlainAndJsonLines)
{
    // A plain line is a hex offset, a width, a mode number or format name and a score, and may
    // carry more fields; a JSON line gives its offset in decimal.
    const std::vector<Result> results =
        ParseResults("07D3E1 8 1 0.842\n"
                     "1A2B3C4D5 22 mono-pages 0.5 22 3\n"
                     "{\"offset\": 513, \"offset_hex\": \"000201\", \"width\": 16, \"height\": 16, "
                     "\"format\": \"rgb565be\", \"count\": 1, \"score\": 0.25}\n");
    ASSERT_EQ(results.size(), 3U);
    EXPECT_EQ(results[0].offset, 0x7D3E1);
    EXPECT_EQ(results[0].width, 8);
    EXPECT_EQ(results[0].format, Format("mono"));
    EXPECT_DOUBLE_EQ(results[0].score, 0.842);
    // This offset needs more than 32 bits, so offsets are read as 64-bit.
    EXPECT_EQ(results[1].offset, 0x1A2B3C4D5); // past 4 GiB
    EXPECT_EQ(results[1].format, Format("mono-pages"));
    EXPECT_EQ(results[2].offset, 513);
    EXPECT_EQ(results[2].width, 16);
    EXPECT_EQ(results[2].format, Format("rgb565be"));
    EXPECT_TRUE(ParseResults("").empty());

    // Refused are a line with too few fields, an offset that is not hex, a zero width, mode 9, and
    // a JSON line that has only offset_hex and no offset.
    for (const char* bad : {"07D3E1 8\n", "07D3EX 8 1 0.5\n", "07D3E1 0 1 0.5\n", "07D3E1 8 9 0.5\n",
                            "{\"offset_hex\": \"0001\", \"width\": 8, \"format\": \"mono\"}\n"})
        EXPECT_THROW(ParseResults(bad), std::runtime_error) << bad;
}

TEST(DetectBenchTruth, ReadsWhatItWrites)
{
    Truth truth = SmallTruth();
    truth.seed = 7;
    truth.pool = "unseen";
    truth.dump = "detect-1m-s7-unseen.bin";
    truth.dumpSha256 = std::string(64, 'a');
    // A path holding spaces must come back whole.
    truth.sources = {{std::string(64, 'b'), "/usr/bin/a file with spaces"}, {std::string(64, 'c'), "/usr/bin/x"}};
    std::stringstream text;
    WriteTruth(text, truth);
    const Truth back = ReadTruth(text);
    EXPECT_EQ(back.seed, 7U);
    EXPECT_EQ(back.pool, "unseen");
    EXPECT_EQ(back.dump, truth.dump);
    EXPECT_EQ(back.dumpSha256, truth.dumpSha256);
    EXPECT_EQ(back.size, truth.size);
    ASSERT_EQ(back.targets.size(), 3U);
    EXPECT_EQ(back.targets[2].format, "mono-pad8");
    EXPECT_EQ(back.targets[2].count, 95);
    EXPECT_EQ(back.targets[2].glyphHeight, 12);
    ASSERT_EQ(back.regions.size(), 3U);
    EXPECT_EQ(back.regions[1].kind, "zeros");
    ASSERT_EQ(back.sources.size(), 2U);
    EXPECT_EQ(back.sources[0].path, "/usr/bin/a file with spaces");
}

TEST(DetectBenchTruth, RefusesWhatWouldMiscount)
{
    const std::string head = "bitloom-detect-truth 1\n";
    const char* bad[] = {
        "",                                                                   // not a truth file
        "bitloom-detect-truth 2\n",                                           // a later version
        "target 10 8 8 8 mono 8 1 icon 0\ntarget 12 8 8 8 mono 8 1 icon 0\n", // overlapping targets
        "target 10 0 8 8 mono 8 1 icon 0\n",                                  // an empty target
        "target 10 8 8 8 mono\n",                                             // fields missing
        "source 1 abc /usr/bin/x\n",                                          // a source out of order
        "colour 3\n",                                                         // an unknown line
    };
    for (const char* text : bad) {
        // Every case but the empty text and the version line gets a valid header first, so each
        // one fails for its own fault and not for a missing header.
        std::istringstream in(std::string(text).starts_with("bitloom") || std::string(text).empty() ? text
                                                                                                    : head + text);
        EXPECT_THROW(ReadTruth(in), std::runtime_error) << text;
    }
}

TEST(DetectBenchSha256, KnownDigestsAcrossBlockBoundaries)
{
    // Feeds the text in pieces of the given size, so pieces end at different points against the
    // 64-byte blocks.
    const auto digest = [](const std::string& text, std::size_t piece) {
        Sha256 sha;
        for (std::size_t at = 0; at < text.size(); at += piece)
            sha.Add({reinterpret_cast<const std::uint8_t*>(text.data()) + at, std::min(piece, text.size() - at)});
        return sha.Hex();
    };
    EXPECT_EQ(digest("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A 56-byte message leaves no room in its block for the length, so its padding spills into a
    // second block; pieces of 1, 7 and 64 must all give the same digest.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}})
        EXPECT_EQ(digest(twoBlocks, piece), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes in 4096-byte pieces cover many whole blocks and a partial final one.
    EXPECT_EQ(digest(std::string(1000000, 'a'), 4096),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

} // namespace
} // namespace detectbench
