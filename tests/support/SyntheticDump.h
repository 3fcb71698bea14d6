#pragma once

// A made-up full-flash dump of the kinds of content real dumps hold, with
// pictures planted among them at known places: machine code, compressed
// (random-looking) data, text, tables and runs of 00 or FF.

#include "viewer/Encoder.h"
#include "viewer/Geometry.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace synthetic {

using Bytes = std::vector<std::uint8_t>;

// 16-bit instructions of a small processor, little-endian, with a literal
// pool of 32-bit addresses now and then, as code in phone firmware looks.
inline void AppendCode(Bytes& out, std::size_t count, std::mt19937& rng)
{
    auto r = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const std::size_t end = out.size() + count;
    while (out.size() < end) {
        unsigned op = 0;
        switch (r(10)) {
        case 0: op = 0x2000 | r(8) << 8 | r(256); break;            // movs rd, #imm
        case 1: op = 0x6800 | r(32) << 6 | r(8) << 3 | r(8); break; // ldr rd, [rn, #imm]
        case 2: op = 0x6000 | r(32) << 6 | r(8) << 3 | r(8); break; // str
        case 3: op = 0x1C00 | r(8) << 6 | r(8) << 3 | r(8); break;  // adds
        case 4: op = 0xD000 | r(14) << 8 | r(256); break;           // b<cond>
        case 5: op = 0xB500 | r(256); break;                        // push
        case 6: op = 0xBD00 | r(256); break;                        // pop
        case 7: op = 0x4600 | r(256); break;                        // mov hi
        case 8: op = 0xF000 | r(2048); break;                       // bl, first half
        default: op = 0x4800 | r(8) << 8 | r(256); break;           // ldr rd, [pc, #imm]
        }
        out.push_back(static_cast<std::uint8_t>(op));
        out.push_back(static_cast<std::uint8_t>(op >> 8));
        if (r(40) == 0) {
            for (int k = 0; k < 4; ++k) {
                const std::uint32_t address = 0xA0000000u | (rng() & 0x00FFFFFCu);
                for (int b = 0; b < 4; ++b)
                    out.push_back(static_cast<std::uint8_t>(address >> (8 * b)));
            }
        }
    }
    out.resize(end);
}

inline void AppendRandom(Bytes& out, std::size_t count, std::mt19937& rng)
{
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(rng()));
}

inline void AppendText(Bytes& out, std::size_t count, std::mt19937& rng)
{
    static const char* const Words[] = {"the",   "phone", "menu",    "call",  "message", "settings", "Inbox",
                                        "Error", "%d",    "network", "ready", "battery", "SIM",      "contacts",
                                        "alarm", "time",  "profile", "new",   "delete",  "Options",  "OK"};
    const std::size_t end = out.size() + count;
    while (out.size() < end) {
        const std::string word = Words[rng() % std::size(Words)];
        out.insert(out.end(), word.begin(), word.end());
        const auto after = static_cast<unsigned>(rng() % 12);
        out.push_back(after == 0 ? 0 : after == 1 ? '\n' : after == 2 ? '.' : ' ');
    }
    out.resize(end);
}

inline void AppendFill(Bytes& out, std::size_t count, std::uint8_t value)
{
    out.insert(out.end(), count, value);
}

// 32-bit little-endian numbers, mostly small: offsets, lengths, flags.
inline void AppendTable(Bytes& out, std::size_t count, std::mt19937& rng)
{
    const std::size_t end = out.size() + count;
    auto r = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    std::uint32_t base = r(4096);
    while (out.size() < end) {
        const std::uint32_t value = r(3) == 0 ? r(64) : (base += r(300));
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
    }
    out.resize(end);
}

// A picture drawn by a function of its pixel, packed as paste packs it.
struct Picture {
    bitloom::PictureLayout layout;
    std::function<bitloom::ColourValue(int, int)> pixel;

