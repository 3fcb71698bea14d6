/*
 * Checks how a window of a flash dump file is read into and written back from a ViewState. The
 * window spans RowBits times RowCount bytes and starts at BaseOffset plus the offset passed to
 * ReadWindow; for WriteWindow it starts at BaseOffset plus StepOffset. ErrorOf catches each
 * failure as its message text, and returns "no error" when nothing was thrown. The tests cover
 * partial reads, empty or negative windows, buffer growth and its limit, and writes that must
 * touch only the window's bytes.
 */
#include "viewer/FlashWindow.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace bitloom;
using ::testing::ElementsAre;

namespace {

// Sets only the path and the two geometry fields; every other field keeps its default, including a
// WindowBuffer of InitialWindowBytes entries.
ViewState StateFor(const std::filesystem::path& path, std::int32_t rowBits, std::int32_t rowCount)
{
    ViewState s;
    s.FlashPath = path;
    s.RowBits = rowBits;
    s.RowCount = rowCount;
    return s;
}

} // namespace

TEST(FlashWindow, ReadsRowBitsTimesRowCountBytesAtBasePlusOffset)
{
    TempDir dir;
    WriteBytes(dir / "d.bin", CountingBytes(64));
    ViewState s = StateFor(dir / "d.bin", 3, 2); // a window of 6 bytes
    s.BaseOffset = 10;
    // Offset 4 on base 10 starts the read at byte 14, so bytes 14 to 19 fill the first six entries
    // and the seventh stays 0.
    ReadWindow(s, 4);
    EXPECT_THAT(std::vector(s.WindowBuffer.begin(), s.WindowBuffer.begin() + 7),
                ElementsAre(14, 15, 16, 17, 18, 19, 0));
}

TEST(FlashWindow, FailedReadsLeaveTheBytesGotBeforeTheFailure)
{
    TempDir dir;
    WriteBytes(dir / "d.bin", CountingBytes(8));
    ViewState s = StateFor(dir / "d.bin", 4, 1);
    // The 8-byte file holds only bytes 6 and 7 of the 4-byte window at offset 6. Those two land in
    // the buffer before the failure, and the rest stays 0.
    EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 6); }), "Read beyond end of file");
    EXPECT_THAT(std::vector(s.WindowBuffer.begin(), s.WindowBuffer.begin() + 4), ElementsAre(6, 7, 0, 0));
    EXPECT_EQ(ErrorOf([&] { ReadWindow(s, -1); }), "I/O error 131");
    s.FlashPath = dir / "gone.bin";
    EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 0); }), "File not found");
}

TEST(FlashWindow, NoBytesAreReadForAnEmptyOrNegativeWindow)
{
    TempDir dir;
    WriteBytes(dir / "empty.bin", {});
    // These windows come to 0, 0 and -24 bytes. None of them reads or writes, so even an empty
    // file gives no error and stays empty.
    for (auto [rowBits, rowCount] : {std::pair{0, 0}, std::pair{8, 0}, std::pair{-8, 3}}) {
        ViewState s = StateFor(dir / "empty.bin", rowBits, rowCount);
        EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 0); }), "no error");
        EXPECT_EQ(ErrorOf([&] { WriteWindow(s); }), "no error");
    }
    EXPECT_EQ(ReadBytes(dir / "empty.bin").size(), 0u);
}

TEST(FlashWindow, AWindowOfTheLargestPictureIsEightTimesItsBytes)
{
    TempDir dir;
    WriteBytes(dir / "d.bin", CountingBytes(23679));
    // 128 times 185 is 23680 bytes, eight times the 2960 bytes that 128 bits by 185 rows fill. A
    // file one byte shorter fails the read.
    ViewState s = StateFor(dir / "d.bin", 128, 185);
    EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 0); }), "Read beyond end of file");
    WriteBytes(dir / "d.bin", CountingBytes(23680));
    EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 0); }), "no error");
}

TEST(FlashWindow, WindowsBeyondTheBufferGrowItUpToALimit)
{
    TempDir dir;
    WriteBytes(dir / "d.bin", CountingBytes(300000));
    // The buffer grows to hold all 299,700 bytes, and the last one reads back as the low 8 bits of
    // its position.
    ViewState s = StateFor(dir / "d.bin", 1998, 150); // 299,700 bytes
    ReadWindow(s, 0);
    EXPECT_EQ(s.WindowBuffer[299699], static_cast<std::uint8_t>(299699));

    // 65536 times 1025 is 67,174,400 bytes, past the growth limit. The read is refused and the
    // buffer keeps its starting size.
    ViewState huge = StateFor(dir / "d.bin", 65536, 1025);
    EXPECT_EQ(ErrorOf([&] { ReadWindow(huge, 0); }), "Picture window too large");
    EXPECT_EQ(huge.WindowBuffer.size(), InitialWindowBytes);
}

TEST(FlashWindow, SaveWritesExactlyTheWindowAndNothingElse)
{
    TempDir dir;
    WriteBytes(dir / "d.bin", std::vector<std::uint8_t>(16, 0));
    ViewState s = StateFor(dir / "d.bin", 2, 2);
    s.BaseOffset = 5;
    s.StepOffset = 3;
    ReadWindow(s, s.StepOffset);
    // The paste covers 5 bytes, but the save still writes only the 4 window bytes at base 5 plus
    // step 3. So buffer[0] lands at byte 8, buffer[3] at byte 11, and buffer[4] nowhere.
    NotePaste(s, 5); // a paste over the window and one byte past it
    s.WindowBuffer[0] = 1;
    s.WindowBuffer[3] = 4;
    s.WindowBuffer[4] = 5; // beyond the window
    WriteWindow(s);
    EXPECT_THAT(ReadBytes(dir / "d.bin"), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0));
}

TEST(FlashWindow, SaveRefusesAWindowReachingPastTheEndOrBelowZero)
{
    TempDir dir;
    WriteBytes(dir / "d.bin", std::vector<std::uint8_t>(8, 0));
    ViewState s = StateFor(dir / "d.bin", 4, 1);
    // A buffer of 0xFF would show any byte written. The window of bytes 5 to 8 ends past the
    // 8-byte file and one at -1 starts below zero, and both refusals leave the file all zero.
    s.WindowBuffer.assign(InitialWindowBytes, 0xFF);
    s.StepOffset = 5;
    EXPECT_EQ(ErrorOf([&] { WriteWindow(s); }), "Write beyond end of file");
    s.StepOffset = -1;
    EXPECT_EQ(ErrorOf([&] { WriteWindow(s); }), "I/O error 131");
    EXPECT_EQ(ReadBytes(dir / "d.bin"), std::vector<std::uint8_t>(8, 0));
}
