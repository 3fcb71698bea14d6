#include "explorer/Canvas.h"

#include "support/RandomBytes.h"
#include "viewer/PixelCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace bitloom;

namespace {

PixelFormat FormatOf(const std::string& name)
{
    return FindPixelFormat(name).value();
}

// count bytes of the dump's bits from bit `from` on, in the format's reading
// order, taken bit by bit: the shift the renderer makes with whole bytes.
std::vector<std::uint8_t> ShiftedBytes(const std::vector<std::uint8_t>& dump, std::int64_t from, bool msbFirst,
                                       std::size_t count)
{
    std::vector<std::uint8_t> out(count, 0);
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(count) * 8; ++i) {
        const std::int64_t src = from + i;
        if (src / 8 >= static_cast<std::int64_t>(dump.size()))
            break;
        const int inByte = static_cast<int>(src % 8);
        const int bit = (dump[static_cast<std::size_t>(src / 8)] >> (msbFirst ? 7 - inByte : inByte)) & 1;
        const int outBit = static_cast<int>(i % 8);
        out[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(bit << (msbFirst ? 7 - outBit : outBit));
    }
    return out;
}

// The long picture as the codec draws it: rows rows of the view's width from
// its place; whole planes picture after picture.
std::vector<Argb> ReferenceCanvas(const ExplorerView& view, const std::vector<std::uint8_t>& dump, std::int32_t rows)
{
    const PixelFormat format = FormatOf(view.format);
    const bool msbFirst = format.bitOrder == BitOrder::msbFirst;
    const std::vector<Rgba> palette = DefaultPalette(format);
    std::vector<Argb> canvas;
    const auto append = [&](std::int64_t fromBit, std::int32_t height, std::int32_t keep) {
        const PictureSize size{view.width, height, view.width};
        const std::vector<std::uint8_t> bytes =
            ShiftedBytes(dump, fromBit, msbFirst, static_cast<std::size_t>(PictureBytes(format, size)));
        const std::vector<Rgba> pixels = DecodePixels(format, size, palette, bytes);
        for (std::size_t i = 0; i < static_cast<std::size_t>(keep) * static_cast<std::size_t>(view.width); ++i)
            canvas.push_back(ArgbOf(pixels[i]));
    };
    switch (format.arrangement) {
    case PixelArrangement::planes:
        for (std::int32_t done = 0, k = 0; done < rows; done += view.height, ++k)
            append(BitsOf(view.place) + k * PictureStepBits(view), view.height, std::min(view.height, rows - done));
        break;
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: append(BitsOf(view.place), (rows + 7) / 8 * 8, rows); break;
    default: append(BitsOf(view.place), rows, rows); break;
    }
    return canvas;
}

ExplorerView ViewOf(std::string format, std::int32_t width, std::int32_t height, DumpPlace place)
{
    ExplorerView view;
    view.format = std::move(format);
    view.width = width;
    view.height = height;
    view.place = place;
    return view;
}

std::vector<std::string> EveryFormat()
{
    std::vector<std::string> names;
    for (const NamedPixelFormat& row : PixelFormatTable())
        names.emplace_back(row.name);
    for (const char* padded :
         {"mono-pad16", "i2-lsb-pad8", "rgb565le-pad32", "rgb888-pad32", "i2-planar-rows-pad16", "i2-planar-pad32"})
        names.emplace_back(padded);
    return names;
}

} // namespace

// Every format, from a whole byte and from inside one, an odd width: the
// canvas is the codec's long picture, pixel for pixel.
TEST(Canvas, DrawsTheLongPictureAsTheCodecDecodesItInEveryFormatAndAtEveryBit)
{
    const std::vector<std::uint8_t> dump = RandomBytes(8192, 7);
    const MemoryBytes source(dump);
    CanvasRenderer renderer;
    const std::int32_t rows = 11;
    for (const std::string& name : EveryFormat())
        for (const DumpPlace place : {DumpPlace{3, 0}, DumpPlace{3, 5}, DumpPlace{0, 1}}) {
            const ExplorerView view = ViewOf(name, 13, 3, place);
            std::vector<Argb> canvas(13 * rows, 0);
            renderer.Render(view, source, {0, 13, rows}, canvas);
            EXPECT_EQ(canvas, ReferenceCanvas(view, dump, rows)) << name << " at " << place.byte << "." << place.bit;
        }
}

