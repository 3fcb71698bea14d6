/*
 * Two helpers for the explorer's picture search. One merges a piece's detection results into a
 * best-first list of bounded length; the other collects the byte spans that pictures described in
 * the catalogue occupy. MergeFinds treats two finds as the same picture when width and format
 * match and their byte ranges overlap, and keeps the higher score. CataloguePictureSpans walks the
 * catalogue root recursively, reads each .txt description, and turns its offset, size and format
 * into [offset, offset + picture bytes).
 */
#include "explorer/Finds.h"

#include "catalogue/PictureDescription.h"
#include "explorer/ExplorerView.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <algorithm>
#include <cstdlib>

namespace bitloom {
namespace {

bool Overlap(const DetectedPicture& a, const DetectedPicture& b)
{
    // Half-open ranges with zero bytes counted as one: a 0-byte find at 100 overlaps [90, 110) but
    // not one starting at 101.
    return a.offset < b.offset + std::max<std::int64_t>(1, b.bytes) &&
           b.offset < a.offset + std::max<std::int64_t>(1, a.bytes);
}

} // namespace

void MergeFinds(std::vector<DetectedPicture>& best, std::vector<DetectedPicture> found, std::size_t most)
{
    for (DetectedPicture& picture : found) {
        auto same = std::find_if(best.begin(), best.end(), [&](const DetectedPicture& other) {
            // Later finds of the same call are matched too, since earlier ones are already pushed
            // into best.
            return other.width == picture.width && other.format == picture.format && Overlap(other, picture);
        });
        if (same == best.end())
            best.push_back(std::move(picture));
        else if (picture.score > same->score)
            *same = std::move(picture);
    }
    // A stable sort keeps the earlier order among equal scores, and the resize then drops the
    // lowest scorers.
    std::stable_sort(best.begin(), best.end(),
                     [](const DetectedPicture& a, const DetectedPicture& b) { return a.score > b.score; });
    if (best.size() > most)
        best.resize(most);
}

std::vector<std::pair<std::int64_t, std::int64_t>> CataloguePictureSpans(const std::filesystem::path& startDir,
                                                                         const std::stop_token& stop)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> pictures;
    std::error_code ec;
    const std::filesystem::path root = CatalogueRoot(startDir);
    // The error_code overloads turn filesystem failures into an early, empty or partial result
    // instead of an exception.
    if (!std::filesystem::is_directory(root, ec))
        return pictures;
    int files = 0;
    // The walk stops on an iteration error, at MostCatalogueFiles descriptions, or when a stop is
    // requested.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator() && files < MostCatalogueFiles &&
         !stop.stop_requested();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".txt")
            continue;
        // Only regular .txt files count toward the limit.
        ++files;
        const PictureDescription d = ReadPictureDescription(it->path());
        const auto named = ReadDescriptionFormat(it->path());
        // A format named in the description takes precedence. A name the table does not know gives
        // no format, and the description is skipped without trying the colour mode.
        const auto format = named ? FindPixelFormat(*named) : FormatOfColourMode(d.Bppc);
        if (!format || d.Offs < 0)
            continue;
        // atoi gives 0 for text that is not a number, which the check below rejects.
        const std::int32_t width = std::atoi(d.Width.c_str());
        const std::int32_t height = std::atoi(d.Height.c_str());
        if (width <= 0 || height <= 0 || width > MaxExplorerWidth || height > MaxExplorerHeight)
            continue;
        pictures.emplace_back(d.Offs, d.Offs + PictureBytes(*format, {width, height, width}));
    }
    return pictures;
}

} // namespace bitloom
