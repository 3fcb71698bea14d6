#pragma once

#include "viewer/PixelFormat.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bitloom {

// A place in a dump down to the bit. bit counts from the start of the byte in
// the reading order of the view's format: from the high bit (bit 7 of the
// byte) for a format whose first pixel sits in the high bits, which is every
// format but the -lsb ones; from the low bit for an -lsb format. So bit 3 of
// a mono view and bit 3 of a mono-lsb view are different bits of the byte,
// but both are the fourth bit those formats read.
struct DumpPlace {
    std::int64_t byte = 0;
    std::int32_t bit = 0; // 0..7

    friend constexpr bool operator==(const DumpPlace&, const DumpPlace&) = default;
    friend constexpr auto operator<=>(const DumpPlace&, const DumpPlace&) = default;
};

// The place as bits from the start of the dump, and back (bits >= 0).
constexpr std::int64_t BitsOf(DumpPlace place)
{
    return place.byte * 8 + place.bit;
}
constexpr DumpPlace PlaceOfBits(std::int64_t bits)
{
    return {bits / 8, static_cast<std::int32_t>(bits % 8)};
}

// place moved by bits (either way), held inside [0, dumpSize]: the end of the
// dump, {dumpSize, 0}, is a place too, where nothing is drawn.
DumpPlace AddBits(DumpPlace place, std::int64_t bits, std::int64_t dumpSize);

// place held inside [0, dumpSize].
DumpPlace ClampPlace(DumpPlace place, std::int64_t dumpSize);

// The widest row the explorer draws, in pixels: wide enough for any screen
// line of any picture a phone keeps, small enough that a row of 32-bit pixels
// (2 MiB) is still read in one piece.
inline constexpr std::int32_t MaxExplorerWidth = 65536;
// The tallest picture height, in rows, and the zoom's bounds.
inline constexpr std::int32_t MaxExplorerHeight = 65536;
inline constexpr std::int32_t MinZoom = 1;
inline constexpr std::int32_t MaxZoom = 16;

// Everything the explorer's canvas shows, as a bookmark keeps it.
struct ExplorerView {
    DumpPlace place;             // the first bit of the canvas's first row
    std::string format = "mono"; // a name of the pixel format table, -padN suffix allowed
    std::int32_t width = 128;    // pixels a row, 1..MaxExplorerWidth
    std::int32_t height = 64;    // rows a picture (the picture step, the hand-over, the copy)
    std::int32_t zoom = 1;       // MinZoom..MaxZoom, each pixel drawn zoom x zoom
    // Where an indexed format's colours are kept in the dump; -1: the format's
    // own colours (DefaultPalette).
    std::int64_t paletteOffset = -1;
    // The format of one palette entry there (a direct-colour name).
    std::string paletteFormat = "xrgb8888le";

    friend bool operator==(const ExplorerView&, const ExplorerView&) = default;
};

// The view with every field brought inside its bounds: an unknown format
// becomes mono, width, height and zoom are clamped, the place is clamped to
// the dump, a negative palette offset becomes -1. What a bookmark or a typed
// value goes through before it is shown.
ExplorerView Sanitized(ExplorerView view, std::int64_t dumpSize);

// The view's pixel format, padding included; mono for a name the table does
// not know, as Sanitized makes it.
PixelFormat FormatOf(const ExplorerView& view);

// How the canvas cuts the long picture into bands that decode on their own:
// a band is `rows` rows of the canvas and `bits` bits of the dump, and band k
// starts at place + k x bits. For a row-by-row format a band is one row (its
// padding included); for vertical pages a page of 8 rows (width bytes); for
// two planes row by row one row of both planes; for two whole planes a whole
// picture of view.height rows.
struct Band {
    std::int32_t rows = 1;
    std::int64_t bits = 0;
};
Band BandOf(const ExplorerView& view);

// The bits from one row of the long picture to the next: the band's bits over
// its rows for formats whose rows follow each other; for the page and whole
// plane formats, whose rows interleave, the band's bits (so a row step moves
// a whole band).
std::int64_t RowStepBits(const ExplorerView& view);

