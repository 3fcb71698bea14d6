#include "cli/PngFile.h"

#include "platform/Error.h"
#include "platform/FileBatch.h"
#include "platform/FileReplace.h"
#include "platform/Messages.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace bitloom {

namespace {

// A channel laid over white with the pixel's alpha.
std::uint8_t OverWhite(unsigned channel, unsigned alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// Whether the bytes hold whole chunks up to IEND: a file cut inside a chunk's
// frame is refused before any of it is decoded.
bool ChunksFit(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t Signature = 8;
    constexpr std::size_t Frame = 12; // length, type and CRC around a chunk's data
    std::size_t at = Signature;
    while (at + Frame <= bytes.size()) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
        if (length > bytes.size() - at - Frame)
            return false;
        const bool end = bytes[at + 4] == 'I' && bytes[at + 5] == 'E' && bytes[at + 6] == 'N' && bytes[at + 7] == 'D';
        at += Frame + length;
        if (end)
            return true;
    }
    return false;
}

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

bool IsChunk(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view type)
{
    return std::equal(type.begin(), type.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// What the header chunk, which comes first, says of the picture.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    bool interlaced = false;
};

std::optional<PngHeader> ReadHeader(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 + 8 + 13 || !std::equal(std::begin(Signature), std::end(Signature), bytes.begin()) ||
        BigEndian(bytes, 8) != 13 || !IsChunk(bytes, 8, "IHDR"))
        return std::nullopt;
    PngHeader h;
    h.width = BigEndian(bytes, 16);
    h.height = BigEndian(bytes, 20);
    const std::uint32_t depth = bytes[24];
    std::uint32_t channels = 0;
    switch (bytes[25]) {
    case 0:
    case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return std::nullopt;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return std::nullopt;
    h.bitsPerPixel = channels * depth;
    h.interlaced = bytes[28] != 0;
    return h;
}

// The bytes the picture's rows take once inflated, each with its filter byte;
// an interlaced picture's seven passes each have rows of their own.
std::uint64_t InflatedSize(const PngHeader& h)
{
    auto rows = [&](std::uint64_t width, std::uint64_t height) {
        return width == 0 || height == 0 ? 0 : height * (1 + (width * h.bitsPerPixel + 7) / 8);
    };
    if (!h.interlaced)
        return rows(h.width, h.height);
    struct Pass {
        std::uint64_t x0, y0, dx, dy;
    };
    constexpr Pass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const Pass& p : Adam7) {
        const std::uint64_t w = h.width > p.x0 ? (h.width - p.x0 + p.dx - 1) / p.dx : 0;
        const std::uint64_t ht = h.height > p.y0 ? (h.height - p.y0 + p.dy - 1) / p.dy : 0;
        total += rows(w, ht);
    }
    return total;
}

// The most file a picture of inflated bytes can take: its data stored without
// compression, in chunks as small as encoders make them, with room beside it
// for a palette, a colour profile and texts.
std::uint64_t LargestFileFor(std::uint64_t inflated)
{
    return inflated + inflated / 64 + (std::uint64_t{1} << 20);
}

// Whether the data of the IDAT chunks inflates to no more than the picture
// needs. libspng stops once it has the rows and never looks at the rest; a
// stream that goes on past them is no picture of the declared size, and is
// inflated here only into a buffer one byte larger than the rows.
bool InflatesWithin(std::span<const std::uint8_t> bytes, std::uint64_t inflated)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::bad_alloc();
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(inflated + 1));
    z.next_out = rows.data();
    z.avail_out = static_cast<uInt>(rows.size());
    int status = Z_OK;
    for (std::size_t at = 8; at + 12 <= bytes.size() && !IsChunk(bytes, at, "IEND") && status == Z_OK;) {
        const std::uint32_t length = BigEndian(bytes, at);
        if (IsChunk(bytes, at, "IDAT") && length > 0) {
            z.next_in = const_cast<Bytef*>(bytes.data() + at + 8);
            z.avail_in = length;
            status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_BUF_ERROR && z.avail_out > 0)
                status = Z_OK; // the chunk was used up; the stream goes on in the next
        }
        at += 12 + std::size_t{length};
    }
    const bool within = (status == Z_OK || status == Z_STREAM_END) && z.total_out <= inflated;
    inflateEnd(&z);
    return within;
}

struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngFree>;

// The bits of a palette PNG that hold entries colours.
std::uint8_t IndexDepth(std::size_t entries)
{
    if (entries <= 2)
        return 1;
    if (entries <= 4)
        return 2;
    if (entries <= 16)
        return 4;
    return 8;
}

// The indices of a row of a palette PNG, unpacked from depth bits each, the
// first in the high bits.
void UnpackIndices(std::span<const std::uint8_t> row, std::uint8_t depth, std::span<std::uint8_t> out)
{
    const unsigned perByte = 8u / depth;
    const unsigned mask = (1u << depth) - 1u;
    for (std::size_t x = 0; x < out.size(); ++x) {
        const unsigned shift = 8u - depth * (1u + static_cast<unsigned>(x % perByte));
        out[x] = static_cast<std::uint8_t>((row[x / perByte] >> shift) & mask);
    }
}

