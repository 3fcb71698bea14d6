/*
 * Searches a dump for the bytes a PNG would become if imported at some offset, and prints each
 * offset where they match. The PNG is cut or padded to the requested width, packed by
 * ImportedBytes over zeros, and paired with ImportedBitsMask so that only the bits import writes
 * must agree. The dump is then read in fixed blocks and fed to the finder in order, which calls
 * back once per hit. The exit status tells whether anything was found.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Picture.h"
#include "cli/PngFile.h"
#include "cli/Progress.h"
#include "platform/AddressFormat.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"
#include "search/PatternSearch.h"

#include <algorithm>
#include <cstdio>

namespace bitloom::cli {

namespace {

// 4 MiB read and fed to the finder per step; the last block is shorter when the size is not a
// multiple of it.
constexpr std::int64_t BlockBytes = 4 << 20;
// 32 MiB, handed to Progress as its third argument.
constexpr std::int64_t ProgressFrom = 32 << 20;

// The PNG cut or widened to width, as paste takes a picture: pixels past the
// PNG's edge are white.
PngPicture Fitted(const PngPicture& png, std::int32_t width)
{
    // Same width: the PNG goes in unchanged, as a copy.
    if (png.width == width)
        return png;
    PngPicture fitted;
    fitted.width = width;
    fitted.height = png.height;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(png.height);
    fitted.pixels.assign(count, White);
    fitted.rgba.assign(count, RgbaOf(White));
    for (std::size_t y = 0; y < static_cast<std::size_t>(png.height); ++y) {
        // Only the columns both widths share are copied: a 10-wide PNG fitted to 6 keeps columns 0
        // to 5, and fitted to 12 leaves columns 10 and 11 white.
        for (std::size_t x = 0; x < static_cast<std::size_t>(std::min(width, png.width)); ++x) {
            fitted.pixels[y * static_cast<std::size_t>(width) + x] =
                png.pixels[y * static_cast<std::size_t>(png.width) + x];
            fitted.rgba[y * static_cast<std::size_t>(width) + x] =
                png.rgba[y * static_cast<std::size_t>(png.width) + x];
        }
    }
    return fitted;
}

} // namespace

int Find(std::span<const std::string> words)
{
    const Arguments arguments(
        words, {"--mode", "--format", "--palette-offset", "--palette-format", "--width", "--picture-width"}, {});
    const std::vector<std::string> files = arguments.Expect({"DUMP", "IN.png"});
    Placement placement;
    ReadFormat(arguments, placement);
    const PngPicture png = ReadPng(Utf8Path(files[1]));
    // Width defaults to the PNG's width and picture width to the width, while the height always is
    // the PNG's, so a PNG exported at scale 1 is searched as it stands.
    placement.layout.width = static_cast<std::int32_t>(arguments.Number("--width", 1, MaxSide, png.width));
    placement.layout.pictureWidth =
        static_cast<std::int32_t>(arguments.Number("--picture-width", 1, MaxSide, placement.layout.width));
    placement.layout.height = png.height;
    CheckLayout(placement, files[1]);
    // Fitted only after CheckLayout, so the width is known to lie between 1 and MaxSide.
    const PngPicture picture = Fitted(png, placement.layout.width);

    const FlashFile file = OpenDump(files[0]);
    const std::vector<Rgba> palette = PaletteOf(file, placement);
    // The bytes import would write over a dump of zeros, and which of their
    // bits it writes: padding, unused bits and the margin match anything.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(PictureByteCount(placement)), 0);
    PatternFinder finder(ImportedBytes(placement, palette, picture, zeros), ImportedBitsMask(placement));
    const std::int64_t size = file.Size();
    Progress progress("find", size, ProgressFrom);
    std::vector<std::uint8_t> block;
    std::int64_t hits = 0;
    for (std::int64_t at = 0; at < size; at += BlockBytes) {
        // At most BlockBytes; for a 10 MiB dump the blocks are 4, 4 and 2 MiB.
        block.resize(static_cast<std::size_t>(std::min(BlockBytes, size - at)));
        file.ReadAt(at, block);
        // Progress is cleared before printing so that the offset line is not drawn over the
        // progress display.
        finder.Feed(block, [&](std::int64_t offset) {
            progress.Clear();
            PrintOut(FormatFileOffset(offset) + "\n");
            ++hits;
        });
        progress.Update(at + static_cast<std::int64_t>(block.size()));
    }
    // No hit gives NothingFound, even though the search itself ran without error.
    return hits > 0 ? ExitStatus::Done : ExitStatus::NothingFound;
}

} // namespace bitloom::cli
