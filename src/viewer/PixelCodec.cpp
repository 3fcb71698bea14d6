#include "viewer/PixelCodec.h"

#include "platform/IntConv.h"
#include "viewer/Encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#endif

#include <atomic>

namespace bitloom {
namespace {

#if defined(__SSE2__)
std::atomic<bool> extensionsAllowed{true};

// Whether the processor has SSSE3, whose byte shuffle moves any bytes of 16
// into any places in one instruction: every x86-64 made since about 2011,
// not all before. Asked once.
bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3") != 0;
    return has && extensionsAllowed.load(std::memory_order_relaxed);
}

// Whether the processor has AVX2, whose lanes hold twice SSE2's. Not taken on
// Windows, where GCC keeps the stack aligned for SSE's 16 bytes but not for
// AVX's 32.
#if !defined(_WIN32)
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has && extensionsAllowed.load(std::memory_order_relaxed);
}
#endif
#endif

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

// How a channel of n bits becomes 8: its bits repeated, which is a
// multiplication by times (1 + 2^n + 2^2n ...) filling `filled` bits (8 or
// more), of the channel's value shifted down by shift. All 0 for no channel.
struct Widening {
    std::uint32_t times = 0;
    int filled = 0;
    int shift = 0;
};

Widening WideningOf(std::uint32_t mask)
{
    Widening w;
    const int bits = std::popcount(mask);
    if (bits == 0)
        return w;
    while (w.filled < 8) {
        w.times = (w.times << bits) | 1;
        w.filled += bits;
    }
    w.shift = std::countr_zero(mask);
    return w;
}

// The colours of direct pixels from the bytes as they lie in memory. Each
// byte of a pixel adds its part of every channel, already widened (repeating
// a channel's n bits is a multiplication by 1 + 2^n + 2^2n ..., which adds
// over the channel's bits from different bytes) and scaled so that the
// channel's 8 bits are the high half of a 16-bit lane; the four lanes of one
// 64-bit sum then give red, green, blue and alpha. Channels of more than 8
// bits are not taken: Usable() says so.
class DirectColours {
public:
    // Without tables (withTables false) it only says whether it could draw
    // the format: for a caller that draws it otherwise.
    explicit DirectColours(const PixelFormat& format, bool withTables = true) : bytes_(format.bitsPerPixel / 8)
    {
        const ChannelMasks& c = format.channels;
        const std::uint32_t masks[4] = {c.red, c.green, c.blue, c.alpha};
        usable_ = bytes_ >= 1 && bytes_ <= 4;
        for (const std::uint32_t mask : masks)
            usable_ = usable_ && std::popcount(mask) <= 8;
        if (!usable_ || !withTables)
            return;
        // Each lane's widening, worked out once for the 256 values of every byte.
        Widening widening[4];
        for (int lane = 0; lane < 4; ++lane)
            widening[lane] = WideningOf(masks[lane]);
        const bool little = format.byteOrder == ByteOrder::littleEndian;
        for (int m = 0; m < bytes_; ++m) {
            // Byte m in memory holds bits 8k to 8k + 7 of the pixel word.
            const int k = little ? m : bytes_ - 1 - m;
            for (std::uint32_t b = 0; b < 256; ++b) {
                const std::uint32_t word = b << (8 * k);
                std::uint64_t lanes = 0;
                for (int lane = 0; lane < 4; ++lane) {
                    const Widening& w = widening[lane];
                    const std::uint32_t v = (word & masks[lane]) >> w.shift;
                    lanes |= static_cast<std::uint64_t>((v * w.times) << (16 - w.filled)) << (16 * lane);
                }
                table_[static_cast<std::size_t>(m)][b] = lanes;
            }
        }
        if (c.alpha == 0)
            opaque_ = std::uint64_t{0xFF00} << 48;
    }

    bool Usable() const { return usable_; }

