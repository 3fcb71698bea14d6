#include "explorer/Canvas.h"

#include "platform/Error.h"
#include "platform/Messages.h"
#include "viewer/PixelCodec.h"
#include "viewer/ViewState.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace bitloom {
namespace {

// Copies count bits from bit `from` of src (in the format's reading order)
// to dst from its first bit on. src holds every byte the bits touch.
void CopyBits(const std::uint8_t* src, std::int64_t from, std::int64_t count, bool msbFirst, std::uint8_t* dst)
{
    if (count <= 0)
        return;
    src += from >> 3;
    const int s = static_cast<int>(from & 7);
    const std::int64_t bytes = (count + 7) / 8;
    if (s == 0) {
        std::memcpy(dst, src, static_cast<std::size_t>(bytes));
        return;
    }
    const std::int64_t touched = (s + count + 7) / 8;
    for (std::int64_t i = 0; i < bytes; ++i) {
        const unsigned a = src[i];
        const unsigned b = i + 1 < touched ? src[i + 1] : 0u;
        dst[i] = static_cast<std::uint8_t>(msbFirst ? (a << s) | (b >> (8 - s)) : (a >> s) | (b << (8 - s)));
    }
}

using Piece = CanvasPiece;

// Reads the bits of one piece from source into dst through scratch; the bits
// got, fewer at the end of the source.
std::int64_t ReadPiece(const ByteSource& source, const Piece& piece, bool msbFirst, std::vector<std::uint8_t>& scratch,
                       std::uint8_t* dst)
{
    const std::int64_t first = piece.bit >> 3;
    const auto count = static_cast<std::size_t>(((piece.bit & 7) + piece.bits + 7) / 8);
    if (scratch.size() < count)
        scratch.resize(count);
    const std::size_t got = source.Read(first, std::span(scratch.data(), count));
    std::fill(scratch.begin() + static_cast<std::ptrdiff_t>(got), scratch.begin() + static_cast<std::ptrdiff_t>(count),
              std::uint8_t{0});
    CopyBits(scratch.data(), piece.bit & 7, piece.bits, msbFirst, dst);
    return std::clamp<std::int64_t>((first + static_cast<std::int64_t>(got)) * 8 - piece.bit, 0, piece.bits);
}

// The most bytes read in one piece for a canvas: beyond it (very wide rows
// of which little shows) each row's shown bits are read on their own.
constexpr std::int64_t OneReadLimit = std::int64_t{8} * 1024 * 1024;

// The bytes of one band of whole rows read and decoded together: well inside
// a core's cache, and few reads for a screen.
constexpr std::int64_t BandBytes = std::int64_t{256} * 1024;

} // namespace

static_assert(sizeof(Rgba) == sizeof(Argb), "a colour and a canvas word are copied one for the other");

std::vector<Rgba> PaletteOfView(const ExplorerView& view, const ByteSource& source)
{
    const PixelFormat format = FormatOf(view);
    if (!IsIndexed(format))
        return {};
    const std::optional<PixelFormat> entry = FindPixelFormat(view.paletteFormat);
    if (view.paletteOffset < 0 || !entry)
        return DefaultPalette(format);
    const std::int32_t count = 1 << format.bitsPerPixel;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(PictureBytes(*entry, {count, 1, count})), 0);
    source.Read(view.paletteOffset, bytes);
    return PaletteFromBytes(bytes, *entry, count);
}