void Check(int status)
{
    if (status != 0)
        throw Error(std::string(msg::InvalidPng));
}

// The palette file's indices and palette; the colours follow from them.
void DecodeIndexed(spng_ctx* ctx, const spng_ihdr& ihdr, PngPicture& picture)
{
    spng_plte plte{};
    Check(spng_get_plte(ctx, &plte));
    spng_trns trns{};
    const bool haveTrns = spng_get_trns(ctx, &trns) == 0;
    picture.palette.resize(plte.n_entries);
    for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
        const spng_plte_entry& e = plte.entries[i];
        const std::uint8_t alpha = haveTrns && i < trns.n_type3_entries ? trns.type3_alpha[i] : 255;
        picture.palette[i] = {e.red, e.green, e.blue, alpha};
    }
    std::size_t size = 0;
    Check(spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size));
    std::vector<std::uint8_t> raw(size);
    Check(spng_decode_image(ctx, raw.data(), raw.size(), SPNG_FMT_PNG, 0));
    const auto width = static_cast<std::size_t>(ihdr.width);
    const std::size_t rowBytes = (width * ihdr.bit_depth + 7) / 8;
    picture.indices.resize(width * ihdr.height);
    for (std::size_t y = 0; y < ihdr.height; ++y)
        UnpackIndices(std::span(raw).subspan(y * rowBytes, rowBytes), ihdr.bit_depth,
                      std::span(picture.indices).subspan(y * width, width));
    picture.rgba.resize(picture.indices.size());
    for (std::size_t i = 0; i < picture.indices.size(); ++i) {
        const std::uint8_t index = picture.indices[i];
        // An index past the palette's end is no colour the file has: black, as a decoder draws it.
        picture.rgba[i] = index < picture.palette.size() ? picture.palette[index] : Rgba{0, 0, 0, 255};
    }
}

} // namespace

ColourValue OverWhite(Rgba colour)
{
    return MakeColour(OverWhite(colour.r, colour.a), OverWhite(colour.g, colour.a), OverWhite(colour.b, colour.a));
}

std::uint64_t LargestPngFile()
{
    // Sixteen bits for each of four channels.
    return LargestFileFor(static_cast<std::uint64_t>(MaxPngPixels) * 8 + 65536);
}

PngPicture DecodePng(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || !ChunksFit(bytes))
        throw Error(std::string(msg::InvalidPng));
    // The declared size decides everything before a byte is inflated: a small
    // file may declare a small picture and still inflate to gigabytes.
    const std::optional<PngHeader> header = ReadHeader(bytes);
    if (!header)
        throw Error(std::string(msg::InvalidPng));
    if (static_cast<std::uint64_t>(header->width) * header->height > static_cast<std::uint64_t>(MaxPngPixels))
        throw Error(std::string(msg::PngTooLarge));
    const std::uint64_t inflated = InflatedSize(*header);
    if (bytes.size() > LargestFileFor(inflated))
        throw Error(std::string(msg::PngFileTooLarge));

    if (!InflatesWithin(bytes, inflated))
        throw Error(std::string(msg::InvalidPng));

    const SpngContext ctx(spng_ctx_new(0));
    if (!ctx)
        throw std::bad_alloc();
    Check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));
    Check(spng_set_image_limits(ctx.get(), header->width, header->height));
    // No chunk can be longer than the file, and nothing kept beside the
    // picture needs more than the file either.
    Check(spng_set_chunk_limits(ctx.get(), bytes.size(), bytes.size()));
    spng_ihdr ihdr{};
    Check(spng_get_ihdr(ctx.get(), &ihdr));
    if (ihdr.width == 0 || ihdr.height == 0)
        throw Error(std::string(msg::InvalidPng));

    PngPicture picture;
    picture.width = static_cast<std::int32_t>(ihdr.width);
    picture.height = static_cast<std::int32_t>(ihdr.height);
    const auto count = static_cast<std::size_t>(ihdr.width) * ihdr.height;
    if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
        DecodeIndexed(ctx.get(), ihdr, picture);
    } else {
        std::size_t size = 0;
        Check(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size));
        if (size != count * 4)
            throw Error(std::string(msg::InvalidPng));
        std::vector<std::uint8_t> raw(size);
        Check(spng_decode_image(ctx.get(), raw.data(), raw.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
        picture.rgba.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            picture.rgba[i] = {raw[4 * i], raw[4 * i + 1], raw[4 * i + 2], raw[4 * i + 3]};
    }
    picture.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        picture.pixels[i] = OverWhite(picture.rgba[i]);
    return picture;
}