// The window draws the canvas a band of rows at a time: bands from any first
// row (a page's first for the page formats) make the canvas drawn at once,
// also sideways and where the dump ends inside a band.
TEST(Canvas, BandsFromAFirstRowMakeTheCanvasDrawnAtOnce)
{
    const std::vector<std::uint8_t> bytes = RandomBytes(4096, 9);
    CanvasRenderer renderer;
    constexpr std::int32_t Columns = 9;
    constexpr std::int32_t Rows = 40;
    for (const std::string& name : EveryFormat())
        for (const DumpPlace place : {DumpPlace{3, 0}, DumpPlace{1, 5}}) {
            const ExplorerView view = ViewOf(name, 17, 5, place);
            // A dump that ends about two thirds down the rows shown.
            const PixelFormat format = FormatOf(name);
            const bool pages = format.arrangement == PixelArrangement::pagesBit0Top ||
                               format.arrangement == PixelArrangement::pagesBit7Top;
            const bool planes =
                format.arrangement == PixelArrangement::planes || format.arrangement == PixelArrangement::planesByRow;
            const std::int64_t rowBits = RowStrideBits(format, view.width) * (planes ? 2 : 1) / (pages ? 8 : 1);
            const std::int64_t dumpBytes = 3 + rowBits * Rows * 2 / 3 / 8;
            ASSERT_LE(dumpBytes, static_cast<std::int64_t>(bytes.size())) << name;
            const std::vector<std::uint8_t> dump(bytes.begin(), bytes.begin() + dumpBytes);
            const MemoryBytes source(dump);
            std::vector<Argb> whole(Columns * Rows, 0);
            renderer.Render(view, source, {2, Columns, Rows}, whole);
            ASSERT_NE(std::count(whole.begin(), whole.end(), NoDataColour), 0) << name << ": the dump ends in view";
            for (const std::int32_t bandRows : {8, 16, 24}) {
                std::vector<Argb> banded;
                for (std::int32_t first = 0; first < Rows; first += bandRows) {
                    const std::int32_t rows = std::min(bandRows, Rows - first);
                    std::vector<Argb> band(Columns * rows, 0);
                    renderer.Render(view, source, {2, Columns, rows, first}, band);
                    banded.insert(banded.end(), band.begin(), band.end());
                }
                EXPECT_EQ(banded, whole) << name << " at " << place.byte << "." << place.bit << " in bands of "
                                         << bandRows;
            }
            // A first row inside a page starts at the page's first row.
            std::vector<Argb> band(Columns * 8, 0);
            renderer.Render(view, source, {2, Columns, 8, 13}, band);
            const auto from = whole.begin() + (pages ? 8 : 13) * Columns;
            EXPECT_TRUE(std::equal(band.begin(), band.end(), from)) << name << " from row 13";
        }
}

// Scrolled sideways, and wider than the picture: the columns shown are the
// picture's, the rest the colour beside it.
TEST(Canvas, ShowsTheColumnsAskedForAndFillsBesideThePicture)
{
    const std::vector<std::uint8_t> dump = RandomBytes(8192, 8);
    const MemoryBytes source(dump);
    CanvasRenderer renderer;
    const std::int32_t rows = 9;
    for (const std::string& name : EveryFormat()) {
        const ExplorerView view = ViewOf(name, 21, 4, {5, 2});
        const std::vector<Argb> whole = ReferenceCanvas(view, dump, rows);
        std::vector<Argb> part(6 * rows, 0);
        renderer.Render(view, source, {9, 6, rows}, part);
        std::vector<Argb> wide(30 * rows, 0);
        renderer.Render(view, source, {17, 30, rows}, wide);
        for (std::int32_t r = 0; r < rows; ++r) {
            for (std::int32_t c = 0; c < 6; ++c)
                EXPECT_EQ(part[r * 6 + c], whole[r * 21 + 9 + c]) << name << " " << c << "," << r;
            for (std::int32_t c = 0; c < 30; ++c)
                EXPECT_EQ(wide[r * 30 + c], c < 4 ? whole[r * 21 + 17 + c] : BesideColour) << name << " " << c;
        }
    }
}