void CanvasRenderer::Render(const ExplorerView& view, const ByteSource& source, const CanvasArea& area,
                            std::span<Argb> out)
{
    const std::int64_t columns = area.columns;
    const std::int64_t rows = area.rows;
    if (columns <= 0 || rows <= 0 || static_cast<std::int64_t>(out.size()) < columns * rows)
        return;
    const PixelFormat format = FormatOf(view);
    const std::int32_t width = std::clamp(view.width, 1, MaxExplorerWidth);
    const std::int32_t height = std::clamp(view.height, 1, MaxExplorerHeight);
    const std::int64_t firstColumn = std::clamp<std::int64_t>(area.firstColumn, 0, width);
    const auto visible = static_cast<std::int32_t>(std::clamp<std::int64_t>(width - firstColumn, 0, columns));
    if (visible == 0) {
        std::fill_n(out.begin(), columns * rows, BesideColour);
        return;
    }
    const bool msbFirst = format.bitOrder == BitOrder::msbFirst;
    const std::int64_t stride = RowStrideBits(format, width);
    const bool pages =
        format.arrangement == PixelArrangement::pagesBit0Top || format.arrangement == PixelArrangement::pagesBit7Top;
    const std::int64_t firstRow = std::max(0, pages ? area.firstRow / 8 * 8 : area.firstRow);
    // Where row 0 of the area lies; whole planes count their rows from the view's place.
    std::int64_t start = BitsOf(view.place);
    switch (format.arrangement) {
    case PixelArrangement::rows: start += firstRow * stride; break;
    case PixelArrangement::planesByRow: start += firstRow * 2 * stride; break;
    case PixelArrangement::planes: break;
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: start += firstRow / 8 * stride; break;
    }
    const int bpp = format.bitsPerPixel;

    // The shown bits of every row, gathered into a picture of `visible`
    // columns that the codec decodes in one call: rows on 32-bit boundaries,
    // whole planes turned into planes row by row.
    PixelFormat gathered = format;
    std::vector<Piece>& pieces = pieces_;
    pieces.clear();
    switch (format.arrangement) {
    case PixelArrangement::rows: {
        gathered.rowAlignBits = 32;
        const std::int64_t outRow = RowStrideBits(gathered, visible) / 8;
        for (std::int64_t r = 0; r < rows; ++r)
            pieces.push_back({start + r * stride + firstColumn * bpp, std::int64_t{visible} * bpp, r * outRow});
        break;
    }
    case PixelArrangement::planesByRow:
    case PixelArrangement::planes: {
        const bool whole = format.arrangement == PixelArrangement::planes;
        gathered.arrangement = PixelArrangement::planesByRow;
        gathered.rowAlignBits = 32;
        const std::int64_t outRow = RowStrideBits(gathered, visible) / 8;
        for (std::int64_t r = 0; r < rows; ++r) {
            std::int64_t plane0 = start + r * 2 * stride;
            std::int64_t plane1 = plane0 + stride;
            if (whole) {
                const std::int64_t row = firstRow + r;
                const std::int64_t band = start + (row / height) * 2 * stride * height;
                plane0 = band + (row % height) * stride;
                plane1 = plane0 + stride * height;
            }
            pieces.push_back({plane0 + firstColumn, visible, 2 * r * outRow});
            pieces.push_back({plane1 + firstColumn, visible, (2 * r + 1) * outRow});
        }
        break;
    }
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: {
        const std::int64_t bands = (rows + 7) / 8;
        for (std::int64_t k = 0; k < bands; ++k)
            pieces.push_back({start + k * stride + firstColumn * 8, std::int64_t{visible} * 8, k * visible});
        break;
    }
    }
    // Rows shown whole from a whole byte lie in the dump as the codec reads
    // them: decoded straight from the bytes read, with nothing gathered.
    const bool direct =
        (start & 7) == 0 && firstColumn == 0 && visible == width && format.arrangement != PixelArrangement::planes;
    const Piece& last = pieces.back();
    gather_.resize(static_cast<std::size_t>(last.dstByte + (last.bits + 7) / 8 + 4));

    // One read where the shown rows lie close together, else one a piece.
    std::int64_t low = pieces.front().bit >> 3;
    std::int64_t high = low;
    for (const Piece& piece : pieces) {
        low = std::min(low, piece.bit >> 3);
        high = std::max(high, (piece.bit + piece.bits + 7) >> 3);
    }
    available_.resize(pieces.size());
    constexpr bool little = std::endian::native == std::endian::little;
    palette_ = PaletteOfView(view, source);
    PixelFormat told = direct ? format : gathered;
    if constexpr (little) {
        // Red and blue trade places in what the codec is told, so that the
        // colours it writes lie in memory as the canvas's words do (blue,
        // green, red, alpha) and it decodes straight into the canvas's rows.
        for (Rgba& entry : palette_)
            std::swap(entry.r, entry.b);
        std::swap(told.channels.red, told.channels.blue);
    }
    const std::span<Rgba> canvas(reinterpret_cast<Rgba*>(out.data()), out.size());

    // Whole rows whose strides are whole bytes: read and decoded a band at a
    // time, so the bytes read are still in the cache when they are decoded.
    const bool planeRows = format.arrangement == PixelArrangement::planesByRow;
    const std::int64_t unitBits = planeRows ? 2 * stride : stride; // the bits of one row, or of 8 for pages
    const std::int64_t rowsPerUnit = pages ? 8 : 1;
    if (little && direct && unitBits % 8 == 0 && high - low <= OneReadLimit) {
        const std::int64_t unitBytes = unitBits / 8;
        const std::int64_t rowsPerBand = std::max<std::int64_t>(1, BandBytes / unitBytes) * rowsPerUnit;
        std::int64_t endBit = high * 8;
        for (std::int64_t r0 = 0; r0 < rows; r0 += rowsPerBand) {
            const std::int64_t n = std::min(rowsPerBand, rows - r0);
            const std::int64_t first = low + r0 / rowsPerUnit * unitBytes;
            const auto count =
                static_cast<std::size_t>(std::min(high - first, (n + rowsPerUnit - 1) / rowsPerUnit * unitBytes));
            if (bytes_.size() < count)
                bytes_.resize(count);
            const std::size_t got = source.Read(first, std::span(bytes_.data(), count));
            std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(got),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(count), std::uint8_t{0});
            // A band read short ends the dump for every band after it, too.
            if (got < count)
                endBit = std::min(endBit, (first + static_cast<std::int64_t>(got)) * 8);
            DecodeRowsInto(told, {visible, static_cast<std::int32_t>(n), visible}, palette_,
                           std::span(bytes_.data(), count), canvas.subspan(static_cast<std::size_t>(r0 * columns)),
                           columns);
        }
        for (std::size_t i = 0; i < pieces.size(); ++i)
            available_[i] = std::clamp<std::int64_t>(endBit - pieces[i].bit, 0, pieces[i].bits);
    } else {
        std::span<const std::uint8_t> decoded = gather_;
        if (high - low <= OneReadLimit) {
            const auto count = static_cast<std::size_t>(high - low);
            bytes_.resize(count + 1);
            const std::size_t got = source.Read(low, std::span(bytes_.data(), count));
            std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(got), bytes_.end(), std::uint8_t{0});
            const std::int64_t endBit = (low + static_cast<std::int64_t>(got)) * 8;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const Piece& piece = pieces[i];
                if (!direct)
                    CopyBits(bytes_.data(), piece.bit - low * 8, piece.bits, msbFirst, gather_.data() + piece.dstByte);
                available_[i] = std::clamp<std::int64_t>(endBit - piece.bit, 0, piece.bits);
            }
            if (direct)
                decoded = std::span(bytes_.data(), count);
        } else {
            for (std::size_t i = 0; i < pieces.size(); ++i)
                available_[i] = ReadPiece(source, pieces[i], msbFirst, bytes_, gather_.data() + pieces[i].dstByte);
            told = gathered;
            if constexpr (little)
                std::swap(told.channels.red, told.channels.blue);
        }
        const PictureSize size{visible, static_cast<std::int32_t>(rows), visible};
        if constexpr (little) {
            DecodeRowsInto(told, size, palette_, decoded, canvas, columns);
        } else {
            const std::size_t pixelCount = static_cast<std::size_t>(visible) * static_cast<std::size_t>(rows);
            if (pixels_.size() < pixelCount)
                pixels_.resize(pixelCount);
            DecodePixelsInto(told, size, palette_, decoded, pixels_);
        }
    }

    for (std::int64_t r = 0; r < rows; ++r) {
        // The columns whose bits are all in the dump.
        std::int64_t inside = 0;
        switch (format.arrangement) {
        case PixelArrangement::rows: inside = available_[static_cast<std::size_t>(r)] / bpp; break;
        case PixelArrangement::planesByRow:
        case PixelArrangement::planes:
            inside =
                std::min(available_[static_cast<std::size_t>(2 * r)], available_[static_cast<std::size_t>(2 * r + 1)]);
            break;
        case PixelArrangement::pagesBit0Top:
        case PixelArrangement::pagesBit7Top: inside = available_[static_cast<std::size_t>(r / 8)] / 8; break;
        }
        inside = std::min<std::int64_t>(inside, visible);
        Argb* const line = out.data() + r * columns;
        if constexpr (!little) {
            const Rgba* const from = pixels_.data() + r * visible;
            for (std::int64_t c = 0; c < inside; ++c)
                line[c] = ArgbOf(from[c]);
        }
        std::fill(line + inside, line + visible, NoDataColour);
        std::fill(line + visible, line + columns, BesideColour);
    }
}

