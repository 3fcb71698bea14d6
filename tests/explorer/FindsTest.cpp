// The explorer's list of finds and the catalogue's marks on the strip.

#include "explorer/Finds.h"
#include "catalogue/CatalogueFiles.h"
#include "catalogue/PictureDescription.h"

#include <gtest/gtest.h>

using namespace bitloom;

namespace {

DetectedPicture Find(std::int64_t offset, std::int32_t width, const char* format, double score)
{
    DetectedPicture p;
    p.offset = offset;
    p.width = width;
    p.height = 16;
    p.format = format;
    p.bytes = 64;
    p.score = score;
    return p;
}

std::vector<std::pair<std::int64_t, double>> PlacesAndScores(const std::vector<DetectedPicture>& finds)
{
    std::vector<std::pair<std::int64_t, double>> out;
    for (const DetectedPicture& f : finds)
        out.emplace_back(f.offset, f.score);
    return out;
}

} // namespace

TEST(MergeFinds, OnePictureFoundTwiceIsKeptOnceAtItsBestAndTheListIsBestFirst)
{
    using Places = std::vector<std::pair<std::int64_t, double>>;
    struct Case {
        const char* what;
        std::vector<DetectedPicture> kept, found;
        Places expected;
    } const cases[] = {
        {"a better overlapping find replaces the kept one",
         {Find(100, 16, "mono", 0.5)},
         {Find(132, 16, "mono", 0.8)},
         {{132, 0.8}}},
        {"a worse overlapping find is dropped",
         {Find(100, 16, "mono", 0.5)},
         {Find(132, 16, "mono", 0.3)},
         {{100, 0.5}}},
        {"another width at the same place is another picture",
         {Find(100, 16, "mono", 0.5)},
         {Find(100, 24, "mono", 0.6)},
         {{100, 0.6}, {100, 0.5}}},
        {"another format at the same place is another picture",
         {Find(100, 16, "mono", 0.5)},
         {Find(100, 16, "i2", 0.4)},
         {{100, 0.5}, {100, 0.4}}},
        {"a find that begins where the kept one ends does not overlap it",
         {Find(100, 16, "mono", 0.5)},
         {Find(164, 16, "mono", 0.9)},
         {{164, 0.9}, {100, 0.5}}},
        {"finds of one piece are merged among themselves too",
         {},
         {Find(0, 8, "mono", 0.2), Find(10, 8, "mono", 0.7), Find(500, 8, "mono", 0.4)},
         {{10, 0.7}, {500, 0.4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DetectedPicture> best = c.kept;
        MergeFinds(best, c.found, 40);
        EXPECT_EQ(PlacesAndScores(best), c.expected);
    }

    // At most `most`, the best of them, whatever order they came in.
    std::vector<DetectedPicture> best;
    std::vector<double> scores;
    for (int piece = 0; piece < 5; ++piece) {
        std::vector<DetectedPicture> found;
        for (int i = 0; i < 10; ++i) {
            scores.push_back(((piece * 7 + i * 3) % 50) / 50.0);
            found.push_back(Find((piece * 10 + i) * 1000, 8, "mono", scores.back()));
        }
        MergeFinds(best, found, 6);
        ASSERT_LE(best.size(), 6u);
    }
    std::sort(scores.rbegin(), scores.rend());
    scores.resize(6);
    std::vector<double> kept;
    for (const DetectedPicture& f : best)
        kept.push_back(f.score);
    EXPECT_EQ(kept, scores);
}

TEST(CataloguePictureSpans, EveryDescribedPictureAndNothingElse)
{
    TempDir dir;
    const auto menu = CatalogueRoot(dir.Path());
    std::filesystem::create_directories(menu / "Шрифты" / "Мелкий");
    // 16 x 8 mono: 16 bytes; 4 x 2 in RGB565: 16 bytes, its format key winning over the mode.
    WriteDescriptionLines(menu / "logo.txt", {"Width=16", "Height=8", "Offs=256", "Bppc=1"});
    WriteDescriptionLines(menu / "Шрифты" / "Мелкий" / "a.txt",
                          {"Width=4", "Height=2", "Offs=512", "Bppc=0", "Format=rgb565le"});
    // Passed over: an unknown format, a mode without a format, no size, a size
    // past the explorer's, a place before the dump, a file that is no description.
    WriteDescriptionLines(menu / "unknown.txt", {"Width=8", "Height=8", "Offs=0", "Format=rgb999"});
    WriteDescriptionLines(menu / "mode.txt", {"Width=8", "Height=8", "Offs=0", "Bppc=7"});
    WriteDescriptionLines(menu / "nosize.txt", {"Width=0", "Height=8", "Offs=0", "Bppc=1"});
    WriteDescriptionLines(menu / "huge.txt", {"Width=70000", "Height=8", "Offs=0", "Bppc=1"});
    WriteDescriptionLines(menu / "before.txt", {"Width=8", "Height=8", "Offs=-16", "Bppc=1"});
    WriteDescriptionLines(menu / "notes.ini", {"Width=8", "Height=8", "Offs=0", "Bppc=1"});

    auto spans = CataloguePictureSpans(dir.Path(), {});
    std::sort(spans.begin(), spans.end());
    using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(spans, (Spans{{256, 272}, {512, 528}}));

    // No catalogue, or a stop asked for before the walk: nothing, and no error.
    EXPECT_TRUE(CataloguePictureSpans(dir / "elsewhere", {}).empty());
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(CataloguePictureSpans(dir.Path(), stop.get_token()).empty());
}
