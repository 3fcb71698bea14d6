#include "viewer/PixelCodec.h"

#include "platform/IntConv.h"
#include "viewer/Encoder.h"

#include <algorithm>
#include <array>
#include <bit>

namespace bitloom {
namespace {

constexpr std::uint32_t LowBits(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

bool HasPixels(const PictureSize& size)
{
    return size.width > 0 && size.height > 0;
}

std::size_t PixelCount(const PictureSize& size)
{
    return HasPixels(size) ? static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) : 0;
}

std::int64_t RoundUp(std::int64_t value, std::int64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// The bits from the start of one row to the next: of the picture for rows, of
// one plane for planes (whole bytes), of one page row of bytes for pages.
std::int64_t RowStrideBits(const PixelFormat& format, std::int32_t width)
{
    const std::int64_t align = std::max<std::int64_t>(1, format.rowAlignBits);
    switch (format.arrangement) {
    case PixelArrangement::rows: return RoundUp(static_cast<std::int64_t>(width) * format.bitsPerPixel, align);
    case PixelArrangement::planes:
    case PixelArrangement::planesByRow: return RoundUp(width, std::max<std::int64_t>(align, 8));
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: return static_cast<std::int64_t>(width) * 8;
    }
    return 0;
}

// The bits of a pixel value a write sets: all of an index, the channels of a
// direct pixel (never its X bits).
std::uint32_t WrittenValueBits(const PixelFormat& format)
{
    if (IsIndexed(format))
        return LowBits(format.bitsPerPixel);
    const ChannelMasks& c = format.channels;
    return (c.red | c.green | c.blue | c.alpha) & LowBits(format.bitsPerPixel);
}

// Calls visit(pixel, byte, shift, valueShift, bits) for every piece of every
// pixel: bits bits of its value from valueShift on lie in byte `byte` from bit
// `shift` on. The one description of where pixels sit, for reading and writing.
template <typename Visit>
void ForEachPiece(const PixelFormat& format, const PictureSize& size, Visit visit)
{
    if (!HasPixels(size))
        return;
    const std::int64_t width = size.width;
    const std::int64_t stride = RowStrideBits(format, size.width);
    const int bpp = format.bitsPerPixel;
    const bool msbFirst = format.bitOrder == BitOrder::msbFirst;
    std::size_t pixel = 0;
    switch (format.arrangement) {
    case PixelArrangement::rows:
        if (bpp < 8) {
            for (std::int64_t y = 0; y < size.height; ++y)
                for (std::int64_t x = 0; x < width; ++x, ++pixel) {
                    const std::int64_t bit = y * stride + x * bpp;
                    const int inByte = static_cast<int>(bit & 7);
                    visit(pixel, bit >> 3, msbFirst ? 8 - bpp - inByte : inByte, 0, bpp);
                }
        } else {
            const int wordBytes = bpp / 8;
            const bool little = format.byteOrder == ByteOrder::littleEndian;
            for (std::int64_t y = 0; y < size.height; ++y)
                for (std::int64_t x = 0; x < width; ++x, ++pixel) {
                    const std::int64_t first = (y * stride + x * bpp) >> 3;
                    for (int k = 0; k < wordBytes; ++k)
                        visit(pixel, first + (little ? k : wordBytes - 1 - k), 0, 8 * k, 8);
                }
        }
        break;
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: {
        const bool bit0Top = format.arrangement == PixelArrangement::pagesBit0Top;
        for (std::int64_t y = 0; y < size.height; ++y)
            for (std::int64_t x = 0; x < width; ++x, ++pixel) {
                const int row = static_cast<int>(y & 7);
                visit(pixel, (y >> 3) * width + x, bit0Top ? row : 7 - row, 0, 1);
            }
        break;
    }
    case PixelArrangement::planes:
    case PixelArrangement::planesByRow: {
        const std::int64_t rowBytes = stride / 8;
        const std::int64_t planeBytes = rowBytes * size.height;
        const bool whole = format.arrangement == PixelArrangement::planes;
        for (std::int64_t y = 0; y < size.height; ++y)
            for (std::int64_t x = 0; x < width; ++x, ++pixel) {
                const int inByte = static_cast<int>(x & 7);
                const int shift = msbFirst ? 7 - inByte : inByte;
                for (int plane = 0; plane < 2; ++plane) {
                    const std::int64_t row = whole ? plane * planeBytes + y * rowBytes : (2 * y + plane) * rowBytes;
                    visit(pixel, row + (x >> 3), shift, plane, 1);
                }
            }
        break;
    }
    }
}

// The values of one row of pixels narrower than a byte, row start on a byte:
// whole bytes through a table of their pixels.
void ReadNarrowRow(const PixelFormat& format, std::int64_t startBit, std::span<const std::uint8_t> bytes,
                   std::span<std::uint32_t> out)
{
    const int bpp = format.bitsPerPixel;
    const int perByte = 8 / bpp;
    const std::uint32_t mask = LowBits(bpp);
    const bool msbFirst = format.bitOrder == BitOrder::msbFirst;
    const auto shiftOf = [&](std::int64_t bit) {
        const int inByte = static_cast<int>(bit & 7);
        return msbFirst ? 8 - bpp - inByte : inByte;
    };
    const auto size = static_cast<std::int64_t>(bytes.size());
    const auto count = static_cast<std::int64_t>(out.size());
    std::int64_t x = 0;
    if ((startBit & 7) == 0) {
        std::int64_t byte = startBit >> 3;
        for (; x + perByte <= count && byte < size; x += perByte, ++byte) {
            const std::uint8_t b = bytes[static_cast<std::size_t>(byte)];
            for (int k = 0; k < perByte; ++k)
                out[static_cast<std::size_t>(x + k)] = (b >> shiftOf(static_cast<std::int64_t>(k) * bpp)) & mask;
        }
    }
    for (; x < count; ++x) {
        const std::int64_t bit = startBit + x * bpp;
        const std::int64_t byte = bit >> 3;
        out[static_cast<std::size_t>(x)] =
            byte < size ? (bytes[static_cast<std::size_t>(byte)] >> shiftOf(bit)) & mask : 0;
    }
}

// The words of one row of 8- to 32-bit pixels.
void ReadWordRow(const PixelFormat& format, std::int64_t startByte, std::span<const std::uint8_t> bytes,
                 std::span<std::uint32_t> out)
{
    const int wordBytes = format.bitsPerPixel / 8;
    const bool little = format.byteOrder == ByteOrder::littleEndian;
    const auto size = static_cast<std::int64_t>(bytes.size());
    const auto count = static_cast<std::int64_t>(out.size());
    // The pixels wholly inside bytes, then the one that may straddle the end.
    const std::int64_t inside = std::clamp<std::int64_t>((size - startByte) / wordBytes, 0, count);
    const std::uint8_t* p = bytes.data() + (inside > 0 ? startByte : 0);
    std::int64_t x = 0;
    if (wordBytes == 2 && little)
        for (; x < inside; ++x, p += 2)
            out[static_cast<std::size_t>(x)] = p[0] | (std::uint32_t{p[1]} << 8);
    else if (wordBytes == 2)
        for (; x < inside; ++x, p += 2)
            out[static_cast<std::size_t>(x)] = (std::uint32_t{p[0]} << 8) | p[1];
    else if (wordBytes == 3 && little)
        for (; x < inside; ++x, p += 3)
            out[static_cast<std::size_t>(x)] = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    else if (wordBytes == 3)
        for (; x < inside; ++x, p += 3)
            out[static_cast<std::size_t>(x)] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    else if (wordBytes == 4 && little)
        for (; x < inside; ++x, p += 4)
            out[static_cast<std::size_t>(x)] =
                p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    else if (wordBytes == 4)
        for (; x < inside; ++x, p += 4)
            out[static_cast<std::size_t>(x)] =
                (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    for (; x < count; ++x) {
        std::uint32_t word = 0;
        for (int k = 0; k < wordBytes; ++k) {
            const std::int64_t byte = startByte + x * wordBytes + k;
            const std::uint32_t b = byte < size ? bytes[static_cast<std::size_t>(byte)] : 0;
            word |= b << (8 * (little ? k : wordBytes - 1 - k));
        }
        out[static_cast<std::size_t>(x)] = word;
    }
}

// The values of row y of a row-by-row picture.
void ReadRow(const PixelFormat& format, const PictureSize& size, std::int64_t y, std::span<const std::uint8_t> bytes,
             std::span<std::uint32_t> out)
{
    const std::int64_t start = y * RowStrideBits(format, size.width);
    if (format.bitsPerPixel < 8)
        ReadNarrowRow(format, start, bytes, out);
    else
        ReadWordRow(format, start >> 3, bytes, out);
}

// One channel of a direct pixel: where it lies, and its values widened to 8 bits.
class Channel {
public:
    Channel(std::uint32_t mask, std::uint8_t absent)
        : shift_(mask == 0 ? 0 : std::countr_zero(mask)), bits_(std::popcount(mask)), absent_(absent)
    {
        if (bits_ == 0 || bits_ > 8)
            return;
        // Repeating the bits: 0 stays 0, the largest value becomes 255.
        for (std::uint32_t v = 0; v <= LowBits(bits_); ++v) {
            std::uint32_t wide = 0;
            int filled = 0;
            while (filled < 8) {
                wide = (wide << bits_) | v;
                filled += bits_;
            }
            wide_[v] = static_cast<std::uint8_t>(wide >> (filled - 8));
        }
    }

    std::uint8_t Of(std::uint32_t value) const
    {
        if (bits_ == 0)
            return absent_;
        const std::uint32_t v = (value >> shift_) & LowBits(bits_);
        return bits_ <= 8 ? wide_[v] : static_cast<std::uint8_t>(v >> (bits_ - 8));
    }

    // The channel's bits for an 8-bit value: its high bits, so that a widened
    // value comes back as it was.
    std::uint32_t Narrow(std::uint8_t value) const
    {
        if (bits_ == 0)
            return 0;
        const std::uint32_t v = bits_ <= 8 ? value >> (8 - bits_) : std::uint32_t{value} << (bits_ - 8);
        return (v & LowBits(bits_)) << shift_;
    }

private:
    int shift_;
    int bits_;
    std::uint8_t absent_;
    std::array<std::uint8_t, 256> wide_{};
};

// The colours of pixel values in one format and palette.
class Colours {
public:
    Colours(const PixelFormat& format, std::span<const Rgba> palette)
        : indexed_(IsIndexed(format)), red_(format.channels.red, 0), green_(format.channels.green, 0),
          blue_(format.channels.blue, 0), alpha_(format.channels.alpha, 255)
    {
        if (!indexed_)
            return;
        entries_.assign(std::size_t{1} << format.bitsPerPixel, Rgba{0, 0, 0, 255});
        std::copy_n(palette.begin(), std::min(palette.size(), entries_.size()), entries_.begin());
    }

    Rgba Of(std::uint32_t value) const
    {
        if (indexed_)
            return value < entries_.size() ? entries_[value] : Rgba{0, 0, 0, 255};
        return {red_.Of(value), green_.Of(value), blue_.Of(value), alpha_.Of(value)};
    }

    std::uint32_t ChannelsOf(Rgba c) const
    {
        return red_.Narrow(c.r) | green_.Narrow(c.g) | blue_.Narrow(c.b) | alpha_.Narrow(c.a);
    }

    std::span<const Rgba> Entries() const { return entries_; }

private:
    bool indexed_;
    Channel red_;
    Channel green_;
    Channel blue_;
    Channel alpha_;
    std::vector<Rgba> entries_;
};

// The channels of a direct pixel whose channels are all 8 bits wide (or
// absent): shifts alone, no table.
class FastChannels {
public:
    explicit FastChannels(const PixelFormat& format)
    {
        if (IsIndexed(format))
            return;
        const ChannelMasks& c = format.channels;
        usable_ = Place(c.red, red_) && Place(c.green, green_) && Place(c.blue, blue_) && Place(c.alpha, alpha_);
        if (c.red == 0 || c.green == 0 || c.blue == 0)
            usable_ = false;
    }

    bool Usable() const { return usable_; }

    Rgba Of(std::uint32_t v) const
    {
        return {static_cast<std::uint8_t>(v >> red_), static_cast<std::uint8_t>(v >> green_),
                static_cast<std::uint8_t>(v >> blue_),
                alpha_ < 0 ? std::uint8_t{255} : static_cast<std::uint8_t>(v >> alpha_)};
    }

private:
    static bool Place(std::uint32_t mask, int& shift)
    {
        if (mask == 0) {
            shift = -1;
            return true;
        }
        shift = std::countr_zero(mask);
        return mask >> shift == 0xFF;
    }

    bool usable_ = false;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    int alpha_ = -1;
};

std::uint32_t NearestEntry(std::span<const Rgba> entries, Rgba c)
{
    std::uint32_t best = 0;
    std::int64_t bestDistance = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Rgba& e = entries[i];
        const auto square = [](int d) { return static_cast<std::int64_t>(d) * d; };
        const std::int64_t distance = square(e.r - c.r) + square(e.g - c.g) + square(e.b - c.b) + square(e.a - c.a);
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<std::uint32_t>(i);
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

std::uint32_t ValueOf(const PixelFormat& format, const Colours& colours, Rgba c)
{
    const ColourValue colour = ColourValueOf(c);
    switch (format.pack) {
    case PackRule::monoBlack: return colour == Black || colour == MarginColour ? 1 : 0;
    case PackRule::colourClass:
        // The margin's light orange would class as red; it has always packed as green.
        if (colour == MarginColour)
            return FourColourCode(ColourClassLetter::green);
        return FourColourCode(ColourClass(c.r, c.g, c.b));
    case PackRule::viewerGrey: return colour == MarginColour ? 3 : NearestGrey(colour);
    case PackRule::nearestColour: return NearestEntry(colours.Entries(), c);
    case PackRule::channels: return colours.ChannelsOf(c);
    }
    return 0;
}

// The first column drawn as margin.
std::int64_t MarginStart(const PixelFormat& format, const PictureSize& size)
{
    switch (format.margin) {
    case MarginRule::none: return size.width;
    case MarginRule::atPictureWidth: return size.pictureWidth;
    case MarginRule::atUnsignedHalf:
        // The viewer halves the doubled width as an unsigned number: a negative
        // width draws no margin at all.
        return static_cast<std::uint32_t>(Wrap32(2LL * size.pictureWidth)) >> 1;
    case MarginRule::atTwicePictureWidth: return Wrap32(2LL * size.pictureWidth);
    }
    return size.width;
}

// The colours of every byte of a picture narrower than a byte a pixel (or
// of 8 bits): 8 / bpp pixels a byte, in the format's bit order.
class ByteColours {
public:
    ByteColours(const Colours& colours, int bpp, bool msbFirst)
        : perByte_(8 / bpp), table_(std::size_t{256} * static_cast<std::size_t>(perByte_))
    {
        const std::uint32_t mask = LowBits(bpp);
        for (unsigned b = 0; b < 256; ++b)
            for (int k = 0; k < perByte_; ++k) {
                const int shift = msbFirst ? 8 - bpp - k * bpp : k * bpp;
                table_[b * static_cast<unsigned>(perByte_) + static_cast<unsigned>(k)] =
                    colours.Of((b >> shift) & mask);
            }
    }

    int PerByte() const { return perByte_; }
    const Rgba* Of(std::uint8_t b) const { return table_.data() + std::size_t{b} * static_cast<std::size_t>(perByte_); }

private:
    int perByte_;
    std::vector<Rgba> table_;
};

// Rows of pixels of 1, 2, 4 or 8 bits: a row is read a whole byte at a time,
// shifted into line where the row starts inside a byte, and each byte's
// pixels copied from the table.
void DecodeNarrowRows(const PixelFormat& format, const PictureSize& size, const Colours& colours,
                      std::span<const std::uint8_t> bytes, std::span<Rgba> pixels)
{
    const int bpp = format.bitsPerPixel;
    const bool msbFirst = format.bitOrder == BitOrder::msbFirst;
    const ByteColours table(colours, bpp, msbFirst);
    const int perByte = table.PerByte();
    const std::uint32_t mask = LowBits(bpp);
    const std::int64_t stride = RowStrideBits(format, size.width);
    const auto available = static_cast<std::int64_t>(bytes.size());
    const std::int64_t width = size.width;
    const std::uint8_t* const data = bytes.data();
    for (std::int64_t y = 0; y < size.height; ++y) {
        Rgba* const out = pixels.data() + y * width;
        const std::int64_t startBit = y * stride;
        const std::int64_t first = startBit >> 3;
        const int s = static_cast<int>(startBit & 7);
        // Whole bytes of the row whose bits all lie inside bytes.
        const std::int64_t wholeInRow = width / perByte;
        const std::int64_t wholeInside = std::clamp<std::int64_t>(available - first - (s == 0 ? 0 : 1), 0, wholeInRow);
        std::int64_t x = 0;
        const std::uint8_t* p = data + (wholeInside > 0 ? first : 0);
        if (s == 0) {
            for (std::int64_t j = 0; j < wholeInside; ++j, x += perByte)
                std::copy_n(table.Of(p[j]), perByte, out + x);
        } else if (msbFirst) {
            for (std::int64_t j = 0; j < wholeInside; ++j, x += perByte)
                std::copy_n(table.Of(static_cast<std::uint8_t>((p[j] << s) | (p[j + 1] >> (8 - s)))), perByte, out + x);
        } else {
            for (std::int64_t j = 0; j < wholeInside; ++j, x += perByte)
                std::copy_n(table.Of(static_cast<std::uint8_t>((p[j] >> s) | (p[j + 1] << (8 - s)))), perByte, out + x);
        }
        for (; x < width; ++x) {
            const std::int64_t bit = startBit + x * bpp;
            const std::int64_t byte = bit >> 3;
            const int inByte = static_cast<int>(bit & 7);
            const int shift = msbFirst ? 8 - bpp - inByte : inByte;
            out[x] = colours.Of(byte < available ? (data[byte] >> shift) & mask : 0);
        }
    }
}

// Rows of 16- to 32-bit pixels: the words of a row, then their colours, from
// a table of every 16-bit word when the picture is large enough to pay for it,
// else straight from the channels.
void DecodeWordRows(const PixelFormat& format, const PictureSize& size, const Colours& colours,
                    std::span<const std::uint8_t> bytes, std::span<Rgba> pixels)
{
    const auto width = static_cast<std::size_t>(size.width);
    std::vector<std::uint32_t> row(width);
    std::vector<Rgba> words;
    if (format.bitsPerPixel == 16 && PixelCount(size) >= (std::size_t{1} << 16)) {
        words.resize(std::size_t{1} << 16);
        for (std::uint32_t v = 0; v < words.size(); ++v)
            words[v] = colours.Of(v);
    }
    const FastChannels fast(format);
    for (std::int64_t y = 0; y < size.height; ++y) {
        ReadRow(format, size, y, bytes, row);
        Rgba* const out = pixels.data() + static_cast<std::size_t>(y) * width;
        if (!words.empty())
            for (std::size_t x = 0; x < width; ++x)
                out[x] = words[row[x]];
        else if (fast.Usable())
            for (std::size_t x = 0; x < width; ++x)
                out[x] = fast.Of(row[x]);
        else
            for (std::size_t x = 0; x < width; ++x)
                out[x] = colours.Of(row[x]);
    }
}

// Vertical pages: a byte is 8 pixels of one column, 8 rows a page.
void DecodePages(const PixelFormat& format, const PictureSize& size, const Colours& colours,
                 std::span<const std::uint8_t> bytes, std::span<Rgba> pixels)
{
    const bool bit0Top = format.arrangement == PixelArrangement::pagesBit0Top;
    const Rgba colour[2] = {colours.Of(0), colours.Of(1)};
    const std::int64_t width = size.width;
    const auto available = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t page = 0; page * 8 < size.height; ++page) {
        const int rows = static_cast<int>(std::min<std::int64_t>(8, size.height - page * 8));
        const std::int64_t first = page * width;
        const std::int64_t inside = std::clamp<std::int64_t>(available - first, 0, width);
        for (int k = 0; k < rows; ++k) {
            Rgba* const out = pixels.data() + (page * 8 + k) * width;
            const int shift = bit0Top ? k : 7 - k;
            const std::uint8_t* const p = bytes.data() + (inside > 0 ? first : 0);
            for (std::int64_t x = 0; x < inside; ++x)
                out[x] = colour[(p[x] >> shift) & 1];
            std::fill(out + inside, out + width, colour[0]);
        }
    }
}

// Two bit planes: a byte of each plane gives 8 two-bit pixels, spread into two
// bytes of a 2-bit picture, most significant pixel first, and drawn from its table.
void DecodePlanes(const PixelFormat& format, const PictureSize& size, const Colours& colours,
                  std::span<const std::uint8_t> bytes, std::span<Rgba> pixels)
{
    const bool msbFirst = format.bitOrder == BitOrder::msbFirst;
    const ByteColours table(colours, 2, true);
    std::array<std::uint16_t, 256> spread{};
    for (unsigned b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            if (((b >> (msbFirst ? 7 - k : k)) & 1) != 0)
                spread[b] = static_cast<std::uint16_t>(spread[b] | (1u << (14 - 2 * k)));
    const std::int64_t rowBytes = RowStrideBits(format, size.width) / 8;
    const std::int64_t planeBytes = rowBytes * size.height;
    const bool whole = format.arrangement == PixelArrangement::planes;
    const auto available = static_cast<std::int64_t>(bytes.size());
    const auto at = [&](std::int64_t i) {
        return i < available ? bytes[static_cast<std::size_t>(i)] : std::uint8_t{0};
    };
    const std::int64_t width = size.width;
    for (std::int64_t y = 0; y < size.height; ++y) {
        const std::int64_t row0 = whole ? y * rowBytes : 2 * y * rowBytes;
        const std::int64_t row1 = whole ? planeBytes + y * rowBytes : (2 * y + 1) * rowBytes;
        Rgba* const out = pixels.data() + y * width;
        std::int64_t x = 0;
        for (std::int64_t j = 0; x < width; ++j) {
            const std::uint32_t both = spread[at(row0 + j)] | (std::uint32_t{spread[at(row1 + j)]} << 1);
            const std::int64_t n = std::min<std::int64_t>(8, width - x);
            Rgba eight[8];
            std::copy_n(table.Of(static_cast<std::uint8_t>(both >> 8)), 4, eight);
            std::copy_n(table.Of(static_cast<std::uint8_t>(both)), 4, eight + 4);
            std::copy_n(eight, n, out + x);
            x += n;
        }
    }
}

} // namespace

std::span<const std::uint8_t> BytesFrom(std::span<const std::uint8_t> bytes, std::int64_t offset)
{
    if (offset < 0 || offset >= static_cast<std::int64_t>(bytes.size()))
        return {};
    return bytes.subspan(static_cast<std::size_t>(offset));
}

std::int64_t PictureBytes(const PixelFormat& format, const PictureSize& size)
{
    if (!HasPixels(size))
        return 0;
    const std::int64_t stride = RowStrideBits(format, size.width);
    switch (format.arrangement) {
    case PixelArrangement::rows: return (stride * size.height + 7) / 8;
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: return static_cast<std::int64_t>(size.width) * ((size.height + 7) / 8);
    case PixelArrangement::planes:
    case PixelArrangement::planesByRow: return 2 * (stride / 8) * size.height;
    }
    return 0;
}

std::vector<std::uint32_t> ReadPixelValues(const PixelFormat& format, const PictureSize& size,
                                           std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint32_t> values(PixelCount(size), 0);
    if (values.empty())
        return values;
    if (format.arrangement == PixelArrangement::rows) {
        const auto width = static_cast<std::size_t>(size.width);
        for (std::int64_t y = 0; y < size.height; ++y)
            ReadRow(format, size, y, bytes, std::span(values.data() + static_cast<std::size_t>(y) * width, width));
        return values;
    }
    const auto size64 = static_cast<std::int64_t>(bytes.size());
    ForEachPiece(format, size, [&](std::size_t pixel, std::int64_t byte, int shift, int valueShift, int bits) {
        if (byte < size64)
            values[pixel] |= ((bytes[static_cast<std::size_t>(byte)] >> shift) & LowBits(bits)) << valueShift;
    });
    return values;
}

Rgba ColourOfValue(const PixelFormat& format, std::span<const Rgba> palette, std::uint32_t value)
{
    return Colours(format, palette).Of(value);
}

std::uint32_t ValueOfColour(const PixelFormat& format, std::span<const Rgba> palette, Rgba colour)
{
    return ValueOf(format, Colours(format, palette), colour);
}

void DecodePixelsInto(const PixelFormat& format, const PictureSize& size, std::span<const Rgba> palette,
                      std::span<const std::uint8_t> bytes, std::span<Rgba> pixels)
{
    if (pixels.size() < PixelCount(size) || PixelCount(size) == 0)
        return;
    const Colours colours(format, palette);
    switch (format.arrangement) {
    case PixelArrangement::rows:
        if (format.bitsPerPixel <= 8)
            DecodeNarrowRows(format, size, colours, bytes, pixels);
        else
            DecodeWordRows(format, size, colours, bytes, pixels);
        break;
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: DecodePages(format, size, colours, bytes, pixels); break;
    case PixelArrangement::planes:
    case PixelArrangement::planesByRow: DecodePlanes(format, size, colours, bytes, pixels); break;
    }
    const std::int64_t margin = std::clamp<std::int64_t>(MarginStart(format, size), 0, size.width);
    if (margin < size.width)
        for (std::int64_t y = 0; y < size.height; ++y) {
            const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y * size.width);
            std::fill(row + static_cast<std::ptrdiff_t>(margin), row + size.width, RgbaOf(MarginColour));
        }
}

std::vector<Rgba> DecodePixels(const PixelFormat& format, const PictureSize& size, std::span<const Rgba> palette,
                               std::span<const std::uint8_t> bytes)
{
    std::vector<Rgba> pixels(PixelCount(size));
    DecodePixelsInto(format, size, palette, bytes, pixels);
    return pixels;
}

void WritePixelValues(const PixelFormat& format, const PictureSize& size, std::span<const std::uint32_t> values,
                      std::span<std::uint8_t> bytes)
{
    const std::uint32_t written = WrittenValueBits(format);
    const auto size64 = static_cast<std::int64_t>(bytes.size());
    ForEachPiece(format, size, [&](std::size_t pixel, std::int64_t byte, int shift, int valueShift, int bits) {
        if (byte >= size64 || pixel >= values.size())
            return;
        const std::uint32_t mask = ((written >> valueShift) & LowBits(bits)) << shift;
        const std::uint32_t value = ((values[pixel] >> valueShift) & LowBits(bits)) << shift;
        std::uint8_t& b = bytes[static_cast<std::size_t>(byte)];
        b = static_cast<std::uint8_t>((b & ~mask) | (value & mask));
    });
}

void PackPixels(const PixelFormat& format, const PictureSize& size, std::span<const Rgba> palette,
                std::span<const Rgba> pixels, std::span<std::uint8_t> bytes)
{
    const Colours colours(format, palette);
    std::vector<std::uint32_t> values(pixels.size());
    std::transform(pixels.begin(), pixels.end(), values.begin(), [&](Rgba c) { return ValueOf(format, colours, c); });
    WritePixelValues(format, size, values, bytes);
}

std::vector<std::uint8_t> WrittenBitsMask(const PixelFormat& format, const PictureSize& size)
{
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(PictureBytes(format, size)), 0);
    const std::vector<std::uint32_t> all(PixelCount(size), WrittenValueBits(format));
    WritePixelValues(format, size, all, mask);
    return mask;
}

} // namespace bitloom
