/*
 * Pure functions over ExplorerView: clamping a view and its place to the dump, deriving band, row
 * and picture sizes in bits from the format's arrangement, moving the place by those sizes, and
 * cycling or flipping the format by name through the pixel format table. A place is turned into an
 * absolute bit count, moved, clamped to [0, dumpSize * 8] and turned back. Formats are looked up
 * by name each time. Their table index ignores row padding, and padding beyond the row's own is
 * carried into the new name where the format takes it. ApplyCommand maps key commands onto these
 * functions.
 */
#include "explorer/ExplorerView.h"

#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <algorithm>
#include <array>

namespace bitloom {
namespace {

// The index of the format's row in the table, padding aside.
std::optional<std::size_t> TableIndexOf(const PixelFormat& format)
{
    // Each row is compared with a copy of format that carries the row's own rowAlignBits, so a
    // name with a -padN suffix still finds its plain row.
    const auto table = PixelFormatTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        PixelFormat unpadded = format;
        unpadded.rowAlignBits = table[i].format.rowAlignBits;
        if (unpadded == table[i].format)
            return i;
    }
    return std::nullopt;
}

// The padding a format has beyond its table row's own: what its -padN suffix says; 0 for none.
std::uint8_t ExplicitPadding(const PixelFormat& format, std::size_t index)
{
    const std::uint8_t own = PixelFormatTable()[index].format.rowAlignBits;
    // Padding equal to or below the row's own counts as none and gives 0.
    return format.rowAlignBits > own ? format.rowAlignBits : std::uint8_t{0};
}

// The name of format with paddingBits as its -padN suffix where it takes one.
std::string NameWithPadding(PixelFormat format, std::uint8_t paddingBits)
{
    const std::uint8_t own = format.rowAlignBits;
    // The padded name is tried first. When PixelFormatName has no name for it, the plain name is
    // used instead, and "mono" if even that has none.
    if (paddingBits > own) {
        PixelFormat padded = format;
        padded.rowAlignBits = paddingBits;
        if (const std::optional<std::string> name = PixelFormatName(padded))
            return *name;
    }
    return PixelFormatName(format).value_or("mono");
}

} // namespace

PixelFormat FormatOf(const ExplorerView& view)
{
    if (const std::optional<PixelFormat> format = FindPixelFormat(view.format))
        return *format;
    // An unknown name falls back to the table's first row, the same choice Sanitized makes.
    return PixelFormatTable().front().format;
}

DumpPlace ClampPlace(DumpPlace place, std::int64_t dumpSize)
{
    const std::int64_t size = std::max<std::int64_t>(0, dumpSize);
    // A negative byte, or byte 0 with a negative bit, goes to {0, 0}; any other byte only has its
    // bit clamped, so {5, -3} becomes {5, 0} and {5, 9} becomes {5, 7}.
    if (place.byte < 0 || (place.byte == 0 && place.bit < 0))
        return {};
    place.bit = std::clamp(place.bit, 0, 7);
    // Anything at or past the end becomes the end place {size, 0}, whatever its bit.
    if (place.byte >= size)
        return {size, 0};
    return place;
}

DumpPlace AddBits(DumpPlace place, std::int64_t bits, std::int64_t dumpSize)
{
    const std::int64_t size = std::max<std::int64_t>(0, dumpSize);
    const std::int64_t limit = size * 8;
    const std::int64_t from = BitsOf(ClampPlace(place, size));
    // Both sides are far below 2^63, so a clamp before the sum cannot overflow.
    const std::int64_t moved = from + std::clamp(bits, -from, limit - from);
    return PlaceOfBits(moved);
}

ExplorerView Sanitized(ExplorerView view, std::int64_t dumpSize)
{
    if (!FindPixelFormat(view.format))
        view.format = std::string(PixelFormatTable().front().name);
    view.width = std::clamp(view.width, 1, MaxExplorerWidth);
    view.height = std::clamp(view.height, 1, MaxExplorerHeight);
    view.zoom = std::clamp(view.zoom, MinZoom, MaxZoom);
    view.place = ClampPlace(view.place, dumpSize);
    // Any negative offset collapses to -1, the marker for the format's own colours.
    if (view.paletteOffset < 0)
        view.paletteOffset = -1;
    // Falls back to the default view's palette format.
    if (!FindPixelFormat(view.paletteFormat))
        view.paletteFormat = ExplorerView{}.paletteFormat;
    return view;
}

