/*
 * Tests for the pure view arithmetic of the explorer: moving a DumpPlace by bits, changing width,
 * stepping by a layout's rows, pictures and screens, counting a picture's bytes, cycling and
 * flipping formats, sanitizing, and the key table with its commands. Each test builds a view with
 * ViewOf, passes it by value through a free function and checks the returned view, place or count,
 * so no state is shared between cases. Every place change is held to a dump size given with the
 * call.
 */
#include "explorer/ExplorerView.h"

#include "viewer/PixelFormat.h"

#include <gtest/gtest.h>

#include <set>

using namespace bitloom;

namespace {

// Height defaults to 4 and place to DumpPlace{}; zoom and the palette fields keep ExplorerView's
// own defaults, which the Sanitized and ApplyCommand tests below rely on.
ExplorerView ViewOf(std::string format, std::int32_t width, std::int32_t height = 4, DumpPlace place = {})
{
    ExplorerView view;
    view.format = std::move(format);
    view.width = width;
    view.height = height;
    view.place = place;
    return view;
}

} // namespace

TEST(DumpPlace, MovesByBitsAndStaysInsideTheDump)
{
    struct Case {
        DumpPlace from;
        std::int64_t bits;
        std::int64_t size;
        DumpPlace expected;
    };
    // Worked: {2,3} is bit 19, plus 21 gives bit 40, byte 5 bit 0. {9,6} plus 3 is bit 81, past
    // the 80 bits of a 10-byte dump, so it clamps to {10,0}; {0,5} minus 6 is bit -1, clamped to
    // {0,0}. The 64-bit case needs offsets past 32 bits.
    const Case cases[] = {
        {{0, 0}, 1, 10, {0, 1}},
        {{0, 7}, 1, 10, {1, 0}},
        {{1, 0}, -1, 10, {0, 7}},
        {{2, 3}, 21, 10, {5, 0}},
        {{0, 5}, -6, 10, {0, 0}}, // before the start: the start
        {{9, 6}, 3, 10, {10, 0}}, // past the end: the end
        {{9, 6}, 1'000'000, 10, {10, 0}},
        {{12, 4}, 0, 10, {10, 0}},                                   // a place beyond a dump that shrank
        {{5'000'000'000, 0}, -8, 5'368'709'120, {4'999'999'999, 0}}, // 64-bit offsets
        {{3, 0}, 5, 0, {0, 0}},                                      // an empty dump has one place
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddBits(c.from, c.bits, c.size), c.expected)
            << c.from.byte << "." << c.from.bit << " + " << c.bits << " in " << c.size;
}

TEST(ExplorerView, WidthChangesStayBetweenOneAndTheMostAndHalvingRoundsDown)
{
    struct Case {
        std::int32_t width;
        ExplorerView (*change)(ExplorerView);
        std::int32_t expected;
    };
    // Captureless lambdas convert to the plain function pointer the Case field takes, alongside
    // HalveWidth and DoubleWidth.
    const auto plus = [](ExplorerView v) { return WidthBy(v, 1); };
    const auto minus = [](ExplorerView v) { return WidthBy(v, -1); };
    const Case cases[] = {
        {10, plus, 11},
        {10, minus, 9},
        {1, minus, 1},
        {MaxExplorerWidth, plus, MaxExplorerWidth},
        {10, HalveWidth, 5},
        {7, HalveWidth, 3},
        {1, HalveWidth, 1},
        {10, DoubleWidth, 20},
        {40000, DoubleWidth, MaxExplorerWidth},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.change(ViewOf("mono", c.width)).width, c.expected) << c.width;
    // Large steps clamp instead of wrapping: 10 - 100 stops at 1, and 10 + 2'000'000'000 stops at
    // MaxExplorerWidth without overflowing the int32 width.
    EXPECT_EQ(WidthBy(ViewOf("mono", 10), -100).width, 1);
    EXPECT_EQ(WidthBy(ViewOf("mono", 10), 2'000'000'000).width, MaxExplorerWidth);
}

// Each layout's row, picture and screen in bits: rows that follow each other
// bit by bit, padded rows, words, vertical pages of 8 rows, planes.
TEST(ExplorerView, StepsMoveByTheLayoutsRowsPicturesAndScreens)
{
    struct Case {
        const char* format;
        std::int32_t width;
        std::int32_t height;
        std::int64_t row;     // bits
        std::int64_t picture; // bits
        std::int64_t screen;  // bits, for a screen of 20 rows
    };
    // Worked: mono-pages of width 5 steps a row by a page of 8 rows of 5 bytes, 40 bits; a 9-row
    // picture rounds up to 2 pages, 80 bits, and 20 rows hold 2 whole pages, 80 bits.
    // i2-planar-rows of width 10 pads each plane's 10 bits to 16, so two planes make 32 bits a
    // row.
    const Case cases[] = {
        {"mono", 7, 3, 7, 21, 140},
        {"mono-pad16", 12, 3, 16, 48, 320},
        {"four", 5, 2, 10, 20, 200},
        {"i4-lsb", 3, 2, 12, 24, 240},
        {"rgb565le", 10, 2, 160, 320, 3200},
        {"rgb888-pad32", 3, 2, 96, 192, 1920},
        {"mono-pages", 5, 9, 40, 80, 80},       // 20 rows are 2 whole pages
        {"i2-planar-rows", 10, 3, 32, 96, 640}, // a row of each plane, each padded to a byte
        {"i2-planar", 10, 3, 16, 96, 96 * 6},   // a plane's row; a screen is the 6 whole pictures on it
    };
    const std::int64_t size = 1'000'000;
    for (const Case& c : cases) {
        const ExplorerView view = ViewOf(c.format, c.width, c.height, {1000, 0});
        const std::int64_t at = BitsOf(view.place);
        // Returns the signed bit distance from byte 1000; the dump of 1'000'000 bytes is far
        // enough away on both sides that no step here clamps.
        const auto moved = [&](ExplorerStep step, bool forward) {
            return BitsOf(StepBy(view, step, forward, size, 20).place) - at;
        };
        EXPECT_EQ(moved(ExplorerStep::row, true), c.row) << c.format;
        EXPECT_EQ(moved(ExplorerStep::row, false), -c.row) << c.format;
        EXPECT_EQ(moved(ExplorerStep::picture, true), c.picture) << c.format;
        EXPECT_EQ(moved(ExplorerStep::screen, true), c.screen) << c.format;
        EXPECT_EQ(moved(ExplorerStep::screen, false), -c.screen) << c.format;
        EXPECT_EQ(moved(ExplorerStep::bit, true), 1) << c.format;
        EXPECT_EQ(moved(ExplorerStep::byte, false), -8) << c.format;
    }
    // Held to the dump both ways.
    const ExplorerView nearStart = ViewOf("rgb565le", 10, 2, {3, 0});
    // Only 24 bits lie before byte 3, less than the 160-bit row of rgb565le at width 10, so the
    // step stops at the start.
    EXPECT_EQ(StepBy(nearStart, ExplorerStep::row, false, size, 20).place, (DumpPlace{0, 0}));
    // A 320-bit picture from 3 bytes before the end clamps to the end place {size, 0}.
    const ExplorerView nearEnd = ViewOf("rgb565le", 10, 2, {size - 3, 0});
    EXPECT_EQ(StepBy(nearEnd, ExplorerStep::picture, true, size, 20).place, (DumpPlace{size, 0}));
    // A screen shorter than a band still moves a band.
    EXPECT_EQ(BitsOf(StepBy(ViewOf("mono-pages", 5, 9), ExplorerStep::screen, true, size, 3).place), 40);
}

TEST(ExplorerView, PictureBytesAreTheCodecsBytesOfOnePicture)
{
    // mono 7 x 3 is 21 bits, rounded up to 3 bytes; mono-pages 5 x 9 takes 2 pages of 5 bytes;
    // i2-planar 10 x 3 is 2 planes of 3 rows of 2 padded bytes, 12.
    EXPECT_EQ(PictureByteCount(ViewOf("mono", 7, 3)), 3); // 21 bits
    EXPECT_EQ(PictureByteCount(ViewOf("rgb565le", 10, 2)), 40);
    EXPECT_EQ(PictureByteCount(ViewOf("mono-pages", 5, 9)), 10);
    EXPECT_EQ(PictureByteCount(ViewOf("i2-planar", 10, 3)), 12);
}

TEST(ExplorerView, NextFormatFollowsTheTableRoundAndKeepsPaddingWhereItFits)
{
    const auto table = PixelFormatTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string name(table[i].name);
        const std::string next(table[(i + 1) % table.size()].name);
        // Adding table.size() before subtracting 1 keeps the unsigned index from wrapping below
        // zero at i = 0.
        const std::string previous(table[(i + table.size() - 1) % table.size()].name);
        EXPECT_EQ(NextFormat(ViewOf(name, 8), true).format, next) << name;
        EXPECT_EQ(NextFormat(ViewOf(name, 8), false).format, previous) << name;
    }
    // An alias counts as its row.
    EXPECT_EQ(NextFormat(ViewOf("rgb555le", 8), true).format, NextFormat(ViewOf("xrgb1555le", 8), true).format);
    // The padding suffix survives the move to a format that takes it; the page layout takes none,
    // so mono-lsb-pad16 gives plain mono-pages.
    EXPECT_EQ(NextFormat(ViewOf("mono-pad16", 8), true).format, "four-pad16");
    EXPECT_EQ(NextFormat(ViewOf("mono-lsb-pad16", 8), true).format, "mono-pages"); // pages take none
    // An unknown name starts the cycle at the table's first row going forward and its last going
    // back.
    EXPECT_EQ(NextFormat(ViewOf("nonsense", 8), true).format, std::string(table.front().name));
    EXPECT_EQ(NextFormat(ViewOf("nonsense", 8), false).format, std::string(table.back().name));
}

TEST(ExplorerView, FlippingTheBitOrderGivesTheTwinFormatOrNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"mono", "mono-lsb"},
        {"mono-lsb", "mono"},
        {"i2", "i2-lsb"},
        {"i4-lsb", "i4"},
        {"mono-pages", "mono-pages-msb"},
        {"mono-pages-msb", "mono-pages"},
        {"rgb565le", "rgb565be"},
        {"rgb565be", "rgb565le"},
        {"argb8888le", "argb8888be"},
        {"rgb555le", "xrgb1555be"},
        {"mono-pad16", "mono-lsb-pad16"},
        {"four", "four"}, // the viewer's modes have no twin
        {"grey", "grey"},
        {"i8", "i8"},
        {"rgb888", "rgb888"},
        {"i2-planar", "i2-planar"},
        {"nonsense", "nonsense"},
    };
    for (const auto& [from, to] : cases) {
        // Only the format changes: the place {5,3} must come through as it was, in every case
        // including the ones with no twin.
        const ExplorerView flipped = FlipBitOrder(ViewOf(from, 8, 4, {5, 3}));
        EXPECT_EQ(flipped.format, to) << from;
        EXPECT_EQ(flipped.place, (DumpPlace{5, 3})) << from;
    }
}

TEST(ExplorerView, SanitizedBringsEveryFieldInsideItsBounds)
{
    ExplorerView wild;
    wild.format = "nonsense";
    wild.width = 0;
    wild.height = -5;
    wild.zoom = 99;
    wild.place = {500, 2};
    wild.paletteOffset = -7;
    wild.paletteFormat = "nonsense";
    // With a dump of 100 bytes, the place {500,2} clamps to {100,0}, width and height rise to 1,
    // zoom drops to MaxZoom, a negative palette offset becomes -1 and an unknown palette format
    // returns to the default.
    const ExplorerView sane = Sanitized(wild, 100);
    EXPECT_EQ(sane.format, "mono");
    EXPECT_EQ(sane.width, 1);
    EXPECT_EQ(sane.height, 1);
    EXPECT_EQ(sane.zoom, MaxZoom);
    EXPECT_EQ(sane.place, (DumpPlace{100, 0}));
    EXPECT_EQ(sane.paletteOffset, -1);
    EXPECT_EQ(sane.paletteFormat, ExplorerView{}.paletteFormat);
    const ExplorerView fine = ViewOf("rgb565le-pad32", 33, 9, {7, 1});
    // A view already inside every bound comes back equal, so Sanitized can be applied more than
    // once.
    EXPECT_EQ(Sanitized(fine, 100), fine);
}

TEST(ExplorerView, TakesPaletteOnlyForIndexedFormats)
{
    EXPECT_TRUE(TakesPalette(ViewOf("i4", 8)));
    EXPECT_TRUE(TakesPalette(ViewOf("mono-pages", 8)));
    EXPECT_FALSE(TakesPalette(ViewOf("rgb565le", 8)));
    EXPECT_FALSE(TakesPalette(ViewOf("nonsense", 8)));
}

TEST(ExplorerKeys, EveryCommandHasAKeyAndNoKeyTwoCommands)
{
    std::set<ExplorerCommand> commands;
    std::set<std::string_view> keys;
    for (const ExplorerKey& key : ExplorerKeyTable()) {
        commands.insert(key.command);
        EXPECT_TRUE(keys.insert(key.key).second) << key.key;
        EXPECT_FALSE(key.help.empty()) << key.key;
    }
    // The count matches only if the ExplorerCommand values run from 0 with help as the last, so
    // each one appears in the table.
    EXPECT_EQ(commands.size(), static_cast<std::size_t>(ExplorerCommand::help) + 1);
}

TEST(ExplorerKeys, CommandsChangeTheViewAsTheirStepsDo)
{
    const std::int64_t size = 100'000;
    // At width 16 a row is 2 bytes: a screen of 10 rows moves 20 bytes to 1020, a picture of 8
    // rows 16 bytes back to 984, and a bit back from byte 1000 lands on 999.7.
    const ExplorerView view = ViewOf("mono", 16, 8, {1000, 0});
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::widthPlus, size, 10).width, 17);
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::widthHalve, size, 10).width, 8);
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::screenForward, size, 10).place, (DumpPlace{1020, 0}));
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::pictureBack, size, 10).place, (DumpPlace{984, 0}));
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::bitBack, size, 10).place, (DumpPlace{999, 7}));
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::dumpStart, size, 10).place, (DumpPlace{0, 0}));
    // The end shows its last screen, not nothing.
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::dumpEnd, size, 10).place, (DumpPlace{size - 20, 0}));
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::flipBitOrder, size, 10).format, "mono-lsb");
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::zoomIn, size, 10).zoom, 2);
    // Zooming out from the default zoom of 1 stays at 1.
    EXPECT_EQ(ApplyCommand(view, ExplorerCommand::zoomOut, size, 10).zoom, 1);
    // These commands are handled by the window, so ApplyCommand hands back the view unchanged.
    for (const ExplorerCommand windowOwn :
         {ExplorerCommand::nextData, ExplorerCommand::goToAddress, ExplorerCommand::addBookmark, ExplorerCommand::help})
        EXPECT_EQ(ApplyCommand(view, windowOwn, size, 10), view);
}