// The bits of one picture of view.height rows: what the picture step moves.
// Not rounded to bytes, so pictures stepped through follow each other bit
// for bit, as the long picture draws them.
std::int64_t PictureStepBits(const ExplorerView& view);

// The bytes one picture of the view occupies (PictureBytes of the codec): what
// the copy, the PNG and the hand-over take.
std::int64_t PictureByteCount(const ExplorerView& view);

// The width changes: by delta pixels, halved (rounding down, at least 1),
// doubled; always inside 1..MaxExplorerWidth.
ExplorerView WidthBy(ExplorerView view, std::int32_t delta);
ExplorerView HalveWidth(ExplorerView view);
ExplorerView DoubleWidth(ExplorerView view);

// What an offset step moves over.
enum class ExplorerStep : std::uint8_t {
    bit,     // one bit
    byte,    // eight bits
    row,     // RowStepBits
    picture, // PictureStepBits
    screen,  // screenRows rows: screenRows / band rows bands
};

// The view moved by one step forward or back, held inside the dump [0, dumpSize].
// screenRows is the rows the canvas shows (only the screen step uses it).
ExplorerView StepBy(ExplorerView view, ExplorerStep step, bool forward, std::int64_t dumpSize, std::int32_t screenRows);

// The next (or previous) format of the format table's order, wrapping round,
// as a name of the table. A -padN suffix is kept where the new format takes
// one (rows and planes) and dropped where it does not (pages). An unknown
// format goes to the table's first (or last) one.
ExplorerView NextFormat(ExplorerView view, bool forward);

// The same format with the other bit order (or byte order): mono <-> mono-lsb,
// i2 <-> i2-lsb, i4 <-> i4-lsb, mono-pages <-> mono-pages-msb, rgb565le <->
// rgb565be and every other 16- and 32-bit le/be pair, the -padN suffix kept.
// A format without such a twin (four, grey, i8, rgb888, ...) is unchanged. The
// place's bit keeps its number, so a byte-aligned place stays where it is.
ExplorerView FlipBitOrder(ExplorerView view);

// Whether the view's format takes a palette (an indexed format), so the window
// enables the palette offset.
bool TakesPalette(const ExplorerView& view);

// Zoom changed by delta, inside MinZoom..MaxZoom.
ExplorerView ZoomBy(ExplorerView view, std::int32_t delta);

// Every command the explorer's keys give, in the order the help lists them.
enum class ExplorerCommand : std::uint8_t {
    widthPlus,
    widthMinus,
    widthDouble,
    widthHalve,
    rowForward,
    rowBack,
    screenForward,
    screenBack,
    pictureForward,
    pictureBack,
    byteForward,
    byteBack,
    bitForward,
    bitBack,
    dumpStart,
    dumpEnd,
    nextFormat,
    previousFormat,
    flipBitOrder,
    nextData,     // NextNonPadding forward (the window calls it: it reads)
    previousData, // NextNonPadding back
    zoomIn,
    zoomOut,
    goToAddress, // the window asks for an address
    addBookmark, // the window asks for a name
    bookmarks,   // the window shows the list
    help,        // the window shows the key table
};

// A key of the explorer: the key in Qt's portable text form (what
// QKeySequence::fromString reads and toString writes, e.g. "Shift+Right",
// "PgDown", "Ctrl+G"), what it does, and the Russian line the help shows.
struct ExplorerKey {
    std::string_view key;
    ExplorerCommand command;
    std::string_view help;
};

// The explorer's keys, in the order of the help. Several keys may give one
// command; every command has at least one key.
std::span<const ExplorerKey> ExplorerKeyTable();

// The view after a command that needs nothing but the view: every navigation
// command of ExplorerKeyTable except nextData and previousData (which read the
// dump: see NextNonPadding) and the window's own ones (go to address,
// bookmarks, help), for which the view comes back unchanged. dumpEnd goes to
// the last screen of the dump (a screen of screenRows rows before its end),
// since the end itself shows nothing.
ExplorerView ApplyCommand(ExplorerView view, ExplorerCommand command, std::int64_t dumpSize, std::int32_t screenRows);

} // namespace bitloom