Band BandOf(const ExplorerView& view)
{
    const PixelFormat format = FormatOf(view);
    const std::int64_t stride = RowStrideBits(format, view.width);
    switch (format.arrangement) {
    case PixelArrangement::rows: return {1, stride};
    // Rows of the two planes alternate, so one canvas row needs a stride from each plane.
    case PixelArrangement::planesByRow: return {1, 2 * stride};
    case PixelArrangement::pagesBit0Top:
    // Eight rows of a page share one stride of bits.
    case PixelArrangement::pagesBit7Top: return {8, stride};
    // Both whole planes must be read before any row decodes, so the band is the entire picture.
    case PixelArrangement::planes: return {view.height, 2 * stride * view.height};
    }
    // Reached only for an arrangement value outside the cases listed.
    return {1, stride};
}

std::int64_t RowStepBits(const ExplorerView& view)
{
    const PixelFormat format = FormatOf(view);
    // A row of one whole plane moves its row in the other plane too, since the
    // planes keep their distance: so the row step of planes is a plane's row.
    if (format.arrangement == PixelArrangement::planes)
        return RowStrideBits(format, view.width);
    // rows gives one stride, planesByRow two strides, and pages a whole eight-row page.
    return BandOf(view).bits;
}

std::int64_t PictureStepBits(const ExplorerView& view)
{
    const PixelFormat format = FormatOf(view);
    const std::int64_t stride = RowStrideBits(format, view.width);
    // The height is kept at least 1 for an unsanitised view. Pages round rows up to whole pages: a
    // height of 64 moves 8 strides, and a height of 10 moves 2.
    const std::int64_t height = std::max(1, view.height);
    switch (format.arrangement) {
    case PixelArrangement::rows: return stride * height;
    case PixelArrangement::planesByRow:
    case PixelArrangement::planes: return 2 * stride * height;
    case PixelArrangement::pagesBit0Top:
    case PixelArrangement::pagesBit7Top: return stride * ((height + 7) / 8);
    }
    return stride * height;
}

std::int64_t PictureByteCount(const ExplorerView& view)
{
    return PictureBytes(FormatOf(view), {view.width, view.height, view.width});
}

ExplorerView WidthBy(ExplorerView view, std::int32_t delta)
{
    // The sum is taken in 64 bits, so a delta near the int32 limits cannot overflow before the
    // clamp.
    view.width = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(view.width) + delta, 1, MaxExplorerWidth));
    return view;
}

ExplorerView HalveWidth(ExplorerView view)
{
    // Halving a width of 1 gives 0, which the clamp raises back to 1.
    view.width = std::clamp(view.width / 2, 1, MaxExplorerWidth);
    return view;
}

ExplorerView DoubleWidth(ExplorerView view)
{
    view.width = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{view.width} * 2, 1, MaxExplorerWidth));
    return view;
}

ExplorerView StepBy(ExplorerView view, ExplorerStep step, bool forward, std::int64_t dumpSize, std::int32_t screenRows)
{
    std::int64_t bits = 0;
    switch (step) {
    case ExplorerStep::bit: bits = 1; break;
    case ExplorerStep::byte: bits = 8; break;
    case ExplorerStep::row: bits = RowStepBits(view); break;
    case ExplorerStep::picture: bits = PictureStepBits(view); break;
    case ExplorerStep::screen: {
        const Band band = BandOf(view);
        // With a band of 8 rows and 100 screen rows this moves 12 bands; a screen shorter than one
        // band still moves one band. The inner max guards a band of 0 rows.
        const std::int64_t bands = std::max<std::int64_t>(1, screenRows / std::max(1, band.rows));
        bits = bands * band.bits;
        break;
    }
    }
    // AddBits clamps, so a step past either end stops at 0 or at the end place.
    view.place = AddBits(view.place, forward ? bits : -bits, dumpSize);
    return view;
}