    // The colour of the pixel whose bytes start at p, stored at out.
    template <int Bytes>
    void Draw(const std::uint8_t* p, Rgba* out) const
    {
        std::uint64_t sum = opaque_ + table_[0][p[0]] + table_[1][p[1]];
        if constexpr (Bytes >= 3)
            sum += table_[2][p[2]];
        if constexpr (Bytes >= 4)
            sum += table_[3][p[3]];
        const std::uint64_t high = (sum >> 8) & 0x00FF00FF00FF00FFu;
        if constexpr (std::endian::native == std::endian::little) {
            // Red, green, blue, alpha: the bytes of Rgba in memory.
            const std::uint64_t paired = high | (high >> 8);
            const auto packed = static_cast<std::uint32_t>((paired & 0xFFFFu) | ((paired >> 16) & 0xFFFF0000u));
            *out = std::bit_cast<Rgba>(packed);
        } else {
            *out = {static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(high >> 16),
                    static_cast<std::uint8_t>(high >> 32), static_cast<std::uint8_t>(high >> 48)};
        }
    }

private:
    int bytes_;
    bool usable_ = false;
    std::uint64_t opaque_ = 0;
    std::array<std::array<std::uint64_t, 256>, 4> table_{};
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

// The pixels of count whole bytes, byteAt(j) the j-th, the count a byte
// known to the compiler, which then copies each byte's pixels in a move or two.
template <int PerByte, typename ByteAt>
void CopyBytesPixels(const ByteColours& table, std::int64_t count, Rgba* out, ByteAt byteAt)
{
    for (std::int64_t j = 0; j < count; ++j, out += PerByte)
        std::copy_n(table.Of(byteAt(j)), PerByte, out);
}

template <typename ByteAt>
void CopyBytesPixels(const ByteColours& table, std::int64_t count, Rgba* out, ByteAt byteAt)
{
    switch (table.PerByte()) {
    case 1: CopyBytesPixels<1>(table, count, out, byteAt); break;
    case 2: CopyBytesPixels<2>(table, count, out, byteAt); break;
    case 4: CopyBytesPixels<4>(table, count, out, byteAt); break;
    default: CopyBytesPixels<8>(table, count, out, byteAt); break;
    }
}

// Rows of pixels of 1, 2, 4 or 8 bits: a row is read a whole byte at a time,
// shifted into line where the row starts inside a byte, and each byte's
// pixels copied from the table.
void DecodeNarrowRows(const PixelFormat& format, const PictureSize& size, const Colours& colours,
                      std::span<const std::uint8_t> bytes, std::span<Rgba> pixels, std::int64_t outStride)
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
        Rgba* const out = pixels.data() + y * outStride;
        const std::int64_t startBit = y * stride;
        const std::int64_t first = startBit >> 3;
        const int s = static_cast<int>(startBit & 7);
        // Whole bytes of the row whose bits all lie inside bytes.
        const std::int64_t wholeInRow = width / perByte;
        const std::int64_t wholeInside = std::clamp<std::int64_t>(available - first - (s == 0 ? 0 : 1), 0, wholeInRow);
        std::int64_t x = 0;
        const std::uint8_t* p = data + (wholeInside > 0 ? first : 0);
        if (s == 0)
            CopyBytesPixels(table, wholeInside, out, [p](std::int64_t j) { return p[j]; });
        else if (msbFirst)
            CopyBytesPixels(table, wholeInside, out, [p, s](std::int64_t j) {
                return static_cast<std::uint8_t>((p[j] << s) | (p[j + 1] >> (8 - s)));
            });
        else
            CopyBytesPixels(table, wholeInside, out, [p, s](std::int64_t j) {
                return static_cast<std::uint8_t>((p[j] >> s) | (p[j + 1] << (8 - s)));
            });
        x = wholeInside * perByte;
        for (; x < width; ++x) {
            const std::int64_t bit = startBit + x * bpp;
            const std::int64_t byte = bit >> 3;
            const int inByte = static_cast<int>(bit & 7);
            const int shift = msbFirst ? 8 - bpp - inByte : inByte;
            out[x] = colours.Of(byte < available ? (data[byte] >> shift) & mask : 0);
        }
    }
}

// The colours of count whole pixels of Bytes bytes each.
template <int Bytes>
void DirectPixels(const DirectColours& colours, const std::uint8_t* p, std::int64_t count, Rgba* out)
{
    for (std::int64_t x = 0; x < count; ++x, p += Bytes)
        colours.Draw<Bytes>(p, out + x);
}

// 16-bit pixels eight at a time in SSE2's 16-bit lanes, which every x86-64
// processor has: each channel masked and widened by one multiplication (the
// same widening as DirectColours's tables), then the four channels
// interleaved into Rgba's bytes. Needs no table and beats a lookup a pixel.
// Elsewhere Draw draws none and a table does the work.
//
// A channel masked in place is v << s; its widened value is
// v x times >> (filled - 8). Multiplied by times << (16 - s - filled), the low
// half of the product holds it in its high byte (other bits below it);
// multiplied by times << (24 - s - filled), the high half holds it in its low
// byte. A channel that ends at bit 16 - filled + s or below takes the first,
// any other the second: a channel of at most 8 bits always has one. Neither
// needs a shift by a count in a register, which SSE2 does at twice the cost.
class WordLanes {
public:
#if defined(__SSE2__)
    static constexpr bool Vector = true;

