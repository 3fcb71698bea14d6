// A Save that changes 4 KiB of a 256 MiB dump, journal and all, against the
// least a durable write of the same bytes needs: pwrite and fsync.

#include "BenchSupport.h"
#include "Floors.h"
#include "platform/DumpJournal.h"
#include "viewer/FlashWindow.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr std::size_t DumpSize = std::size_t{256} << 20;
constexpr std::int32_t WindowAt = 0x100000;
constexpr std::size_t Changed = 4096;

const std::filesystem::path& Dump()
{
    static const bench::ScratchFolder folder("save");
    static const std::filesystem::path dump = [] {
        const std::filesystem::path path = folder.Path() / "dump.bin";
        bench::WriteNoise(path, DumpSize);
        // On the disk before either side is timed: the first sync would
        // otherwise write all of it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ::fsync(fd);
        ::close(fd);
        return path;
    }();
    return dump;
}

void SaveBitloom(benchmark::State& run)
{
    bitloom::ViewState state;
    state.FlashPath = Dump();
    state.RowBits = 256;
    state.RowCount = 16; // a window of 4 KiB
    state.BaseOffset = WindowAt;
    bitloom::ReadWindow(state, 0);
    bitloom::NotePaste(state, Changed);
    for (auto _ : run) {
        // A paste that changes every byte of the window, then Save as the menu runs it.
        for (std::size_t i = 0; i < Changed; ++i)
            state.WindowBuffer[i] ^= 0xFF;
        bitloom::RecoverDump(state.FlashPath);
        bitloom::WriteWindow(state);
    }
}
BENCHMARK(SaveBitloom)->Iterations(40)->Unit(benchmark::kMillisecond);

void SaveFloor(benchmark::State& run)
{
    const int fd = ::open(Dump().c_str(), O_RDWR | O_CLOEXEC);
    std::vector<std::uint8_t> bytes(Changed);
    (void)!::pread(fd, bytes.data(), bytes.size(), WindowAt);
    for (auto _ : run) {
        for (std::uint8_t& b : bytes)
            b ^= 0xFF;
        (void)!::pwrite(fd, bytes.data(), bytes.size(), WindowAt);
        ::fsync(fd);
    }
    ::close(fd);
}
BENCHMARK(SaveFloor)->Iterations(40)->Unit(benchmark::kMillisecond);

const bool added =
    bench::AddFigure({"Save of 4 KiB into 256 MiB, journaled", "SaveBitloom", "SaveFloor", "", "ms", 4.0, false});

} // namespace
