/*
 * Tests SaveFlashCopy(source, target, windowAt, window), which copies the source to the target
 * with the window bytes written over the copy at windowAt and returns the number of bytes copied.
 * A successful save replaces the whole target, keeps an existing target's mode, gives a new target
 * the umask mode and writes through a symbolic link to the file it points to. Each failure must
 * leave the target and the folder listing unchanged and report the user's error text. On POSIX,
 * further tests cover a device as target, a full small disk and a child killed mid-copy.
 * WithWindow builds the expected bytes for the content checks.
 */
#include "platform/FlashFile.h"
#include "support/ErrorOf.h"
#include "support/Links.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

using bitloom::SaveFlashCopy;
using ::testing::ElementsAre;

namespace {

const std::vector<std::uint8_t> Window{0xAA, 0xBB};

// bytes is taken by value and patched in place; at + 2 must lie within it. For example, at 1000
// turns bytes 1000 and 1001 into AA BB.
std::vector<std::uint8_t> WithWindow(std::vector<std::uint8_t> bytes, std::size_t at)
{
    for (std::size_t i = 0; i < Window.size(); ++i)
        bytes[at + i] = Window[i];
    return bytes;
}

#ifndef _WIN32
mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. The
    // result of stat is not checked, so a failed stat gives 0.
    return st.st_mode & 07777;
}
#endif

} // namespace

TEST(SaveFlashCopy, CopiesWithTheWindowAndReplacesAnOldTargetWhole)
{
    TempDir dir;
    const auto bytes = CountingBytes(200000); // more than three blocks of the fallback copy
    WriteBytes(dir / "a.bin", bytes);
    // Because the old target is longer than the copy, the check below proves the tail was
    // truncated, not kept.
    WriteBytes(dir / "b.bin", std::vector<std::uint8_t>(300000, 7)); // longer than the copy
    std::filesystem::permissions(dir / "b.bin", std::filesystem::perms(0640));

    EXPECT_EQ(SaveFlashCopy(dir / "a.bin", dir / "b.bin", 1000, Window), 200000);
    EXPECT_EQ(ReadBytes(dir / "b.bin"), WithWindow(bytes, 1000));
    EXPECT_EQ(ReadBytes(dir / "a.bin"), bytes); // the source is never written
    // Windows has no mode to keep.
#ifndef _WIN32
    EXPECT_EQ(ModeOf(dir / "b.bin"), 0640u);
#endif
    // Exactly two names remain, so no temporary file is left beside the target.
    EXPECT_THAT(FolderNames(dir.Path()), ElementsAre("a.bin", "b.bin"));
}

#ifndef _WIN32
TEST(SaveFlashCopy, ANewTargetGetsTheModeOfAnOrdinaryNewFile)
{
    TempDir dir;
    WriteBytes(dir / "a.bin", CountingBytes(16));
    // With umask 022 set only for the call and then restored, an ordinary new file is expected to
    // be 0644.
    const mode_t mask = ::umask(022);
    SaveFlashCopy(dir / "a.bin", dir / "new.bin", 0, {});
    ::umask(mask);
    EXPECT_EQ(ModeOf(dir / "new.bin"), 0644u);
    EXPECT_EQ(ReadBytes(dir / "new.bin"), CountingBytes(16));
}
#endif

TEST(SaveFlashCopy, ThroughASymbolicLinkReplacesWhatItPointsTo)
{
    TempDir dir;
    WriteBytes(dir / "a.bin", CountingBytes(8));
    WriteBytes(dir / "real.bin", {1, 2, 3});
    // When MakeLink returns false, the test is skipped with NoLinks.
    if (!MakeLink(dir / "real.bin", dir / "link.bin"))
        GTEST_SKIP() << NoLinks;
    SaveFlashCopy(dir / "a.bin", dir / "link.bin", 0, Window);
    // The link stays a link; only the file it points to gets the new bytes.
    EXPECT_TRUE(IsLink(dir / "link.bin"));
    EXPECT_EQ(ReadBytes(dir / "real.bin"), WithWindow(CountingBytes(8), 0));
}

