// Writes sample.bin, a small made-up "full flash" with pictures in all three
// colour modes among noise, and three in layouts only bitloom-cli draws (RGB565,
// LCD vertical pages, an X11-like bitmap), so that a newcomer has something to
// look at, and beside it the catalogue folder "menu" that describes those
// pictures in sections and sub-sections, so that they can be picked from the
// menus at once. The offsets and sizes are listed in the README.

#include "catalogue/PictureDescription.h"
#include "platform/FileReplace.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t DumpSize = 0x50000;

// Packs pixels most significant bit first, rows running on without alignment.
void PackPicture(std::vector<std::uint8_t>& dump, std::size_t offset, int width, int height, int bitsPerPixel,
                 const std::function<unsigned(int, int)>& pixel)
{
    std::size_t bit = 0;
    const std::size_t bytes = (static_cast<std::size_t>(width * height * bitsPerPixel) + 7) / 8;
    std::fill(dump.begin() + static_cast<std::ptrdiff_t>(offset),
              dump.begin() + static_cast<std::ptrdiff_t>(offset + bytes), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned value = pixel(x, y);
            for (int b = bitsPerPixel - 1; b >= 0; --b, ++bit)
                if ((value >> b) & 1u)
                    dump[offset + bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        }
}

unsigned Smiley(int x, int y)
{
    const double dx = x - 31.5, dy = y - 23.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > 20 && r < 23)
        return 1;
    if ((std::hypot(x - 23.5, y - 17.5) < 3) || (std::hypot(x - 39.5, y - 17.5) < 3))
        return 1;
    if (dy > 4 && r > 10 && r < 13)
        return 1;
    return 0;
}

unsigned Arrow(int x, int y)
{
    if (x == 0 || y == 0 || x == 31 || y == 31)
        return 1;
    if (y >= 12 && y <= 19 && x >= 6 && x <= 18)
        return 1;
    const int d = x - 18;
    return (d >= 0 && d <= 8 && std::abs(y - 15.5) <= 8 - d) ? 1 : 0;
}

// Four colours: 0 white, 1 red, 2 blue, 3 green.
unsigned Flag(int x, int y)
{
    if (x < 2 || y < 2 || x > 45 || y > 37)
        return 0;
    if (y < 14)
        return 1;
    if (y < 26)
        return 2;
    return 3;
}

// Grey: 0 white ... 3 black, in rings.
unsigned Rings(int x, int y)
{
    const double r = std::hypot(x - 31.5, y - 31.5);
    return static_cast<unsigned>(r / 8) % 4;
}

unsigned Spinner(int frame, int x, int y)
{
    const double angle = frame * 3.14159265 / 4;
    const double px = x - 7.5, py = y - 7.5;
    const double along = px * std::cos(angle) + py * std::sin(angle);
    const double across = -px * std::sin(angle) + py * std::cos(angle);
    return (std::abs(across) < 1.5 && std::abs(along) < 7) || std::hypot(px, py) > 7.4 ? 1 : 0;
}

// The pictures in other layouts go in through the core's own packer, so that
// their bytes are exactly what the format's name promises. Every bit of them
// is a pixel's (no padding, no unused bits), so nothing of the noise stays.
void LayPicture(std::vector<std::uint8_t>& dump, std::size_t offset, std::string_view formatName, int width, int height,
                const std::function<bitloom::Rgba(int, int)>& pixel)
{
    const bitloom::PixelFormat format = bitloom::FindPixelFormat(formatName).value();
    const bitloom::PictureSize size{width, height, width};
    std::vector<bitloom::Rgba> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(pixel(x, y));
    const std::vector<bitloom::Rgba> palette = bitloom::DefaultPalette(format);
    const auto bytes = static_cast<std::size_t>(bitloom::PictureBytes(format, size));
    bitloom::PackPixels(format, size, palette, pixels, std::span(dump).subspan(offset, bytes));
}

bitloom::Rgba BlackIf(bool black)
{
    return bitloom::RgbaOf(black ? bitloom::Black : bitloom::White);
}

// RGB565: a sky from deep blue to orange, a yellow sun, green land. Yellow and
// the green survive the 5 and 6 bits of their channels unchanged.
bitloom::Rgba Sunset(int x, int y)
{
    if (y >= 17)
        return {0, 130, 0, 255};
    if (std::hypot(x - 20.5, y - 10.5) < 5)
        return {255, 255, 0, 255};
    const double t = y / 16.0;
    const auto mix = [t](int from, int to) { return static_cast<std::uint8_t>(from + (to - from) * t); };
    return {mix(16, 248), mix(32, 136), mix(128, 32), 255};
}

