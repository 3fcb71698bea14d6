#pragma once

#include "viewer/Decoder.h"

#include <QImage>

namespace bitloom {

// The one place where colour values (0x00BBGGRR) meet Qt's colours.
constexpr QRgb ToQRgb(ColourValue colour)
{
    return 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}
ColourValue FromQRgb(QRgb rgb);

// The preview as an image: the background, and the window drawn over it as
// DecodePreview draws it.
QImage PreviewImage(const DecodeInput& input, ColourValue background);

} // namespace bitloom
