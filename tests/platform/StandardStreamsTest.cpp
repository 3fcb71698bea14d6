// A program started with a standard stream closed must not hand that number
// to the first file it opens: what it prints would go into that file.

#include "platform/StandardStreams.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child, so that the test's own streams stay: closes the streams named,
// guards, opens a file and writes to every standard stream. The child's exit
// status says what went wrong (0 nothing).
int ChildWithClosed(const std::vector<int>& closed, const std::filesystem::path& file)
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (const int fd : closed)
            ::close(fd);
        if (!bitloom::GuardStandardStreams())
            ::_exit(10);
        const int opened = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (opened <= STDERR_FILENO)
            ::_exit(11);
        struct stat null {};
        struct stat st {};
        ::stat("/dev/null", &null);
        for (const int fd : closed) {
            if (::fstat(fd, &st) != 0 || st.st_rdev != null.st_rdev)
                ::_exit(12);
        }
        (void)!::write(STDOUT_FILENO, "out", 3);
        (void)!::write(STDERR_FILENO, "err", 3);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(StandardStreams, ClosedOnesGetTheNullDeviceBeforeAnyFileIsOpened)
{
    TempDir dir;
    const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        WriteRawText(dir / "dump.bin", "dump");
        EXPECT_EQ(ChildWithClosed(closed, dir / "dump.bin"), 0) << closed.size() << " closed";
        EXPECT_EQ(FileText(dir / "dump.bin"), "dump");
    }
}