    Bytes Pack() const
    {
        std::vector<bitloom::ColourValue> pixels;
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x)
                pixels.push_back(pixel(x, y));
        return bitloom::PackPictureBytes(layout, {layout.width, layout.height, pixels});
    }
};

inline bitloom::PictureLayout Layout(int mode, int width, int height)
{
    return {mode, width, width, height};
}

// Black shapes on white: a frame, a disc and a bar, placed by the seed.
inline Picture MonoShapes(int width, int height, unsigned seed)
{
    const double cx = width * (0.3 + 0.4 * (seed % 5) / 5.0);
    const double cy = height * 0.5;
    const double radius = std::min(width, height) * 0.3;
    return {Layout(1, width, height), [=](int x, int y) -> bitloom::ColourValue {
                const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                const bool disc = std::hypot(x - cx, y - cy) < radius;
                const bool bar = y > height * 3 / 4 && y < height * 3 / 4 + 3 && x > width / 8 && x < width * 7 / 8;
                return frame || disc || bar ? bitloom::Black : bitloom::White;
            }};
}

// Shading in the four greys: a soft disc whose edge passes through the
// middle greys, as drawn shapes are smoothed.
inline Picture GreyShading(int width, int height)
{
    return {Layout(3, width, height), [=](int x, int y) {
                const double d = std::hypot(x - width / 2.0, y - height / 2.0) / (std::min(width, height) / 2.0);
                const int level = d < 0.5 ? 3 : d < 0.65 ? 2 : d < 0.8 ? 1 : 0;
                return bitloom::GreyPalette[static_cast<std::size_t>(level)];
            }};
}

// Flat areas in the four colours meeting without steps between them.
inline Picture ColourAreas(int width, int height)
{
    return {Layout(2, width, height), [=](int x, int y) {
                const bool band = y > height / 5 && y < height * 2 / 5;
                const bool box = x > width / 2 && y > height / 2 && x < width - 3 && y < height - 3;
                const bool dot = std::hypot(x - width / 4.0, y - height * 0.7) < height / 6.0;
                const int index = box ? 2 : dot ? 3 : band ? 1 : 0;
                return bitloom::FourColourPalette[static_cast<std::size_t>(index)];
            }};
}

struct Planted {
    std::int64_t offset;
    bitloom::PictureLayout layout;
    std::int64_t bytes;
};

// The dump, size bytes or a little more: stretches of every kind in turn,
// 4 to 20 KiB each, with a picture after every plantEvery-th stretch.
inline Bytes MakeDump(std::size_t size, int plantEvery, std::vector<Planted>& planted, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    Bytes dump;
    dump.reserve(size + 65536);
    const std::vector<Picture> pictures = {
        MonoShapes(64, 48, 1), MonoShapes(101, 64, 2), MonoShapes(37, 30, 3), MonoShapes(128, 64, 4),
        MonoShapes(24, 24, 5), GreyShading(40, 40),    GreyShading(64, 32),   ColourAreas(48, 40),
        ColourAreas(60, 30),   MonoShapes(16, 16, 6),
    };
    for (int i = 0; dump.size() < size; ++i) {
        const std::size_t length = 4096 + rng() % 16384;
        switch (i % 6) {
        case 0: AppendCode(dump, length, rng); break;
        case 1: AppendRandom(dump, length, rng); break;
        case 2: AppendText(dump, length, rng); break;
        case 3: AppendFill(dump, length, i % 12 == 3 ? 0x00 : 0xFF); break;
        case 4: AppendTable(dump, length, rng); break;
        default: AppendCode(dump, length, rng); break;
        }
        if (i % plantEvery == 0) {
            const Picture& picture = pictures[static_cast<std::size_t>(i / plantEvery) % pictures.size()];
            const Bytes packed = picture.Pack();
            planted.push_back(
                {static_cast<std::int64_t>(dump.size()), picture.layout, static_cast<std::int64_t>(packed.size())});
            dump.insert(dump.end(), packed.begin(), packed.end());
        }
    }
    return dump;
}

} // namespace synthetic
