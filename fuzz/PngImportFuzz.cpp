// Feeds arbitrary bytes to the PNG reader of bitloom-cli's import and find, and
// imports whatever picture comes out. Beyond not crashing, it holds import to
// what users rely on: in the viewer's three colour modes the packer gives
// exactly the bytes a picture occupies, and a picture drawn from them packs
// back to the same bytes; in every format of the table an import changes only
// the bits it may write, and render then import of the result changes nothing.

#include "FuzzSupport.h"

#include "cli/Picture.h"
#include "cli/PngFile.h"
#include "platform/Error.h"
#include "viewer/Decoder.h"
#include "viewer/Encoder.h"

#include <cstddef>
#include <cstdint>

namespace {

// Import over bytes that are not zeros, so that a bit written where it must
// not be shows; then the render of the result imported again.
void CheckImport(const bitloom::PngPicture& picture, const bitloom::PixelFormat& format, std::int32_t pictureWidth,
                 std::span<const std::uint8_t> data)
{
    bitloom::cli::Placement placement;
    placement.format = format;
    placement.layout = {bitloom::cli::ViewerMode(format).value_or(0), picture.width, pictureWidth, picture.height};
    const std::vector<bitloom::Rgba> palette = bitloom::DefaultPalette(format);
    std::vector<std::uint8_t> before(static_cast<std::size_t>(bitloom::PictureBytes(format, placement.Size())));
    for (std::size_t i = 0; i < before.size(); ++i)
        before[i] = static_cast<std::uint8_t>(data[i % data.size()] ^ (i * 151));

    const std::vector<std::uint8_t> after = bitloom::cli::ImportedBytes(placement, palette, picture, before);
    FUZZ_CHECK(after.size() == before.size());
    const std::vector<std::uint8_t> mask = bitloom::cli::ImportedBitsMask(placement);
    FUZZ_CHECK(mask.size() == before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        FUZZ_CHECK(((after[i] ^ before[i]) & ~mask[i]) == 0);

    const bitloom::PngImage drawn = bitloom::cli::DrawPicture(placement, palette, after);
    const bitloom::PngPicture again = bitloom::cli::PictureOf(drawn);
    FUZZ_CHECK(bitloom::cli::ImportedBytes(placement, palette, again, after) == after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bitloom::PngPicture picture;
    try {
        picture = bitloom::DecodePng(std::span(data, size));
    } catch (const bitloom::Error&) {
        return 0;
    }
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    const auto count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    FUZZ_CHECK(picture.pixels.size() == count && picture.rgba.size() == count);
    FUZZ_CHECK(picture.indices.empty() || picture.indices.size() == count);
    FUZZ_CHECK(picture.indices.empty() == picture.palette.empty());
    if (static_cast<std::int64_t>(picture.width) * picture.height > 1 << 16)
        return 0;

    for (const std::int32_t mode : {1, 2, 3}) {
        // The PNG's own size, and one a little wider and taller, whose pixels
        // outside the PNG pack as white.
        for (const std::int32_t grow : {0, 3}) {
            const bitloom::PictureLayout layout{mode, picture.width + grow, picture.width + grow,
                                                picture.height + grow};
            const std::vector<std::uint8_t> packed = bitloom::PackPictureBytes(layout, picture.Grid());
            FUZZ_CHECK(static_cast<std::int64_t>(packed.size()) == bitloom::PictureByteCount(layout));
            const bitloom::Canvas drawn = bitloom::DecodePicture(layout, packed);
            const bitloom::PixelGrid again{drawn.Width(), drawn.Height(), drawn.Pixels()};
            FUZZ_CHECK(bitloom::PackPictureBytes(layout, again) == packed);
        }
    }

    // One row of the table, and a padding, chosen by the input; its margin, if
    // it has one, at half the width.
    const auto table = bitloom::PixelFormatTable();
    bitloom::PixelFormat format = table[data[size / 2] % table.size()].format;
    if (format.arrangement == bitloom::PixelArrangement::rows) {
        constexpr std::uint8_t Paddings[] = {1, 8, 16, 32};
        format.rowAlignBits = std::max(format.rowAlignBits, Paddings[data[size / 3] % 4]);
    }
    CheckImport(picture, format, picture.width, std::span(data, size));
    CheckImport(picture, format, std::max(1, picture.width / 2), std::span(data, size));
    return 0;
}
