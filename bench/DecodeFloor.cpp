// Decoding a 1,024 x 1,024 picture in every format of the table against the
// least the job needs: copying the 32-bit pixels it makes (memcpy of 4 MiB).
// The viewer's three formats are measured beside the viewer's own decoder
// too (DecodeInto, which the preview and DecodePicture use): the table of
// formats must draw them no slower.

#include "Floors.h"
#include "viewer/Decoder.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Side = 1024;
constexpr std::size_t Pixels = std::size_t{Side} * Side;

// The table's rows, and two padded layouts whose rows start on a word.
std::vector<std::string> FormatNames()
{
    std::vector<std::string> names;
    for (const bitloom::NamedPixelFormat& row : bitloom::PixelFormatTable())
        names.emplace_back(row.name);
    names.emplace_back("mono-pad16");
    names.emplace_back("i4-pad32");
    return names;
}

const std::vector<std::string>& Names()
{
    static const std::vector<std::string> names = FormatNames();
    return names;
}

const std::vector<std::uint8_t>& Noise()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::mt19937 random(11);
        std::vector<std::uint8_t> b(Pixels * 4 + 64);
        for (auto& v : b)
            v = static_cast<std::uint8_t>(random());
        return b;
    }();
    return bytes;
}

// The noise decoded in the format again and again into one kept picture.
void DecodeNoise(benchmark::State& run, const bitloom::PixelFormat& format)
{
    const bitloom::PictureSize size{Side, Side, Side};
    const std::vector<bitloom::Rgba> palette = bitloom::DefaultPalette(format);
    std::vector<bitloom::Rgba> pixels(Pixels);
    for (auto _ : run) {
        bitloom::DecodePixelsInto(format, size, palette, Noise(), pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void DecodeBitloom(benchmark::State& run)
{
    const std::string& name = Names()[static_cast<std::size_t>(run.range(0))];
    DecodeNoise(run, *bitloom::FindPixelFormat(name));
    run.SetLabel(name);
}

void DecodeFloor(benchmark::State& run)
{
    const std::vector<std::uint8_t>& from = Noise();
    std::vector<bitloom::Rgba> pixels(Pixels);
    for (auto _ : run) {
        std::memcpy(pixels.data(), from.data(), Pixels * sizeof(bitloom::Rgba));
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The viewer's modes 1, 2, 3 through the format table and through the
// viewer's own decoder, each into a picture it keeps, as the preview and a
// caller that decodes many pictures do.
void DecodeViewerFormat(benchmark::State& run)
{
    DecodeNoise(run, *bitloom::FormatOfColourMode(static_cast<std::int32_t>(run.range(0))));
}

void DecodeViewer(benchmark::State& run)
{
    const auto mode = static_cast<std::int32_t>(run.range(0));
    const bitloom::PictureLayout layout{mode, Side, Side, Side};
    bitloom::Canvas canvas(Side, Side, bitloom::White);
    for (auto _ : run) {
        bitloom::DecodeInto({mode, bitloom::RowBitsOf(layout), bitloom::PictureBitsOf(layout), Side, Noise()},
                            canvas.View());
        benchmark::DoNotOptimize(canvas.Pixels().data());
    }
}

BENCHMARK(DecodeBitloom)->DenseRange(0, static_cast<int>(Names().size()) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeViewerFormat)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeViewer)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

const bool added = [] {
    for (std::size_t i = 0; i < Names().size(); ++i)
        bench::AddFigure({"decode 1024 x 1024 " + Names()[i], "DecodeBitloom/" + std::to_string(i), "DecodeFloor", "",
                          "ms", 3.0, false});
    for (int mode = 1; mode <= 3; ++mode)
        bench::AddFigure({"decode 1024 x 1024 in colour mode " + std::to_string(mode) + ", against the viewer",
                          "DecodeViewerFormat/" + std::to_string(mode), "DecodeViewer/" + std::to_string(mode), "",
                          "ms", 1.0, false});
    return true;
}();

} // namespace