PngPicture ReadPng(const std::filesystem::path& path)
{
    // Before reading it whole: a file of gigabytes holds no picture we take.
    std::error_code sizeError;
    if (const std::uintmax_t size = std::filesystem::file_size(path, sizeError); !sizeError && size > LargestPngFile())
        throw Error(std::string(msg::PngFileTooLarge));
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) {
        std::error_code ec;
        const bool folderThere = path.parent_path().empty() || std::filesystem::is_directory(path.parent_path(), ec);
        throw Error(std::string(folderThere ? msg::FileNotFound : msg::InvalidFilename));
    }
    return DecodePng(std::span(reinterpret_cast<const std::uint8_t*>(content->data()), content->size()));
}

std::string EncodePng(const PngImage& image, int scale)
{
    const std::int64_t width = static_cast<std::int64_t>(image.width) * scale;
    const std::int64_t height = static_cast<std::int64_t>(image.height) * scale;
    // The rows go out one by one, so that only the compressed file is held;
    // it still is held whole, so an enlargement is bounded too.
    if (width <= 0 || height <= 0 || width * height > MaxPngPixels * 4 ||
        width > std::numeric_limits<std::int32_t>::max() || height > std::numeric_limits<std::int32_t>::max())
        throw Error(std::string(msg::OutputTooLarge));
    const SpngContext ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx)
        throw std::bad_alloc();
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);

    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    std::size_t rowBytes = 0;
    switch (image.kind) {
    case PngImage::Kind::rgb:
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
        rowBytes = static_cast<std::size_t>(width) * 3;
        break;
    case PngImage::Kind::rgba:
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        rowBytes = static_cast<std::size_t>(width) * 4;
        break;
    case PngImage::Kind::indexed: {
        if (image.palette.empty() || image.palette.size() > 256)
            throw Error(std::string(msg::OutputTooLarge));
        ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
        ihdr.bit_depth = IndexDepth(image.palette.size());
        rowBytes = (static_cast<std::size_t>(width) * ihdr.bit_depth + 7) / 8;
        spng_plte plte{};
        spng_trns trns{};
        plte.n_entries = static_cast<std::uint32_t>(image.palette.size());
        bool translucent = false;
        for (std::size_t i = 0; i < image.palette.size(); ++i) {
            const Rgba c = image.palette[i];
            plte.entries[i] = {c.r, c.g, c.b, 255};
            trns.type3_alpha[i] = c.a;
            translucent = translucent || c.a != 255;
        }
        trns.n_type3_entries = plte.n_entries;
        Check(spng_set_ihdr(ctx.get(), &ihdr));
        Check(spng_set_plte(ctx.get(), &plte));
        if (translucent)
            Check(spng_set_trns(ctx.get(), &trns));
        break;
    }
    }
    if (image.kind != PngImage::Kind::indexed)
        Check(spng_set_ihdr(ctx.get(), &ihdr));
    if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0)
        throw Error(std::string(msg::OutputTooLarge));

    std::vector<std::uint8_t> row(rowBytes);
    for (std::int64_t y = 0; y < height; ++y) {
        const auto from = static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(image.width);
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t i = from + static_cast<std::size_t>(x / scale);
            const auto at = static_cast<std::size_t>(x);
            switch (image.kind) {
            case PngImage::Kind::rgb:
                row[3 * at] = image.pixels[i].r;
                row[3 * at + 1] = image.pixels[i].g;
                row[3 * at + 2] = image.pixels[i].b;
                break;
            case PngImage::Kind::rgba:
                row[4 * at] = image.pixels[i].r;
                row[4 * at + 1] = image.pixels[i].g;
                row[4 * at + 2] = image.pixels[i].b;
                row[4 * at + 3] = image.pixels[i].a;
                break;
            case PngImage::Kind::indexed: {
                const unsigned perByte = 8u / ihdr.bit_depth;
                const unsigned shift = 8u - ihdr.bit_depth * (1u + static_cast<unsigned>(at % perByte));
                row[at / perByte] = static_cast<std::uint8_t>(row[at / perByte] | (image.indices[i] << shift));
                break;
            }
            }
        }
        const int status = spng_encode_row(ctx.get(), row.data(), row.size());
        if (status != 0 && status != SPNG_EOI)
            throw Error(std::string(msg::OutputTooLarge));
    }
    int error = 0;
    std::size_t length = 0;
    void* const buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    if (buffer == nullptr || error != 0)
        throw Error(std::string(msg::OutputTooLarge));
    std::string out(static_cast<const char*>(buffer), length);
    std::free(buffer);
    return out;
}

std::string EncodePng(const Canvas& canvas, int scale)
{
    PngImage image;
    image.width = canvas.Width();
    image.height = canvas.Height();
    image.pixels.reserve(canvas.Pixels().size());
    for (const ColourValue c : canvas.Pixels())
        image.pixels.push_back(RgbaOf(c));
    return EncodePng(image, scale);
}

void WritePng(const std::filesystem::path& path, const PngImage& image, int scale)
{
    FileBatch file;
    file.Add(path, EncodePng(image, scale));
    file.Commit();
}

void WritePng(const std::filesystem::path& path, const Canvas& canvas, int scale)
{
    FileBatch file;
    file.Add(path, EncodePng(canvas, scale));
    file.Commit();
}

} // namespace bitloom