// Past the dump's end every pixel that lacks a bit is "no data", also the
// pixels of a row the end cuts through.
TEST(Canvas, PixelsPastTheEndAreDrawnAsNoData)
{
    struct Case {
        const char* format;
        std::int32_t width;
        std::size_t dumpBytes;
        DumpPlace place;
        std::vector<std::int32_t> inside; // the columns with data, row by row
    };
    const Case cases[] = {
        {"mono", 8, 3, {0, 0}, {8, 8, 8, 0}},
        {"mono", 12, 2, {0, 0}, {12, 4, 0}},
        {"mono", 8, 2, {0, 4}, {8, 4, 0}},  // from inside a byte
        {"rgb565le", 2, 5, {0, 0}, {2, 0}}, // a word's second byte missing
        {"rgb888", 3, 10, {0, 0}, {3, 0}},
        {"mono-pages", 4, 6, {0, 0}, {4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"i2-planar-rows", 8, 3, {0, 0}, {8, 0}}, // the second row's plane 1 missing
        {"i2-planar", 8, 3, {0, 0}, {8, 0}},      // height 2: plane 1 of row 1 is byte 3
    };
    CanvasRenderer renderer;
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> dump = RandomBytes(c.dumpBytes, 3);
        const MemoryBytes source(dump);
        const ExplorerView view = ViewOf(c.format, c.width, 2, c.place);
        const auto rows = static_cast<std::int32_t>(c.inside.size());
        std::vector<Argb> canvas(static_cast<std::size_t>(c.width * rows), 0);
        renderer.Render(view, source, {0, c.width, rows}, canvas);
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t col = 0; col < c.width; ++col)
                EXPECT_EQ(canvas[static_cast<std::size_t>(r * c.width + col)] == NoDataColour,
                          col >= c.inside[static_cast<std::size_t>(r)])
                    << c.format << " " << col << "," << r;
    }
}

// A screen of many bands of rows (read and decoded a band at a time) whose
// dump ends inside one of them: every row before the end is the codec's, every
// row after it no data, in each arrangement of rows.
TEST(Canvas, ATallCanvasIsTheCodecsPictureUpToTheDumpsEnd)
{
    const std::int32_t width = 512;
    const std::int32_t rows = 1200;
    CanvasRenderer renderer;
    for (const char* name : {"mono", "i8", "rgb565le", "rgb888", "xrgb8888le", "i2-planar-rows", "mono-pages"}) {
        const PixelFormat format = FormatOf(name);
        const bool pages = format.arrangement == PixelArrangement::pagesBit0Top;
        // The bytes of one row, or of one page of 8 rows.
        const std::int64_t unit = PictureBytes(format, {width, 1, width});
        const std::int64_t units = pages ? rows / 8 : rows;
        const std::int64_t endUnit = units * 3 / 5;
        const std::vector<std::uint8_t> dump =
            RandomBytes(static_cast<std::size_t>(endUnit * unit + unit / 2), static_cast<unsigned>(unit));
        const MemoryBytes source(dump);
        const ExplorerView view = ViewOf(name, width, 16, {0, 0});
        std::vector<Argb> canvas(static_cast<std::size_t>(width) * rows, 0);
        renderer.Render(view, source, {0, width, rows}, canvas);
        const std::vector<Argb> reference = ReferenceCanvas(view, dump, rows);
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::int64_t u = pages ? r / 8 : r;
            if (u == endUnit)
                continue; // cut by the end: the table of cases above
            const auto from = static_cast<std::size_t>(r) * width;
            const std::vector<Argb> row(canvas.begin() + static_cast<std::ptrdiff_t>(from),
                                        canvas.begin() + static_cast<std::ptrdiff_t>(from + width));
            const std::vector<Argb> expected =
                u < endUnit ? std::vector<Argb>(reference.begin() + static_cast<std::ptrdiff_t>(from),
                                                reference.begin() + static_cast<std::ptrdiff_t>(from + width))
                            : std::vector<Argb>(width, NoDataColour);
            ASSERT_EQ(row, expected) << name << " row " << r;
        }
    }
}