    explicit WordLanes(const PixelFormat& format) : swap_(format.byteOrder != ByteOrder::littleEndian)
    {
        const ChannelMasks& c = format.channels;
        const std::uint32_t masks[4] = {c.red, c.green, c.blue, c.alpha};
        int forms = c.alpha == 0 ? Opaque : 0;
        for (int lane = 0; lane < 4; ++lane) {
            const std::uint32_t mask = masks[lane] & 0xFFFFu;
            const Widening w = WideningOf(mask);
            const int top = w.shift + w.filled;
            const bool high = top <= 16;
            const std::uint32_t times = high ? w.times << (16 - top) : w.times << std::max(0, 24 - top);
            if (high)
                forms |= 1 << lane;
            mask_[lane] = _mm_set1_epi16(static_cast<short>(mask));
            times_[lane] = _mm_set1_epi16(static_cast<short>(times));
        }
        static const std::array<DrawFunction, 32> Draws = DrawsOf(std::make_index_sequence<32>());
        draw_ = Draws[static_cast<std::size_t>(forms)];
#if !defined(_WIN32)
        static const std::array<DrawFunction, 32> Draws256 = Draws256Of(std::make_index_sequence<32>());
        if (HasAvx2())
            draw_ = Draws256[static_cast<std::size_t>(forms)];
#endif
    }

    // Draws the first count / 8 * 8 pixels from p; returns how many.
    std::int64_t Draw(const std::uint8_t* p, std::int64_t count, Rgba* out) const
    {
        return draw_(*this, p, count, out);
    }

private:
    static constexpr int Opaque = 16;
    using DrawFunction = std::int64_t (*)(const WordLanes&, const std::uint8_t*, std::int64_t, Rgba*);

    // The channel widened by times (masked by mask) into the lane's low byte
    // (Low) or its high byte (!Low), with nothing else in the 16 bits, from
    // the half of the product that holds it.
    template <bool High, bool Low>
    static __m128i Channel(__m128i word, __m128i mask, __m128i times)
    {
        const __m128i masked = _mm_and_si128(word, mask);
        if constexpr (High) {
            const __m128i product = _mm_mullo_epi16(masked, times);
            if constexpr (Low)
                return _mm_srli_epi16(product, 8);
            else
                return _mm_and_si128(product, _mm_set1_epi16(static_cast<short>(0xFF00)));
        } else {
            const __m128i product = _mm_mulhi_epu16(masked, times);
            if constexpr (Low)
                return product;
            else
                return _mm_slli_epi16(product, 8);
        }
    }

    // Forms: bit lane set where that lane's channel is widened into the high
    // byte; Opaque where the format has no alpha.
    template <int Forms>
    static std::int64_t DrawLanes(const WordLanes& lanes, const std::uint8_t* p, std::int64_t count, Rgba* out)
    {
        // In registers for the whole loop: the stores to out might otherwise
        // be taken to change them.
        const __m128i m0 = lanes.mask_[0], m1 = lanes.mask_[1], m2 = lanes.mask_[2], m3 = lanes.mask_[3];
        const __m128i t0 = lanes.times_[0], t1 = lanes.times_[1], t2 = lanes.times_[2], t3 = lanes.times_[3];
        const bool swap = lanes.swap_;
        const std::int64_t drawn = count / 8 * 8;
        for (std::int64_t x = 0; x < drawn; x += 8, p += 16) {
            __m128i word;
            std::memcpy(&word, p, sizeof word);
            if (swap)
                word = _mm_or_si128(_mm_slli_epi16(word, 8), _mm_srli_epi16(word, 8));
            const __m128i redGreen = _mm_or_si128(Channel<(Forms & 1) != 0, true>(word, m0, t0),
                                                  Channel<(Forms & 2) != 0, false>(word, m1, t1));
            __m128i blueAlpha = Channel<(Forms & 4) != 0, true>(word, m2, t2);
            if constexpr ((Forms & Opaque) != 0)
                blueAlpha = _mm_or_si128(blueAlpha, _mm_set1_epi16(static_cast<short>(0xFF00)));
            else
                blueAlpha = _mm_or_si128(blueAlpha, Channel<(Forms & 8) != 0, false>(word, m3, t3));
            const __m128i low = _mm_unpacklo_epi16(redGreen, blueAlpha);
            const __m128i high = _mm_unpackhi_epi16(redGreen, blueAlpha);
            std::memcpy(static_cast<void*>(out + x), &low, sizeof low);
            std::memcpy(static_cast<void*>(out + x + 4), &high, sizeof high);
        }
        return drawn;
    }

#if !defined(_WIN32)
    // The same sixteen pixels at a time in AVX2's lanes, which unpack within
    // their 128-bit halves: the halves are put back in order before the stores.
    template <bool High, bool Low>
    [[gnu::target("avx2")]] static __m256i Channel256(__m256i word, __m256i mask, __m256i times)
    {
        const __m256i masked = _mm256_and_si256(word, mask);
        if constexpr (High) {
            const __m256i product = _mm256_mullo_epi16(masked, times);
            if constexpr (Low)
                return _mm256_srli_epi16(product, 8);
            else
                return _mm256_and_si256(product, _mm256_set1_epi16(static_cast<short>(0xFF00)));
        } else {
            const __m256i product = _mm256_mulhi_epu16(masked, times);
            if constexpr (Low)
                return product;
            else
                return _mm256_slli_epi16(product, 8);
        }
    }

