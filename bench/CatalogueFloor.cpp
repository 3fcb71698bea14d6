// Opening a level of the catalogue menu until it is painted: the program's
// "Избранное" over a folder of n pictures, against a menu that makes n fixed
// captions each time it opens.

#include "BenchSupport.h"
#include "Floors.h"

#include <QMenu>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// One catalogue per size for the whole run, so that every repetition finds it
// in the page cache: startDir/menu holds the pictures, startDir/dump.bin is
// the dump that enables the menu.
const std::filesystem::path& StartFolderOf(int pictures)
{
    static std::map<int, std::unique_ptr<bench::ScratchFolder>> made;
    auto& slot = made[pictures];
    if (!slot) {
        slot = std::make_unique<bench::ScratchFolder>("catalogue-" + std::to_string(pictures));
        bench::WriteCatalogue(slot->Path() / "menu", pictures);
        bench::WriteNoise(slot->Path() / "dump.bin", 64 << 10);
    }
    return slot->Path();
}

// Opens the menu until it is painted; out of line, so that a profile can count
// it alone: valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*OpenOnce*'
[[gnu::noinline]] void OpenOnce(QMenu& menu, bench::PaintCounter& painted)
{
    menu.popup(QPoint(0, 0));
    bench::UntilPainted(painted);
}

// Opens the menu, until it is painted, and closes it again.
void Open(benchmark::State& run, QMenu& menu)
{
    bench::PaintCounter painted(menu);
    for (auto _ : run) {
        QElapsedTimer clock;
        clock.start();
        OpenOnce(menu, painted);
        run.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        menu.hide();
        QApplication::processEvents();
    }
    run.counters["entries"] = static_cast<double>(menu.actions().size());
}

void CatalogueBitloom(benchmark::State& run)
{
    const std::filesystem::path& start = StartFolderOf(static_cast<int>(run.range(0)));
    bench::RunningProgram program(start, start / "dump.bin");
    Open(run, bench::Find<QMenu>(program.Form(), "N8"));
    if (program.Errors() != 0)
        run.SkipWithError("the menu showed an error box");
}
BENCHMARK(CatalogueBitloom)->Arg(500)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void CatalogueFloor(benchmark::State& run)
{
    const auto count = static_cast<int>(run.range(0));
    QStringList captions;
    for (int i = 0; i < count; ++i)
        captions.append(QStringLiteral("Картинка %1").arg(i));
    QMenu menu;
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        menu.clear();
        for (const QString& caption : captions)
            menu.addAction(caption);
    });
    Open(run, menu);
}
BENCHMARK(CatalogueFloor)->Arg(500)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool added =
    bench::AddFigure({"opening a catalogue level of 500 pictures", "CatalogueBitloom/500", "CatalogueFloor/500", "",
                      "ms", 1.0, false}) &&
    bench::AddFigure({"opening a catalogue level of 5,000 pictures", "CatalogueBitloom/5000", "CatalogueFloor/5000", "",
                      "ms", 1.0, false}) &&
    bench::AddFigure({"opening a catalogue level of 20,000 pictures", "CatalogueBitloom/20000", "CatalogueFloor/20000",
                      "", "ms", 1.0, false}) &&
    bench::AddFigure({"opening a catalogue level of 5,000 pictures", "CatalogueBitloom/5000", "", "", "ms", 80, false});

} // namespace
