// The parts of opening a catalogue level, with its files in the page cache:
// the level built from scratch, and the menu made from it. floor_bench times
// the whole opening in the program beside its floor.

#include "BenchSupport.h"
#include "catalogue/CatalogueLevel.h"
#include "catalogue/Collation.h"
#include "gui/catalogue/FavoritesMenu.h"

#include <QApplication>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

namespace {

class Catalogue final {
public:
    explicit Catalogue(int pictures) : scratch_("catalogue") { bench::WriteCatalogue(scratch_.Path(), pictures); }
    const std::filesystem::path& Folder() const { return scratch_.Path(); }

private:
    bench::ScratchFolder scratch_;
};

// One folder per size for the whole run, so that every repetition finds it cached.
const Catalogue& CatalogueOf(int pictures)
{
    static std::map<int, std::unique_ptr<Catalogue>> made;
    auto& slot = made[pictures];
    if (!slot)
        slot = std::make_unique<Catalogue>(pictures);
    return *slot;
}

void BuildLevel(benchmark::State& state)
{
    const Catalogue& catalogue = CatalogueOf(static_cast<int>(state.range(0)));
    const bitloom::Collation collation = bitloom::Collation::ForUserLocale();
    bitloom::BuildLevel(catalogue.Folder(), false, collation); // into the page cache
    for (auto _ : state)
        benchmark::DoNotOptimize(bitloom::BuildLevel(catalogue.Folder(), false, collation));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BuildLevel)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The whole opening as the user waits for it: the old entries removed, the
// level built, its menu entries made and the menu laid out.
void OpenMenuLevel(benchmark::State& state)
{
    const Catalogue& catalogue = CatalogueOf(static_cast<int>(state.range(0)));
    QMenu menu;
    menu.addSeparator();
    TFavoritesMenu favorites(nullptr);
    favorites.SetMenuItem(TMenuItem::Of(&menu));
    favorites.SetInitialDir(catalogue.Folder());
    favorites.RebuildMenu();
    for (auto _ : state) {
        favorites.RebuildMenu();
        benchmark::DoNotOptimize(menu.sizeHint());
    }
    state.counters["entries"] = static_cast<double>(menu.actions().size());
}
BENCHMARK(OpenMenuLevel)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same without the layout: what the component itself costs.
void RebuildMenu(benchmark::State& state)
{
    const Catalogue& catalogue = CatalogueOf(static_cast<int>(state.range(0)));
    QMenu menu;
    menu.addSeparator();
    TFavoritesMenu favorites(nullptr);
    favorites.SetMenuItem(TMenuItem::Of(&menu));
    favorites.SetInitialDir(catalogue.Folder());
    favorites.RebuildMenu();
    for (auto _ : state)
        favorites.RebuildMenu();
}
BENCHMARK(RebuildMenu)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