    template <int Forms>
    [[gnu::target("avx2")]] static std::int64_t DrawLanes256(const WordLanes& lanes, const std::uint8_t* p,
                                                             std::int64_t count, Rgba* out)
    {
        const __m256i m0 = _mm256_broadcastsi128_si256(lanes.mask_[0]);
        const __m256i m1 = _mm256_broadcastsi128_si256(lanes.mask_[1]);
        const __m256i m2 = _mm256_broadcastsi128_si256(lanes.mask_[2]);
        const __m256i m3 = _mm256_broadcastsi128_si256(lanes.mask_[3]);
        const __m256i t0 = _mm256_broadcastsi128_si256(lanes.times_[0]);
        const __m256i t1 = _mm256_broadcastsi128_si256(lanes.times_[1]);
        const __m256i t2 = _mm256_broadcastsi128_si256(lanes.times_[2]);
        const __m256i t3 = _mm256_broadcastsi128_si256(lanes.times_[3]);
        const bool swap = lanes.swap_;
        const std::int64_t drawn = count / 16 * 16;
        for (std::int64_t x = 0; x < drawn; x += 16, p += 32) {
            __m256i word;
            std::memcpy(&word, p, sizeof word);
            if (swap)
                word = _mm256_or_si256(_mm256_slli_epi16(word, 8), _mm256_srli_epi16(word, 8));
            const __m256i redGreen = _mm256_or_si256(Channel256<(Forms & 1) != 0, true>(word, m0, t0),
                                                     Channel256<(Forms & 2) != 0, false>(word, m1, t1));
            __m256i blueAlpha = Channel256<(Forms & 4) != 0, true>(word, m2, t2);
            if constexpr ((Forms & Opaque) != 0)
                blueAlpha = _mm256_or_si256(blueAlpha, _mm256_set1_epi16(static_cast<short>(0xFF00)));
            else
                blueAlpha = _mm256_or_si256(blueAlpha, Channel256<(Forms & 8) != 0, false>(word, m3, t3));
            const __m256i low = _mm256_unpacklo_epi16(redGreen, blueAlpha);  // pixels 0-3 and 8-11
            const __m256i high = _mm256_unpackhi_epi16(redGreen, blueAlpha); // pixels 4-7 and 12-15
            const __m256i first = _mm256_permute2x128_si256(low, high, 0x20);
            const __m256i second = _mm256_permute2x128_si256(low, high, 0x31);
            std::memcpy(static_cast<void*>(out + x), &first, sizeof first);
            std::memcpy(static_cast<void*>(out + x + 8), &second, sizeof second);
        }
        return drawn;
    }
#endif

    template <std::size_t... Forms>
    static constexpr std::array<DrawFunction, sizeof...(Forms)> DrawsOf(std::index_sequence<Forms...>)
    {
        return {&DrawLanes<static_cast<int>(Forms)>...};
    }

#if !defined(_WIN32)
    template <std::size_t... Forms>
    static constexpr std::array<DrawFunction, sizeof...(Forms)> Draws256Of(std::index_sequence<Forms...>)
    {
        return {&DrawLanes256<static_cast<int>(Forms)>...};
    }
#endif

    __m128i mask_[4];
    __m128i times_[4];
    DrawFunction draw_;
    bool swap_;
#else
    static constexpr bool Vector = false;

    explicit WordLanes(const PixelFormat&) {}
    std::int64_t Draw(const std::uint8_t*, std::int64_t, Rgba*) const
    {
        return 0;
    }
#endif
};