// Five letters of a 5 x 7 font a line, two lines: each line is one page of
// an LCD controller, eight rows, the lowest a gap.
unsigned HelloWorld(int x, int y)
{
    static const char* const Glyphs[][7] = {
        {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // H
        {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, // E
        {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}, // L
        {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // O
        {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}, // W
        {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}, // R
        {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}, // D
    };
    static const int Lines[2][5] = {{0, 1, 2, 2, 3}, {4, 3, 5, 2, 6}};
    const int row = y % 8, column = x % 6;
    if (row == 7 || column == 5)
        return 0;
    return Glyphs[Lines[y / 8][x / 6]][row][column] == '#' ? 1 : 0;
}

// A house with its door on the left and the chimney on the right, as an X11
// icon: drawn with the wrong bit order, every 8 pixels turn round.
unsigned House(int x, int y)
{
    if (y >= 1 && y <= 11 && (x == 12 - y || x == 11 + y))
        return 1; // roof
    if (y == 11 && x >= 1 && x <= 22)
        return 1; // eaves
    if (y >= 2 && y <= 5 && (x == 17 || x == 18 || (y == 2 && (x == 16 || x == 19))))
        return 1; // chimney
    if (y > 11 && y <= 22 && (x == 3 || x == 20))
        return 1; // walls
    if (y == 22 && x >= 3 && x <= 20)
        return 1; // floor
    if (y >= 15 && y < 22 && (x == 6 || x == 10 || (y == 15 && x > 6 && x < 10) || (x == 9 && y == 19)))
        return 1; // door and its knob
    if (y >= 14 && y <= 18 && x >= 14 && x <= 18 && (y == 14 || y == 18 || y == 16 || x == 14 || x == 18 || x == 16))
        return 1; // window
    return 0;
}

// One picture of the sample catalogue: where its description goes and what it says.
struct Described {
    const char* file; // below menu/, UTF-8
    const char* hint;
    int width, pictureWidth, height;
    std::uint32_t offset;
    const char* format; // mono, four and grey are the viewer's colour modes 1, 2, 3
};

const Described SampleCatalogue[] = {
    {"Логотипы/01 smiley.txt", "Улыбка", 64, 64, 48, 0x010000, "mono"},
    {"Логотипы/02 arrow.txt", "Стрелка", 32, 32, 32, 0x012000, "mono"},
    {"Логотипы/Узкие/arrow half.txt", "Стрелка, левая половина", 32, 16, 32, 0x012000, "mono"},
    {"Цветные/flag.txt", "Флаг (4 цвета)", 48, 48, 40, 0x020000, "four"},
    {"Цветные/rings.txt", "Кольца (оттенки серого)", 64, 64, 64, 0x030000, "grey"},
    {"Анимация/Вертушка/frame 1.txt", "Кадр 1", 16, 16, 16, 0x040000, "mono"},
    {"Анимация/Вертушка/frame 2.txt", "Кадр 2", 16, 16, 16, 0x040020, "mono"},
    {"Анимация/Вертушка/frame 3.txt", "Кадр 3", 16, 16, 16, 0x040040, "mono"},
    {"Анимация/Вертушка/frame 4.txt", "Кадр 4", 16, 16, 16, 0x040060, "mono"},
    {"Анимация/Вертушка/frames 1-4.txt", "Все четыре кадра", 16, 16, 64, 0x040000, "mono"},
    // The main window draws only the background for these (Bppc=0); bitloom-cli
    // draws them in the layout their Format key names.
    {"Другие форматы/sunset.txt", "Закат (RGB565)", 32, 32, 24, 0x044000, "rgb565le"},
    {"Другие форматы/hello.txt", "HELLO WORLD (страницы ЖКИ)", 30, 30, 16, 0x045000, "mono-pages"},
    {"Другие форматы/house.txt", "Домик (X11, младший бит первым)", 24, 24, 24, 0x046000, "mono-lsb"},
};

// The descriptions, written as the program's own editor writes them:
// Windows-1251, CR LF, the six keys in their order; a picture in another
// layout with Bppc=0 and its Format key after them.
void WriteSampleCatalogue(const std::filesystem::path& folder)
{
    const std::filesystem::path menu = folder / "menu";
    for (const Described& picture : SampleCatalogue) {
        const std::filesystem::path file = menu / std::filesystem::path(reinterpret_cast<const char8_t*>(picture.file));
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        char offset[16];
        std::snprintf(offset, sizeof offset, "0x%06X", picture.offset);
        bitloom::WriteDescriptionWithFormat(file,
                                            {picture.hint, std::to_string(picture.width),
                                             std::to_string(picture.pictureWidth), std::to_string(picture.height),
                                             offset, ""},
                                            bitloom::FindPixelFormat(picture.format).value());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    std::vector<std::uint8_t> dump(DumpSize);
    std::uint32_t seed = 0x2545F491;
    for (auto& byte : dump) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        byte = static_cast<std::uint8_t>(seed & (seed >> 8) & (seed >> 16)); // sparse noise
    }
    PackPicture(dump, 0x010000, 64, 48, 1, Smiley);
    PackPicture(dump, 0x012000, 32, 32, 1, Arrow);
    PackPicture(dump, 0x020000, 48, 40, 2, Flag);
    PackPicture(dump, 0x030000, 64, 64, 2, Rings);
    for (int frame = 0; frame < 4; ++frame)
        PackPicture(dump, 0x040000 + static_cast<std::size_t>(frame) * 32, 16, 16, 1,
                    [frame](int x, int y) { return Spinner(frame, x, y); });
    LayPicture(dump, 0x044000, "rgb565le", 32, 24, Sunset);
    LayPicture(dump, 0x045000, "mono-pages", 30, 16, [](int x, int y) { return BlackIf(HelloWorld(x, y) != 0); });
    LayPicture(dump, 0x046000, "mono-lsb", 24, 24, [](int x, int y) { return BlackIf(House(x, y) != 0); });

    try {
        bitloom::ReplaceFileContent(folder / "sample.bin",
                                    std::string_view(reinterpret_cast<const char*>(dump.data()), dump.size()));
        WriteSampleCatalogue(folder);
    } catch (const std::exception& e) {
        std::cerr << "cannot write the sample: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
