// A long scan run, as a user leaves one going: steps of one byte driven by the
// main window's own timer on the offscreen platform, each reading the window
// from the dump and drawing it. The resident memory is sampled as it goes; it
// must stay flat (within 1 MiB of where it stood once the run had settled).
//
// The default run is 20,000 steps, so that the benchmark finishes in about a
// minute; BITLOOM_SOAK_STEPS=1000000 gives the full million (some twenty
// minutes or more: the timer fires once a millisecond at best, and some 600
// times a second on a busy machine).

#include "app/Program.h"
#include "platform/Services.h"
#include "scanner/ScanRun.h"
#include "ui_uMain.h"
#include "viewer/uMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// What the program asks of the desktop: a dump to open, and nowhere to show
// an error but a count.
class QuietServices final : public bitloom::ErrorReporter,
                            public bitloom::FileDialogs,
                            public bitloom::UrlLauncher,
                            public bitloom::Confirmer {
public:
    explicit QuietServices(QString dump) : dump_(std::move(dump)) {}
    void ShowError(const QString&) override { ++errors; }
    std::optional<QString> OpenFileName(QWidget*, const bitloom::FileDialogRequest&) override { return dump_; }
    std::optional<QString> SaveFileName(QWidget*, const bitloom::FileDialogRequest&) override { return {}; }
    void Open(const QString&) override {}
    bool Confirm(const QString&) override { return false; }

    int errors = 0;
    bitloom::Services services{*this, *this, *this, *this};

private:
    QString dump_;
};

std::int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

std::int64_t Steps()
{
    const char* text = std::getenv("BITLOOM_SOAK_STEPS");
    return text != nullptr ? std::max<std::int64_t>(1000, std::atoll(text)) : 20000;
}

void BM_ScanSoak(benchmark::State& run)
{
    const std::int64_t steps = Steps();
    std::random_device rd;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bitloom-soak-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path dump = dir / "soak.bin";
    {
        std::mt19937 random(3);
        std::vector<char> bytes(static_cast<std::size_t>(steps) + 64 * 1024);
        for (char& b : bytes)
            b = static_cast<char>(random());
        std::ofstream(dump, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::filesystem::path savedDir = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    for (auto _ : run) {
        QuietServices quiet(QString::fromStdString(dump.string()));
        Program program(quiet.services);
        program.ShowMainWindow();
        {
            // The window's first activation comes through the event loop.
            QEventLoop settle;
            QTimer::singleShot(200, &settle, &QEventLoop::quit);
            settle.exec();
        }
        TForm1& form = program.Form1();
        form.Form().MenuItem2->trigger(); // open the dump

        // Byte steps from 0 to the last step, a tick a millisecond: 128 x 185 pixels in 1 bpp.
        form.Scan() = bitloom::ScanSettings{0, static_cast<std::int32_t>(steps), "128", 1, 0, 1, 3};
        form.N6().trigger();

        std::int64_t settled = 0;
        std::int64_t highest = 0;
        std::int64_t shown = 0;
        QEventLoop loop;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            shown = bitloom::ScanAddressFromLabel(form.Form().Label2->text().toStdString());
            const std::int64_t rss = ResidentBytes();
            // The first tenth of the run is the warm-up: caches fill, fonts load.
            if (settled == 0 && shown >= steps / 10)
                settled = rss;
            if (settled != 0)
                highest = std::max(highest, rss);
            if (!form.Timer1().Enabled())
                loop.quit();
        });
        sampler.start(50);
        const auto started = std::chrono::steady_clock::now();
        loop.exec();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        const std::int64_t growth = highest - settled;
        run.counters["steps"] = static_cast<double>(shown);
        run.counters["steps_per_s"] = static_cast<double>(shown) / seconds;
        run.counters["rss_settled_KiB"] = static_cast<double>(settled) / 1024;
        run.counters["rss_highest_KiB"] = static_cast<double>(highest) / 1024;
        run.counters["rss_growth_KiB"] = static_cast<double>(growth) / 1024;
        if (quiet.errors != 0)
            run.SkipWithError("the run showed an error box");
        else if (shown < steps)
            run.SkipWithError("the run ended before its last step");
        else if (growth > 1024 * 1024)
            run.SkipWithError("the resident memory grew by more than 1 MiB");
    }

    std::filesystem::current_path(savedDir);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScanSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
