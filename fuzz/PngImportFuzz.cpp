// Feeds arbitrary bytes to the PNG reader of bitloom-cli's import and find, and
// packs whatever picture comes out in all three colour modes. Beyond not
// crashing, it holds the packer to what import relies on: the packed bytes
// are exactly as many as the picture occupies, and a picture drawn from them
// packs back to the same bytes.

#include "FuzzSupport.h"

#include "cli/PngFile.h"
#include "platform/Error.h"
#include "viewer/Decoder.h"
#include "viewer/Encoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bitloom::PngPicture picture;
    try {
        picture = bitloom::DecodePng(std::span(data, size));
    } catch (const bitloom::Error&) {
        return 0;
    }
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    FUZZ_CHECK(picture.pixels.size() ==
               static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    if (static_cast<std::int64_t>(picture.width) * picture.height > 1 << 16)
        return 0;

    for (const std::int32_t mode : {1, 2, 3}) {
        // The PNG's own size, and one a little wider and taller, whose pixels
        // outside the PNG pack as white.
        for (const std::int32_t grow : {0, 3}) {
            const bitloom::PictureLayout layout{mode, picture.width + grow, picture.width + grow,
                                                picture.height + grow};
            const std::vector<std::uint8_t> packed = bitloom::PackPictureBytes(layout, picture.Grid());
            FUZZ_CHECK(static_cast<std::int64_t>(packed.size()) == bitloom::PictureByteCount(layout));
            const bitloom::Canvas drawn = bitloom::DecodePicture(layout, packed);
            const bitloom::PixelGrid again{drawn.Width(), drawn.Height(), drawn.Pixels()};
            FUZZ_CHECK(bitloom::PackPictureBytes(layout, again) == packed);
        }
    }
    return 0;
}
