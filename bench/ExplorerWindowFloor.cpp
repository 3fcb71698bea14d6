// The dump explorer's window while its background work (the strip, the detect
// scores, the candidates) runs over a 1 GiB dump: how late a 1 ms timer of the
// event loop fires, at the 99th percentile, and how long closing the window
// takes to stop the work. Both are limits without a floor: the work must not
// show in the event loop at all.

#include "BenchSupport.h"
#include "Floors.h"
#include "gui/explorer/uExplorer.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

constexpr std::int64_t DumpBytes = 1LL << 30;
constexpr int WatchMs = 2000;

// A gibibyte with a mebibyte of noise every four: the holes cost nothing to
// make, the noise is what classification and detect really read.
const std::filesystem::path& Gibibyte()
{
    static const bench::ScratchFolder folder("explorer-window");
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = folder.Path() / "dump.bin";
        const std::filesystem::path noise = folder.Path() / "noise.bin";
        bench::WriteNoise(noise, 1u << 20);
        std::vector<char> mebibyte(1u << 20);
        std::ifstream(noise, std::ios::binary).read(mebibyte.data(), static_cast<std::streamsize>(mebibyte.size()));
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (std::int64_t at = 0; at < DumpBytes; at += 4LL << 20) {
            out.seekp(at);
            out.write(mebibyte.data(), static_cast<std::streamsize>(mebibyte.size()));
        }
        out.seekp(DumpBytes - 1);
        out.put('\0');
        if (!out.flush())
            throw std::runtime_error("cannot write " + file.string());
        return file;
    }();
    return path;
}

TfExplorer* Explorer()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* explorer = qobject_cast<TfExplorer*>(window))
            return explorer;
    throw std::runtime_error("no explorer window");
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void ExplorerBackground(benchmark::State& run)
{
    const bench::ScratchFolder folder("explorer-window-start");
    bench::RunningProgram program(folder.Path(), Gibibyte());
    double lateness = 0;
    double closing = 0;
    double working = 1; // whether every close came while the work was under way
    for (auto _ : run) {
        bench::Find<QAction>(program.Form(), "NExplorer").trigger();
        TfExplorer& explorer = *Explorer();
        auto& progress = bench::Find<QProgressBar>(explorer, "Progress");

        std::vector<double> late;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            late.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - 1.0));
            last = now;
        });
        timer.start();
        bench::ProcessUntil([&] { return clock.elapsed() >= WatchMs; }, WatchMs + 1000);
        timer.stop();
        lateness = std::max(lateness, Percentile(late, 0.99));

        // The work is still under way when the window closes.
        working = std::min(working, progress.value() < progress.maximum() ? 1.0 : 0.0);
        QElapsedTimer stop;
        stop.start();
        explorer.close();
        closing = std::max(closing, static_cast<double>(stop.nsecsElapsed()) / 1e6);
    }
    // The worst of the iterations.
    run.counters["late_p99_ms"] = lateness;
    run.counters["close_ms"] = closing;
    run.counters["working_at_close"] = working;
}
BENCHMARK(ExplorerBackground)->Unit(benchmark::kMillisecond)->Iterations(3);

[[maybe_unused]] const bool added =
    bench::AddFigure({"explorer: a 1 ms timer's lateness (99th percentile) while the background works over 1 GiB",
                      "ExplorerBackground", "", "late_p99_ms", "ms", 50.0, false}) &&
    bench::AddFigure({"explorer: closing the window stops the background work", "ExplorerBackground", "", "close_ms",
                      "ms", 100.0, false});

} // namespace
