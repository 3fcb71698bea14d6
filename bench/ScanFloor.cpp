// A scan at a 1 ms interval: the real main window on its own timer, against
// a bare 1 ms timer that changes a label. Both count steps a second and the
// CPU time a step costs.

#include "BenchSupport.h"
#include "Floors.h"
#include "scanner/ScanSettings.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int Steps = 2000;

// What one run of Steps steps took: real and CPU time.
struct RunTimes {
    double seconds;
    double cpuSeconds;
};

void Report(benchmark::State& run, const RunTimes& times)
{
    run.SetIterationTime(times.seconds);
    run.counters["steps_per_s"] = Steps / times.seconds;
    run.counters["cpu_ms_per_step"] = times.cpuSeconds * 1e3 / Steps;
}

// Byte steps forward, a tick a millisecond, over a picture of 128 x 185 in
// 2 bits a pixel: the run stops itself at its last address.
void ScanBitloom(benchmark::State& run)
{
    const bench::ScratchFolder folder("scan");
    const std::filesystem::path dump = folder.Path() / "scan.bin";
    bench::WriteNoise(dump, Steps + (64 << 10));
    bench::RunningProgram program(folder.Path(), dump);
    TForm1& form = program.Form();
    QAction& startStop = bench::Find<QAction>(form, "N6");
    const QString startCaption = startStop.text();

    for (auto _ : run) {
        form.Scan() = bitloom::ScanSettings{0, Steps, "128", 2, 0, 1, 3};
        QEventLoop loop;
        const QMetaObject::Connection ended = QObject::connect(&startStop, &QAction::changed, &loop, [&] {
            if (startStop.text() == startCaption)
                loop.quit();
        });
        const double cpu = bench::ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        startStop.trigger();
        loop.exec();
        Report(run, {static_cast<double>(clock.nsecsElapsed()) * 1e-9, bench::ProcessCpuSeconds() - cpu});
        QObject::disconnect(ended);
    }
    if (program.Errors() != 0)
        run.SkipWithError("the run showed an error box");
}
BENCHMARK(ScanBitloom)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void ScanFloor(benchmark::State& run)
{
    bench::LabelWindow window;
    QLabel* const label = &window.Label();

    for (auto _ : run) {
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        int ticks = 0;
        // As the scan's, the last tick stops the run.
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            if (ticks == Steps) {
                timer.stop();
                loop.quit();
                return;
            }
            label->setText(QString::asprintf("%06X", ++ticks));
        });
        const double cpu = bench::ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        timer.start(1);
        loop.exec();
        Report(run, {static_cast<double>(clock.nsecsElapsed()) * 1e-9, bench::ProcessCpuSeconds() - cpu});
    }
}
BENCHMARK(ScanFloor)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool added =
    bench::AddFigure({"scan at a 1 ms interval, steps a second", "ScanBitloom", "ScanFloor", "steps_per_s", "steps/s",
                      0.97, true}) &&
    bench::AddFigure({"CPU time a scan step costs", "ScanBitloom", "ScanFloor", "cpu_ms_per_step", "ms", 1.5, false});

} // namespace
