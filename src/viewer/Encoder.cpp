#include "viewer/Encoder.h"

#include "platform/Error.h"
#include "platform/Messages.h"
#include "viewer/FlashWindow.h"
#include "viewer/PixelFormat.h"

#include <algorithm>
#include <cstdlib>

namespace bitloom {

ColourClassLetter ColourClass(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    if (r == g && g == b)
        return ColourClassLetter::white;
    if (r == g && r > b)
        return ColourClassLetter::white;
    if (r == b && r > g)
        return ColourClassLetter::white;
    if (g == b && g > r)
        return ColourClassLetter::white;
    if (g > r && b > g)
        return ColourClassLetter::blue;
    if (g > r && b <= g)
        return ColourClassLetter::green;
    if (g <= r && b > r)
        return ColourClassLetter::blue;
    return ColourClassLetter::red;
}

std::uint8_t FourColourCode(ColourClassLetter letter)
{
    switch (letter) {
    case ColourClassLetter::white: return 0;
    case ColourClassLetter::red: return 1;
    case ColourClassLetter::blue: return 2;
    case ColourClassLetter::green: return 3;
    }
    return 0;
}

std::uint8_t NearestGrey(ColourValue colour)
{
    // Luminance in thousandths, with the weights of television's Y signal, so
    // that a coloured pixel becomes the grey it looks like.
    const std::int64_t luminance = 299 * RedOf(colour) + 587 * GreenOf(colour) + 114 * BlueOf(colour);
    std::uint8_t best = 0;
    std::int64_t bestDistance = -1;
    for (std::size_t i = 0; i < GreyPalette.size(); ++i) {
        const std::int64_t distance = std::llabs(luminance - 1000 * static_cast<std::int64_t>(RedOf(GreyPalette[i])));
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<std::uint8_t>(i);
            bestDistance = distance;
        }
    }
    return best;
}

PackArea AreaToPack(std::int32_t colorMode, std::int32_t rowBits, std::int32_t rowCount)
{
    // A mode without a format packs no columns.
    const std::optional<PixelFormat> format = FormatOfColourMode(colorMode);
    if (!format)
        return {0, rowCount};
    return {rowBits / format->bitsPerPixel, rowCount};
}

PackArea AreaToPack(const ViewState& state)
{
    return AreaToPack(state.ColorMode, state.RowBits, state.RowCount);
}

namespace {

// The number of bytes the packer enters: byte 0 always, then one for every
// eight bits begun. Computed in 64 bits, so that no geometry wraps into a
// small count.
std::int64_t PackedBytes(const std::optional<PixelFormat>& format, const PackArea& area)
{
    if (!format || area.columns <= 0 || area.rows <= 0)
        return 1;
    const std::int64_t bits = static_cast<std::int64_t>(area.columns) * area.rows * format->bitsPerPixel;
    return std::max<std::int64_t>(1, (bits + 7) / 8);
}

std::int64_t PackedBytes(const ViewState& state)
{
    return PackedBytes(FormatOfColourMode(state.ColorMode), AreaToPack(state));
}

// Whether the window packs pictures in the format: its own three formats only.
bool HasPackingRule(const std::optional<PixelFormat>& format)
{
    if (!format)
        return false;
    switch (format->pack) {
    case PackRule::monoBlack:
    case PackRule::colourClass:
    case PackRule::viewerGrey: return true;
    case PackRule::nearestColour:
    case PackRule::channels: return false;
    }
    return false;
}

// The code a pixel packs to by a rule the window packs with.
std::uint8_t CodeOf(PackRule rule, std::optional<ColourValue> pixel)
{
    const ColourValue colour = pixel.value_or(White);
    switch (rule) {
    case PackRule::monoBlack: return colour == Black || colour == MarginColour ? 1 : 0;
    case PackRule::colourClass:
        // The margin draws in a light orange that would class as red; it packs
        // as green, the last palette entry, as it always has.
        if (colour == MarginColour)
            return FourColourCode(ColourClassLetter::green);
        return FourColourCode(ColourClass(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    case PackRule::viewerGrey:
        if (colour == MarginColour)
            return 3;
        return NearestGrey(colour);
    case PackRule::nearestColour:
    case PackRule::channels:
        // HasPackingRule keeps these away: the command line packs them.
        return 0;
    }
    return 0;
}

// Packs the area of the picture into out, which holds at least PackedBytes.
void PackInto(const PixelFormat& format, const PackArea& area, const PixelGrid& picture, std::span<std::uint8_t> out)
{
    const int width = format.bitsPerPixel;
    std::size_t byte = 0;
    int bit = 0;
    out[0] = 0;
    // A row without columns packs nothing, however many rows there are.
    const std::int32_t rows = area.columns > 0 ? area.rows : 0;
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < area.columns; ++x) {
            if (bit == 8) {
                bit = 0;
                ++byte;
                out[byte] = 0;
            }
            const std::uint8_t code = CodeOf(format.pack, picture.At(x, y));
            // The code's bits go in from its high bit on, most significant
            // bit of the byte first.
            for (int k = width - 1; k >= 0; --k) {
                if ((code >> k) & 1)
                    out[byte] = static_cast<std::uint8_t>(out[byte] | (0x80u >> bit));
                ++bit;
            }
        }
    }
}

} // namespace

void CheckPackable(const ViewState& state)
{
    CheckedWindowBytes(state);
    if (PackedBytes(state) > MaxWindowBytes)
        throw Error(msg::WindowTooLarge);
}

void PackPicture(ViewState& state, const PixelGrid& picture)
{
    CheckPackable(state);
    const std::optional<PixelFormat> format = FormatOfColourMode(state.ColorMode);
    if (!HasPackingRule(format))
        return;
    // The bytes as read are kept before the picture covers them: Save writes
    // only where the two differ.
    NotePaste(state, PackedBytes(state));
    GrowWindowBuffer(state, PackedBytes(state));
    PackInto(*format, AreaToPack(state), picture, state.WindowBuffer);
}

std::vector<std::uint8_t> PackPictureBytes(const PictureLayout& layout, const PixelGrid& picture)
{
    const std::int64_t count = PictureByteCount(layout);
    const std::optional<PixelFormat> format = FormatOfColourMode(layout.colorMode);
    if (!HasPackingRule(format) || count <= 0)
        return {};
    if (count > MaxWindowBytes)
        throw Error(msg::WindowTooLarge);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), 0);
    PackInto(*format, AreaToPack(layout.colorMode, RowBitsOf(layout), layout.height), picture, bytes);
    return bytes;
}

} // namespace bitloom
