// Every format of the table, padded or not, with any geometry and any bytes:
// the decoder against the slow reference, decode then pack changes no byte,
// pack then decode gives the picture back, and a write touches only the bits
// the reference says. The bytes are a buffer of exactly their own size, often
// shorter than the picture, so AddressSanitizer sees any access past them.

#include "FuzzSupport.h"

#include "support/PixelReference.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

std::vector<bitloom::PixelFormat> EveryFormat()
{
    std::vector<bitloom::PixelFormat> formats;
    for (const bitloom::NamedPixelFormat& row : bitloom::PixelFormatTable()) {
        formats.push_back(row.format);
        for (const char* pad : {"-pad8", "-pad16", "-pad32"})
            if (const auto padded = bitloom::FindPixelFormat(std::string(row.name) + pad))
                formats.push_back(*padded);
    }
    return formats;
}

// A buffer of exactly the bytes given, so that a read or write past it is seen.
std::unique_ptr<std::uint8_t[]> Exact(const std::vector<std::uint8_t>& bytes)
{
    auto buffer = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<bitloom::PixelFormat> formats = EveryFormat();
    FuzzedDataProvider input(data, size);
    const bitloom::PixelFormat format = formats[input.ConsumeIntegralInRange<std::size_t>(0, formats.size() - 1)];
    const std::int32_t width = input.ConsumeIntegralInRange<std::int32_t>(-2, 70);
    const std::int32_t height = input.ConsumeIntegralInRange<std::int32_t>(-2, 40);
    const std::int32_t pictureWidth = input.ConsumeIntegralInRange<std::int32_t>(-3, 75);
    const bool ownPalette = input.ConsumeBool();
    const bitloom::PictureSize geometry{width, height, width};
    const bitloom::PictureSize withMargin{width, height, pictureWidth};

    std::vector<bitloom::Rgba> palette = bitloom::DefaultPalette(format);
    if (ownPalette && bitloom::IsIndexed(format))
        // A palette from the dump may repeat colours and run short.
        palette = bitloom::PaletteFromBytes(input.ConsumeBytes<std::uint8_t>(64), *bitloom::FindPixelFormat("rgb565le"),
                                            input.ConsumeIntegralInRange<std::int32_t>(0, 256));
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    const auto buffer = Exact(bytes);
    const std::span<const std::uint8_t> view(buffer.get(), bytes.size());

    FUZZ_CHECK(bitloom::DecodePixels(format, withMargin, palette, view) ==
               reference::Decode(format, withMargin, palette, view));

    // The round trips hold where every colour names one value: the default
    // palettes, and any direct format.
    const std::vector<bitloom::Rgba> ownColours = bitloom::DefaultPalette(format);
    const auto picture = bitloom::DecodePixels(format, geometry, ownColours, view);
    const auto repacked = Exact(bytes);
    bitloom::PackPixels(format, geometry, ownColours, picture, std::span(repacked.get(), bytes.size()));
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), repacked.get()));

    // Values written into the bytes: exactly the reference's bits change, and
    // the colours of those values come back.
    const std::uint32_t valueBits = format.bitsPerPixel >= 32 ? 0xFFFFFFFF : (1u << format.bitsPerPixel) - 1;
    std::vector<std::uint32_t> values;
    for (std::size_t i = 0; i < picture.size(); ++i)
        values.push_back((static_cast<std::uint32_t>(i) * 2654435761u ^ (i < bytes.size() ? bytes[i] : 0)) & valueBits);
    const auto written = Exact(bytes);
    std::vector<std::uint8_t> expected = bytes;
    bitloom::WritePixelValues(format, geometry, values, std::span(written.get(), bytes.size()));
    reference::Write(format, geometry, values, expected);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), written.get()));

    std::vector<std::uint8_t> whole(static_cast<std::size_t>(bitloom::PictureBytes(format, geometry)), 0xA5);
    std::vector<bitloom::Rgba> colours;
    for (std::uint32_t v : values)
        colours.push_back(bitloom::ColourOfValue(format, ownColours, v));
    bitloom::PackPixels(format, geometry, ownColours, colours, whole);
    FUZZ_CHECK(bitloom::DecodePixels(format, geometry, ownColours, whole) == colours);
    return 0;
}
