// Save as of a 256 MiB dump in the page cache, against the copy `cp` makes of
// it: copy_file_range into a new file.

#include "BenchSupport.h"
#include "Floors.h"
#include "viewer/FlashWindow.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t DumpSize = std::size_t{256} << 20;

const std::filesystem::path& Dump()
{
    static const bench::ScratchFolder folder("save-as");
    static const std::filesystem::path dump = [] {
        const std::filesystem::path path = folder.Path() / "dump.bin";
        bench::WriteNoise(path, DumpSize);
        return path;
    }();
    return dump;
}

// Each iteration writes a new file; removing it is not part of the figure.
void RemoveUntimed(benchmark::State& run, const std::filesystem::path& target)
{
    run.PauseTiming();
    std::filesystem::remove(target);
    run.ResumeTiming();
}

void SaveAsBitloom(benchmark::State& run)
{
    const std::filesystem::path& dump = Dump();
    const std::filesystem::path target = dump.parent_path() / "saved.bin";
    for (auto _ : run) {
        bitloom::ViewState state;
        state.FlashPath = dump;
        state.ColorMode = 2;
        state.RowBits = 256;
        state.RowCount = 185;
        state.BaseOffset = 0x100000;
        bitloom::ReadWindow(state, 0);
        bitloom::SaveWindowAs(state, target);
        RemoveUntimed(run, target);
    }
}
BENCHMARK(SaveAsBitloom)->Iterations(10)->Unit(benchmark::kMillisecond);

// The copy alone, as `cp` makes it; with synced, as a copy that must survive
// a power cut is made: the data on the disk before the call returns.
void CopyOnce(const std::filesystem::path& from, const std::filesystem::path& to, bool synced)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    while (::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0) > 0) {
    }
    if (synced)
        ::fsync(out);
    ::close(out);
    ::close(in);
}

void Copies(benchmark::State& run, bool synced)
{
    const std::filesystem::path& dump = Dump();
    const std::filesystem::path target = dump.parent_path() / "copied.bin";
    for (auto _ : run) {
        CopyOnce(dump, target, synced);
        RemoveUntimed(run, target);
    }
}

void SaveAsFloor(benchmark::State& run)
{
    Copies(run, false);
}
BENCHMARK(SaveAsFloor)->Iterations(10)->Unit(benchmark::kMillisecond);

void SaveAsFloorSynced(benchmark::State& run)
{
    Copies(run, true);
}
BENCHMARK(SaveAsFloorSynced)->Iterations(10)->Unit(benchmark::kMillisecond);

const bool added = bench::AddFigure({"Save as of 256 MiB", "SaveAsBitloom", "SaveAsFloor", "", "ms", 1.05, false}) &&
                   bench::AddFigure({"Save as of 256 MiB, against a copy synced to the disk", "SaveAsBitloom",
                                     "SaveAsFloorSynced", "", "ms", 1.05, false});

} // namespace
