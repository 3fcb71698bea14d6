// The dump explorer's canvas: a full repaint of 1,024 x 768 pixels at zoom 1
// in every format of the table (the window's canvas widget painting itself
// onto a window-sized image, each band read from a dump through DumpReader
// and decoded by the renderer as the window has it done) against the least
// the job needs: painting a prepared QImage of the same size. The
// same for a change of the width by one and a scroll by a screen. And the
// memory the explorer's core takes on a 5 GiB sparse dump against a 5 MiB one.

#include "BenchSupport.h"
#include "Floors.h"
#include "explorer/Canvas.h"
#include "explorer/DumpReader.h"
#include "explorer/Strip.h"
#include "gui/explorer/ExplorerCanvas.h"
#include "viewer/PixelFormat.h"

#include <malloc.h>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <fstream>
#include <stop_token>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Columns = 1024;
constexpr std::int32_t Rows = 768;
constexpr std::size_t CanvasPixels = std::size_t{Columns} * Rows;

std::vector<std::string> FormatNames()
{
    std::vector<std::string> names;
    for (const bitloom::NamedPixelFormat& row : bitloom::PixelFormatTable())
        names.emplace_back(row.name);
    names.emplace_back("mono-pad16");
    return names;
}

const std::vector<std::string>& Names()
{
    static const std::vector<std::string> names = FormatNames();
    return names;
}

// 64 MiB of noise in a file: a canvas of 32-bit pixels is 3 MiB, so a scroll
// by a screen walks 20 screens before it starts again.
const std::filesystem::path& Dump()
{
    static const bench::ScratchFolder folder("explorer");
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = folder.Path() / "dump.bin";
        bench::WriteNoise(file, 64u << 20);
        return file;
    }();
    return path;
}

// The canvas as the window shows it: wrapped as a QImage without a copy and
// painted onto an image the size of the window.
[[gnu::noinline]] void Paint(QImage& target, const QImage& picture)
{
    QPainter painter(&target);
    painter.drawImage(0, 0, picture);
}

QImage WindowImage()
{
    QImage target(Columns, Rows, QImage::Format_RGB32);
    target.fill(Qt::white);
    return target;
}

// A repaint of the canvas for every view make() gives: the window's canvas
// given the view's rows to draw, as the window gives them, and painting itself.
template <typename Make>
void Repaint(benchmark::State& run, Make make)
{
    const bitloom::DumpReader reader(Dump());
    bitloom::CanvasRenderer renderer;
    bitloom::ExplorerCanvas canvas;
    canvas.resize(Columns, Rows);
    QImage target = WindowImage();
    std::int64_t i = 0;
    for (auto _ : run) {
        const bitloom::ExplorerView view = make(i++, reader.Size());
        canvas.SetPicture(QSize(Columns, Rows), 1, [&](int first, int rows, QImage& band) {
            renderer.Render(
                view, reader, {0, band.width(), rows, first},
                std::span(reinterpret_cast<bitloom::Argb*>(band.bits()),
                          static_cast<std::size_t>(band.width()) * static_cast<std::size_t>(band.height())));
        });
        canvas.render(&target, {}, {}, QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
}

bitloom::ExplorerView ViewIn(const std::string& format)
{
    bitloom::ExplorerView view;
    view.format = format;
    view.width = Columns;
    view.height = Rows;
    return view;
}

void ExplorerRepaint(benchmark::State& run)
{
    const std::string& name = Names()[static_cast<std::size_t>(run.range(0))];
    const bitloom::ExplorerView view = ViewIn(name);
    Repaint(run, [&](std::int64_t, std::int64_t) { return view; });
    run.SetLabel(name);
}

// From inside a byte: every row's bits shifted into place.
void ExplorerRepaintAtABit(benchmark::State& run)
{
    bitloom::ExplorerView view = ViewIn("mono");
    view.place = {1, 3};
    Repaint(run, [&](std::int64_t, std::int64_t) { return view; });
}

// The width one narrower and back again, repainted each time.
void ExplorerWidthByOne(benchmark::State& run)
{
    const std::string& name = Names()[static_cast<std::size_t>(run.range(0))];
    const bitloom::ExplorerView view = ViewIn(name);
    Repaint(run, [&](std::int64_t i, std::int64_t) { return bitloom::WidthBy(view, i % 2 == 0 ? -1 : 0); });
    run.SetLabel(name);
}

// A screen further each time, round the dump.
void ExplorerScreenScroll(benchmark::State& run)
{
    const std::string& name = Names()[static_cast<std::size_t>(run.range(0))];
    bitloom::ExplorerView view = ViewIn(name);
    Repaint(run, [&](std::int64_t, std::int64_t size) {
        view = bitloom::StepBy(view, bitloom::ExplorerStep::screen, true, size, Rows);
        if (view.place.byte >= size - 4 * static_cast<std::int64_t>(CanvasPixels))
            view.place = {};
        return view;
    });
    run.SetLabel(name);
}

void ExplorerPaintFloor(benchmark::State& run)
{
    QImage picture(Columns, Rows, QImage::Format_RGB32);
    std::ifstream(Dump(), std::ios::binary)
        .read(reinterpret_cast<char*>(picture.bits()), static_cast<std::streamsize>(picture.sizeInBytes()));
    QImage target = WindowImage();
    for (auto _ : run) {
        Paint(target, picture);
        benchmark::DoNotOptimize(target.constBits());
    }
}

BENCHMARK(ExplorerRepaint)->DenseRange(0, static_cast<int>(Names().size()) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExplorerRepaintAtABit)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExplorerWidthByOne)->Arg(0)->Arg(1)->Arg(17)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExplorerScreenScroll)->Arg(0)->Arg(1)->Arg(17)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExplorerPaintFloor)->Unit(benchmark::kMicrosecond);

