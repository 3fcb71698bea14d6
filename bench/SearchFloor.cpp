// find's masked search against a plain byte search of the same packed bytes,
// over 64 MiB of the kinds of content real dumps hold. The pictures are the
// formats' own, their padding and unused bits holding whatever the dump held:
// bitloom-cli looks for them with those bits as wildcards, the floor searches
// for the very bytes, with the faster of glibc's memmem and
// std::boyer_moore_horspool_searcher.

#include "Floors.h"
#include "search/PatternSearch.h"
#include "support/SyntheticDump.h"
#include "viewer/PixelCodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct SearchCase {
    const char* format;
    int width;
    int height;
};

// A glyph of a padded font, a packed logo, small icons in 4 and 2 bits, and
// 16- and 32-bit pictures with unused bits.
constexpr SearchCase Cases[] = {
    {"mono-pad16", 12, 16}, {"mono", 101, 64},    {"i4-pad32", 30, 20},
    {"i2-pad8", 37, 30},    {"rgb555le", 32, 24}, {"xrgb8888le", 24, 16},
};

struct Planted {
    std::vector<std::uint8_t> bytes; // as they stand in the dump
    std::vector<std::uint8_t> mask;  // the picture's own bits
};

struct Haystack {
    synthetic::Bytes dump;
    std::vector<Planted> pictures;
};

// A frame, a disc and a flat background in the format's values.
std::uint32_t ShapeValue(const bitloom::PixelFormat& format, int x, int y, int width, int height)
{
    const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    const bool disc = std::hypot(x - width / 2.0, y - height / 2.0) < std::min(width, height) * 0.3;
    if (bitloom::IsIndexed(format)) {
        const std::uint32_t top = (1u << format.bitsPerPixel) - 1;
        return frame ? top : disc ? top / 2 + 1 : 0;
    }
    const bitloom::ChannelMasks& c = format.channels;
    return frame ? c.blue : disc ? (c.red | (c.green & (c.green >> 1))) : (c.red | c.green | c.blue);
}

const Haystack& SharedHaystack()
{
    static const Haystack haystack = [] {
        Haystack h;
        std::vector<synthetic::Planted> planted;
        h.dump = synthetic::MakeDump(64u << 20, 3, planted, 23);
        h.dump.resize(64u << 20);
        std::mt19937 rng(5);
        for (const SearchCase& c : Cases) {
            const bitloom::PixelFormat format = *bitloom::FindPixelFormat(c.format);
            const bitloom::PictureSize size{c.width, c.height, c.width};
            std::vector<std::uint32_t> values;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    values.push_back(ShapeValue(format, x, y, c.width, c.height));
            Planted p;
            p.bytes.resize(static_cast<std::size_t>(bitloom::PictureBytes(format, size)));
            for (auto& b : p.bytes)
                b = static_cast<std::uint8_t>(rng());
            bitloom::WritePixelValues(format, size, values, p.bytes);
            p.mask = bitloom::WrittenBitsMask(format, size);
            // Twice, each picture in its own places along the dump.
            const std::size_t step = h.dump.size() / (2 * std::size(Cases) + 1);
            for (const std::size_t at :
                 {step * (h.pictures.size() + 1), step * (h.pictures.size() + 1 + std::size(Cases))})
                std::copy(p.bytes.begin(), p.bytes.end(), h.dump.begin() + static_cast<std::ptrdiff_t>(at));
            h.pictures.push_back(std::move(p));
        }
        return h;
    }();
    return haystack;
}

void Report(benchmark::State& run, std::int64_t hits)
{
    if (hits != 2 * static_cast<std::int64_t>(run.iterations()))
        run.SkipWithError(("found " + std::to_string(hits) + " times").c_str());
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations()) *
                          static_cast<std::int64_t>(SharedHaystack().dump.size()));
    run.SetLabel(Cases[run.range(0)].format);
}

void MaskedFindBitloom(benchmark::State& run)
{
    const Haystack& h = SharedHaystack();
    const Planted& p = h.pictures[static_cast<std::size_t>(run.range(0))];
    std::int64_t hits = 0;
    for (auto _ : run) {
        bitloom::PatternFinder finder(p.bytes, std::span<const std::uint8_t>(p.mask));
        finder.Feed(h.dump, [&](std::int64_t) { ++hits; });
    }
    Report(run, hits);
}

// The plain search of the exact bytes: glibc's memmem or
// std::boyer_moore_horspool_searcher, whichever is faster on this picture
// here (measured once, before the first run); the label says which.
std::int64_t Memmem(const synthetic::Bytes& dump, const std::vector<std::uint8_t>& pattern)
{
    std::int64_t hits = 0;
    const std::uint8_t* at = dump.data();
    const std::uint8_t* const end = dump.data() + dump.size();
    while (const void* found = memmem(at, static_cast<std::size_t>(end - at), pattern.data(), pattern.size())) {
        ++hits;
        at = static_cast<const std::uint8_t*>(found) + 1;
    }
    return hits;
}

std::int64_t Horspool(const synthetic::Bytes& dump, const std::vector<std::uint8_t>& pattern)
{
    std::int64_t hits = 0;
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    for (auto at = dump.begin();; ++at) {
        at = std::search(at, dump.end(), searcher);
        if (at == dump.end())
            return hits;
        ++hits;
    }
}

using PlainSearch = std::int64_t (*)(const synthetic::Bytes&, const std::vector<std::uint8_t>&);

PlainSearch FasterPlainSearch(const synthetic::Bytes& dump, const std::vector<std::uint8_t>& pattern)
{
    const auto best = [&](PlainSearch search) {
        double fastest = 1e300;
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(search(dump, pattern));
            fastest =
                std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return fastest;
    };
    return best(Memmem) <= best(Horspool) ? Memmem : Horspool;
}

void MaskedFindFloor(benchmark::State& run)
{
    const Haystack& h = SharedHaystack();
    const Planted& p = h.pictures[static_cast<std::size_t>(run.range(0))];
    static std::vector<PlainSearch> chosen(std::size(Cases), nullptr);
    PlainSearch& search = chosen[static_cast<std::size_t>(run.range(0))];
    if (search == nullptr)
        search = FasterPlainSearch(h.dump, p.bytes);
    std::int64_t hits = 0;
    for (auto _ : run)
        hits += search(h.dump, p.bytes);
    Report(run, hits);
    run.SetLabel(std::string(Cases[run.range(0)].format) + (search == Memmem ? ", memmem" : ", horspool"));
}

constexpr int CaseCount = static_cast<int>(std::size(Cases));

BENCHMARK(MaskedFindBitloom)->DenseRange(0, CaseCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(MaskedFindFloor)->DenseRange(0, CaseCount - 1)->Unit(benchmark::kMillisecond);

const bool added = [] {
    for (int i = 0; i < CaseCount; ++i) {
        const std::string arg = "/" + std::to_string(i);
        bench::AddFigure({std::string("find a ") + Cases[i].format + " picture in 64 MiB, wildcards as it is written",
                          "MaskedFindBitloom" + arg, "MaskedFindFloor" + arg, "", "ms", 1.5, false});
    }
    return true;
}();

} // namespace
