/*
 * Checks the viewer's geometry arithmetic on ViewState. ApplySizesTo parses three size texts into
 * RowBits, PictureBits and RowCount, and doubles the two widths in colour modes 2 and 3.
 * WindowLength, WindowAddress and StepAmount then derive byte counts and offsets from those
 * fields, with 32-bit products and sums that wrap.
 */
#include "viewer/Geometry.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

using namespace bitloom;

TEST(ApplySizes, WidthsAreDoubledIntoBitsInTheTwoBitModes)
{
    struct Case {
        std::int32_t mode;
        std::int32_t rowBits, pictureBits, rowCount;
    };
    // Modes 2 and 3 turn typed widths 24 and 16 into 48 and 32, while modes 0, 1 and 4 keep them
    // as typed. The row count is never doubled.
    const Case cases[] = {{1, 24, 16, 10}, {2, 48, 32, 10}, {3, 48, 32, 10}, {0, 24, 16, 10}, {4, 24, 16, 10}};
    for (const auto& c : cases) {
        ViewState s;
        s.ColorMode = c.mode;
        ApplySizesTo(s, {"24", "16", "10"});
        EXPECT_EQ(s.RowBits, c.rowBits) << c.mode;
        EXPECT_EQ(s.PictureBits, c.pictureBits) << c.mode;
        EXPECT_EQ(s.RowCount, c.rowCount) << c.mode;
    }
}

TEST(ApplySizes, ABadTextStopsThereAndEarlierFieldsKeepTheirNewValues)
{
    ViewState s;
    s.ColorMode = 2;
    s.RowBits = 1;
    s.PictureBits = 2;
    s.RowCount = 3;
    // Texts are parsed in order and doubling comes only after all three parse. So the failing
    // second text leaves RowBits at the undoubled 10 and the later fields untouched.
    EXPECT_THROW(ApplySizesTo(s, {"10", "abc", "5"}), Error);
    EXPECT_EQ(s.RowBits, 10); // read but not yet doubled
    EXPECT_EQ(s.PictureBits, 2);
    EXPECT_EQ(s.RowCount, 3);

    try {
        // An empty text is rejected as well, and the error message quotes it.
        ApplySizesTo(s, {"", "1", "1"});
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

TEST(ApplySizes, LargestTypedSizesWrapWithoutOverflow)
{
    ViewState s;
    s.ColorMode = 2;
    ApplySizesTo(s, {"999", "999", "999"});
    EXPECT_EQ(s.RowBits, 1998);
    EXPECT_EQ(WindowLength(s), 1998 * 999);
    s.RowBits = INT32_MAX;
    s.RowCount = 2;
    // INT32_MAX times 2 wraps to -2 instead of growing past 32 bits, and base INT32_MAX plus
    // offset 1 wraps to INT32_MIN.
    EXPECT_EQ(WindowLength(s), -2);
    s.BaseOffset = INT32_MAX;
    EXPECT_EQ(WindowAddress(s, 1), INT32_MIN);
}

TEST(StepAmount, EachButtonMovesByItsShareOfTheAppliedGeometry)
{
    struct Case {
        std::int32_t rowBits, rowCount;
        Step step;
        std::int64_t amount;
    };
    constexpr std::int32_t Half = 0x40000000; // Half x 2 wraps to INT32_MIN, x 4 to 0
    const Case cases[] = {
        {16, 16, Step::PictureForward, 32},
        {16, 16, Step::PictureBackward, -32},
        {16, 16, Step::PicturePairForward, 64},
        {16, 16, Step::PicturePairBackward, -64},
        {4, 3, Step::PictureForward, 1}, // 12 bits: whole bytes only
        {3, 3, Step::PicturePairForward, 2},
        {3, 3, Step::PicturePairBackward, -2},
        {12, 1, Step::RowForward, 1},
        {12, 1, Step::RowBackward, -1},
        {4, 1, Step::RowForward, 0},
        {-12, 1, Step::RowForward, -1}, // toward zero, not down
        {-12, 1, Step::RowBackward, 1},
        {8, 8, Step::ByteForward, 1},
        {8, 8, Step::ByteBackward, -1},
        {0, 0, Step::ByteForward, 1},
        {Half, 2, Step::PictureForward, -268435456},
        {Half, 2, Step::PictureBackward, 268435456},
        {Half, 2, Step::PicturePairForward, 0},
    };
    // Products wrap in 32 bits, then are divided by 8 with truncation toward zero. For example,
    // 16x16 is 256 bits or 32 bytes, 4x3 is 12 bits or 1 byte, and a row of -12 is -1. Pair steps
    // double the product before dividing, so Half x 4 wraps to 0. Byte steps move one byte even
    // for a 0 by 0 geometry.
    for (const Case& c : cases) {
        ViewState s;
        s.RowBits = c.rowBits;
        s.RowCount = c.rowCount;
        EXPECT_EQ(StepAmount(s, c.step), c.amount) << c.rowBits << "x" << c.rowCount << " step " << int(c.step);
    }
}
