/*
 * Converts between a placement's bytes in a dump and PNG pictures. DrawPicture decodes the bytes
 * into a PngImage for export; ImportedBytes packs a decoded PNG back into bytes for import and for
 * find's pattern; ImportedBitsMask marks which bits that packing writes. MarginFrom bounds the
 * columns all three treat as the picture's own, and ViewerMode picks which indexed formats get
 * palette handling. PictureOf turns a PngImage into the PngPicture that decoding its file would
 * give.
 */
#include "cli/Picture.h"

#include "viewer/Palette.h"

#include <algorithm>

namespace bitloom::cli {

namespace {

bool HasAlpha(const PixelFormat& format)
{
    return format.channels.alpha != 0;
}

// Whether the PNG's palette is the format's, so that its indices are the values.
bool SamePalette(std::span<const Rgba> png, std::span<const Rgba> format)
{
    // An empty palette on either side never counts as the same, so a PNG without a palette is
    // always matched by colour.
    if (png.empty() || format.empty())
        return false;
    // Only the shared prefix is compared: a 16-entry PNG palette matches a 4-entry format palette
    // when its first 4 entries are equal.
    const std::size_t common = std::min(png.size(), format.size());
    return std::equal(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(common), format.begin());
}

// Every bit of a pixel value that the format stores.
std::uint32_t AllValueBits(const PixelFormat& format)
{
    // For a 4 bpp indexed format this is 0xF.
    if (IsIndexed(format))
        return (std::uint32_t{1} << format.bitsPerPixel) - 1u;
    const ChannelMasks& c = format.channels;
    return c.red | c.green | c.blue | c.alpha;
}

} // namespace

std::optional<std::int32_t> ViewerMode(const PixelFormat& format)
{
    // Modes are tried in the order 1, 2, 3, and the first whose format equals this one is
    // returned.
    for (const std::int32_t mode : {1, 2, 3}) {
        if (FormatOfColourMode(mode) == format)
            return mode;
    }
    return std::nullopt;
}

std::int32_t MarginFrom(const Placement& placement)
{
    return MarginColumn(placement.format, placement.Size());
}

PngImage DrawPicture(const Placement& placement, std::span<const Rgba> palette, std::span<const std::uint8_t> bytes)
{
    const PictureSize size = placement.Size();
    PngImage image;
    image.width = size.width;
    image.height = size.height;
    // Indexed formats the viewer draws take the RGB path, so their PNG looks as the preview does.
    if (IsIndexed(placement.format) && !ViewerMode(placement.format)) {
        image.kind = PngImage::Kind::indexed;
        image.palette.assign(palette.begin(), palette.end());
        const std::vector<std::uint32_t> values = ReadPixelValues(placement.format, size, bytes);
        image.indices.assign(values.begin(), values.end());
        const std::int32_t margin = MarginFrom(placement);
        if (margin < size.width) {
            // The margin's entry comes right after the palette: with a 16-entry palette it is
            // index 16.
            const auto index = static_cast<std::uint8_t>(image.palette.size());
            image.palette.push_back(RgbaOf(MarginColour));
            // Each row's columns from margin up to width take the margin's index.
            for (std::int64_t y = 0; y < size.height; ++y)
                std::fill_n(image.indices.begin() + static_cast<std::ptrdiff_t>(y * size.width + margin),
                            size.width - margin, index);
        }
        return image;
    }
    image.kind = HasAlpha(placement.format) ? PngImage::Kind::rgba : PngImage::Kind::rgb;
    image.pixels = DecodePixels(placement.format, size, palette, bytes);
    return image;
}

std::vector<std::uint8_t> ImportedBytes(const Placement& placement, std::span<const Rgba> palette,
                                        const PngPicture& png, std::span<const std::uint8_t> before)
{
    const PixelFormat& format = placement.format;
    const PictureSize size = placement.Size();
    // Starting from the old values keeps the margin's columns, which the loop below never visits.
    std::vector<std::uint32_t> values = ReadPixelValues(format, size, before);
    const bool byIndex =
        IsIndexed(format) && !ViewerMode(format) && !png.indices.empty() && SamePalette(png.palette, palette);
    // Alpha counts where the format keeps it, or where its palette has some.
    const bool alpha =
        HasAlpha(format) || std::any_of(palette.begin(), palette.end(), [](const Rgba& c) { return c.a != 255; });
    const std::int32_t margin = MarginFrom(placement);
    for (std::int64_t y = 0; y < size.height; ++y) {
        for (std::int64_t x = 0; x < margin; ++x) {
            const auto i = static_cast<std::size_t>(y * size.width + x);
            // An index beyond the format's palette falls back to matching by colour.
            if (byIndex && png.indices[i] < palette.size())
                values[i] = png.indices[i];
            else
                values[i] = ValueOfColour(format, palette, alpha ? png.rgba[i] : RgbaOf(png.pixels[i]));
        }
    }
    std::vector<std::uint8_t> bytes(before.begin(), before.end());
    WritePixelValues(format, size, values, bytes);
    return bytes;
}

std::vector<std::uint8_t> ImportedBitsMask(const Placement& placement)
{
    const PictureSize size = placement.Size();
    std::vector<std::uint8_t> mask = WrittenBitsMask(placement.format, size);
    const std::int32_t margin = MarginFrom(placement);
    // No margin: every written bit must match.
    if (margin >= size.width)
        return mask;
    // The margin's columns are drawn whatever their bits hold: no bit there tells.
    std::vector<std::uint32_t> values(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                                      AllValueBits(placement.format));
    for (std::int64_t y = 0; y < size.height; ++y)
        std::fill_n(values.begin() + static_cast<std::ptrdiff_t>(y * size.width + margin), size.width - margin, 0u);
    std::vector<std::uint8_t> own(mask.size(), 0);
    WritePixelValues(placement.format, size, values, own);
    // Keeping only bits both masks hold drops the margin's bits from what WrittenBitsMask marks.
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] &= own[i];
    return mask;
}

PngPicture PictureOf(const PngImage& image)
{
    PngPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    if (image.kind == PngImage::Kind::indexed) {
        picture.indices = image.indices;
        picture.palette = image.palette;
        for (const std::uint8_t index : image.indices)
            picture.rgba.push_back(index < image.palette.size() ? image.palette[index] : Rgba{0, 0, 0, 255});
    } else {
        picture.rgba = image.pixels;
        if (image.kind == PngImage::Kind::rgb) {
            // RGB images carry no alpha, so it is made opaque before blending.
            for (Rgba& c : picture.rgba)
                c.a = 255;
        }
    }
    // Each colour is laid over white for the pixels that comparison uses.
    for (const Rgba& c : picture.rgba)
        picture.pixels.push_back(OverWhite(c));
    return picture;
}

} // namespace bitloom::cli
