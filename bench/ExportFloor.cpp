// bitloom-cli export of a catalogue of 2,000 pictures, against writing the
// same PNGs with no sync at all. Every exported file is whole or old after a
// crash, which needs the data on the disk before the names change; synced in
// bulk (one sync of the file system, then the renames and one sync of each
// folder) that costs little beside the writing itself.

#include "BenchSupport.h"
#include "Floors.h"
#include "cli/PngFile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Folders = 20;
constexpr int PerFolder = 100;
constexpr int Width = 64;
constexpr int Height = 48;
constexpr std::size_t DumpSize = std::size_t{1} << 20;

std::int64_t OffsetOf(int k)
{
    return static_cast<std::int64_t>(k) * 401 % static_cast<std::int64_t>(DumpSize - Width * Height / 8);
}

// On the disk the program writes to, not in memory: the temporary folder.
const std::filesystem::path& Scratch()
{
    static const bench::ScratchFolder folder("export");
    static const bool filled = [] {
        bench::WriteNoise(folder.Path() / "dump.bin", DumpSize);
        for (int k = 0; k < Folders * PerFolder; ++k) {
            const auto file =
                folder.Path() / "menu" / ("f" + std::to_string(k / PerFolder)) / ("p" + std::to_string(k) + ".txt");
            std::filesystem::create_directories(file.parent_path());
            char offs[32];
            std::snprintf(offs, sizeof offs, "0x%06llX", static_cast<unsigned long long>(OffsetOf(k)));
            std::ofstream(file) << "[values]\r\nHint=p" << k << "\r\nWidth=" << Width << "\r\nWidthImage=" << Width
                                << "\r\nHeight=" << Height << "\r\nOffs=" << offs << "\r\nBppc=1\r\n";
        }
        return true;
    }();
    (void)filled;
    return folder.Path();
}

void RemoveUntimed(benchmark::State& run, const std::filesystem::path& out)
{
    run.PauseTiming();
    std::filesystem::remove_all(out);
    // What the last round left dirty is not this round's to write.
    ::sync();
    run.ResumeTiming();
}

void ExportBitloom(benchmark::State& run)
{
    const std::filesystem::path& dir = Scratch();
    const std::string command = "cd \"" + dir.string() + "\" && \"" BITLOOM_CLI "\" export menu dump.bin -o out";
    for (auto _ : run) {
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            run.SkipWithError("export failed");
        RemoveUntimed(run, dir / "out");
    }
}
BENCHMARK(ExportBitloom)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same pictures drawn and encoded, each written with open, write and close.
void ExportFloor(benchmark::State& run)
{
    const std::filesystem::path& dir = Scratch();
    const bitloom::PictureLayout layout{1, Width, Width, Height};
    for (auto _ : run) {
        std::ifstream in(dir / "dump.bin", std::ios::binary);
        const std::vector<char> dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int k = 0; k < Folders * PerFolder; ++k) {
            const auto folder = dir / "out" / ("f" + std::to_string(k / PerFolder));
            std::filesystem::create_directories(folder);
            const auto* at = reinterpret_cast<const std::uint8_t*>(dump.data()) + OffsetOf(k);
            const std::string png = bitloom::EncodePng(
                bitloom::DecodePicture(layout, std::span(at, static_cast<std::size_t>(Width * Height / 8))), 1);
            const int fd = ::open((folder / ("p" + std::to_string(k) + ".png")).c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, png.data(), png.size()) != static_cast<ssize_t>(png.size()))
                run.SkipWithError("write failed");
            ::close(fd);
        }
        RemoveUntimed(run, dir / "out");
    }
}
BENCHMARK(ExportFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

const bool added = bench::AddFigure(
    {"Export of 2,000 pictures, against the same PNGs unsynced", "ExportBitloom", "ExportFloor", "", "ms", 2.0, false});

} // namespace
