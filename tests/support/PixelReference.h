#pragma once

// The slow, plain reading of the pixel formats, written once from the
// parameters of a table row (bit positions, channel masks, byte order), and
// never from the fast paths: the tests and the fuzz target hold the codec to it.

#include "platform/IntConv.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace reference {

// A bit of the bytes: byte index, and bit 0 the least significant.
struct BitPlace {
    std::int64_t byte = 0;
    int bit = 0;
};

// The bits a row takes, padding included: pixels narrower than a byte run on
// as a stream of bits; planes hold one bit a pixel in whole bytes.
inline std::int64_t RowBits(const bitloom::PixelFormat& f, std::int64_t width)
{
    const bool planar =
        f.arrangement == bitloom::PixelArrangement::planes || f.arrangement == bitloom::PixelArrangement::planesByRow;
    std::int64_t bits = planar ? width : width * f.bitsPerPixel;
    const std::int64_t align = planar ? std::max<std::int64_t>(8, f.rowAlignBits) : f.rowAlignBits;
    while (bits % align != 0)
        ++bits;
    return bits;
}

// Where bit k (0 the least significant) of the value of pixel (x, y) lies.
inline BitPlace PlaceOf(const bitloom::PixelFormat& f, const bitloom::PictureSize& size, std::int64_t x, std::int64_t y,
                        int k)
{
    using A = bitloom::PixelArrangement;
    const bool msbFirst = f.bitOrder == bitloom::BitOrder::msbFirst;
    switch (f.arrangement) {
    case A::rows: {
        const std::int64_t first = y * RowBits(f, size.width) + x * f.bitsPerPixel;
        if (f.bitsPerPixel < 8) {
            // The stream of bits: the value's high bit comes first when the
            // byte fills from its high bit, its low bit first otherwise.
            const std::int64_t position = first + (msbFirst ? f.bitsPerPixel - 1 - k : k);
            return {position / 8, static_cast<int>(msbFirst ? 7 - position % 8 : position % 8)};
        }
        const int wordBytes = f.bitsPerPixel / 8;
        const int significance = k / 8; // 0: the word's low byte
        const int inMemory =
            f.byteOrder == bitloom::ByteOrder::littleEndian ? significance : wordBytes - 1 - significance;
        return {first / 8 + inMemory, k % 8};
    }
    case A::pagesBit0Top:
    case A::pagesBit7Top: {
        const int row = static_cast<int>(y % 8);
        return {(y / 8) * size.width + x, f.arrangement == A::pagesBit0Top ? row : 7 - row};
    }
    case A::planes:
    case A::planesByRow: {
        const std::int64_t rowBytes = RowBits(f, size.width) / 8;
        const std::int64_t rowStart =
            f.arrangement == A::planes ? (k * size.height + y) * rowBytes : (y * 2 + k) * rowBytes;
        return {rowStart + x / 8, static_cast<int>(msbFirst ? 7 - x % 8 : x % 8)};
    }
    }
    return {};
}

inline bool BitAt(std::span<const std::uint8_t> bytes, BitPlace p)
{
    return p.byte < static_cast<std::int64_t>(bytes.size()) &&
           ((bytes[static_cast<std::size_t>(p.byte)] >> p.bit) & 1) != 0;
}

inline std::uint32_t ValueAt(const bitloom::PixelFormat& f, const bitloom::PictureSize& size,
                             std::span<const std::uint8_t> bytes, std::int64_t x, std::int64_t y)
{
    std::uint32_t value = 0;
    for (int k = 0; k < f.bitsPerPixel; ++k)
        if (BitAt(bytes, PlaceOf(f, size, x, y, k)))
            value |= std::uint32_t{1} << k;
    return value;
}

// The value bits a pack writes: every bit of an index, the channel bits of a
// direct pixel.
inline bool Written(const bitloom::PixelFormat& f, int k)
{
    if (f.bitsPerPixel <= 8)
        return true;
    const std::uint32_t bit = std::uint32_t{1} << k;
    return ((f.channels.red | f.channels.green | f.channels.blue | f.channels.alpha) & bit) != 0;
}

// A channel's bits, gathered from its mask, widened to 8 by repeating them.
inline std::uint8_t ChannelOf(std::uint32_t value, std::uint32_t mask, std::uint8_t absent)
{
    std::vector<bool> bits; // least significant first
    for (int k = 0; k < 32; ++k)
        if ((mask >> k) & 1)
            bits.push_back(((value >> k) & 1) != 0);
    if (bits.empty())
        return absent;
    const auto n = static_cast<int>(bits.size());
    unsigned wide = 0;
    for (int i = 0; i < 8; ++i) // output bit 7 - i takes channel bit n - 1 - (i mod n)
        if (bits[static_cast<std::size_t>(n - 1 - i % n)])
            wide |= 1u << (7 - i);
    return static_cast<std::uint8_t>(wide);
}

inline bitloom::Rgba ColourOf(const bitloom::PixelFormat& f, std::span<const bitloom::Rgba> palette,
                              std::uint32_t value)
{
    if (f.bitsPerPixel <= 8)
        return value < palette.size() ? palette[value] : bitloom::Rgba{0, 0, 0, 255};
    return {ChannelOf(value, f.channels.red, 0), ChannelOf(value, f.channels.green, 0),
            ChannelOf(value, f.channels.blue, 0), ChannelOf(value, f.channels.alpha, 255)};
}

inline std::int64_t MarginStart(const bitloom::PixelFormat& f, const bitloom::PictureSize& size)
{
    using M = bitloom::MarginRule;
    switch (f.margin) {
    case M::none: return size.width;
    case M::atPictureWidth: return size.pictureWidth;
    case M::atUnsignedHalf: return static_cast<std::uint32_t>(bitloom::Wrap32(2LL * size.pictureWidth)) / 2;
    case M::atTwicePictureWidth: return bitloom::Wrap32(2LL * size.pictureWidth);
    }
    return size.width;
}

inline std::vector<bitloom::Rgba> Decode(const bitloom::PixelFormat& f, const bitloom::PictureSize& size,
                                         std::span<const bitloom::Rgba> palette, std::span<const std::uint8_t> bytes)
{
    std::vector<bitloom::Rgba> pixels;
    const std::int64_t margin = MarginStart(f, size);
    for (std::int64_t y = 0; y < size.height; ++y)
        for (std::int64_t x = 0; x < size.width; ++x)
            pixels.push_back(x >= margin ? bitloom::RgbaOf(bitloom::MarginColour)
                                         : ColourOf(f, palette, ValueAt(f, size, bytes, x, y)));
    return pixels;
}

// Sets the written bits of every pixel's value into bytes, bits past their end dropped.
inline void Write(const bitloom::PixelFormat& f, const bitloom::PictureSize& size,
                  std::span<const std::uint32_t> values, std::span<std::uint8_t> bytes)
{
    std::size_t i = 0;
    for (std::int64_t y = 0; y < size.height; ++y)
        for (std::int64_t x = 0; x < size.width; ++x, ++i)
            for (int k = 0; k < f.bitsPerPixel; ++k) {
                const BitPlace p = PlaceOf(f, size, x, y, k);
                if (!Written(f, k) || p.byte >= static_cast<std::int64_t>(bytes.size()))
                    continue;
                auto& b = bytes[static_cast<std::size_t>(p.byte)];
                b = static_cast<std::uint8_t>((b & ~(1u << p.bit)) | (((values[i] >> k) & 1u) << p.bit));
            }
}

} // namespace reference
