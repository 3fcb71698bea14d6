// A program started without standard handles must not hand the C library's
// numbers 0 to 2 to the first file it opens: what it prints would go there.

#include "platform/StandardStreams.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

TEST(StandardStreams, AMissingOneGetsTheNullDeviceBeforeAnyFileIsOpened)
{
    TempDir dir;
    WriteRawText(dir / "dump.bin", "dump");
    // Standard error is taken away and given back, so that the test's own
    // output (on standard output) is never lost.
    const HANDLE errorHandle = GetStdHandle(STD_ERROR_HANDLE);
    const int saved = _dup(2);
    ASSERT_GE(saved, 0);
    _close(2);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);

    const bool guarded = bitloom::GuardStandardStreams();
    const HANDLE given = GetStdHandle(STD_ERROR_HANDLE);
    const bool numberTaken = _get_osfhandle(2) >= 0;
    const int opened = _wopen((dir / "dump.bin").c_str(), _O_RDWR | _O_BINARY);
    const int written = _write(2, "err", 3);
    if (opened >= 0)
        _close(opened);

    _dup2(saved, 2);
    _close(saved);
    SetStdHandle(STD_ERROR_HANDLE, errorHandle);

    EXPECT_TRUE(guarded);
    EXPECT_TRUE(given != nullptr && given != INVALID_HANDLE_VALUE);
    EXPECT_TRUE(numberTaken);
    EXPECT_GT(opened, 2);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(FileText(dir / "dump.bin"), "dump");
}