ExplorerView NextFormat(ExplorerView view, bool forward)
{
    const auto table = PixelFormatTable();
    const auto count = static_cast<std::int64_t>(table.size());
    const std::optional<PixelFormat> format = FindPixelFormat(view.format);
    const std::optional<std::size_t> index = format ? TableIndexOf(*format) : std::nullopt;
    std::int64_t next = 0;
    if (index)
        next = (static_cast<std::int64_t>(*index) + (forward ? 1 : count - 1)) % count;
    else
        next = forward ? 0 : count - 1;
    const PixelFormat& chosen = table[static_cast<std::size_t>(next)].format;
    // The padding carried over is measured against the old format's row, not the chosen one's.
    view.format = NameWithPadding(chosen, index ? ExplicitPadding(*format, *index) : std::uint8_t{0});
    return view;
}

ExplorerView FlipBitOrder(ExplorerView view)
{
    const std::optional<PixelFormat> format = FindPixelFormat(view.format);
    const std::optional<std::size_t> index = format ? TableIndexOf(*format) : std::nullopt;
    // A name not in the table, or one that matches no row, leaves the view as it is.
    if (!index)
        return view;
    PixelFormat twin = *format;
    switch (format->arrangement) {
    case PixelArrangement::pagesBit0Top: twin.arrangement = PixelArrangement::pagesBit7Top; break;
    case PixelArrangement::pagesBit7Top: twin.arrangement = PixelArrangement::pagesBit0Top; break;
    case PixelArrangement::rows:
    case PixelArrangement::planes:
    case PixelArrangement::planesByRow:
        // Sub-byte pixels flip their bit order, 16- and 32-bit pixels their byte order; every
        // other depth leaves the twin equal to the format.
        if (format->bitsPerPixel < 8)
            twin.bitOrder = format->bitOrder == BitOrder::msbFirst ? BitOrder::lsbFirst : BitOrder::msbFirst;
        else if (format->bitsPerPixel == 16 || format->bitsPerPixel == 32)
            twin.byteOrder =
                format->byteOrder == ByteOrder::littleEndian ? ByteOrder::bigEndian : ByteOrder::littleEndian;
        break;
    }
    // The twin draws the same colours the other way round; how the viewer's
    // own modes pack and where they draw a margin does not make another format.
    const auto table = PixelFormatTable();
    for (const NamedPixelFormat& row : table) {
        const PixelFormat& f = row.format;
        // twin != *format rules out formats without a twin. Only the listed fields are compared,
        // so row padding does not matter, and the first matching row in table order wins.
        if (twin != *format && f.bitsPerPixel == twin.bitsPerPixel && f.bitOrder == twin.bitOrder &&
            f.byteOrder == twin.byteOrder && f.arrangement == twin.arrangement && f.channels == twin.channels &&
            f.palette == twin.palette) {
            view.format = NameWithPadding(f, ExplicitPadding(*format, *index));
            return view;
        }
    }
    // Nothing in the table has the flipped layout, so the view is returned unchanged.
    return view;
}

bool TakesPalette(const ExplorerView& view)
{
    const std::optional<PixelFormat> format = FindPixelFormat(view.format);
    return format && IsIndexed(*format);
}

ExplorerView ZoomBy(ExplorerView view, std::int32_t delta)
{
    view.zoom = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(view.zoom) + delta, MinZoom, MaxZoom));
    return view;
}

