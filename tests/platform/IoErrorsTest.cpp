// The system's error numbers as the user reads them: each system has its own
// numbers, and both end in the same texts.

#include "platform/IoErrors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

struct Case {
    int error;
    const char* text;
};

} // namespace

TEST(IoErrorText, EachSystemErrorHasItsText)
{
    TempDir dir;
    const auto file = dir / "f.bin";
#ifdef _WIN32
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, "File not found"},
        {ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {ERROR_INVALID_NAME, "Invalid filename"},
        {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
        {ERROR_ACCESS_DENIED, "File access denied"},
        {ERROR_SHARING_VIOLATION, "File access denied"}, // locked against writing by another program
        {ERROR_LOCK_VIOLATION, "File access denied"},
        {ERROR_DISK_FULL, "Disk full"},
        {ERROR_HANDLE_DISK_FULL, "Disk full"},
        {ERROR_NEGATIVE_SEEK, "I/O error 131"},
        {ERROR_CRC, "I/O error 23"},
    };
#else
    const Case cases[] = {
        {ENOENT, "File not found"},
        {ENOTDIR, "Invalid filename"},
        {ENAMETOOLONG, "Invalid filename"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {EROFS, "File access denied"},
        {EISDIR, "File access denied"},
        {ENOSPC, "Disk full"},
        {EIO, "I/O error 5"},
    };
#endif
    for (const Case& c : cases)
        EXPECT_EQ(bitloom::IoErrorText(c.error, file), c.text) << c.error;
}

#ifndef _WIN32
TEST(IoErrorText, AMissingFolderOnTheWayMakesTheNameInvalid)
{
    // POSIX says ENOENT for both; Windows tells the two apart itself.
    TempDir dir;
    EXPECT_EQ(bitloom::IoErrorText(ENOENT, dir / "none/f.bin"), "Invalid filename");
    EXPECT_EQ(bitloom::IoErrorText(ENOENT, "relative.bin"), "File not found");
}
#endif
