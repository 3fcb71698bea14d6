#include "gui/main/PreviewImage.h"

namespace bitloom {

namespace {

// The program's colours as Qt keeps them, so that the decoder draws straight
// into the image's own pixels.
constexpr DecodeColours QtColours = DecodeColours::Through(ToQRgb);

} // namespace

ColourValue FromQRgb(QRgb rgb)
{
    return MakeColour(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                      static_cast<std::uint8_t>(qBlue(rgb)));
}

QImage PreviewImage(const DecodeInput& input, ColourValue background)
{
    QImage image(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
    image.fill(ToQRgb(background));
    static_assert(sizeof(QRgb) == sizeof(ColourValue));
    // 128 pixels of 32 bits make lines without padding: one canvas of rows.
    const std::span pixels(reinterpret_cast<ColourValue*>(image.bits()),
                           static_cast<std::size_t>(image.sizeInBytes()) / sizeof(QRgb));
    DecodeInto(input, {PreviewWidth, PreviewHeight, pixels}, QtColours);
    return image;
}

} // namespace bitloom