// 16-bit pixels of a large picture without SSE2: the colour of every pair of
// bytes made once, then one lookup a pixel.
void WordTablePixels(const DirectColours& colours, std::span<const std::uint8_t> bytes, std::int64_t strideBytes,
                     const PictureSize& size, std::int64_t rows, std::span<Rgba> pixels, std::int64_t outStride)
{
    std::vector<Rgba> table(std::size_t{1} << 16);
    for (unsigned second = 0; second < 256; ++second)
        for (unsigned first = 0; first < 256; ++first) {
            const std::uint8_t pair[2] = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
            colours.Draw<2>(pair, &table[first | (second << 8)]);
        }
    const auto width = static_cast<std::size_t>(size.width);
    for (std::int64_t y = 0; y < rows; ++y) {
        const std::uint8_t* p = bytes.data() + y * strideBytes;
        Rgba* const out = pixels.data() + y * outStride;
        // Two pixels a store: half the stores, which bound this loop.
        std::size_t x = 0;
        for (; x + 2 <= width; x += 2, p += 4) {
            const Rgba pair[2] = {table[p[0] | (unsigned{p[1]} << 8)], table[p[2] | (unsigned{p[3]} << 8)]};
            std::memcpy(out + x, pair, sizeof pair);
        }
        for (; x < width; ++x, p += 2)
            out[x] = table[p[0] | (unsigned{p[1]} << 8)];
    }
}

// Pixels whose channels are whole bytes in memory: red from byte R, and so
// on, alpha 255 where A is -1. Each layout of the table is its own loop, which
// the compiler turns into byte shuffles.
// A move of a word's bytes that one or two instructions make: a byte swap if
// swap, then a rotation right by 8 x rotate bits. -1: none does it.
struct WordMove {
    bool swap;
    int rotate;
};

constexpr WordMove NoWordMove{false, -1};

// The move that takes bytes R, G, B (and A) of a little-endian word to bytes 0, 1, 2 (and 3).
constexpr WordMove WordMoveOf(int r, int g, int b, int a)
{
    for (const bool swap : {false, true})
        for (int rotate = 0; rotate < 4; ++rotate) {
            const auto at = [&](int from) { return ((swap ? 3 - from : from) - rotate + 4) % 4; };
            if (at(r) == 0 && at(g) == 1 && at(b) == 2 && (a < 0 || at(a) == 3))
                return {swap, rotate};
        }
    return NoWordMove;
}

#if defined(__SSE2__)
// The shuffle that takes the bytes of four pixels of Bytes bytes to Rgba's
// order, alpha 0 where the format has none (index 0x80 gives 0).
template <int Bytes, int R, int G, int B, int A>
constexpr std::array<std::int8_t, 16> ShuffleOrder()
{
    std::array<std::int8_t, 16> order{};
    for (std::size_t i = 0; i < 4; ++i) {
        const int first = Bytes * static_cast<int>(i);
        order[4 * i] = static_cast<std::int8_t>(first + R);
        order[4 * i + 1] = static_cast<std::int8_t>(first + G);
        order[4 * i + 2] = static_cast<std::int8_t>(first + B);
        order[4 * i + 3] = static_cast<std::int8_t>(A < 0 ? -128 : first + A);
    }
    return order;
}

// The first pixels of count, four at a time by SSSE3's byte shuffle; returns
// how many. The 16 bytes loaded lie inside the pixels' bytes.
template <int Bytes, int R, int G, int B, int A>
[[gnu::target("ssse3")]] std::int64_t ShuffleLanes(const std::uint8_t* p, std::int64_t count, Rgba* out)
{
    static constexpr std::array<std::int8_t, 16> Order = ShuffleOrder<Bytes, R, G, B, A>();
    __m128i order;
    std::memcpy(&order, Order.data(), sizeof order);
    const __m128i alpha = _mm_set1_epi32(A < 0 ? static_cast<int>(0xFF000000u) : 0);
    std::int64_t x = 0;
    constexpr std::int64_t Step = std::int64_t{4} * Bytes;
    for (; x + (Bytes == 4 ? 4 : 6) <= count; x += 4, p += Step) {
        __m128i w;
        std::memcpy(&w, p, sizeof w);
        w = _mm_or_si128(_mm_shuffle_epi8(w, order), alpha);
        std::memcpy(static_cast<void*>(out + x), &w, sizeof w);
    }
    return x;
}
#endif

