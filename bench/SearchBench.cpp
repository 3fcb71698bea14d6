// How long bitloom-cli's find and detect take over a 64 MiB dump of the kinds
// of content real dumps hold, with a picture after every third stretch: find
// should take well under a second, detect well under ten.

#include "platform/FlashFile.h"
#include "search/PatternSearch.h"
#include "search/PictureDetection.h"
#include "support/SyntheticDump.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr std::size_t DumpBytes = 64u << 20;

struct Dump {
    synthetic::Bytes bytes;
    std::vector<synthetic::Planted> planted;
};

const Dump& SharedDump()
{
    static const Dump dump = [] {
        Dump d;
        d.bytes = synthetic::MakeDump(DumpBytes, 3, d.planted);
        d.bytes.resize(DumpBytes);
        return d;
    }();
    return dump;
}

// One of the planted pictures, found wherever its bits stand.
void BM_FindInMemory(benchmark::State& run)
{
    const Dump& dump = SharedDump();
    const synthetic::Planted& picture = dump.planted[dump.planted.size() / 2];
    const std::span<const std::uint8_t> pattern(dump.bytes.data() + picture.offset,
                                                static_cast<std::size_t>(picture.bytes));
    std::int64_t hits = 0;
    for (auto _ : run) {
        bitloom::PatternFinder finder(pattern, picture.bytes * 8);
        finder.Feed(dump.bytes, [&](std::int64_t) { ++hits; });
    }
    benchmark::DoNotOptimize(hits);
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations()) * static_cast<std::int64_t>(DumpBytes));
}
BENCHMARK(BM_FindInMemory)->Unit(benchmark::kMillisecond);

// A picture of white rows: its first bytes are the 00 fill's, the worst case
// for skipping ahead.
void BM_FindWhiteInMemory(benchmark::State& run)
{
    const Dump& dump = SharedDump();
    std::vector<std::uint8_t> pattern(64, 0);
    pattern.back() = 0x80;
    std::int64_t hits = 0;
    for (auto _ : run) {
        bitloom::PatternFinder finder(pattern, 64 * 8);
        finder.Feed(dump.bytes, [&](std::int64_t) { ++hits; });
    }
    benchmark::DoNotOptimize(hits);
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations()) * static_cast<std::int64_t>(DumpBytes));
}
BENCHMARK(BM_FindWhiteInMemory)->Unit(benchmark::kMillisecond);

// As the command runs it: the dump read from a file in the page cache in 4 MiB blocks.
void BM_FindFromFile(benchmark::State& run)
{
    const Dump& dump = SharedDump();
    const auto path = std::filesystem::temp_directory_path() / "bitloom-bench-find.bin";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(dump.bytes.data()), static_cast<std::streamsize>(dump.bytes.size()));
    }
    const synthetic::Planted& picture = dump.planted[dump.planted.size() / 2];
    const std::vector<std::uint8_t> pattern(dump.bytes.begin() + picture.offset,
                                            dump.bytes.begin() + picture.offset + picture.bytes);
    std::vector<std::uint8_t> block(4u << 20);
    std::int64_t hits = 0;
    for (auto _ : run) {
        const bitloom::FlashFile file = bitloom::FlashFile::Open(path);
        bitloom::PatternFinder finder(pattern, picture.bytes * 8);
        for (std::int64_t at = 0; at < static_cast<std::int64_t>(DumpBytes);
             at += static_cast<std::int64_t>(block.size())) {
            file.ReadAt(at, block);
            finder.Feed(block, [&](std::int64_t) { ++hits; });
        }
    }
    benchmark::DoNotOptimize(hits);
    std::filesystem::remove(path);
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations()) * static_cast<std::int64_t>(DumpBytes));
}
BENCHMARK(BM_FindFromFile)->Unit(benchmark::kMillisecond);

// The masked search's worst case: a run of one byte that the pattern, with
// its wildcards, matches everywhere, so that every offset is a find. Checking
// each candidate would take the pattern's length a byte; the bit-parallel
// search that takes over needs ceil(length / 64) words a byte.
void BM_FindMaskedEverywhere(benchmark::State& run)
{
    const std::vector<std::uint8_t> fill(DumpBytes, 0x00);
    const auto length = static_cast<std::size_t>(run.range(0));
    const std::vector<std::uint8_t> pattern(length, 0x00);
    std::vector<std::uint8_t> mask(length, 0xFF);
    for (std::size_t i = 1; i < length; i += 3)
        mask[i] = 0xF0;
    std::int64_t hits = 0;
    for (auto _ : run) {
        bitloom::PatternFinder finder(pattern, std::span<const std::uint8_t>(mask));
        finder.Feed(fill, [&](std::int64_t) { ++hits; });
    }
    benchmark::DoNotOptimize(hits);
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations()) * static_cast<std::int64_t>(DumpBytes));
}
BENCHMARK(BM_FindMaskedEverywhere)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_Detect(benchmark::State& run)
{
    const Dump& dump = SharedDump();
    std::size_t found = 0;
    for (auto _ : run) {
        found = bitloom::DetectPicturesIn(0, static_cast<std::int64_t>(DumpBytes), 50,
                                          [&](std::int64_t position, std::span<std::uint8_t> out) {
                                              std::copy_n(dump.bytes.begin() + position, out.size(), out.begin());
                                          },
                                          {})
                    .size();
    }
    benchmark::DoNotOptimize(found);
    run.counters["planted"] = static_cast<double>(dump.planted.size());
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations()) * static_cast<std::int64_t>(DumpBytes));
}
BENCHMARK(BM_Detect)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
