#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/PngFile.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

#include <cstdio>

namespace bitloom::cli {

int Import(std::span<const std::string> words)
{
    const Arguments arguments(words, {"--offset", "--width", "--picture-width", "--height", "--mode", "--from"},
                              {"--dry-run"});
    const std::vector<std::string> files = arguments.Expect({"DUMP", "IN.png"});
    const Placement placement = ReadPlacement(arguments);
    const PngPicture picture = ReadPng(Utf8Path(files[1]));

    const std::vector<std::uint8_t> packed = PackPictureBytes(placement.layout, picture.Grid());
    const FlashFile file = FlashFile::Open(Utf8Path(files[0]));
    // The window must lie inside the dump before anything is counted or written.
    const std::vector<std::uint8_t> before =
        ReadDumpBytes(file, placement.offset, static_cast<std::int64_t>(packed.size()));
    std::int64_t changed = 0;
    for (std::size_t i = 0; i < packed.size(); ++i)
        changed += packed[i] != before[i] ? 1 : 0;
    if (changed > 0 && !arguments.Has("--dry-run"))
        file.WriteInside(placement.offset, packed);
    std::printf("%lld bytes changed\n", static_cast<long long>(changed));
    return ExitStatus::Done;
}

} // namespace bitloom::cli
