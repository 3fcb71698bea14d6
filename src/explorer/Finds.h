#pragma once

#include "search/PictureDetection.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <utility>
#include <vector>

namespace bitloom {

// Adds detect's finds in one piece of the dump to the best so far: a find of
// the same width and format overlapping one already kept replaces it only when
// it scores higher (the pieces overlap, so one picture is often found twice).
// The list stays best first, at most `most` long.
void MergeFinds(std::vector<DetectedPicture>& best, std::vector<DetectedPicture> found, std::size_t most);

// The most description files the catalogue walk reads: the catalogue is the
// user's folder, and the walk runs beside everything else the window does.
inline constexpr int MostCatalogueFiles = 20000;

// The stretches [from, to) of the dump that the catalogue's pictures take, as
// far as their descriptions tell (the format key, else the colour mode). A
// description without a known format, a place or a sensible size is passed
// over. Ends early, with what it has, when stop is requested.
std::vector<std::pair<std::int64_t, std::int64_t>> CataloguePictureSpans(const std::filesystem::path& startDir,
                                                                         const std::stop_token& stop);

} // namespace bitloom