namespace {

// The pieces of one pixel's bits and the picture they make: one pixel, or for
// pages the 8 rows of its byte.
struct PixelPieces {
    PixelFormat gathered;
    PictureSize size{1, 1, 1};
    Piece pieces[2];
    int count = 1;
    std::int32_t valueIndex = 0; // which value of the gathered picture is the pixel's
    DumpPlace place;
};

PixelPieces PiecesOfPixel(const ExplorerView& view, std::int32_t column, std::int32_t row)
{
    const PixelFormat format = FormatOf(view);
    const std::int32_t width = std::clamp(view.width, 1, MaxExplorerWidth);
    const std::int32_t height = std::clamp(view.height, 1, MaxExplorerHeight);
    const std::int64_t stride = RowStrideBits(format, width);
    const std::int64_t start = BitsOf(view.place);
    const std::int64_t c = std::clamp(column, 0, width - 1);
    const std::int64_t r = std::max(0, row);
    PixelPieces p;
    p.gathered = format;
    switch (format.arrangement) {
    case PixelArrangement::rows:
        p.gathered.rowAlignBits = 32;
        p.pieces[0] = {start + r * stride + c * format.bitsPerPixel, format.bitsPerPixel, 0};
        p.place = PlaceOfBits(p.pieces[0].bit);
        break;
    case PixelArrangement::planesByRow:
    case PixelArrangement::planes: {
        std::int64_t plane0 = start + r * 2 * stride;
        std::int64_t plane1 = plane0 + stride;
        if (format.arrangement == PixelArrangement::planes) {
            const std::int64_t band = start + (r / height) * 2 * stride * height;
            plane0 = band + (r % height) * stride;
            plane1 = plane0 + stride * height;
        }
        p.gathered.arrangement = PixelArrangement::planesByRow;
        p.gathered.rowAlignBits = 32;
        p.pieces[0] = {plane0 + c, 1, 0};
        p.pieces[1] = {plane1 + c, 1, 4};
        p.count = 2;
        p.place = PlaceOfBits(p.pieces[0].bit);
        break;
    }
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: {
        p.size = {1, 8, 1};
        p.pieces[0] = {start + (r / 8) * stride + c * 8, 8, 0};
        p.valueIndex = static_cast<std::int32_t>(r % 8);
        // The bit counted from the byte's high end, as for every format but the -lsb ones.
        const int inPage = static_cast<int>(r % 8);
        const int fromHigh = format.arrangement == PixelArrangement::pagesBit0Top ? 7 - inPage : inPage;
        p.place = PlaceOfBits(p.pieces[0].bit + fromHigh);
        break;
    }
    }
    return p;
}

} // namespace

