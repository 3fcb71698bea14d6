/*
 * Checks MainWindowHandOver, which turns an explorer view into sizes for the main window or into a
 * refusal carrying one message. Each case sets the format, width, height and place of a fresh
 * view. A zero mode marks a case that must be refused with exactly the listed message. Any other
 * mode must be accepted, with that colour mode in the sizes.
 */
#include "explorer/HandOver.h"

#include "platform/Messages.h"

#include <gtest/gtest.h>

using namespace bitloom;

TEST(HandOver, TheViewersThreeFormatsThatFitGoToTheMainWindow)
{
    struct Case {
        const char* format;
        std::int32_t width;
        std::int32_t height;
        DumpPlace place;
        std::int32_t mode; // 0: refused
        std::string_view why;
    };
    // The accepted rows mark the bounds. Widths up to 128 and heights up to 185 pass, while 129
    // and 186 are refused. A byte place of 0x7FFFFFFF passes and 0x80000000 is refused. A nonzero
    // second part of the place is refused. "MONO" is accepted like "mono", so the format match
    // ignores case.
    const Case cases[] = {
        {"mono", 16, 16, {0x44000, 0}, 1, {}},
        {"four", 128, 185, {0x10, 0}, 2, {}},
        {"grey", 1, 1, {0x7FFFFFFF, 0}, 3, {}},
        {"MONO", 8, 8, {0, 0}, 1, {}},
        {"mono-lsb", 16, 16, {0, 0}, 0, msg::HandOverFormat},
        {"mono-pad16", 12, 16, {0, 0}, 0, msg::HandOverFormat},
        {"i2", 16, 16, {0, 0}, 0, msg::HandOverFormat},
        {"rgb565le", 32, 32, {0, 0}, 0, msg::HandOverFormat},
        {"mono", 129, 16, {0, 0}, 0, msg::HandOverTooWide},
        {"grey", 64, 186, {0, 0}, 0, msg::HandOverTooTall},
        {"mono", 16, 16, {0, 3}, 0, msg::HandOverNotByte},
        {"four", 16, 16, {0x80000000, 0}, 0, msg::HandOverTooFar},
        {"four", 200, 300, {0x80000000, 5}, 0, msg::HandOverTooWide}, // the first reason only
    };
    for (const Case& c : cases) {
        ExplorerView view;
        view.format = c.format;
        view.width = c.width;
        view.height = c.height;
        view.place = c.place;
        const HandOver handOver = MainWindowHandOver(view);
        // On a refusal only the missing sizes and the message are checked.
        if (c.mode == 0) {
            EXPECT_FALSE(handOver.sizes) << c.format;
            EXPECT_EQ(handOver.whyNot, c.why) << c.format;
            continue;
        }
        // whyNot is streamed here so that an unexpected refusal shows its reason.
        ASSERT_TRUE(handOver.sizes) << c.format << ": " << handOver.whyNot;
        EXPECT_TRUE(handOver.whyNot.empty());
        EXPECT_EQ(handOver.sizes->offset, c.place.byte);
        EXPECT_EQ(handOver.sizes->width, c.width);
        EXPECT_EQ(handOver.sizes->pictureWidth, c.width); // no margin
        EXPECT_EQ(handOver.sizes->height, c.height);
        EXPECT_EQ(handOver.sizes->colorMode, c.mode);
    }
}
