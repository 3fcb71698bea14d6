#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Picture.h"
#include "cli/PngFile.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

#include <algorithm>

namespace bitloom::cli {

namespace {

constexpr std::int32_t Gap = 2;
// Between the pictures: the grey of a window's face, as around the preview.
constexpr ColourValue GapColour = 0xC8D0D4;

// How far one step moves, in bytes. The viewer's formats move as the step
// buttons do: the bits of a picture or of a row, cut down to whole bytes. The
// others by the bytes a picture, or a row of pixels (a page of 8 rows for
// vertical pages), takes.
std::int64_t StepBytes(const std::string& step, const Placement& placement)
{
    const bool viewer = ViewerMode(placement.format).has_value();
    const PictureSize size = placement.Size();
    if (step == "picture")
        return viewer ? PictureBitCount(placement.layout) / 8 : PictureByteCount(placement);
    if (step == "row")
        return viewer ? RowBitsOf(placement.layout) / 8
                      : std::max<std::int64_t>(1, PictureBytes(placement.format, {size.width, 1, size.pictureWidth}));
    if (step == "byte")
        return 1;
    throw UsageError(msg::InvalidValue(step, "--step"));
}

// The sheet, filled with the gap's colour: of the tiles' own kind, a palette
// sheet with the gap as an entry after the tiles' (or, where the palette is
// full, its nearest entry).
PngImage EmptySheet(const PngImage& tile, const Placement& placement, std::int64_t width, std::int64_t height)
{
    PngImage sheet;
    sheet.width = static_cast<std::int32_t>(width);
    sheet.height = static_cast<std::int32_t>(height);
    sheet.kind = tile.kind;
    const auto count = static_cast<std::size_t>(width * height);
    if (tile.kind != PngImage::Kind::indexed) {
        sheet.pixels.assign(count, RgbaOf(GapColour));
        return sheet;
    }
    sheet.palette = tile.palette;
    std::uint8_t gap = 0;
    if (sheet.palette.size() < 256) {
        gap = static_cast<std::uint8_t>(sheet.palette.size());
        sheet.palette.push_back(RgbaOf(GapColour));
    } else {
        gap = static_cast<std::uint8_t>(ValueOfColour(placement.format, sheet.palette, RgbaOf(GapColour)));
    }
    sheet.indices.assign(count, gap);
    return sheet;
}

void PutTile(PngImage& sheet, const PngImage& tile, std::int64_t left, std::int64_t top)
{
    for (std::int64_t y = 0; y < tile.height; ++y) {
        const auto from = static_cast<std::ptrdiff_t>(y * tile.width);
        const auto to = static_cast<std::ptrdiff_t>((top + y) * sheet.width + left);
        if (tile.kind == PngImage::Kind::indexed)
            std::copy_n(tile.indices.begin() + from, tile.width, sheet.indices.begin() + to);
        else
            std::copy_n(tile.pixels.begin() + from, tile.width, sheet.pixels.begin() + to);
    }
}

} // namespace

int Sheet(std::span<const std::string> words)
{
    const Arguments arguments(words,
                              {"--offset", "--width", "--picture-width", "--height", "--mode", "--format",
                               "--palette-offset", "--palette-format", "--from", "--count", "--step", "--columns",
                               "--scale", "--output"},
                              {});
    const std::string dump = arguments.Expect({"DUMP"})[0];
    const auto output = arguments.Value("--output");
    if (!output)
        throw UsageError(msg::Missing("-o OUT.png"));
    if (!arguments.Has("--count"))
        throw UsageError(msg::Missing("--count"));
    const std::int64_t count = arguments.Number("--count", 1, 4096, 1);
    const std::int64_t columns = arguments.Number("--columns", 1, 4096, std::min<std::int64_t>(count, 8));
    const auto scale = static_cast<int>(arguments.Number("--scale", 1, 32, 1));
    const Placement placement = ReadPlacement(arguments);
    const std::int64_t step = StepBytes(arguments.Value("--step").value_or("picture"), placement);

    const std::int64_t rows = (count + columns - 1) / columns;
    const std::int64_t tileWidth = placement.layout.width + Gap;
    const std::int64_t tileHeight = placement.layout.height + Gap;
    const std::int64_t width = std::min(count, columns) * tileWidth - Gap;
    const std::int64_t height = rows * tileHeight - Gap;
    if (width * height > MaxPngPixels || width * height * scale * scale > MaxPngPixels * 4)
        throw Error(std::string(msg::OutputTooLarge));

    RefuseInputAsOutput(Utf8Path(*output), {Utf8Path(dump)});
    const FlashFile file = OpenDump(dump);
    const std::vector<Rgba> palette = PaletteOf(file, placement);
    const std::int64_t bytes = PictureByteCount(placement);
    PngImage sheet;
    for (std::int64_t k = 0; k < count; ++k) {
        const PngImage picture =
            DrawPicture(placement, palette, ReadDumpBytes(file, placement.offset + k * step, bytes));
        if (k == 0)
            sheet = EmptySheet(picture, placement, width, height);
        PutTile(sheet, picture, (k % columns) * tileWidth, (k / columns) * tileHeight);
    }
    WritePng(Utf8Path(*output), sheet, scale);
    return ExitStatus::Done;
}

} // namespace bitloom::cli
