#include "cli/PngFile.h"

#include "platform/Error.h"
#include "platform/FileReplace.h"
#include "platform/Messages.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <limits>
#include <memory>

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

} // namespace

PngPicture DecodePng(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) || !ChunksFit(bytes))
        throw Error(std::string(msg::InvalidPng));
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        throw Error(std::string(msg::InvalidPng));
    if (static_cast<std::int64_t>(width) * height > MaxPngPixels)
        throw Error(std::string(msg::PngTooLarge));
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
    ReplaceFileContent(path, EncodePng(canvas, scale));
}

} // namespace bitloom