template <int Bytes, int R, int G, int B, int A>
void ShufflePixels(const std::uint8_t* p, std::int64_t count, Rgba* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        // The pixel's bytes as one word, moved into Rgba's order by a byte swap
        // and a rotation where they do it, else by shifts the compiler knows.
        constexpr WordMove move = WordMoveOf(R, G, B, A);
        const auto to = [](std::uint32_t w, int from, int at) { return ((w >> (8 * from)) & 0xFFu) << (8 * at); };
        const auto colour = [&](std::uint32_t w) {
            if constexpr (move.rotate >= 0) {
                const std::uint32_t moved = std::rotr(move.swap ? __builtin_bswap32(w) : w, 8 * move.rotate);
                return std::bit_cast<Rgba>(A < 0 ? (moved & 0x00FFFFFFu) | 0xFF000000u : moved);
            } else {
                const std::uint32_t alpha = A < 0 ? 0xFF000000u : to(w, A < 0 ? 0 : A, 3);
                return std::bit_cast<Rgba>(to(w, R, 0) | to(w, G, 1) | to(w, B, 2) | alpha);
            }
        };
        // A 3-byte pixel is read as 4 bytes but for the last, whose fourth may lie past the end.
        const std::int64_t wordReads = Bytes == 4 ? count : count - 1;
        std::int64_t x = 0;
#if defined(__SSE2__)
        // The same moves four pixels at a time: in one shuffle with SSSE3;
        // else as SSE2 (every x86-64) makes them: a byte swap is a swap of the
        // 16-bit halves and of their bytes; four 3-byte pixels are spread into
        // four words first, each read with the byte after it as above (the 16
        // bytes loaded lie inside the row).
        if (HasSsse3()) {
            x = ShuffleLanes<Bytes, R, G, B, A>(p, count, out);
            p += x * Bytes;
        } else if constexpr (move.rotate >= 0) {
            constexpr std::int64_t Step = std::int64_t{4} * Bytes;
            for (; x + (Bytes == 4 ? 4 : 6) <= count; x += 4, p += Step) {
                __m128i w;
                std::memcpy(&w, p, sizeof w);
                if constexpr (Bytes == 3)
                    w = _mm_unpacklo_epi64(_mm_unpacklo_epi32(w, _mm_srli_si128(w, 3)),
                                           _mm_unpacklo_epi32(_mm_srli_si128(w, 6), _mm_srli_si128(w, 9)));
                if constexpr (move.swap) {
                    w = _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, 0xB1), 0xB1);
                    w = _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));
                }
                if constexpr (move.rotate != 0)
                    w = _mm_or_si128(_mm_srli_epi32(w, 8 * move.rotate), _mm_slli_epi32(w, 32 - 8 * move.rotate));
                if constexpr (A < 0)
                    w = _mm_or_si128(_mm_and_si128(w, _mm_set1_epi32(0x00FFFFFF)),
                                     _mm_set1_epi32(static_cast<int>(0xFF000000u)));
                std::memcpy(static_cast<void*>(out + x), &w, sizeof w);
            }
        }
#endif
        for (; x < wordReads; ++x, p += Bytes) {
            std::uint32_t w = 0;
            std::memcpy(&w, p, 4);
            out[x] = colour(w);
        }
        for (; x < count; ++x, p += Bytes)
            out[x] = colour(p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16));
    } else {
        for (std::int64_t x = 0; x < count; ++x, p += Bytes)
            out[x] = {p[R], p[G], p[B], A < 0 ? std::uint8_t{255} : p[A < 0 ? 0 : A]};
    }
}

using PixelsFromBytes = void (*)(const std::uint8_t*, std::int64_t, Rgba*);

struct ShuffleLayout {
    int bytes, r, g, b, a;
    PixelsFromBytes pixels;
};

// The byte layouts of the table's 24- and 32-bit formats.
constexpr ShuffleLayout ShuffleLayouts[] = {
    {4, 2, 1, 0, -1, ShufflePixels<4, 2, 1, 0, -1>}, {4, 1, 2, 3, -1, ShufflePixels<4, 1, 2, 3, -1>},
    {4, 2, 1, 0, 3, ShufflePixels<4, 2, 1, 0, 3>},   {4, 1, 2, 3, 0, ShufflePixels<4, 1, 2, 3, 0>},
    {4, 3, 2, 1, 0, ShufflePixels<4, 3, 2, 1, 0>},   {4, 0, 1, 2, 3, ShufflePixels<4, 0, 1, 2, 3>},
    {4, 0, 1, 2, -1, ShufflePixels<4, 0, 1, 2, -1>}, {4, 3, 2, 1, -1, ShufflePixels<4, 3, 2, 1, -1>},
    {3, 0, 1, 2, -1, ShufflePixels<3, 0, 1, 2, -1>}, {3, 2, 1, 0, -1, ShufflePixels<3, 2, 1, 0, -1>},
};

