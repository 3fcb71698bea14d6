// The journaled write into a dump, stopped at each of its steps as a kill or a
// power cut would stop it: the next opening must find the old bytes or the
// new ones, never a part.

#include "platform/DumpJournal.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace bitloom;

namespace {

// What a test throws from the seam to stop a write as a kill would: no
// bitloom::Error, so no clean-up of the program's runs.
struct Killed {};

// Stops every journaled write at step while it lives.
class StopAt final {
public:
    explicit StopAt(JournalStep step)
    {
        SetJournalStepSeam([step](JournalStep now) {
            if (now == step)
                throw Killed{};
        });
    }
    ~StopAt() { SetJournalStepSeam({}); }
    StopAt(const StopAt&) = delete;
    StopAt& operator=(const StopAt&) = delete;
};

constexpr std::int64_t At = 1000;
constexpr std::size_t Count = 8192;

std::vector<std::uint8_t> OldDump()
{
    return CountingBytes(64 << 10);
}

std::vector<std::uint8_t> NewDump()
{
    auto bytes = OldDump();
    std::fill(bytes.begin() + At, bytes.begin() + At + Count, 0x5A);
    return bytes;
}

// Of the counting bytes in the range, one in 256 is 0x5A already.
const std::size_t Changed = Count - Count / 256;

void FillWith5A(std::span<std::uint8_t> bytes)
{
    std::fill(bytes.begin(), bytes.end(), 0x5A);
}

// A dump whose journaled write was stopped once its journal was on the disk.
void Interrupted(const std::filesystem::path& dump)
{
    WriteBytes(dump, OldDump());
    const StopAt stop(JournalStep::JournalSynced);
    EXPECT_THROW(EditDump(dump, At, Count, FillWith5A), Killed);
}

} // namespace

TEST(DumpJournal, EachStoppedStepLeavesTheOldOrTheNewBytesAtTheNextOpening)
{
    struct Case {
        JournalStep step;
        bool newBytes;     // what the next opening finds
        Recovery recovery; // and whether it had to roll back
    };
    const Case cases[] = {
        {JournalStep::BeforeJournal, false, Recovery::Nothing},
        {JournalStep::HalfJournalWritten, false, Recovery::Nothing},
        {JournalStep::JournalSynced, false, Recovery::Undone},
        {JournalStep::HalfNewBytesWritten, false, Recovery::Undone},
        {JournalStep::NewBytesSynced, false, Recovery::Undone},
        {JournalStep::JournalRemoved, true, Recovery::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        TempDir dir;
        const auto dump = dir / "d.bin";
        WriteBytes(dump, OldDump());
        {
            const StopAt stop(c.step);
            EXPECT_THROW(EditDump(dump, At, Count, FillWith5A), Killed);
        }
        EXPECT_EQ(RecoverDump(dump), c.recovery);
        EXPECT_EQ(ReadBytes(dump), c.newBytes ? NewDump() : OldDump());
        EXPECT_FALSE(std::filesystem::exists(JournalPath(dump)));
        // The opening after that finds nothing more to do, and a write goes through.
        EXPECT_EQ(RecoverDump(dump), Recovery::Nothing);
        EXPECT_EQ(EditDump(dump, At, Count, FillWith5A), c.newBytes ? 0u : Changed);
        EXPECT_EQ(ReadBytes(dump), NewDump());
    }
}

TEST(DumpJournal, AWriteChangesOnlyItsRangeLeavesNoJournalAndCountsTheChangedBytes)
{
    TempDir dir;
    const auto dump = dir / "d.bin";
    WriteBytes(dump, OldDump());
    EXPECT_EQ(JournalPath(dump), dir / ".d.bin.bitloom-journal");

    EXPECT_EQ(EditDump(dump, 4, 3, [](std::span<std::uint8_t> b) { b[1] = 0xEE; }), 1u);
    auto expected = OldDump();
    expected[5] = 0xEE;
    EXPECT_EQ(ReadBytes(dump), expected);
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::string>({"d.bin"}));
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dump)));

    // Nothing that differs: nothing written, no journal made.
    bool journalMade = false;
    SetJournalStepSeam([&](JournalStep) { journalMade = true; });
    EXPECT_EQ(EditDump(dump, 4, 3, [](std::span<std::uint8_t>) {}), 0u);
    SetJournalStepSeam({});
    EXPECT_FALSE(journalMade);
    EXPECT_EQ(ReadBytes(dump), expected);
}

TEST(DumpJournal, ARefusedEditOrARangeOutsideTheDumpWritesNothing)
{
    TempDir dir;
    const auto dump = dir / "d.bin";
    WriteBytes(dump, CountingBytes(16));
    EXPECT_EQ(ErrorOf([&] {
                  EditDump(dump, 0, 4, [](std::span<std::uint8_t> b) {
                      b[0] = 9;
                      throw Error("refused");
                  });
              }),
              "refused");
    EXPECT_EQ(ErrorOf([&] { EditDump(dump, 14, 4, FillWith5A); }), "Write beyond end of file");
    EXPECT_EQ(ErrorOf([&] { EditDump(dump, -1, 4, FillWith5A); }), "I/O error 131");
    EXPECT_EQ(ErrorOf([&] { EditDump(dir / "none.bin", 0, 4, FillWith5A); }), "File not found");
    EXPECT_EQ(ReadBytes(dump), CountingBytes(16));
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::string>({"d.bin"}));
}

