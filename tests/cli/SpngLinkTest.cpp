// libspng as each build links it: Debian's shared library on Linux, the copy
// compiled from Debian's source with the static Windows zlib for Windows. A
// palette picture goes out and back through memory, so a wrong zlib, a missing
// define or a half-linked library shows here rather than in bitloom-cli.

#include <spng.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t Width = 5;
constexpr std::uint32_t Height = 3;
constexpr std::uint32_t RowBytes = 3; // five 4-bit indices, the last half byte padding

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// Four colours whose channels all differ, so a swapped channel or a shifted
// index shows.
const spng_plte Palette = [] {
    spng_plte plte{};
    plte.n_entries = 4;
    const std::uint8_t rgb[4][3] = {{0, 0, 0}, {250, 10, 20}, {30, 240, 40}, {50, 60, 230}};
    for (int i = 0; i < 4; ++i)
        plte.entries[i] = {rgb[i][0], rgb[i][1], rgb[i][2], 255};
    return plte;
}();

// Indices 0 1 2 3 0 / 3 2 1 0 3 / 1 1 2 2 3, packed two to a byte, high half first.
const std::vector<std::uint8_t> Indices = {0x01, 0x23, 0x00, 0x32, 0x10, 0x30, 0x11, 0x22, 0x30};

std::vector<std::uint8_t> Encode()
{
    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    EXPECT_NE(ctx, nullptr);
    EXPECT_EQ(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1), 0);
    spng_ihdr ihdr{};
    ihdr.width = Width;
    ihdr.height = Height;
    ihdr.bit_depth = 4;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    EXPECT_EQ(spng_set_ihdr(ctx.get(), &ihdr), 0);
    spng_plte plte = Palette;
    EXPECT_EQ(spng_set_plte(ctx.get(), &plte), 0);
    EXPECT_EQ(spng_encode_image(ctx.get(), Indices.data(), Indices.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    std::size_t size = 0;
    int error = 0;
    void* png = spng_get_png_buffer(ctx.get(), &size, &error);
    EXPECT_EQ(error, 0);
    std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(png),
                                    static_cast<const std::uint8_t*>(png) + size);
    std::free(png);
    return bytes;
}

// Decodes the whole picture in the given format; the libspng error, or 0.
int Decode(const std::vector<std::uint8_t>& png, int format, std::vector<std::uint8_t>& out)
{
    Context ctx(spng_ctx_new(0));
    if (int error = spng_set_png_buffer(ctx.get(), png.data(), png.size()))
        return error;
    std::size_t size = 0;
    if (int error = spng_decoded_image_size(ctx.get(), format, &size))
        return error;
    out.assign(size, 0);
    return spng_decode_image(ctx.get(), out.data(), out.size(), format, 0);
}

} // namespace

TEST(SpngLinkTest, APalettePictureComesBackWithItsIndicesAndColours)
{
    const std::vector<std::uint8_t> png = Encode();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + 1, png.begin() + 4), (std::vector<std::uint8_t>{'P', 'N', 'G'}));

    std::vector<std::uint8_t> indices;
    ASSERT_EQ(Decode(png, SPNG_FMT_PNG, indices), 0);
    EXPECT_EQ(indices, Indices);

    std::vector<std::uint8_t> rgba;
    ASSERT_EQ(Decode(png, SPNG_FMT_RGBA8, rgba), 0);
    ASSERT_EQ(rgba.size(), std::size_t{Width} * Height * 4);
    // The second row's second pixel is index 2.
    const std::size_t at = (1 * Width + 1) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + at, rgba.begin() + at + 4),
              (std::vector<std::uint8_t>{30, 240, 40, 255}));
}

TEST(SpngLinkTest, ACorruptedCompressedStreamIsAnErrorNotACrash)
{
    std::vector<std::uint8_t> png = Encode();
    ASSERT_GT(png.size(), 70u);
    // The IDAT chunk's data starts after the signature (8), IHDR (25) and
    // PLTE (12 + 12) chunks; its checksum is ignored, so that zlib itself
    // meets the damage.
    for (std::size_t i = 8 + 25 + 24 + 8; i < png.size() - 20; ++i)
        png[i] = static_cast<std::uint8_t>(png[i] ^ 0x5A);
    Context ctx(spng_ctx_new(0));
    ASSERT_EQ(spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE), 0);
    ASSERT_EQ(spng_set_png_buffer(ctx.get(), png.data(), png.size()), 0);
    std::vector<std::uint8_t> out(Indices.size());
    EXPECT_NE(spng_decode_image(ctx.get(), out.data(), out.size(), SPNG_FMT_PNG, 0), 0);
}
