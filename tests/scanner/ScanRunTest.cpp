/*
 * Checks the scan-run helpers: which step a direction and method pair selects, whether an address
 * may still go on between ScanStart and ScanStop, where a run begins, and how an address label
 * reads back as a signed 32-bit number.
 */
#include "scanner/ScanRun.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

using namespace bitloom;

TEST(ScanRun, StepByDirectionAndMethod)
{
    struct Case {
        std::int32_t direction;
        std::int32_t method;
        std::optional<Step> step;
    };
    // Direction 0 runs forward and 1 backward, and methods 0 to 3 step by picture pair, picture,
    // row or byte; any other value of either gives no step.
    const Case cases[] = {
        {0, 0, Step::PicturePairForward},
        {0, 1, Step::PictureForward},
        {0, 2, Step::RowForward},
        {0, 3, Step::ByteForward},
        {1, 0, Step::PicturePairBackward},
        {1, 1, Step::PictureBackward},
        {1, 2, Step::RowBackward},
        {1, 3, Step::ByteBackward},
        {0, 4, std::nullopt},
        {0, -1, std::nullopt},
        {1, 7, std::nullopt},
        {-1, 2, std::nullopt},
        {2, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanStepFor(c.direction, c.method), c.step) << c.direction << "/" << c.method;
}

TEST(ScanRun, ContinuesStrictlyInsideTheRange)
{
    struct Case {
        std::int32_t direction;
        std::int32_t address;
        bool goOn;
    };
    ScanSettings s;
    s.ScanStart = -4;
    s.ScanStop = 16;
    // Forward stops once the address reaches ScanStop and backward once it falls to ScanStart,
    // while an address beyond the far end, such as -5 forward, still goes on; directions other
    // than 0 and 1 never do.
    const Case cases[] = {
        {0, 15, true},  {0, 16, false}, {0, 17, false}, {0, -5, true},        {0, INT32_MIN, true}, {1, -3, true},
        {1, -4, false}, {1, -5, false}, {1, 16, true},  {1, INT32_MAX, true}, {-1, 0, false},       {2, 0, false},
    };
    for (const Case& c : cases) {
        s.ScanDirection = c.direction;
        EXPECT_EQ(ScanMayContinue(c.address, s), c.goOn) << c.direction << " at " << c.address;
    }
}

TEST(ScanRun, StartsAtTheRangeEndOfItsDirection)
{
    ScanSettings s;
    s.ScanStart = 5;
    s.ScanStop = 9;
    s.ScanDirection = 0;
    EXPECT_EQ(ScanStartOffset(s), 5);
    s.ScanDirection = 1;
    EXPECT_EQ(ScanStartOffset(s), 9);
    s.ScanDirection = -1;
    EXPECT_EQ(ScanStartOffset(s), std::nullopt);
}

TEST(ScanRun, ReadsTheAddressLabelBack)
{
    EXPECT_EQ(ScanAddressFromLabel("000000"), 0);
    // The label is hexadecimal: 0x0B5626 is 742950, and FFFFFFF8 wraps to -8 as a 32-bit value.
    EXPECT_EQ(ScanAddressFromLabel("0B5626"), 742950);
    EXPECT_EQ(ScanAddressFromLabel("FFFFFFF8"), -8);
    EXPECT_THROW(ScanAddressFromLabel(""), Error);
}
