// bitloom-cli detect over the 64 MiB dump of the detection benchmark (real
// fonts and icons among executables, compressed and UTF-16 text), against
// md5sum of the same file: reading and hashing is the least a search of every
// byte costs.

#include "BenchSupport.h"
#include "Floors.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>

namespace {

const std::filesystem::path& Dump()
{
    static const bench::ScratchFolder folder("detect");
    static const std::filesystem::path dump = [] {
        const std::string command =
            "\"" DETECT_BENCH_MAKE "\" --out \"" + folder.Path().string() + "\" --seed 1 --mib 64 >/dev/null";
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::filesystem::path();
        return folder.Path() / "detect-64m-s1-tuning.bin";
    }();
    return dump;
}

void Run(benchmark::State& run, const std::string& command)
{
    if (Dump().empty()) {
        run.SkipWithError("the benchmark's dump was not built");
        return;
    }
    for (auto _ : run) {
        const int status = std::system(command.c_str());
        // detect exits 1 when it finds nothing: still a whole search.
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
            run.SkipWithError("the command failed");
    }
}

void DetectBitloom(benchmark::State& run)
{
    Run(run, "\"" BITLOOM_CLI "\" detect \"" + Dump().string() + "\" --top 50 >/dev/null");
}
BENCHMARK(DetectBitloom)->Iterations(3)->Unit(benchmark::kMillisecond);

void DetectFloor(benchmark::State& run)
{
    Run(run, "md5sum \"" + Dump().string() + "\" >/dev/null");
}
BENCHMARK(DetectFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

const bool added = bench::AddFigure({"detect over 64 MiB of the detection benchmark, against md5sum", "DetectBitloom",
                                     "DetectFloor", "", "ms", 3.0, false});

} // namespace
