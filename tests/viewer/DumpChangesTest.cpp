// The dump is opened afresh by every command, so another program may have
// removed, shortened, lengthened or replaced it since the last one. Each
// command then fails with the user's text and leaves the disk as it found it,
// or works on the file as it is now.

#include "support/ErrorOf.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "viewer/FlashWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace bitloom;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr std::int32_t WindowBytes = 16;

// A view of d.bin with a window of 16 bytes at 1000, read once, as after Open and a step.
ViewState OpenedView(const TempDir& dir)
{
    WriteBytes(dir / "d.bin", CountingBytes(4096));
    ViewState s;
    s.FlashPath = dir / "d.bin";
    s.FlashSize = 4096;
    s.RowBits = WindowBytes;
    s.RowCount = 1;
    s.BaseOffset = 1000;
    ReadWindow(s, 0);
    return s;
}

std::vector<std::uint8_t> Window(const ViewState& s)
{
    return {s.WindowBuffer.begin(), s.WindowBuffer.begin() + WindowBytes};
}

std::vector<std::uint8_t> Counting(std::size_t from, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
}

struct Change {
    const char* what;
    std::function<void(const TempDir&)> make;
    const char* readError; // the next step's read
    const char* saveError; // Save
    const char* copyError; // Save as to another name
};

const Change Changes[] = {
    {"removed", [](const TempDir& d) { std::filesystem::remove(d / "d.bin"); }, "File not found", "File not found",
     "File not found"},
    {"shortened to end inside the window", [](const TempDir& d) { std::filesystem::resize_file(d / "d.bin", 1008); },
     "Read beyond end of file", "Write beyond end of file", "Write beyond end of file"},
    {"shortened to nothing", [](const TempDir& d) { std::filesystem::resize_file(d / "d.bin", 0); },
     "Read beyond end of file", "Write beyond end of file", "Write beyond end of file"},
    {"replaced by a folder",
     [](const TempDir& d) {
         std::filesystem::remove(d / "d.bin");
         std::filesystem::create_directory(d / "d.bin");
     },
     "File access denied", "File access denied", "File access denied"},
    {"made read-only",
     [](const TempDir& d) { std::filesystem::permissions(d / "d.bin", std::filesystem::perms(0444)); },
     "File access denied", "File access denied", "File access denied"},
};

} // namespace

TEST(DumpChanges, EachCommandAfterAChangeFailsWithItsTextAndLeavesTheDiskAsItFoundIt)
{
    for (const Change& change : Changes) {
        SCOPED_TRACE(change.what);
        TempDir dir;
        ViewState s = OpenedView(dir);
        change.make(dir);
        const auto names = FolderNames(dir.Path());
        const auto bytes =
            std::filesystem::is_regular_file(dir / "d.bin") ? ReadBytes(dir / "d.bin") : std::vector<std::uint8_t>();

        EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 0); }), change.readError);
        EXPECT_EQ(ErrorOf([&] { WriteWindow(s); }), change.saveError);
        const ViewState before = s;
        EXPECT_EQ(ErrorOf([&] { SaveWindowAs(s, dir / "copy.bin"); }), change.copyError);

        EXPECT_EQ(FolderNames(dir.Path()), names); // nothing made, nothing left beside it
        if (std::filesystem::is_regular_file(dir / "d.bin")) {
            EXPECT_EQ(ReadBytes(dir / "d.bin"), bytes); // never lengthened, never written
        }
        EXPECT_EQ(s.FlashPath, before.FlashPath);
        EXPECT_EQ(s.FlashSize, before.FlashSize);
    }
}

TEST(DumpChanges, AShortenedDumpStillGivesTheBytesBeforeItsNewEnd)
{
    TempDir dir;
    ViewState s = OpenedView(dir);
    std::filesystem::resize_file(dir / "d.bin", 1004);
    EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 0); }), "Read beyond end of file");
    // The four bytes still there are read; the rest of the window keeps the last read.
    EXPECT_THAT(Window(s), ElementsAreArray(Counting(1000, WindowBytes)));
    std::filesystem::resize_file(dir / "d.bin", 0);
    WriteBytes(dir / "d.bin", std::vector<std::uint8_t>(1004, 0x77));
    EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 0); }), "Read beyond end of file");
    EXPECT_THAT(std::vector<std::uint8_t>(s.WindowBuffer.begin(), s.WindowBuffer.begin() + 5),
                ElementsAre(0x77, 0x77, 0x77, 0x77, static_cast<std::uint8_t>(1004)));
}

TEST(DumpChanges, ALengthenedDumpIsReadAndWrittenAsItIsNow)
{
    TempDir dir;
    ViewState s = OpenedView(dir);
    WriteBytes(dir / "d.bin", CountingBytes(8192)); // another program made it longer
    s.BaseOffset = 6000;                            // a window the old size did not have
    EXPECT_EQ(ErrorOf([&] { ReadWindow(s, 0); }), "no error");
    EXPECT_THAT(Window(s), ElementsAreArray(Counting(6000, WindowBytes)));

    NotePaste(s, 1);
    s.WindowBuffer[0] = 0xAB;
    EXPECT_EQ(ErrorOf([&] { WriteWindow(s); }), "no error");
    auto expected = CountingBytes(8192);
    expected[6000] = 0xAB;
    EXPECT_EQ(ReadBytes(dir / "d.bin"), expected);

    EXPECT_EQ(ErrorOf([&] { SaveWindowAs(s, dir / "copy.bin"); }), "no error");
    EXPECT_EQ(ReadBytes(dir / "copy.bin"), expected);
    EXPECT_EQ(s.FlashSize, 8192); // the size of what was copied
}
