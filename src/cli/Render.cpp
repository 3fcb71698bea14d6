/*
 * Draws one picture of a dump as a PNG. The words give the placement, the palette and the scale;
 * the dump's bytes for that placement are drawn, then written in one step.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Picture.h"
#include "cli/PngFile.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

namespace bitloom::cli {

int Render(std::span<const std::string> words)
{
    const Arguments arguments(words,
                              {"--offset", "--width", "--picture-width", "--height", "--mode", "--format",
                               "--palette-offset", "--palette-format", "--from", "--scale", "--output"},
                              {});
    const std::string dump = arguments.Expect({"DUMP"})[0];
    const auto output = arguments.Value("--output");
    if (!output)
        throw UsageError(msg::Missing("-o OUT.png"));
    // From 1 to 32, 1 when not given; each pixel becomes a scale x scale block.
    const auto scale = static_cast<int>(arguments.Number("--scale", 1, 32, 1));
    const Placement placement = ReadPlacement(arguments);

    // Checked before the dump is opened or anything is written, so an output path naming the dump
    // is refused up front.
    RefuseInputAsOutput(Utf8Path(*output), {Utf8Path(dump)});
    const FlashFile file = OpenDump(dump);
    const std::vector<Rgba> palette = PaletteOf(file, placement);
    const std::vector<std::uint8_t> bytes = ReadDumpBytes(file, placement.offset, PictureByteCount(placement));
    WritePng(Utf8Path(*output), DrawPicture(placement, palette, bytes), scale);
    return ExitStatus::Done;
}

} // namespace bitloom::cli
