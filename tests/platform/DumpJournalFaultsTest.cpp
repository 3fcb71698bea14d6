// The journaled write against real kills and a real full disk.

#include "platform/DumpJournal.h"
#include "support/ErrorOf.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace bitloom;

// Forks a child to run EditDump and kills it with SIGKILL at spread-out moments, then checks that
// RecoverDump leaves all old or all new bytes and no journal.
TEST(DumpJournalFaults, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewBytesAtTheNextOpening)
{
    TempDir dir;
    const auto dump = dir / "d.bin";
    // 24 MiB of 'o'; whole is what the dump holds after a complete write of 'n'.
    const std::vector<std::uint8_t> old(24 << 20, 'o');
    std::vector<std::uint8_t> whole = old;
    // 16 MiB from 4 MiB on: long enough for a kill to land in any step.
    constexpr std::int64_t At = 4 << 20;
    constexpr std::size_t Count = 16 << 20;
    std::fill(whole.begin() + At, whole.begin() + At + Count, 'n');

    // The child leaves through _exit, so it runs none of the parent's copied atexit handlers; an
    // exit code of 1 marks a thrown error.
    const auto write = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                EditDump(dump, At, Count, [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 'n'); });
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        return child;
    };
    // How long a whole write takes here, so that the kills spread over all of its steps.
    WriteBytes(dump, old);
    const auto started = std::chrono::steady_clock::now();
    const pid_t timed = write();
    ASSERT_GE(timed, 0);
    int timedStatus = 0;
    ::waitpid(timed, &timedStatus, 0);
    const auto whole_write = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(ReadBytes(dump), whole);

    // Kills at tenths of that time from the start, and then from the moment the
    // journal has all its bytes, where the steps that matter follow each other fast.
    struct Kill {
        bool afterJournal;
        std::chrono::steady_clock::duration delay;
    };
    std::vector<Kill> kills;
    // Tenths 0, 2, 4, 6 and 8, so five kills spread from the start.
    for (int tenth = 0; tenth < 10; tenth += 2)
        kills.push_back({false, whole_write * tenth / 10});
    for (const int ms : {0, 1, 2, 5, 10, 20, 50})
        kills.push_back({true, std::chrono::milliseconds(ms)});
    // The journal counts as whole at Count plus 56 bytes, here 16777216 + 56 = 16777272.
    const auto journalBytes = static_cast<std::uintmax_t>(Count + 56);

    int killedMidway = 0;
    int undone = 0;
    for (const Kill& k : kills) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::microseconds>(k.delay).count());
        WriteBytes(dump, old);
        const pid_t child = write();
        ASSERT_GE(child, 0);
        std::error_code ec;
        // Polls the journal's size until it is whole, giving up after a million tries or once the
        // child has exited, so a fast writer cannot hang the test; ec keeps file_size from
        // throwing while there is no journal.
        for (int i = 0;
             k.afterJournal && i < 1000000 && std::filesystem::file_size(JournalPath(dump), ec) != journalBytes; ++i) {
            int done = 0;
            if (::waitpid(child, &done, WNOHANG) == child)
                break;
        }
        std::this_thread::sleep_for(k.delay);
        ::kill(child, SIGKILL);
        int status = 0;
        // Only children that died by the signal are counted; one that finished first leaves whole
        // on disk, which the check also accepts.
        if (::waitpid(child, &status, 0) == child && WIFSIGNALED(status))
            ++killedMidway;

        // Undone means the kill landed after the journal was complete and the old bytes were put
        // back.
        undone += RecoverDump(dump) == Recovery::Undone ? 1 : 0;
        const auto now = ReadBytes(dump);
        EXPECT_TRUE(now == old || now == whole) << "a part was left";
        EXPECT_FALSE(std::filesystem::exists(JournalPath(dump)));
    }
    // Both counts above zero show the kills really reached mid-write and the window after the
    // journal, not only finished writes.
    EXPECT_GT(killedMidway, 0) << "no kill landed during a write";
    EXPECT_GT(undone, 0) << "no kill landed after the journal was whole";
}

// A 4 MiB sparse dump sits on a full 512 KiB disk, so writing into its holes needs new blocks;
// EditDump must fail with Disk full and leave the bytes, the size and the journal state as they
// were.
TEST(DumpJournalFaults, AFullDiskOverASparseDumpFailsBeforeTheFirstByteChanges)
{
    const SmallDisk disk(512 << 10);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallDisk::SkipReason;
    const auto dump = disk / "d.bin";
    {
        // 4 MiB of holes on a disk of 512 KiB.
        const int fd = ::open(dump.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_EQ(::ftruncate(fd, 4 << 20), 0);
        ::close(fd);
        const int filler = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::vector<char> block(4096, 'f');
        // Writes 4 KiB blocks until write fails or writes nothing, leaving no free space.
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
    }
    struct stat before {};
    ::stat(dump.c_str(), &before);

    // A 4 KiB edit and a 1 MiB edit at offset 1 MiB must both fail the same way.
    for (const std::size_t count : {std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(ErrorOf([&] {
                      EditDump(dump, 1 << 20, count,
                               [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 0x5A); });
                  }),
                  "Disk full");
        // The holes still read as zeros, so not one byte was written.
        EXPECT_EQ(ReadBytes(dump), std::vector<std::uint8_t>(4 << 20, 0));
        EXPECT_FALSE(std::filesystem::exists(JournalPath(dump)));
        EXPECT_EQ(RecoverDump(dump), Recovery::Nothing);
    }
    struct stat after {};
    ::stat(dump.c_str(), &after);
    EXPECT_EQ(after.st_size, before.st_size); // never lengthened
}

// A symbolic link under the journal's name makes RecoverDump and EditDump refuse with the same
// message, leaving the link, its target and the dump unchanged.
TEST(DumpJournalFaults, ALinkPlantedUnderTheJournalsNameIsNeitherFollowedNorReplaced)
{
    TempDir dir;
    const auto dump = dir / "d.bin";
    WriteBytes(dump, CountingBytes(4096));
    WriteRawText(dir / "victim.txt", "keep me");
    std::filesystem::create_symlink(dir / "victim.txt", JournalPath(dump));

    const std::string named = Utf8Text(JournalPath(dump)) + " is the journal of another file; it was left as it is";
    EXPECT_EQ(ErrorOf([&] { RecoverDump(dump); }), named);
    EXPECT_EQ(
        ErrorOf([&] { EditDump(dump, 0, 16, [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 0); }); }),
        named);
    EXPECT_EQ(FileText(dir / "victim.txt"), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(JournalPath(dump)));
    EXPECT_EQ(ReadBytes(dump), CountingBytes(4096));
}