TEST(SaveFlashCopy, EveryFailureLeavesTheTargetAsItWasAndNothingBesideIt)
{
    struct Case {
        const char* what;
        const char* source;
        const char* target;
        std::int64_t windowAt;
        const char* error;
    };
    // A 2-byte window at 99 on a 100-byte source would end at byte 101, past the end. A negative
    // offset gives "I/O error 131" here on every system.
    const Case cases[] = {
        {"missing source", "none.bin", "t.bin", 0, "File not found"},
        {"window past the end", "a.bin", "t.bin", 99, "Write beyond end of file"},
        {"negative window", "a.bin", "t.bin", -1, "I/O error 131"},
        {"read-only target", "a.bin", "ro.bin", 0, "File access denied"},
        {"folder as target", "a.bin", "folder", 0, "File access denied"},
        {"missing folder", "a.bin", "none/t.bin", 0, "Invalid filename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so one case's leftovers cannot affect the next.
        TempDir dir;
        WriteBytes(dir / "a.bin", CountingBytes(100));
        WriteBytes(dir / "t.bin", {9, 9, 9});
        WriteBytes(dir / "ro.bin", {8, 8});
        std::filesystem::permissions(dir / "ro.bin", std::filesystem::perms(0444));
        std::filesystem::create_directory(dir / "folder");
        // The listing taken before the call shows whether a failed save left a temporary file
        // behind.
        const auto before = FolderNames(dir.Path());

        EXPECT_EQ(ErrorOf([&] { SaveFlashCopy(dir / c.source, dir / c.target, c.windowAt, Window); }), c.error);
        EXPECT_EQ(FolderNames(dir.Path()), before);
        EXPECT_THAT(ReadBytes(dir / "t.bin"), ElementsAre(9, 9, 9));
        EXPECT_THAT(ReadBytes(dir / "ro.bin"), ElementsAre(8, 8));
    }
}

#ifndef _WIN32
// Devices, a small disk of its own and a killed child process are how a POSIX
// system shows these; the Windows build has none of the three.
TEST(SaveFlashCopy, ADeviceUnderTheTargetNameIsNeverReplaced)
{
    TempDir dir;
    WriteBytes(dir / "a.bin", CountingBytes(100));
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";
    // /dev/full must be refused rather than replaced; the next line checks that the device node is
    // still a character device.
    EXPECT_EQ(ErrorOf([&] { SaveFlashCopy(dir / "a.bin", "/dev/full", 0, {}); }), "File access denied");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(SaveFlashCopy, AFullDiskKeepsTheOldTargetByteForByte)
{
    // The 1 MiB disk cannot hold the 3 MiB copy, so the save must fail partway while the 4096-byte
    // old target survives.
    SmallDisk disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallDisk::SkipReason;
    TempDir dir;
    WriteBytes(dir / "a.bin", CountingBytes(3 << 20));
    const auto old = std::vector<std::uint8_t>(4096, 0x5A);
    WriteBytes(disk / "t.bin", old);

    EXPECT_EQ(ErrorOf([&] { SaveFlashCopy(dir / "a.bin", disk / "t.bin", 0, Window); }), "Disk full");
    EXPECT_EQ(ReadBytes(disk / "t.bin"), old);
    EXPECT_THAT(FolderNames(disk.Path()), ElementsAre("t.bin"));
}

TEST(SaveFlashCopy, AProcessKilledDuringTheCopyLeavesTheOldOrTheWholeNewTarget)
{
    TempDir dir;
    // A 64 MiB source makes the copy last long enough for some kills to land inside it.
    const auto source = CountingBytes(64 << 20);
    WriteBytes(dir / "a.bin", source);
    const auto whole = WithWindow(source, 4096);
    const std::vector<std::uint8_t> old(1000, 0x11);

    // Kills at several moments after the copy began, so that some land in the
    // middle of it and the last ones, likely, after it ended.
    int killedMidway = 0;
    for (int delayUs : {0, 200, 1000, 5000, 20000, 100000}) {
        SCOPED_TRACE(delayUs);
        WriteBytes(dir / "t.bin", old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child, _exit skips the test framework's exit handlers; the exit status is 1 if
        // the save threw and 0 if it finished.
        if (child == 0) {
            try {
                SaveFlashCopy(dir / "a.bin", dir / "t.bin", 4096, Window);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        // Wait for the temporary file, which shows that the copy has begun.
        for (int i = 0; i < 5000 && FolderNames(dir.Path()).size() < 3; ++i) {
            // The wait polls up to 5000 times at 100 µs, about half a second, for a third name. It
            // stops early if the child has already exited.
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Only a child still running when SIGKILL arrived counts; one that finished first exits
        // normally.
        if (WIFSIGNALED(status))
            ++killedMidway;

        const auto now = ReadBytes(dir / "t.bin");
        // The target must hold either the 1000 old bytes or the whole new copy, never a mix.
        EXPECT_TRUE(now == old || now == whole) << "a part of " << now.size() << " bytes";
        // A stray temporary file may stay after a kill; it is hidden and names itself.
        for (const auto& name : FolderNames(dir.Path()))
            if (name != "a.bin" && name != "t.bin") {
                // A leftover temporary file is hidden (leading dot), carries the target's name and
                // ends in .bitloom; it is removed before the next round.
                EXPECT_TRUE(name.starts_with(".t.bin.") && name.ends_with(".bitloom")) << name;
                std::filesystem::remove(dir / name);
            }
    }
    // If no kill landed during a copy, the checks above proved nothing, so this must fail.
    EXPECT_GT(killedMidway, 0) << "no kill landed during a copy";
}
#endif