// Rows far wider than the canvas, so the shown bits are read row by row.
TEST(Canvas, VeryWideRowsReadOnlyWhatShows)
{
    const std::int32_t width = MaxExplorerWidth;
    const std::int32_t rows = 50;
    // A cheap pattern that differs from byte to byte: 8 MiB of noise would cost the test more than the drawing.
    std::vector<std::uint8_t> dump(static_cast<std::size_t>(width) * 3 * 45);
    for (std::size_t i = 0; i < dump.size(); ++i)
        dump[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const MemoryBytes source(dump);
    const ExplorerView view = ViewOf("rgb888", width, 1, {0, 0});
    std::vector<Argb> canvas(10 * rows, 0);
    CanvasRenderer renderer;
    renderer.Render(view, source, {width - 6, 10, rows}, canvas);
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < 10; ++c) {
            const Argb shown = canvas[static_cast<std::size_t>(r * 10 + c)];
            if (c >= 6) {
                EXPECT_EQ(shown, BesideColour);
                continue;
            }
            if (r >= 45) {
                EXPECT_EQ(shown, NoDataColour) << r;
                continue;
            }
            const std::size_t at = (static_cast<std::size_t>(r) * width + width - 6 + c) * 3;
            EXPECT_EQ(shown, ArgbOf({dump[at], dump[at + 1], dump[at + 2], 255})) << c << "," << r;
        }
}

TEST(Canvas, APaletteInTheDumpColoursAnIndexedView)
{
    // Two entries of xrgb8888le (blue, green, red, unused), then the pixels.
    const std::vector<std::uint8_t> dump{0x10, 0x20, 0x30, 0x00, 0xA0, 0xB0, 0xC0, 0x00, 0b10100000};
    const MemoryBytes source(dump);
    ExplorerView view = ViewOf("mono", 4, 1, {8, 0});
    view.paletteOffset = 0;
    EXPECT_EQ(PaletteOfView(view, source), (std::vector<Rgba>{{0x30, 0x20, 0x10, 255}, {0xC0, 0xB0, 0xA0, 255}}));
    std::vector<Argb> canvas(4, 0);
    CanvasRenderer renderer;
    renderer.Render(view, source, {0, 4, 1}, canvas);
    EXPECT_EQ(canvas, (std::vector<Argb>{0xFFC0B0A0, 0xFF302010, 0xFFC0B0A0, 0xFF302010}));
    // A palette the dump ends inside reads its missing bytes as 0.
    view.paletteOffset = 6;
    EXPECT_EQ(PaletteOfView(view, source)[1], (Rgba{0, 0, 0, 255}));
    // None, an unknown entry format, a direct format: the format's own colours or none.
    view.paletteOffset = -1;
    EXPECT_EQ(PaletteOfView(view, source), DefaultPalette(FormatOf("mono")));
    view.paletteOffset = 0;
    view.paletteFormat = "nonsense";
    EXPECT_EQ(PaletteOfView(view, source), DefaultPalette(FormatOf("mono")));
    view.format = "rgb565le";
    EXPECT_TRUE(PaletteOfView(view, source).empty());
}