PixelInfo PixelAt(const ExplorerView& view, const ByteSource& source, std::int32_t column, std::int32_t row)
{
    const PixelPieces p = PiecesOfPixel(view, column, row);
    const bool msbFirst = p.gathered.bitOrder == BitOrder::msbFirst;
    std::uint8_t gathered[8] = {};
    std::vector<std::uint8_t> scratch;
    bool inside = true;
    for (int i = 0; i < p.count; ++i)
        inside =
            ReadPiece(source, p.pieces[i], msbFirst, scratch, gathered + p.pieces[i].dstByte) == p.pieces[i].bits &&
            inside;
    PixelInfo info;
    info.place = p.place;
    info.bits = FormatOf(view).bitsPerPixel;
    info.inside = inside;
    if (inside) {
        const std::vector<std::uint32_t> values = ReadPixelValues(p.gathered, p.size, gathered);
        info.value = values[static_cast<std::size_t>(p.valueIndex)];
    }
    return info;
}

DumpPlace PlaceOfPixel(const ExplorerView& view, std::int32_t column, std::int32_t row, std::int64_t dumpSize)
{
    return ClampPlace(PiecesOfPixel(view, column, row).place, dumpSize);
}

std::vector<std::uint8_t> PictureBytesAt(const ExplorerView& view, const ByteSource& source)
{
    const PixelFormat format = FormatOf(view);
    const std::int64_t count = PictureByteCount(view);
    if (count <= 0)
        return {};
    if (count > MaxWindowBytes)
        throw Error(msg::OutputTooLarge);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), 0);
    std::vector<std::uint8_t> scratch;
    ReadPiece(source, {BitsOf(view.place), count * 8, 0}, format.bitOrder == BitOrder::msbFirst, scratch, bytes.data());
    return bytes;
}

std::vector<Rgba> PictureAt(const ExplorerView& view, const ByteSource& source)
{
    const PixelFormat format = FormatOf(view);
    const std::int32_t width = std::clamp(view.width, 1, MaxExplorerWidth);
    const std::int32_t height = std::clamp(view.height, 1, MaxExplorerHeight);
    if (static_cast<std::int64_t>(width) * height > MaxWindowBytes)
        throw Error(msg::OutputTooLarge);
    const std::vector<std::uint8_t> bytes = PictureBytesAt(view, source);
    return DecodePixels(format, {width, height, width}, PaletteOfView(view, source), bytes);
}

} // namespace bitloom
