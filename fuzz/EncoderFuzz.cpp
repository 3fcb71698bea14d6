// The packer with any picture, geometry and colour mode, and the clipboard's
// round trip in the core: copy draws the window into the preview, paste packs
// the preview back, and the window's bits come back in every mode.

#include "FuzzSupport.h"
#include "FuzzWindow.h"

#include "platform/Error.h"
#include "viewer/Decoder.h"
#include "viewer/Encoder.h"
#include "viewer/FlashWindow.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The window buffer is filled with this value before packing, so bytes the packer must leave alone
// can be told apart from bytes it wrote.
constexpr std::uint8_t Untouched = 0x5A;

bitloom::ColourValue Colour(FuzzedDataProvider& input)
{
    // Mostly the colours the program itself draws, so that the classes meet.
    static constexpr bitloom::ColourValue drawn[] = {bitloom::Black,
                                                     bitloom::White,
                                                     bitloom::MarginColour,
                                                     bitloom::FourColourPalette[1],
                                                     bitloom::FourColourPalette[2],
                                                     bitloom::FourColourPalette[3],
                                                     bitloom::GreyPalette[1],
                                                     bitloom::GreyPalette[2]};
    if (input.ConsumeBool())
        return drawn[input.ConsumeIntegralInRange<std::size_t>(0, std::size(drawn) - 1)];
    // The top byte is masked off, leaving any 24-bit colour.
    return input.ConsumeIntegral<std::uint32_t>() & 0xFFFFFF;
}

// The code the packer is expected to write for one pixel. A pixel that At gives no value for
// counts as White. In mono, Black and MarginColour give 1 and every other colour gives 0. In the
// two-bit modes MarginColour gives 3; otherwise four-colour mode classes the colour by its red,
// green and blue, and grey mode takes the nearest grey.
std::uint8_t Code(std::int32_t mode, std::optional<bitloom::ColourValue> pixel)
{
    const bitloom::ColourValue c = pixel.value_or(bitloom::White);
    if (mode == bitloom::Mono)
        return c == bitloom::Black || c == bitloom::MarginColour ? 1 : 0;
    if (c == bitloom::MarginColour)
        return 3;
    if (mode == bitloom::FourColours)
        return bitloom::FourColourCode(
            bitloom::ColourClass(bitloom::RedOf(c), bitloom::GreenOf(c), bitloom::BlueOf(c)));
    return bitloom::NearestGrey(c);
}

void PackAnything(FuzzedDataProvider& input)
{
    bitloom::ViewState state;
    state.ColorMode = input.ConsumeIntegralInRange<std::int32_t>(0, 4);
    state.RowBits = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int32_t>(-4, 300)
                                        : input.ConsumeIntegral<std::int32_t>();
    state.RowCount = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int32_t>(-4, 200)
                                         : input.ConsumeIntegral<std::int32_t>();
    std::fill(state.WindowBuffer.begin(), state.WindowBuffer.end(), Untouched);

    const std::int32_t width = input.ConsumeIntegralInRange<std::int32_t>(0, 300);
    const std::int32_t height = input.ConsumeIntegralInRange<std::int32_t>(0, 300);
    // Once the input runs out, the remaining pixels are White. A width or height of 0 gives an
    // empty picture.
    std::vector<bitloom::ColourValue> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (auto& p : pixels)
        p = input.remaining_bytes() > 0 ? Colour(input) : bitloom::White;
    const bitloom::PixelGrid picture{width, height, pixels};

    // Geometries the program holds but that would take long to pack are only checked.
    const bitloom::PackArea wanted = bitloom::AreaToPack(state);
    // Past 1 << 20 cells, only CheckPackable is exercised, and an Error from it is accepted.
    if (static_cast<std::int64_t>(wanted.columns) * wanted.rows > (1 << 20)) {
        try {
            bitloom::CheckPackable(state);
        } catch (const bitloom::Error&) {
        }
        return;
    }

    const std::vector<std::uint8_t> before = state.WindowBuffer;
    try {
        bitloom::PackPicture(state, picture);
    } catch (const bitloom::Error&) {
        FUZZ_CHECK(state.WindowBuffer == before); // refused before anything changed
        return;
    }
    // Mono packs one bit per pixel; the other modes pack two.
    const int bpp = state.ColorMode == bitloom::Mono ? 1 : 2;
    // A mode outside Mono to GreyScale does not throw, but it must pack nothing.
    if (state.ColorMode < bitloom::Mono || state.ColorMode > bitloom::GreyScale) {
        FUZZ_CHECK(state.WindowBuffer == before);
        return;
    }
    const bitloom::PackArea area = bitloom::AreaToPack(state);
    // For example, 3 columns, 2 rows and 2 bits per pixel give 12 bits, so two expected bytes
    // whose last four bits stay 0. A non-positive dimension gives no bits but still one expected
    // byte.
    const std::int64_t bits =
        area.columns > 0 && area.rows > 0 ? static_cast<std::int64_t>(area.columns) * area.rows * bpp : 0;
    // The bytes as the packing rule lays the codes out, the rest of the last byte 0.
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(std::max<std::int64_t>(1, (bits + 7) / 8)), 0);
    std::int64_t i = 0;
    // The bit index i runs on across rows with no padding, and each code is laid out from its high
    // bit first.
    for (std::int32_t y = 0; y < area.rows && bits > 0; ++y)
        for (std::int32_t x = 0; x < area.columns; ++x) {
            const std::uint8_t code = Code(state.ColorMode, picture.At(x, y));
            for (int k = bpp - 1; k >= 0; --k, ++i)
                if ((code >> k) & 1)
                    expected[static_cast<std::size_t>(i >> 3)] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
        }
    FUZZ_CHECK(state.WindowBuffer.size() >= expected.size());
    FUZZ_CHECK(std::memcmp(state.WindowBuffer.data(), expected.data(), expected.size()) == 0);
    // Later bytes keep their values.
    if (before.size() > expected.size())
        FUZZ_CHECK(std::memcmp(state.WindowBuffer.data() + expected.size(), before.data() + expected.size(),
                               before.size() - expected.size()) == 0);
}

// TakeWholeWindow gives a picture that fits the preview with no margin. Decoding it onto White and
// packing the preview back into the same state must therefore restore every one of the window's
// bits.
void CopyThenPaste(FuzzedDataProvider& input)
{
    fuzz::WholeWindow whole = fuzz::TakeWholeWindow(input);
    bitloom::ViewState& state = whole.state;
    const std::vector<std::uint8_t>& window = whole.bytes;

    auto preview = std::make_unique<bitloom::Preview>();
    bitloom::DecodePreview({state.ColorMode, state.RowBits, state.PictureBits, state.RowCount, window}, bitloom::White,
                           *preview);
    const bitloom::PixelGrid copied{bitloom::PreviewWidth, bitloom::PreviewHeight, preview->pixels};
    bitloom::PackPicture(state, copied);

    for (std::int64_t i = 0; i < whole.bits; ++i)
        FUZZ_CHECK(fuzz::BitAt(state.WindowBuffer, i) == fuzz::BitAt(window, i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // One input byte decides which of the two properties this run tests.
    if (input.ConsumeBool())
        CopyThenPaste(input);
    else
        PackAnything(input);
    return 0;
}
