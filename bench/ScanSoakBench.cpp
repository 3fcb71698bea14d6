// A long scan run, as a user leaves one going: steps of one byte driven by the
// main window's own timer on the offscreen platform, each reading the window
// from the dump and drawing it. The resident memory is sampled as it goes; it
// must stay flat (within 1 MiB of where it stood once the run had settled).
//
// The default run is 20,000 steps, so that the benchmark finishes in about a
// minute; BITLOOM_SOAK_STEPS=1000000 gives the full million (some twenty
// minutes or more: the timer fires once a millisecond at best, and some 600
// times a second on a busy machine).

#include "BenchSupport.h"
#include "scanner/ScanRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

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
    const bench::ScratchFolder folder("soak");
    const std::filesystem::path dump = folder.Path() / "soak.bin";
    bench::WriteNoise(dump, static_cast<std::size_t>(steps) + (64 << 10));
    for (auto _ : run) {
        bench::RunningProgram program(folder.Path(), dump);
        TForm1& form = program.Form();
        QLabel& address = bench::Find<QLabel>(form, "Label2");
        QAction& pause = bench::Find<QAction>(form, "N5aa");

        // Byte steps from 0 to the last step, a tick a millisecond: 128 x 185 pixels in 1 bpp.
        form.Scan() = bitloom::ScanSettings{0, static_cast<std::int32_t>(steps), "128", 1, 0, 1, 3};
        bench::Find<QAction>(form, "N6").trigger();

        std::int64_t settled = 0;
        std::int64_t highest = 0;
        std::int64_t shown = 0;
        QEventLoop loop;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            shown = bitloom::ScanAddressFromLabel(address.text().toStdString());
            const std::int64_t rss = ResidentBytes();
            // The first tenth of the run is the warm-up: caches fill, fonts load.
            if (settled == 0 && shown >= steps / 10)
                settled = rss;
            if (settled != 0)
                highest = std::max(highest, rss);
            if (!pause.isEnabled())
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
        if (program.Errors() != 0)
            run.SkipWithError("the run showed an error box");
        else if (shown < steps)
            run.SkipWithError("the run ended before its last step");
        else if (growth > 1024 * 1024)
            run.SkipWithError("the resident memory grew by more than 1 MiB");
    }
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