namespace {

using enum ExplorerCommand;

// The size must equal the number of entries: 27 commands, with zoomIn and help each given two
// keys.
constexpr std::array<ExplorerKey, 29> KeyTable{{
    {"Right", widthPlus, "Ширина +1"},
    {"Left", widthMinus, "Ширина −1"},
    {"Shift+Right", widthDouble, "Ширина ×2"},
    {"Shift+Left", widthHalve, "Ширина ÷2"},
    {"Down", rowForward, "На строку вперёд"},
    {"Up", rowBack, "На строку назад"},
    {"PgDown", screenForward, "На экран вперёд"},
    {"PgUp", screenBack, "На экран назад"},
    {"Ctrl+Down", pictureForward, "На картинку вперёд (ширина × высота)"},
    {"Ctrl+Up", pictureBack, "На картинку назад"},
    {"Ctrl+Right", byteForward, "На байт вперёд"},
    {"Ctrl+Left", byteBack, "На байт назад"},
    {"Alt+Right", bitForward, "На бит вперёд"},
    {"Alt+Left", bitBack, "На бит назад"},
    {"Home", dumpStart, "В начало дампа"},
    {"End", dumpEnd, "В конец дампа"},
    {"F", nextFormat, "Следующий формат"},
    {"Shift+F", previousFormat, "Предыдущий формат"},
    {"B", flipBitOrder, "Другой порядок бит (байт)"},
    {"N", nextData, "К следующим данным (мимо заполнения 00/FF)"},
    {"Shift+N", previousData, "К предыдущим данным"},
    {"+", zoomIn, "Крупнее"},
    {"=", zoomIn, "Крупнее"},
    {"-", zoomOut, "Мельче"},
    {"Ctrl+G", goToAddress, "Перейти по адресу"},
    {"Ctrl+D", addBookmark, "Добавить закладку"},
    {"Ctrl+B", bookmarks, "Закладки"},
    {"F1", help, "Справка по клавишам"},
    {"?", help, "Справка по клавишам"},
}};

} // namespace

std::span<const ExplorerKey> ExplorerKeyTable()
{
    // A view over the static array, valid for the life of the program.
    return KeyTable;
}

ExplorerView ApplyCommand(ExplorerView view, ExplorerCommand command, std::int64_t dumpSize, std::int32_t screenRows)
{
    switch (command) {
    case widthPlus: return WidthBy(view, 1);
    case widthMinus: return WidthBy(view, -1);
    case widthDouble: return DoubleWidth(view);
    case widthHalve: return HalveWidth(view);
    case rowForward: return StepBy(view, ExplorerStep::row, true, dumpSize, screenRows);
    case rowBack: return StepBy(view, ExplorerStep::row, false, dumpSize, screenRows);
    case screenForward: return StepBy(view, ExplorerStep::screen, true, dumpSize, screenRows);
    case screenBack: return StepBy(view, ExplorerStep::screen, false, dumpSize, screenRows);
    case pictureForward: return StepBy(view, ExplorerStep::picture, true, dumpSize, screenRows);
    case pictureBack: return StepBy(view, ExplorerStep::picture, false, dumpSize, screenRows);
    case byteForward: return StepBy(view, ExplorerStep::byte, true, dumpSize, screenRows);
    case byteBack: return StepBy(view, ExplorerStep::byte, false, dumpSize, screenRows);
    case bitForward: return StepBy(view, ExplorerStep::bit, true, dumpSize, screenRows);
    case bitBack: return StepBy(view, ExplorerStep::bit, false, dumpSize, screenRows);
    case dumpStart: view.place = {}; return view;
    case dumpEnd:
        // The end itself shows nothing: the last screen of the dump does.
        view.place = ClampPlace({dumpSize, 0}, dumpSize);
        return StepBy(view, ExplorerStep::screen, false, dumpSize, screenRows);
    case nextFormat: return NextFormat(view, true);
    case previousFormat: return NextFormat(view, false);
    case flipBitOrder: return FlipBitOrder(view);
    case zoomIn: return ZoomBy(view, 1);
    case zoomOut: return ZoomBy(view, -1);
    case nextData:
    case previousData:
    case goToAddress:
    case addBookmark:
    case bookmarks:
    // These commands need the window (reading, asking, showing), so the view is left unchanged
    // here.
    case help: return view;
    }
    // Reached only for a command value outside the enum's listed ones.
    return view;
}

} // namespace bitloom
