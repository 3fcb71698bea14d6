/*
 * Checks FlashFile, the handle on a dump file. Open needs write access and OpenForReading only
 * read access, and each maps a failure to a fixed user text. ReadAt and WriteInside work at an
 * offset that must stay inside the file's current size, and SameFile compares two paths by
 * identity. Every failure is observed through ErrorOf as text, so each case compares strings.
 * Special files are only tried outside Windows, and sharing and locking only on Windows.
 */
#include "platform/FlashFile.h"
#include "platform/Error.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using bitloom::FlashFile;

TEST(FlashFile, OpenFailuresCarryTheUsersTexts)
{
    TempDir dir;
    WriteBytes(dir / "ro.bin", {1, 2, 3});
    // Only read bits remain, so Open, which needs write access, must refuse the file, while
    // OpenForReading accepts it in the next case.
    std::filesystem::permissions(dir / "ro.bin",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    std::filesystem::create_directory(dir / "folder.bin");

    // A missing file and a missing folder give different texts.
    EXPECT_EQ(ErrorOf([&] { FlashFile::Open(dir / "missing.bin"); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { FlashFile::Open(dir / "no-such-folder" / "x.bin"); }), "Invalid filename");
    // Refused also for root, who could write to it anyway.
    EXPECT_EQ(ErrorOf([&] { FlashFile::Open(dir / "ro.bin"); }), "File access denied");
    // A folder under the name counts as access denied, not as not found.
    EXPECT_EQ(ErrorOf([&] { FlashFile::Open(dir / "folder.bin"); }), "File access denied");
}

// A master copy that nobody may write to can still be read; a folder, a
// device or a pipe cannot be a dump.
TEST(FlashFile, ReadingOnlyTakesAReadOnlyFileAndRefusesWhatIsNoFile)
{
    TempDir dir;
    WriteBytes(dir / "ro.bin", {1, 2, 3});
    std::filesystem::permissions(dir / "ro.bin",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    std::filesystem::create_directory(dir / "folder.bin");

    const FlashFile file = FlashFile::OpenForReading(dir / "ro.bin");
    std::array<std::uint8_t, 3> out{};
    file.ReadAt(0, out);
    EXPECT_THAT(out, ::testing::ElementsAre(1, 2, 3));
    EXPECT_EQ(ErrorOf([&] { FlashFile::OpenForReading(dir / "missing.bin"); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { FlashFile::OpenForReading(dir / "folder.bin"); }), "File access denied");
#ifndef _WIN32
    // /dev/null and a FIFO exist but are not regular files, so they get their own text.
    EXPECT_EQ(ErrorOf([&] { FlashFile::OpenForReading("/dev/null"); }), "Not a regular file");
    // 0600 lets only the owner read and write the pipe.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { FlashFile::OpenForReading(dir / "pipe"); }), "Not a regular file");
#endif
}

TEST(FlashFile, OpensNamesWithBlanksAndCyrillicLetters)
{
    TempDir dir;
    const auto path = dir / "папка с пробелом";
    std::filesystem::create_directory(path);
    WriteBytes(path / "дамп 1.bin", {9, 8, 7});
    // Size gives 3, the count of bytes written, so the name reached the file intact.
    EXPECT_EQ(FlashFile::Open(path / "дамп 1.bin").Size(), 3);
}

TEST(FlashFile, ShortReadKeepsTheBytesGotAndSaysSo)
{
    TempDir dir;
    WriteBytes(dir / "f.bin", {10, 11, 12, 13});
    const FlashFile file = FlashFile::Open(dir / "f.bin");
    // The buffer is filled with 0xEE so that untouched bytes can be told from read ones.
    std::array<std::uint8_t, 4> out{0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(ErrorOf([&] { file.ReadAt(2, out); }), "Read beyond end of file");
    // Reading 4 bytes at offset 2 of a 4-byte file gets 2 bytes: 12 and 13 land in out[0] and
    // out[1], the rest keeps 0xEE, and the call still throws.
    EXPECT_THAT(out, ::testing::ElementsAre(12, 13, 0xEE, 0xEE));
    // At offset 4, the end itself, even a single byte lies beyond the file.
    EXPECT_EQ(ErrorOf([&] { file.ReadAt(4, std::span(out).first(1)); }), "Read beyond end of file");
    // A negative offset fails with a numbered I/O text rather than the end-of-file one.
    EXPECT_EQ(ErrorOf([&] { file.ReadAt(-1, out); }), "I/O error 131");
    // A zero-length read at offset 0 must not throw at all.
    EXPECT_EQ(ErrorOf([&] { file.ReadAt(0, std::span(out).first(0)); }), "no error");
}

TEST(FlashFile, WritesOnlyInsideTheFileAndNeverLengthensIt)
{
    TempDir dir;
    WriteBytes(dir / "f.bin", {0, 0, 0, 0});
    const FlashFile file = FlashFile::Open(dir / "f.bin");
    const std::array<std::uint8_t, 2> data{0xAA, 0xBB};
    // Offset 2 plus 2 bytes ends exactly at size 4, which is allowed.
    file.WriteInside(2, data);
    // Offset 3 plus 2 bytes would end at 5, past the size, so it throws instead of lengthening the
    // file.
    EXPECT_EQ(ErrorOf([&] { file.WriteInside(3, data); }), "Write beyond end of file");
    EXPECT_EQ(ErrorOf([&] { file.WriteInside(-1, data); }), "I/O error 131");
    // Only the first write landed, and the file is still 4 bytes long.
    EXPECT_THAT(ReadBytes(dir / "f.bin"), ::testing::ElementsAre(0, 0, 0xAA, 0xBB));
}

TEST(FlashFile, SameFileTellsOneFileUnderTwoNames)
{
    TempDir dir;
    WriteBytes(dir / "a.bin", {1});
    WriteBytes(dir / "b.bin", {1});
    // A path with a '.' component names the same file, so SameFile looks past spelling; two files
    // with equal contents are still different.
    EXPECT_TRUE(bitloom::SameFile(dir / "a.bin", dir / "." / "a.bin"));
    EXPECT_FALSE(bitloom::SameFile(dir / "a.bin", dir / "b.bin"));
    // A missing path gives false rather than an error.
    EXPECT_FALSE(bitloom::SameFile(dir / "a.bin", dir / "none.bin"));
}

#ifdef _WIN32
// Other programs keep reading and writing the dump while it is open here; one
// that locked it against writing makes it refused like a read-only file.
TEST(FlashFile, SharesTheDumpAndIsRefusedALockedOne)
{
    TempDir dir;
    WriteBytes(dir / "f.bin", {1, 2, 3, 4});
    {
        const FlashFile file = FlashFile::Open(dir / "f.bin");
        // While FlashFile holds the file, another open for read and write that shares both must
        // succeed, so FlashFile itself shares reading and writing.
        HANDLE other = CreateFileW((dir / "f.bin").c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(other, INVALID_HANDLE_VALUE);
        CloseHandle(other);
    }
    // This handle shares reading only, which denies everyone else write access.
    HANDLE locked =
        CreateFileW((dir / "f.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ErrorOf([&] { FlashFile::Open(dir / "f.bin"); }), "File access denied");
    CloseHandle(locked);
    // Once the locking handle is closed, Open works again.
    EXPECT_EQ(ErrorOf([&] { FlashFile::Open(dir / "f.bin"); }), "no error");
}
#endif
