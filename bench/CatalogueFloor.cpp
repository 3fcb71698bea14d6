// Opening a level of the catalogue menu until it is painted: the program's
// "Избранное" over a folder of n pictures, against a menu that makes n fixed
// captions each time it opens.

#include "BenchSupport.h"
#include "Floors.h"
#include "catalogue/CatalogueLevel.h"

#include <QMenu>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <thread>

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
        // As users keep a catalogue: written a while ago. The program reads a
        // file changed moments ago at every opening.
        std::this_thread::sleep_for(bitloom::LevelCache::SettleTime + std::chrono::milliseconds(100));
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

// Opens the menu, until it is painted, and closes it again; before each
// opening, untimed, whatever the benchmark does to the folder.
template <typename Before>
void Open(benchmark::State& run, QMenu& menu, Before before)
{
    bench::PaintCounter painted(menu);
    OpenOnce(menu, painted); // the first opening: fonts, glyphs and the page cache
    menu.hide();
    QApplication::processEvents();
    for (auto _ : run) {
        before();
        QElapsedTimer clock;
        clock.start();
        OpenOnce(menu, painted);
        run.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        menu.hide();
        QApplication::processEvents();
    }
    run.counters["entries"] = static_cast<double>(menu.actions().size());
}

void Open(benchmark::State& run, QMenu& menu)
{
    Open(run, menu, [] {});
}

void OpenInTheProgram(benchmark::State& run, bool changeEachTime)
{
    const int pictures = static_cast<int>(run.range(0));
    const std::filesystem::path& start = StartFolderOf(pictures);
    bench::RunningProgram program(start, start / "dump.bin");
    int changes = 0;
    Open(run, bench::Find<QMenu>(program.Form(), "N8"), [&] {
        if (changeEachTime) // one picture's Hint edited, so the whole level is made anew
            bench::WriteCatalogueFile(start / "menu", pictures / 2, "Правка " + std::to_string(++changes));
    });
    if (program.Errors() != 0)
        run.SkipWithError("the menu showed an error box");
}

// The level opened again as it was.
void CatalogueBitloom(benchmark::State& run)
{
    OpenInTheProgram(run, false);
}
BENCHMARK(CatalogueBitloom)->Arg(500)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The level opened after one of its files changed.
void CatalogueBitloomChanged(benchmark::State& run)
{
    OpenInTheProgram(run, true);
}
BENCHMARK(CatalogueBitloomChanged)->Arg(500)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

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

const bool added = bench::AddFigure({"opening a catalogue level of 500 pictures again", "CatalogueBitloom/500",
                                     "CatalogueFloor/500", "", "ms", 1.0, false}) &&
                   bench::AddFigure({"opening a catalogue level of 5,000 pictures again", "CatalogueBitloom/5000",
                                     "CatalogueFloor/5000", "", "ms", 1.0, false}) &&
                   bench::AddFigure({"opening a catalogue level of 20,000 pictures again", "CatalogueBitloom/20000",
                                     "CatalogueFloor/20000", "", "ms", 1.0, false}) &&
                   bench::AddFigure({"opening a catalogue level of 500 pictures, one changed",
                                     "CatalogueBitloomChanged/500", "CatalogueFloor/500", "", "ms", 1.0, false}) &&
                   bench::AddFigure({"opening a catalogue level of 5,000 pictures, one changed",
                                     "CatalogueBitloomChanged/5000", "CatalogueFloor/5000", "", "ms", 1.0, false}) &&
                   bench::AddFigure({"opening a catalogue level of 20,000 pictures, one changed",
                                     "CatalogueBitloomChanged/20000", "CatalogueFloor/20000", "", "ms", 1.0, false}) &&
                   bench::AddFigure({"opening a catalogue level of 5,000 pictures, one changed",
                                     "CatalogueBitloomChanged/5000", "", "", "ms", 80, false});

} // namespace
