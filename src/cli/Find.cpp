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
#include <functional>

namespace bitloom::cli {

namespace {

constexpr std::int64_t BlockBytes = 4 << 20;
constexpr std::int64_t ProgressFrom = 32 << 20;

// Finds the pattern's bits where the mask has a 1, the others free. A
// pattern whose free bits are all at its end goes to the linear bit search;
// any other is compared at every offset.
class MaskedFinder final {
public:
    MaskedFinder(std::vector<std::uint8_t> pattern, std::vector<std::uint8_t> mask)
        : pattern_(std::move(pattern)), mask_(std::move(mask))
    {
        std::int64_t bits = 0;
        while (bits < static_cast<std::int64_t>(mask_.size()) * 8 &&
               (mask_[static_cast<std::size_t>(bits / 8)] >> (7 - bits % 8) & 1) != 0)
            ++bits;
        bool prefix = bits > 0;
        for (std::int64_t b = bits; prefix && b < static_cast<std::int64_t>(mask_.size()) * 8; ++b)
            prefix = (mask_[static_cast<std::size_t>(b / 8)] >> (7 - b % 8) & 1) == 0;
        if (prefix)
            finder_.emplace(pattern_, bits);
    }

    void Feed(std::span<const std::uint8_t> bytes, const std::function<void(std::int64_t)>& found)
    {
        if (finder_) {
            finder_->Feed(bytes, found);
            return;
        }
        // The pattern's length less one byte of what came before, then the new bytes.
        window_.insert(window_.end(), bytes.begin(), bytes.end());
        const std::size_t length = pattern_.size();
        std::size_t at = 0;
        for (; at + length <= window_.size(); ++at) {
            bool match = true;
            for (std::size_t i = 0; i < length && match; ++i)
                match = ((window_[at + i] ^ pattern_[i]) & mask_[i]) == 0;
            if (match)
                found(start_ + static_cast<std::int64_t>(at));
        }
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(at));
        start_ += static_cast<std::int64_t>(at);
    }

private:
    std::vector<std::uint8_t> pattern_;
    std::vector<std::uint8_t> mask_;
    std::optional<PatternFinder> finder_;
    std::vector<std::uint8_t> window_;
    std::int64_t start_ = 0;
};

// The PNG cut or widened to width, as paste takes a picture: pixels past the
// PNG's edge are white.
PngPicture Fitted(const PngPicture& png, std::int32_t width)
{
    if (png.width == width)
        return png;
    PngPicture fitted;
    fitted.width = width;
    fitted.height = png.height;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(png.height);
    fitted.pixels.assign(count, White);
    fitted.rgba.assign(count, RgbaOf(White));
    for (std::size_t y = 0; y < static_cast<std::size_t>(png.height); ++y) {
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
    placement.layout.width = static_cast<std::int32_t>(arguments.Number("--width", 1, MaxSide, png.width));
    placement.layout.pictureWidth =
        static_cast<std::int32_t>(arguments.Number("--picture-width", 1, MaxSide, placement.layout.width));
    placement.layout.height = png.height;
    CheckLayout(placement, files[1]);
    const PngPicture picture = Fitted(png, placement.layout.width);

    const FlashFile file = OpenDump(files[0]);
    const std::vector<Rgba> palette = PaletteOf(file, placement);
    // The bytes import would write over a dump of zeros, and which of their
    // bits it writes: padding, unused bits and the margin match anything.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(PictureByteCount(placement)), 0);
    MaskedFinder finder(ImportedBytes(placement, palette, picture, zeros), ImportedBitsMask(placement));
    const std::int64_t size = file.Size();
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
