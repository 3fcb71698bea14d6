// One click on "X*Y +" until the next picture is painted, against a label
// whose text changes until it is painted.

#include "BenchSupport.h"
#include "Floors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace {

// One iteration of each, kept out of line so that a profile can count it alone:
// valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*OneStep*'
[[gnu::noinline]] void OneStepBitloom(QPushButton& button, bench::PaintCounter& painted)
{
    button.click();
    bench::UntilPainted(painted);
}

[[gnu::noinline]] void OneStepFloor(QLabel& label, int step, bench::PaintCounter& painted)
{
    label.setText(QString::asprintf("%06X", step));
    bench::UntilPainted(painted);
}

void StepBitloom(benchmark::State& run)
{
    const bench::ScratchFolder folder("step");
    const std::filesystem::path dump = folder.Path() / "step.bin";
    bench::WriteNoise(dump, 64 << 20);
    bench::RunningProgram program(folder.Path(), dump);
    TForm1& form = program.Form();
    // The largest picture the preview shows in 2 bits a pixel: 128 x 185.
    bench::Find<QLineEdit>(form, "Edit1").setText(QStringLiteral("128"));
    bench::Find<QLineEdit>(form, "Edit3").setText(QStringLiteral("128"));
    bench::Find<QLineEdit>(form, "Edit2").setText(QStringLiteral("185"));
    bench::Find<QToolButton>(form, "SpeedButton2").click();
    bench::Find<QPushButton>(form, "Button1").click();
    QPushButton& next = bench::Find<QPushButton>(form, "Button3");
    QPushButton& back = bench::Find<QPushButton>(form, "Button2");
    // The enlarged picture is the last to be painted.
    bench::PaintCounter painted(bench::Find<QWidget>(form, "Image1"));
    bench::UntilPainted(painted);

    std::int64_t steps = 0;
    for (auto _ : run) {
        // Forward through the dump, and back before its end.
        OneStepBitloom((steps++ / 5000) % 2 == 0 ? next : back, painted);
    }
    if (program.Errors() != 0)
        run.SkipWithError("a step showed an error box");
}
BENCHMARK(StepBitloom)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void StepFloor(benchmark::State& run)
{
    bench::LabelWindow window;
    QLabel* const label = &window.Label();
    bench::PaintCounter painted(*label);

    int step = 0;
    for (auto _ : run) {
        OneStepFloor(*label, ++step, painted);
    }
}
BENCHMARK(StepFloor)->MinTime(1.0)->Unit(benchmark::kMillisecond);

const bool added = bench::AddFigure(
    {"click on \"X*Y +\" until the picture is painted", "StepBitloom", "StepFloor", "", "ms", 1.25, false});

} // namespace