// The read-out agrees with the canvas in every format: the colour of the
// value it reads is the pixel drawn there.
TEST(Canvas, PixelUnderThePointerHasTheValueTheCanvasDraws)
{
    const std::vector<std::uint8_t> dump = RandomBytes(600, 11);
    const MemoryBytes source(dump);
    CanvasRenderer renderer;
    const std::int32_t rows = 40;
    for (const std::string& name : EveryFormat()) {
        const ExplorerView view = ViewOf(name, 7, 3, {2, 3});
        std::vector<Argb> canvas(7 * rows, 0);
        renderer.Render(view, source, {0, 7, rows}, canvas);
        const PixelFormat format = FormatOf(name);
        const std::vector<Rgba> palette = DefaultPalette(format);
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < 7; ++c) {
                const PixelInfo info = PixelAt(view, source, c, r);
                const Argb drawn = canvas[static_cast<std::size_t>(r * 7 + c)];
                EXPECT_EQ(info.inside, drawn != NoDataColour) << name << " " << c << "," << r;
                EXPECT_EQ(info.bits, format.bitsPerPixel);
                if (info.inside) {
                    EXPECT_EQ(ArgbOf(ColourOfValue(format, palette, info.value)), drawn)
                        << name << " " << c << "," << r;
                }
            }
    }
}

TEST(Canvas, APixelsPlaceIsWhereItsFirstBitLies)
{
    struct Case {
        const char* format;
        std::int32_t width;
        std::int32_t height;
        DumpPlace place;
        std::int32_t column;
        std::int32_t row;
        DumpPlace expected;
    };
    const Case cases[] = {
        {"mono", 10, 4, {1, 3}, 2, 1, {2, 7}}, // 8 + 3 + 10 + 2 bits
        {"mono-lsb", 10, 4, {1, 3}, 2, 1, {2, 7}},
        {"four", 3, 4, {0, 0}, 1, 2, {1, 6}}, // (2 x 3 + 1) x 2 bits
        {"rgb565le", 4, 4, {0, 0}, 1, 2, {18, 0}},
        {"mono-pages", 5, 16, {0, 0}, 2, 10, {7, 5}}, // page 1, column 2: byte 7; bit 0 at the top
        {"mono-pages-msb", 5, 16, {0, 0}, 2, 10, {7, 2}},
        {"i2-planar", 8, 2, {0, 0}, 3, 3, {5, 3}}, // picture 1, its row 1, plane 0
        {"i2-planar-rows", 8, 2, {0, 0}, 3, 1, {2, 3}},
        {"mono", 8, 4, {99, 0}, 7, 5, {100, 0}}, // past the end of the dump: its end
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceOfPixel(ViewOf(c.format, c.width, c.height, c.place), c.column, c.row, 100), c.expected)
            << c.format;
}

TEST(Canvas, APicturesBytesStartAtThePlacesBit)
{
    const std::vector<std::uint8_t> dump{0b10110011, 0b01010101, 0xFF};
    const MemoryBytes source(dump);
    // mono from bit 3 (from the top): 10011 01010101 1...
    EXPECT_EQ(PictureBytesAt(ViewOf("mono", 8, 1, {0, 3}), source), (std::vector<std::uint8_t>{0b10011010}));
    // mono-lsb from bit 3 (from the bottom): the byte's bits 3..7, then the next byte's 0..2
    EXPECT_EQ(PictureBytesAt(ViewOf("mono-lsb", 8, 1, {0, 3}), source), (std::vector<std::uint8_t>{0b10110110}));
    // Past the end: zeros.
    EXPECT_EQ(PictureBytesAt(ViewOf("mono", 16, 1, {2, 0}), source), (std::vector<std::uint8_t>{0xFF, 0}));
    const std::vector<Rgba> picture = PictureAt(ViewOf("mono", 4, 2, {0, 0}), source);
    ASSERT_EQ(picture.size(), 8u);
    EXPECT_EQ(picture[0], RgbaOf(Black));
    EXPECT_EQ(picture[1], RgbaOf(White));
}
