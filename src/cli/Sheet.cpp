#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/PngFile.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

namespace bitloom::cli {

namespace {

constexpr std::int32_t Gap = 2;
// Between the pictures: the grey of a window's face, as around the preview.
constexpr ColourValue GapColour = 0xC8D0D4;

// How far one step moves, in bytes, as the step buttons move: the bits of a
// picture or of a row, cut down to whole bytes, or one byte.
std::int64_t StepBytes(const std::string& step, const PictureLayout& layout)
{
    if (step == "picture")
        return PictureBitCount(layout) / 8;
    if (step == "row")
        return RowBitsOf(layout) / 8;
    if (step == "byte")
        return 1;
    throw UsageError(msg::InvalidValue(step, "--step"));
}

} // namespace

int Sheet(std::span<const std::string> words)
{
    const Arguments arguments(words,
                              {"--offset", "--width", "--picture-width", "--height", "--mode", "--from", "--count",
                               "--step", "--columns", "--scale", "--output"},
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
    const std::int64_t step = StepBytes(arguments.Value("--step").value_or("picture"), placement.layout);

    const std::int64_t rows = (count + columns - 1) / columns;
    const std::int64_t tileWidth = placement.layout.width + Gap;
    const std::int64_t tileHeight = placement.layout.height + Gap;
    const std::int64_t width = std::min(count, columns) * tileWidth - Gap;
    const std::int64_t height = rows * tileHeight - Gap;
    if (width * height * scale * scale > MaxPngPixels * 4 || width * scale > 65535 || height * scale > 65535)
        throw Error(std::string(msg::OutputTooLarge));

    RefuseInputAsOutput(Utf8Path(*output), {Utf8Path(dump)});
    Canvas sheet(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), GapColour);
    const FlashFile file = OpenDump(dump);
    const std::int64_t bytes = PictureByteCount(placement.layout);
    for (std::int64_t k = 0; k < count; ++k) {
        const Canvas picture = DecodePicture(placement.layout, ReadDumpBytes(file, placement.offset + k * step, bytes));
        const std::int64_t left = (k % columns) * tileWidth;
        const std::int64_t top = (k / columns) * tileHeight;
        const CanvasView view = sheet.View();
        for (std::int32_t y = 0; y < picture.Height(); ++y)
            for (std::int32_t x = 0; x < picture.Width(); ++x)
                view.Set(left + x, top + y, picture.At(x, y));
    }
    WritePng(Utf8Path(*output), sheet, scale);
    return ExitStatus::Done;
}

} // namespace bitloom::cli
