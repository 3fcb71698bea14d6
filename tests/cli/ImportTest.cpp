// bitloom-cli import: only the picture render makes at scale 1, through the
// dump's journal and lock like every write into a dump.

#include "cli/CliRun.h"
#include "cli/PngFile.h"
#include "platform/DumpJournal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>

using namespace bitloom;

namespace {

// The expected bytes in `Imported` show that `--offset 100` lands at byte 0x100, and 7 × 4 pixels
// at one bit each fill 3.5 bytes there.
constexpr std::size_t DumpSize = 1024;
const std::string Geometry = " --offset 100 --width 7 --height 4 --mode 1";

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the counting dump and a 7×4 all-black PNG at scale 1, exactly the
        // size this geometry needs.
        WriteBytes(dir / "dump.bin", CountingBytes(DumpSize));
        WriteRawText(dir / "in.png", EncodePng(Canvas(7, 4, Black), 1));
    }

    // Reads the file anew each time, so checks see what the CLI process wrote.
    std::vector<std::uint8_t> Dump() const { return ReadBytes(dir / "dump.bin"); }

    // The dump after a import of in.png: 7 x 4 black pixels in mode 1 are 28
    // set bits from 0x100 on; the last 4 bits of 0x103 are no pixel's and keep
    // what they held.
    static std::vector<std::uint8_t> Imported()
    {
        auto bytes = CountingBytes(DumpSize);
        bytes[0x100] = bytes[0x101] = bytes[0x102] = 0xFF;
        // The high four bits are the last four of the 28 pixels.
        bytes[0x103] = 0xF3;
        return bytes;
    }

    TempDir dir;
};

// Thrown from the journal seam to stop `EditDump` at a chosen step, as if the process had died
// there.
struct Killed {};

} // namespace

TEST_F(ImportTest, APngOfAnotherSizeThanRenderMakesIsRefusedWithBothSizes)
{
    // Scale 3 makes 21×12 (7×3 by 4×3), which import refuses with status 2.
    ASSERT_EQ(RunCli(dir, "render dump.bin" + Geometry + " --scale 3 -o big.png").status, 0);
    const CliResult big = RunCli(dir, "import dump.bin big.png" + Geometry);
    EXPECT_EQ(big.status, 2);
    EXPECT_EQ(big.err, "bitloom-cli: The PNG is 21x12 pixels; this geometry needs 7x4\n");
    EXPECT_EQ(big.out, "");

    WriteRawText(dir / "small.png", EncodePng(Canvas(7, 3, Black), 1));
    // `--dry-run` does not get round the size check: still status 2, and neither refusal touched
    // the dump.
    const CliResult small = RunCli(dir, "import dump.bin small.png" + Geometry + " --dry-run");
    EXPECT_EQ(small.status, 2);
    EXPECT_EQ(small.err, "bitloom-cli: The PNG is 7x3 pixels; this geometry needs 7x4\n");
    EXPECT_EQ(Dump(), CountingBytes(DumpSize));

    // What render makes at scale 1 goes back in unchanged (rows of whole bytes,
    // so that no bits past the picture are packed).
    const std::string whole = " --offset 100 --width 8 --height 4";
    ASSERT_EQ(RunCli(dir, "render dump.bin" + whole + " -o same.png").status, 0);
    // The round trip writes back the same bits, so no byte differs.
    EXPECT_EQ(RunCli(dir, "import dump.bin same.png" + whole).out, "0 bytes changed\n");
}

TEST_F(ImportTest, ImportUndoesAnInterruptedSaveFirstAndSaysSo)
{
    // Stopping after half the new bytes leaves the 600-byte edit partly applied, with its journal
    // on disk.
    SetJournalStepSeam([](JournalStep step) {
        if (step == JournalStep::HalfNewBytesWritten)
            throw Killed{};
    });
    EXPECT_THROW(
        EditDump(dir / "dump.bin", 0, 600, [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 0); }),
        Killed);
    // Cleared so that the import's own journal steps run without interruption.
    SetJournalStepSeam({});

    const CliResult run = RunCli(dir, "import dump.bin in.png" + Geometry);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "bitloom-cli: An interrupted save was undone\n");
    // Only the four bytes 0x100–0x103 differ once the old save is undone and the picture is
    // written.
    EXPECT_EQ(run.out, "4 bytes changed\n");
    EXPECT_EQ(Dump(), Imported());
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dir / "dump.bin")));
}

TEST_F(ImportTest, ImportWaitsForAnotherWriterAndFailsWritingNothing)
{
    std::mutex m;
    std::condition_variable cv;
    bool journalled = false;
    bool letGo = false;
    // The writer thread stops here, after its journal is synced and while it holds the dump, until
    // the test sets `letGo`.
    SetJournalStepSeam([&](JournalStep step) {
        if (step != JournalStep::JournalSynced)
            return;
        std::unique_lock lock(m);
        journalled = true;
        cv.notify_all();
        cv.wait(lock, [&] { return letGo; });
    });
    auto writer = std::async(std::launch::async, [&] {
        return EditDump(dir / "dump.bin", 0, 16, [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 0); });
    });
    {
        std::unique_lock lock(m);
        // Waits until the writer holds the dump, so the import surely meets another writer.
        cv.wait(lock, [&] { return journalled; });
    }
    const CliResult run = RunCli(dir, "import dump.bin in.png" + Geometry);
    {
        std::lock_guard lock(m);
        // The writer is released only after import has returned, so import never sees the dump
        // free.
        letGo = true;
    }
    cv.notify_all();
    // `get` joins the writer and rethrows anything `EditDump` threw.
    writer.get();
    SetJournalStepSeam({});

    // Status 3 and an untouched picture area: the dump holds only the writer's 16 zero bytes.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "bitloom-cli: Another program is writing into the dump; try again later\n");
    EXPECT_EQ(run.out, "");
    auto expected = CountingBytes(DumpSize);
    std::fill(expected.begin(), expected.begin() + 16, 0);
    EXPECT_EQ(Dump(), expected);
}
