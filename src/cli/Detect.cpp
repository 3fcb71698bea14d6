/*
 * Scans a dump, or a hexadecimal offset range of it, for places that look like pictures and prints
 * the best, as plain lines or JSON. Only the data ranges of a sparse file are read. Each range
 * goes through DetectPicturesIn with the full top limit, so the merged results are sorted by score
 * once more and cut to --top. Progress counts bytes across all ranges. The exit status is
 * NothingFound when nothing was found and Done otherwise.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Progress.h"
#include "platform/AddressFormat.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"
#include "search/PictureDetection.h"

#include <algorithm>
#include <cstdio>

namespace bitloom::cli {

namespace {

// Passed to Progress as its threshold: 8 << 20 bytes, that is 8 MiB of data to scan.
constexpr std::int64_t ProgressFrom = 8 << 20;

} // namespace

int Detect(std::span<const std::string> words)
{
    const Arguments arguments(words, {"--from-offset", "--to-offset", "--top"}, {"--json"});
    const bool json = arguments.Has("--json");
    const std::string dump = arguments.Expect({"DUMP"})[0];
    // Between 1 and 1,000,000 places, 50 by default.
    const auto top = static_cast<std::size_t>(arguments.Number("--top", 1, 1000000, 50));
    const FlashFile file = OpenDump(dump);
    const std::int64_t size = file.Size();
    // An empty dump holds no pictures; only a range the user gave can be empty by mistake.
    if (size == 0 && !arguments.Has("--from-offset") && !arguments.Has("--to-offset"))
        return ExitStatus::NothingFound;
    const std::int64_t from = arguments.Offset("--from-offset").value_or(0);
    // An end beyond the dump is cut to its size. The start is not, so a start past the end makes
    // the range empty and is refused.
    const std::int64_t to = std::min(size, arguments.Offset("--to-offset").value_or(size));
    if (from >= to)
        throw UsageError(std::string(msg::EmptyRange));

    // A sparse file's holes hold no pictures: only its data is read.
    const std::vector<std::pair<std::int64_t, std::int64_t>> ranges = file.DataRanges(from, to);
    std::int64_t data = 0;
    for (const auto& range : ranges)
        data += range.second - range.first;
    std::vector<DetectedPicture> found;
    {
        Progress progress("detect", data, ProgressFrom);
        // The bytes of earlier ranges, so that a later range's progress continues from them rather
        // than restarting at 0.
        std::int64_t before = 0;
        for (const auto& [first, last] : ranges) {
            std::vector<DetectedPicture> part = DetectPicturesIn(
                first, last, top,
                [&](std::int64_t position, std::span<std::uint8_t> out) { file.ReadAt(position, out); },
                [&](std::int64_t done) { progress.Update(before + done); });
            found.insert(found.end(), part.begin(), part.end());
            before += last - first;
        }
    }
    // Higher scores come first and equal scores are ordered by offset. Up to top results per range
    // are merged before the final cut.
    std::stable_sort(found.begin(), found.end(), [](const DetectedPicture& a, const DetectedPicture& b) {
        return a.score != b.score ? a.score > b.score : a.offset < b.offset;
    });
    if (found.size() > top)
        found.resize(top);
    std::string lines;
    for (const DetectedPicture& picture : found) {
        char score[32];
        // Three decimals, shared by both output forms.
        std::snprintf(score, sizeof score, "%.3f", picture.score);
        if (json) {
            lines += JsonLine({picture.offset, picture.width, picture.height, picture.format, picture.count, score});
        } else {
            // The first four columns keep their places, so that readers of the
            // older lines still find the score fourth.
            lines += FormatFileOffset(picture.offset) + " " + Decimal(picture.width) + " " + picture.format + " " +
                     score + " " + Decimal(picture.height) + " " + Decimal(picture.count) + "\n";
        }
    }
    PrintOut(lines);
    return found.empty() ? ExitStatus::NothingFound : ExitStatus::Done;
}

} // namespace bitloom::cli
