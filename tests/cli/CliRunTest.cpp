// The start of a child process under test, tried again only where the system
// failed it for a reason of its own.

#include "cli/CliRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

constexpr unsigned long Internal = 1359; // how Wine fails a start it could not make
constexpr unsigned long NotFound = 2;

struct Case {
    const char* name;
    std::vector<unsigned long> failures; // the errors of the failed starts, in order; then it starts
    bool started;
    int tries;
    int notices;
};

} // namespace

TEST(CliRunTest, OnlyAStartThatTheSystemFailedIsTriedAgain)
{
    const Case cases[] = {
        {"starts at once", {}, true, 1, 0},
        {"internal error twice", {Internal, Internal}, true, 3, 2},
        {"internal error every time", std::vector<unsigned long>(9, Internal), false, 5, 4},
        {"program not found", {NotFound}, false, 1, 0},
        {"internal error, then not found", {Internal, NotFound}, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tries = 0;
        int pauses = 0;
        std::ostringstream log;
        const CliStart start = StartRetrying(
            [&] {
                CliStart attempt;
                attempt.started = tries >= static_cast<int>(c.failures.size());
                if (!attempt.started)
                    attempt.error = c.failures[static_cast<std::size_t>(tries)];
                ++tries;
                return attempt;
            },
            [](unsigned long error) { return error == Internal; }, [&] { ++pauses; }, log, "tool.exe");
        EXPECT_EQ(start.started, c.started);
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(pauses, c.notices);
        std::size_t notices = 0;
        for (std::size_t at = log.str().find("tool.exe did not start (error 1359)"); at != std::string::npos;
             at = log.str().find("tool.exe did not start (error 1359)", at + 1))
            ++notices;
        EXPECT_EQ(notices, static_cast<std::size_t>(c.notices)) << log.str();
        if (!c.started) {
            EXPECT_EQ(start.error, c.failures[static_cast<std::size_t>(c.tries - 1)]);
        }
    }
}
