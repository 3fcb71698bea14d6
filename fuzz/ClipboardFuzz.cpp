// Copy and paste through Qt's pictures, as the clipboard carries them: the
// preview of any window becomes the QImage that copy puts on the clipboard,
// another program may get it as PNG or BMP and hand it back, and paste packs
// what comes back. The window's bits survive in every colour mode.

#include "FuzzSupport.h"
#include "FuzzWindow.h"

#include "gui/main/PreviewImage.h"
#include "viewer/Decoder.h"
#include "viewer/Encoder.h"

#include <QBuffer>
#include <QImage>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The picture after a trip through a file format another program would use.
QImage Through(const QImage& image, const char* format)
{
    if (format == nullptr)
        return image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FUZZ_CHECK(image.save(&buffer, format));
    QImage back;
    FUZZ_CHECK(back.loadFromData(bytes, format));
    return back;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    fuzz::WholeWindow whole = fuzz::TakeWholeWindow(input);
    bitloom::ViewState& state = whole.state;
    const std::vector<std::uint8_t>& window = whole.bytes;
    const char* const formats[] = {nullptr, "PNG", "BMP"};
    const char* format = formats[input.ConsumeIntegralInRange<std::size_t>(0, 2)];

    // Copy: the whole preview, drawn on the window's face colour, as the
    // program shows it; it must be the exact preview.
    const bitloom::DecodeInput decode{state.ColorMode, state.RowBits, state.PictureBits, state.RowCount, window};
    auto preview = std::make_unique<bitloom::Preview>();
    bitloom::DecodePreview(decode, 0xF0F0F0, *preview);
    const QImage copied = bitloom::PreviewImage(decode, 0xF0F0F0);
    for (int y = 0; y < bitloom::PreviewHeight; ++y)
        for (int x = 0; x < bitloom::PreviewWidth; ++x)
            FUZZ_CHECK(copied.pixel(x, y) == bitloom::ToQRgb(preview->At(x, y)));

    // Paste: the picture as it comes back, read colour by colour.
    const QImage pasted = Through(copied, format).convertToFormat(QImage::Format_ARGB32);
    FUZZ_CHECK(pasted.width() == bitloom::PreviewWidth && pasted.height() == bitloom::PreviewHeight);
    std::vector<bitloom::ColourValue> colours;
    for (int y = 0; y < pasted.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pasted.constScanLine(y));
        for (int x = 0; x < pasted.width(); ++x)
            colours.push_back(bitloom::FromQRgb(line[x]));
    }
    bitloom::PackPicture(state, {pasted.width(), pasted.height(), colours});

    for (std::int64_t i = 0; i < whole.bits; ++i)
        FUZZ_CHECK(fuzz::BitAt(state.WindowBuffer, i) == fuzz::BitAt(window, i));
    return 0;
}