// The shuffle for a format whose channels are all whole bytes, if the list has it.
PixelsFromBytes ShuffleOf(const PixelFormat& format)
{
    const int bytes = format.bitsPerPixel / 8;
    const bool little = format.byteOrder == ByteOrder::littleEndian;
    // The byte in memory of a channel: -1 absent, -2 not a whole byte.
    const auto byteOf = [&](std::uint32_t mask) {
        if (mask == 0)
            return -1;
        const int shift = std::countr_zero(mask);
        if (mask >> shift != 0xFF || shift % 8 != 0)
            return -2;
        return little ? shift / 8 : bytes - 1 - shift / 8;
    };
    const ChannelMasks& c = format.channels;
    const int r = byteOf(c.red);
    const int g = byteOf(c.green);
    const int b = byteOf(c.blue);
    const int a = byteOf(c.alpha);
    for (const ShuffleLayout& layout : ShuffleLayouts)
        if (layout.bytes == bytes && layout.r == r && layout.g == g && layout.b == b && layout.a == a)
            return layout.pixels;
    return nullptr;
}

// Rows of 16- to 32-bit pixels: from the bytes in memory where a row's pixels
// lie wholly inside bytes, else from their words.
void DecodeWordRows(const PixelFormat& format, const PictureSize& size, const Colours& colours,
                    std::span<const std::uint8_t> bytes, std::span<Rgba> pixels, std::int64_t outStride)
{
    const auto width = static_cast<std::size_t>(size.width);
    const PixelsFromBytes shuffle = ShuffleOf(format);
    const DirectColours direct(format, shuffle == nullptr);
    const int wordBytes = format.bitsPerPixel / 8;
    const std::int64_t strideBytes = RowStrideBits(format, size.width) / 8;
    const auto available = static_cast<std::int64_t>(bytes.size());
    std::vector<std::uint32_t> row;
    std::int64_t y = 0;
    const WordLanes lanes(format);
    // The table costs as much as drawing 2^17 pixels without it.
    if (!WordLanes::Vector && wordBytes == 2 && direct.Usable() && PixelCount(size) >= (std::size_t{1} << 17)) {
        // The rows that lie wholly inside bytes; the rest as below.
        const std::int64_t rowBytes = std::int64_t{2} * size.width;
        const std::int64_t whole =
            available < rowBytes ? 0 : std::min<std::int64_t>(size.height, (available - rowBytes) / strideBytes + 1);
        WordTablePixels(direct, bytes, strideBytes, size, whole, pixels, outStride);
        y = whole;
    }
    for (; y < size.height; ++y) {
        Rgba* const out = pixels.data() + y * outStride;
        const std::int64_t first = y * strideBytes;
        const std::int64_t inside =
            direct.Usable() ? std::clamp<std::int64_t>((available - first) / wordBytes, 0, size.width) : 0;
        if (inside > 0) {
            const std::uint8_t* const p = bytes.data() + first;
            if (shuffle != nullptr)
                shuffle(p, inside, out);
            else
                switch (wordBytes) {
                case 2: {
                    const std::int64_t drawn = lanes.Draw(p, inside, out);
                    DirectPixels<2>(direct, p + 2 * drawn, inside - drawn, out + drawn);
                    break;
                }
                case 3: DirectPixels<3>(direct, p, inside, out); break;
                default: DirectPixels<4>(direct, p, inside, out); break;
                }
        }
        if (inside == size.width)
            continue;
        row.resize(width);
        ReadRow(format, size, y, bytes, row);
        for (auto x = static_cast<std::size_t>(inside); x < width; ++x)
            out[x] = colours.Of(row[x]);
    }
}

// One row of a page, sixteen pixels at a time where SSE2 is: each byte's bit
// of the row made a mask of the whole byte, widened to the four bytes of a
// colour, and the colour of 1 blended in by it where it is set. A lookup a
// pixel cannot be done in lanes; this is about four times as fast. Returns
// how many pixels it drew: the first count / 16 * 16, or none without SSE2.
std::int64_t PageRowLanes(const std::uint8_t* p, std::int64_t count, int shift, const Rgba (&colour)[2], Rgba* out)
{
#if defined(__SSE2__)
    const std::int64_t drawn = count / 16 * 16;
    const __m128i bit = _mm_set1_epi8(static_cast<char>(1u << shift));
    const __m128i zero = _mm_set1_epi32(std::bit_cast<int>(colour[0]));
    const __m128i change = _mm_xor_si128(zero, _mm_set1_epi32(std::bit_cast<int>(colour[1])));
    for (std::int64_t x = 0; x < drawn; x += 16) {
        __m128i bytes;
        std::memcpy(&bytes, p + x, sizeof bytes);
        const __m128i set = _mm_cmpeq_epi8(_mm_and_si128(bytes, bit), bit);
        const __m128i low = _mm_unpacklo_epi8(set, set);
        const __m128i high = _mm_unpackhi_epi8(set, set);
        const __m128i masks[4] = {_mm_unpacklo_epi16(low, low), _mm_unpackhi_epi16(low, low),
                                  _mm_unpacklo_epi16(high, high), _mm_unpackhi_epi16(high, high)};
        for (std::int64_t i = 0; i < 4; ++i) {
            const __m128i four = _mm_xor_si128(zero, _mm_and_si128(change, masks[i]));
            std::memcpy(static_cast<void*>(out + x + 4 * i), &four, sizeof four);
        }
    }
    return drawn;
#else
    static_cast<void>(p);
    static_cast<void>(count);
    static_cast<void>(shift);
    static_cast<void>(colour);
    static_cast<void>(out);
    return 0;
#endif
}

