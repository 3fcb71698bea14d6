/*
 * Suggests row widths for a picture that starts at a given offset. It reads a window of the dump
 * from there and lets SuggestWidths rank widths, optionally for one format. It prints one line for
 * each suggestion, as text or JSON.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "platform/AddressFormat.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "search/PictureDetection.h"
#include "viewer/PixelFormat.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bitloom::cli {

int Width(std::span<const std::string> words)
{
    const Arguments arguments(words, {"--offset", "--format"}, {"--json"});
    const std::string dump = arguments.Expect({"DUMP"})[0];
    const bool json = arguments.Has("--json");
    const std::string format = arguments.Value("--format").value_or("");
    if (!format.empty() && !FindPixelFormat(format))
        throw UsageError(msg::InvalidValue(format, "--format"));
    const std::optional<std::int64_t> offset = arguments.Offset("--offset");
    if (!offset)
        throw UsageError(msg::Missing("--offset"));
    const FlashFile file = OpenDump(dump);
    const std::int64_t size = file.Size();
    // The offset must lie inside the dump, so at least one byte is read; an offset at or past the
    // end is a usage error.
    if (*offset < 0 || *offset >= size)
        throw UsageError(std::string(msg::EmptyRange));
    // At most WidthBytes, fewer near the end: with 100 bytes left after the offset, only those 100
    // are judged when WidthBytes is larger.
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::min<std::int64_t>(size - *offset, static_cast<std::int64_t>(WidthBytes))));
    file.ReadAt(*offset, bytes);

    const std::vector<WidthSuggestion> suggested = SuggestWidths(bytes, format);
    std::string lines;
    for (const WidthSuggestion& s : suggested) {
        char confidence[32];
        // Three decimals, so 0.8 prints as 0.800 in both output forms.
        std::snprintf(confidence, sizeof confidence, "%.3f", s.confidence);
        if (json) {
            lines += JsonLine({*offset, s.width, 0, s.format, 1, confidence});
        } else {
            lines += Decimal(s.width) + " " + s.format + " " + confidence;
            // The widths that SuggestWidths groups with this one follow it on the same text line.
            for (const std::int32_t other : s.alike)
                lines += " " + Decimal(other);
            lines += "\n";
        }
    }
    PrintOut(lines);
    // Exit status 1 when no width is suggested, 0 otherwise.
    return suggested.empty() ? ExitStatus::NothingFound : ExitStatus::Done;
}

} // namespace bitloom::cli