// The heap the explorer's core holds once it has opened a dump, classified a
// strip of 1,000 lines and drawn a canvas, with all of it still alive, above
// what the process held before: glibc's count of bytes in use (small blocks
// and mapped ones), which, unlike the resident size, does not keep what
// earlier benchmarks freed.
std::int64_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

void OpenDump(benchmark::State& run, std::int64_t size)
{
    const bench::ScratchFolder folder("explorer-memory");
    const std::filesystem::path path = folder.Path() / "dump.bin";
    {
        // Noise at the start and a stretch above 4 GiB for a large dump; the rest holes.
        bench::WriteNoise(path, 1 << 20);
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        if (size > (std::int64_t{5} << 30) - 1) {
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(std::int64_t{4} << 30 | 0x44000);
            const std::vector<char> bytes(256 * 1024, '\x5A');
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    double growth = 0;
    for (auto _ : run) {
        const std::int64_t before = HeapInUse();
        const bitloom::DumpReader reader(path);
        std::vector<bitloom::StripLine> lines = bitloom::StripLayout(reader.Size(), 1000);
        bitloom::ClassifyStrip(reader, lines, {}, {});
        bitloom::CanvasRenderer renderer;
        std::vector<bitloom::Argb> canvas(CanvasPixels);
        bitloom::ExplorerView view = ViewIn("rgb565le");
        view.place = {reader.Size() / 2, 0};
        renderer.Render(view, reader, {0, Columns, Rows}, canvas);
        benchmark::DoNotOptimize(canvas.data());
        growth = std::max(growth, static_cast<double>(HeapInUse() - before) / 1024);
    }
    run.counters["heap_KiB"] = growth;
}

void ExplorerOpenLargeDump(benchmark::State& run)
{
    OpenDump(run, std::int64_t{5} << 30);
}

void ExplorerOpenSmallDump(benchmark::State& run)
{
    OpenDump(run, std::int64_t{5} << 20);
}

BENCHMARK(ExplorerOpenLargeDump)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ExplorerOpenSmallDump)->Iterations(3)->Unit(benchmark::kMillisecond);

const bool added = [] {
    for (std::size_t i = 0; i < Names().size(); ++i)
        bench::AddFigure({"explorer repaint 1024 x 768 " + Names()[i], "ExplorerRepaint/" + std::to_string(i),
                          "ExplorerPaintFloor", "", "ms", 2.0, false});
    bench::AddFigure({"explorer repaint 1024 x 768 mono from inside a byte", "ExplorerRepaintAtABit",
                      "ExplorerPaintFloor", "", "ms", 2.0, false});
    for (const int i : {0, 1, 17}) {
        bench::AddFigure({"explorer width by one, " + Names()[static_cast<std::size_t>(i)],
                          "ExplorerWidthByOne/" + std::to_string(i), "ExplorerPaintFloor", "", "ms", 2.0, false});
        bench::AddFigure({"explorer scroll by a screen, " + Names()[static_cast<std::size_t>(i)],
                          "ExplorerScreenScroll/" + std::to_string(i), "ExplorerPaintFloor", "", "ms", 2.0, false});
    }
    bench::AddFigure({"explorer open, strip of 1000 lines and a canvas: 5 GiB sparse dump against 5 MiB",
                      "ExplorerOpenLargeDump", "ExplorerOpenSmallDump", "heap_KiB", "KiB", 1.1, false});
    return true;
}();

} // namespace