// Vertical pages: a byte is 8 pixels of one column, 8 rows a page.
void DecodePages(const PixelFormat& format, const PictureSize& size, const Colours& colours,
                 std::span<const std::uint8_t> bytes, std::span<Rgba> pixels, std::int64_t outStride)
{
    const bool bit0Top = format.arrangement == PixelArrangement::pagesBit0Top;
    const Rgba colour[2] = {colours.Of(0), colours.Of(1)};
    const std::int64_t width = size.width;
    const auto available = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t page = 0; page * 8 < size.height; ++page) {
        const int rows = static_cast<int>(std::min<std::int64_t>(8, size.height - page * 8));
        const std::int64_t first = page * width;
        const std::int64_t inside = std::clamp<std::int64_t>(available - first, 0, width);
        const std::uint8_t* const p = bytes.data() + (inside > 0 ? first : 0);
        for (int k = 0; k < rows; ++k) {
            Rgba* const out = pixels.data() + (page * 8 + k) * outStride;
            const int shift = bit0Top ? k : 7 - k;
            const std::int64_t x = PageRowLanes(p, inside, shift, colour, out);
            for (std::int64_t i = x; i < inside; ++i)
                out[i] = colour[(p[i] >> shift) & 1];
            std::fill(out + inside, out + width, colour[0]);
        }
    }
}

// Two bit planes: a byte of each plane gives 8 two-bit pixels, spread into two
// bytes of a 2-bit picture, most significant pixel first, and drawn from its table.
void DecodePlanes(const PixelFormat& format, const PictureSize& size, const Colours& colours,
                  std::span<const std::uint8_t> bytes, std::span<Rgba> pixels, std::int64_t outStride)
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
        Rgba* const out = pixels.data() + y * outStride;
        std::int64_t x = 0;
        // Whole bytes of both planes inside bytes (the second plane's row lies after the first's).
        const std::int64_t inside = std::clamp<std::int64_t>(available - row1, 0, width / 8);
        const std::uint8_t* const p0 = bytes.data() + (inside > 0 ? row0 : 0);
        const std::uint8_t* const p1 = bytes.data() + (inside > 0 ? row1 : 0);
        for (std::int64_t j = 0; j < inside; ++j, x += 8) {
            const std::uint32_t both = spread[p0[j]] | (std::uint32_t{spread[p1[j]]} << 1);
            std::copy_n(table.Of(static_cast<std::uint8_t>(both >> 8)), 4, out + x);
            std::copy_n(table.Of(static_cast<std::uint8_t>(both)), 4, out + x + 4);
        }
        for (std::int64_t j = inside; x < width; ++j) {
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

void AllowProcessorExtensions(bool allow)
{
#if defined(__SSE2__)
    extensionsAllowed.store(allow, std::memory_order_relaxed);
#else
    static_cast<void>(allow);
#endif
}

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

std::int32_t MarginColumn(const PixelFormat& format, const PictureSize& size)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(MarginStart(format, size), 0, size.width));
}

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
    DecodeRowsInto(format, size, palette, bytes, pixels, size.width);
}

void DecodeRowsInto(const PixelFormat& format, const PictureSize& size, std::span<const Rgba> palette,
                    std::span<const std::uint8_t> bytes, std::span<Rgba> pixels, std::int64_t rowStride)
{
    if (PixelCount(size) == 0 || rowStride < size.width ||
        static_cast<std::int64_t>(pixels.size()) < (size.height - 1) * rowStride + size.width)
        return;
    const Colours colours(format, palette);
    switch (format.arrangement) {
    case PixelArrangement::rows:
        if (format.bitsPerPixel <= 8)
            DecodeNarrowRows(format, size, colours, bytes, pixels, rowStride);
        else
            DecodeWordRows(format, size, colours, bytes, pixels, rowStride);
        break;
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: DecodePages(format, size, colours, bytes, pixels, rowStride); break;
    case PixelArrangement::planes:
    case PixelArrangement::planesByRow: DecodePlanes(format, size, colours, bytes, pixels, rowStride); break;
    }
    const std::int64_t margin = MarginColumn(format, size);
    if (margin < size.width)
        for (std::int64_t y = 0; y < size.height; ++y) {
            const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y * rowStride);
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