TEST(DumpJournal, AWriterRollsAnInterruptedSaveBackBeforeItsOwnWrite)
{
    TempDir dir;
    const auto dump = dir / "d.bin";
    Interrupted(dump);
#ifdef _WIN32
    // Hidden there as a name with a leading dot is elsewhere.
    EXPECT_NE(GetFileAttributesW(JournalPath(dump).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
#endif
    EXPECT_EQ(EditDump(dump, 0, 1, [](std::span<std::uint8_t> b) { b[0] = 0xFF; }), 1u);
    auto expected = OldDump();
    expected[0] = 0xFF;
    EXPECT_EQ(ReadBytes(dump), expected);
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dump)));
}

TEST(DumpJournal, AJournalOfAnotherFileIsLeftAloneAndNamed)
{
    TempDir dir;
    Interrupted(dir / "a.bin");
    WriteBytes(dir / "b.bin", OldDump());
    const std::string journal = FileText(JournalPath(dir / "a.bin"));
    // The journal of a.bin, under b.bin's journal name: another file's identity.
    std::filesystem::rename(JournalPath(dir / "a.bin"), JournalPath(dir / "b.bin"));

    const std::string named =
        Utf8Text(JournalPath(dir / "b.bin")) + " is the journal of another file; it was left as it is";
    EXPECT_EQ(ErrorOf([&] { RecoverDump(dir / "b.bin"); }), named);
    EXPECT_EQ(ErrorOf([&] { EditDump(dir / "b.bin", At, Count, FillWith5A); }), named);
    EXPECT_EQ(FileText(JournalPath(dir / "b.bin")), journal);
    EXPECT_EQ(ReadBytes(dir / "b.bin"), OldDump());
}

TEST(DumpJournal, AnInterruptedSaveOfAReadOnlyDumpIsRefusedAndReadsNothing)
{
    TempDir dir;
    const auto dump = dir / "d.bin";
    Interrupted(dump);
    const auto torn = ReadBytes(dump);
    std::filesystem::permissions(dump, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_EQ(ErrorOf([&] { RecoverDump(dump); }),
              "An interrupted save must be undone first, but the dump is read-only");
    EXPECT_TRUE(std::filesystem::exists(JournalPath(dump)));
    EXPECT_EQ(ReadBytes(dump), torn);

    // Writable again, the next opening rolls it back.
    std::filesystem::permissions(dump, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(RecoverDump(dump), Recovery::Undone);
    EXPECT_EQ(ReadBytes(dump), OldDump());
}

TEST(DumpJournal, ASecondWriterAndAReaderWaitForALiveWriterAndThenFail)
{
    TempDir dir;
    const auto dump = dir / "d.bin";
    WriteBytes(dump, OldDump());

    // The first writer stops with its journal on the disk until it is let go.
    std::mutex m;
    std::condition_variable cv;
    bool journalled = false;
    bool letGo = false;
    SetJournalStepSeam([&](JournalStep step) {
        if (step != JournalStep::JournalSynced)
            return;
        std::unique_lock lock(m);
        journalled = true;
        cv.notify_all();
        cv.wait(lock, [&] { return letGo; });
    });
    auto first = std::async(std::launch::async, [&] { return EditDump(dump, At, Count, FillWith5A); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return journalled; });
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { EditDump(dump, 0, 4, FillWith5A); }),
              "Another program is writing into the dump; try again later");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900));
    // A reader does not take the live writer's journal for a dead one.
    EXPECT_EQ(ErrorOf([&] { RecoverDump(dump); }), "Another program is writing into the dump; try again later");
    EXPECT_TRUE(std::filesystem::exists(JournalPath(dump)));

    // A writer that comes while the first is finishing gets its turn.
    auto second = std::async(std::launch::async, [&] {
        return EditDump(dump, 0, 4, [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 0x11); });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard lock(m);
        letGo = true;
    }
    cv.notify_all();
    EXPECT_EQ(first.get(), Changed);
    EXPECT_EQ(second.get(), 4u);
    SetJournalStepSeam({});
    auto expected = NewDump();
    std::fill(expected.begin(), expected.begin() + 4, 0x11);
    EXPECT_EQ(ReadBytes(dump), expected);
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dump)));
}

TEST(DumpJournal, ACopyUnderTheLockWaitsForAWriteHalfDoneAndNeverSeesIt)
{
    TempDir dir;
    const auto dump = dir / "d.bin";
    WriteBytes(dump, OldDump());

    std::mutex m;
    std::condition_variable cv;
    bool halfway = false;
    bool letGo = false;
    SetJournalStepSeam([&](JournalStep step) {
        if (step != JournalStep::HalfNewBytesWritten)
            return;
        std::unique_lock lock(m);
        halfway = true;
        cv.notify_all();
        cv.wait(lock, [&] { return letGo; });
    });
    auto writer = std::async(std::launch::async, [&] { return EditDump(dump, At, Count, FillWith5A); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return halfway; });
    }
    bool copied = false;
    EXPECT_EQ(ErrorOf([&] { WhileLocked(dump, [&] { copied = true; }); }),
              "Another program is writing into the dump; try again later");
    EXPECT_FALSE(copied);

    // Once the writer is done, the copy sees all of its bytes.
    std::vector<std::uint8_t> seen;
    auto copy = std::async(std::launch::async, [&] { WhileLocked(dump, [&] { seen = ReadBytes(dump); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard lock(m);
        letGo = true;
    }
    cv.notify_all();
    writer.get();
    copy.get();
    SetJournalStepSeam({});
    EXPECT_EQ(seen, NewDump());
}
