// Start-up until the main window is painted, and the anonymous memory the
// process holds once it is idle: the program against an empty QMainWindow of
// the same size, and against one that shows a line of text. Each start is a new process, this benchmark program started
// again in the child's part.

#include "BenchSupport.h"
#include "Floors.h"

#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

extern char** environ;

namespace {

constexpr int IdleMs = 500;

// The anonymous memory the process holds, in KiB.
long AnonymousKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("RssAnon:"))
            return std::atol(line.c_str() + 8);
    return 0;
}

// Tells the parent, a line each, when the first window has been painted and
// how much anonymous memory the process holds once it has been idle a while.
class StartReporter final : public QObject {
public:
    explicit StartReporter(int fd) : fd_(fd) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // Queued: it runs once the whole window has been painted.
            QTimer::singleShot(0, this, [this] {
                Write("painted\n");
                QTimer::singleShot(IdleMs, this, [this] {
                    Write(std::to_string(AnonymousKiB()) + "\n");
                    QApplication::quit();
                });
            });
        }
        return false;
    }

private:
    void Write(const std::string& line) const
    {
        if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::_Exit(3);
    }

    int fd_;
    bool painted_ = false;
};

struct Started {
    double seconds; // from the start of the process until its window was painted
    double anonKiB;
};

Started StartOnce(const std::string& which, const std::filesystem::path& folder)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3); // dup2 clears the close-on-exec mark
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string mode = std::string(bench::StartChildArgument) + which;
    std::string fd = "3";
    char* argv[] = {self.data(), mode.data(), fd.data(), nullptr};

    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + self);
    }
    std::unique_ptr<FILE, int (*)(FILE*)> from(::fdopen(fds[0], "r"), &std::fclose);
    char line[64] = {};
    const bool painted = std::fgets(line, sizeof line, from.get()) != nullptr;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const bool measured = painted && std::fgets(line, sizeof line, from.get()) != nullptr;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!measured || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child " + which + " failed");
    return {seconds, std::atof(line)};
}

void Start(benchmark::State& run, const std::string& which)
{
    const bench::ScratchFolder folder("start");
    StartOnce(which, folder.Path()); // the libraries into the page cache
    double anon = 0;
    for (auto _ : run) {
        const Started started = StartOnce(which, folder.Path());
        run.SetIterationTime(started.seconds);
        anon = std::max(anon, started.anonKiB);
    }
    run.counters["anon_KiB"] = anon;
}

void StartBitloom(benchmark::State& run)
{
    Start(run, "bitloom");
}
BENCHMARK(StartBitloom)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void StartFloor(benchmark::State& run)
{
    Start(run, "floor");
}
BENCHMARK(StartFloor)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same with one line of text: what the toolkit costs before a window shows
// any text at all (the font database, a font, its glyphs).
void StartFloorWithText(benchmark::State& run)
{
    Start(run, "text");
}
BENCHMARK(StartFloorWithText)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool added =
    bench::AddFigure({"start until the window is painted", "StartBitloom", "StartFloor", "", "ms", 1.1, false}) &&
    bench::AddFigure({"anonymous memory when idle", "StartBitloom", "StartFloor", "anon_KiB", "KiB", 1.2, false}) &&
    bench::AddFigure({"start until painted, against a window with one label", "StartBitloom", "StartFloorWithText", "",
                      "ms", 1.1, false}) &&
    bench::AddFigure({"anonymous memory when idle, against a window with one label", "StartBitloom",
                      "StartFloorWithText", "anon_KiB", "KiB", 1.2, false});

} // namespace

int bench::RunStartChild(std::string_view which, int reportFd, int argc, char** argv)
{
    QApplication app(argc, argv);
    StartReporter reporter(reportFd);
    if (which == "bitloom") {
        // As the program's own main starts it.
        Program::PrepareApplication();
        QuietServices quiet;
        Program program(quiet.services);
        program.ShowMainWindow();
        return QApplication::exec();
    }
    QMainWindow window;
    if (which == "text")
        window.setCentralWidget(new QLabel(QStringLiteral("Bitloom")));
    window.resize(bench::MainWindowSize);
    window.show();
    return QApplication::exec();
}
