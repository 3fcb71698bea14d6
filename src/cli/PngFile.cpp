#include "cli/PngFile.h"

#include "platform/Error.h"
#include "platform/FileBatch.h"
#include "platform/FileReplace.h"
#include "platform/Messages.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>

namespace bitloom {

namespace {

struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

// A channel laid over white with the pixel's alpha.
std::uint8_t OverWhite(unsigned channel, unsigned alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

void AppendBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Whether the bytes hold whole chunks up to IEND. stb grows its buffer to a
// chunk's declared length before it finds the data missing, so a file of a few
// bytes, or one cut inside a chunk's frame, could otherwise make it ask for a
// gigabyte.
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

bool IsChunk(std::span<const std::uint8_t> bytes, std::size_t at, const char* type)
{
    return bytes[at + 4] == type[0] && bytes[at + 5] == type[1] && bytes[at + 6] == type[2] && bytes[at + 7] == type[3];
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

// The deflated data of every IDAT chunk, in order.
std::string ImageData(std::span<const std::uint8_t> bytes)
{
    std::string data;
    for (std::size_t at = 8; at + 12 <= bytes.size() && !IsChunk(bytes, at, "IEND");) {
        const std::uint32_t length = BigEndian(bytes, at);
        if (length > bytes.size() - at - 12)
            break;
        if (IsChunk(bytes, at, "IDAT"))
            data.append(reinterpret_cast<const char*>(bytes.data() + at + 8), length);
        at += 12 + std::size_t{length};
    }
    return data;
}

} // namespace

std::uint64_t LargestPngFile()
{
    // Sixteen bits for each of four channels.
    return LargestFileFor(static_cast<std::uint64_t>(MaxPngPixels) * 8 + 4096);
}

PngPicture DecodePng(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) || !ChunksFit(bytes))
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
    {
        // Inflated into a buffer of exactly the size the picture needs, which
        // refuses to grow: data that inflates to more is no picture of that size.
        const std::string deflated = ImageData(bytes);
        std::vector<char> rows(static_cast<std::size_t>(std::max<std::uint64_t>(inflated, 1)));
        if (deflated.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            stbi_zlib_decode_buffer(rows.data(), static_cast<int>(rows.size()), deflated.data(),
                                    static_cast<int>(deflated.size())) < 0)
            throw Error(std::string(msg::InvalidPng));
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        throw Error(std::string(msg::InvalidPng));
    const std::unique_ptr<unsigned char, StbFree> rgba(
        stbi_load_from_memory(data, length, &width, &height, &channels, 4));
    if (!rgba)
        throw Error(std::string(msg::InvalidPng));

    PngPicture picture;
    picture.width = width;
    picture.height = height;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = rgba.get() + 4 * i;
        picture.pixels[i] = MakeColour(OverWhite(p[0], p[3]), OverWhite(p[1], p[3]), OverWhite(p[2], p[3]));
    }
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

std::string EncodePng(const Canvas& canvas, int scale)
{
    const std::int64_t width = static_cast<std::int64_t>(canvas.Width()) * scale;
    const std::int64_t height = static_cast<std::int64_t>(canvas.Height()) * scale;
    if (width <= 0 || height <= 0 || width * height > MaxPngPixels * 4 || width > 65535 || height > 65535)
        throw Error(std::string(msg::OutputTooLarge));
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
    std::size_t at = 0;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const ColourValue c = canvas.At(static_cast<std::int32_t>(x / scale), static_cast<std::int32_t>(y / scale));
            rgb[at++] = RedOf(c);
            rgb[at++] = GreenOf(c);
            rgb[at++] = BlueOf(c);
        }
    }
    std::string out;
    if (!stbi_write_png_to_func(AppendBytes, &out, static_cast<int>(width), static_cast<int>(height), 3, rgb.data(),
                                static_cast<int>(width * 3)))
        throw Error(std::string(msg::OutputTooLarge));
    return out;
}

void WritePng(const std::filesystem::path& path, const Canvas& canvas, int scale)
{
    FileBatch file;
    file.Add(path, EncodePng(canvas, scale));
    file.Commit();
}

} // namespace bitloom
