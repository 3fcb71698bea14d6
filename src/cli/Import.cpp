#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Picture.h"
#include "cli/PngFile.h"
#include "platform/DumpJournal.h"
#include "platform/Error.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

#include <algorithm>

namespace bitloom::cli {

int Import(std::span<const std::string> words)
{
    const Arguments arguments(words,
                              {"--offset", "--width", "--picture-width", "--height", "--mode", "--format",
                               "--palette-offset", "--palette-format", "--from"},
                              {"--dry-run"});
    const std::vector<std::string> files = arguments.Expect({"DUMP", "IN.png"});
    const Placement placement = ReadPlacement(arguments);
    const PngPicture picture = ReadPng(Utf8Path(files[1]));
    // Only the size render makes at scale 1 packs pixel for pixel; an enlarged
    // or cropped picture would be packed into garbage.
    if (picture.width != placement.layout.width || picture.height != placement.layout.height)
        throw UsageError(
            msg::PngSizeMismatch(picture.width, picture.height, placement.layout.width, placement.layout.height));

    const FlashFile file = OpenDump(files[0], DumpAccess::Write);
    const std::vector<Rgba> palette = PaletteOf(file, placement);
    // The window must lie inside the dump before anything is counted or written.
    const std::vector<std::uint8_t> before = ReadDumpBytes(file, placement.offset, PictureByteCount(placement));
    // Packed over what the dump holds, so that the bits that are no pixel's
    // (padding, unused bits, the margin) stay as they are.
    const std::vector<std::uint8_t> packed = ImportedBytes(placement, palette, picture, before);
    std::int64_t changed = 0;
    for (std::size_t i = 0; i < packed.size(); ++i)
        changed += packed[i] != before[i] ? 1 : 0;
    if (changed > 0 && !arguments.Has("--dry-run")) {
        // Counted against what was read: a writer in between must not have its
        // bytes overwritten by a count that no longer holds.
        EditDump(Utf8Path(files[0]), placement.offset, packed.size(), [&](std::span<std::uint8_t> bytes) {
            if (!std::equal(bytes.begin(), bytes.end(), before.begin()))
                throw Error(msg::DumpChangedSinceRead);
            std::copy(packed.begin(), packed.end(), bytes.begin());
        });
    }
    PrintOut(Decimal(changed) + " bytes changed\n");
    return ExitStatus::Done;
}

} // namespace bitloom::cli
