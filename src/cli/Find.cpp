#include "cli/CommandLine.h"
#include "cli/Commands.h"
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

constexpr std::int64_t BlockBytes = 4 << 20;
constexpr std::int64_t ProgressFrom = 32 << 20;

} // namespace

int Find(std::span<const std::string> words)
{
    const Arguments arguments(words, {"--mode", "--width", "--picture-width"}, {});
    const std::vector<std::string> files = arguments.Expect({"DUMP", "IN.png"});
    if (!arguments.Has("--mode"))
        throw UsageError(msg::Missing("--mode"));
    const auto mode = static_cast<std::int32_t>(arguments.Number("--mode", 1, 3, 1));
    const PngPicture picture = ReadPng(Utf8Path(files[1]));

    PictureLayout layout;
    layout.colorMode = mode;
    layout.width = static_cast<std::int32_t>(arguments.Number("--width", 1, MaxSide, picture.width));
    layout.pictureWidth = static_cast<std::int32_t>(arguments.Number("--picture-width", 1, MaxSide, layout.width));
    layout.height = picture.height;
    CheckLayout(layout, files[1]);
    const std::vector<std::uint8_t> pattern = PackPictureBytes(layout, picture.Grid());

    const FlashFile file = OpenDump(files[0]);
    const std::int64_t size = file.Size();
    PatternFinder finder(pattern, PictureBitCount(layout));
    Progress progress("find", size, ProgressFrom);
    std::vector<std::uint8_t> block;
    std::int64_t hits = 0;
    for (std::int64_t at = 0; at < size; at += BlockBytes) {
        block.resize(static_cast<std::size_t>(std::min(BlockBytes, size - at)));
        file.ReadAt(at, block);
        finder.Feed(block, [&](std::int64_t offset) {
            progress.Clear();
            PrintOut(FormatFileOffset(offset) + "\n");
            ++hits;
        });
        progress.Update(at + static_cast<std::int64_t>(block.size()));
    }
    return hits > 0 ? ExitStatus::Done : ExitStatus::NothingFound;
}

} // namespace bitloom::cli
