#pragma once

#include "cli/Picture.h"
#include "platform/Error.h"
#include "platform/FlashFile.h"
#include "viewer/Geometry.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bitloom::cli {

// What the program's exit status tells the shell.
enum ExitStatus : int { Done = 0, NothingFound = 1, BadUsage = 2, FileFailed = 3, SomeEntriesFailed = 4 };

// A command line that cannot be followed; its text goes to standard error.
class UsageError final : public Error {
public:
    using Error::Error;
};

// The most pixels a picture that the command line draws, imports or finds may
// have; a side may be as long as that alone (a font of 512 glyphs is one tall
// picture).
inline constexpr std::int64_t MaxPicturePixels = std::int64_t{64} << 20;
inline constexpr std::int32_t MaxSide = static_cast<std::int32_t>(MaxPicturePixels);

// A sub-command's words after its name: options with a value ("--width 64",
// "--width=64", "-o out.png"), options without one ("--dry-run"), and the rest
// in order. An option the command does not know is a usage error.
class Arguments final {
public:
    Arguments(std::span<const std::string> words, std::initializer_list<std::string_view> withValue,
              std::initializer_list<std::string_view> flags);

    bool Has(std::string_view option) const;
    std::optional<std::string> Value(std::string_view option) const;
    const std::vector<std::string>& Positional() const { return positional_; }

    // The positional words, exactly as many as names lists; the names say what
    // is missing.
    std::vector<std::string> Expect(std::initializer_list<std::string_view> names) const;

    // A whole number within [low, high]; fallback when the option is absent.
    std::int64_t Number(std::string_view option, std::int64_t low, std::int64_t high, std::int64_t fallback) const;
    // A file offset: hexadecimal digits, an optional 0x, up to 64 bits.
    std::optional<std::int64_t> Offset(std::string_view option) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
    std::set<std::string, std::less<>> flags_;
    std::vector<std::string> positional_;
};

// The format of a name of the table; "Unknown pixel format" for any other.
PixelFormat FormatNamed(std::string_view name);

// Sets the placement's format from --format NAME or --mode 1|2|3 (both only
// when they agree) and its palette from --palette-offset HEX with
// --palette-format NAME, keeping what the placement had for what is not given.
void ReadFormat(const Arguments& arguments, Placement& placement);

// The placement from the geometry options every picture command shares:
// --offset, --width, --picture-width (default the width), --height, the format
// options (default mono, mode 1) and --from, a description file whose values
// the other options replace. Sizes must be at least 1 and a picture at most
// MaxPicturePixels.
Placement ReadPlacement(const Arguments& arguments);

// Checks a placement's sizes and format; what names where they came from.
void CheckLayout(const Placement& placement, std::string_view what);

// The placement a description file gives, as choosing it in the catalogue does,
// except for an offset the window would take as 0 or below (missing, empty, not
// a number, beyond 32 bits, negative): writing or drawing at the dump's start
// instead of where the file meant is refused with an error naming the value.
// Its Format key, when it has one, wins over its Bppc; a name the table does
// not know is refused.
Placement PlacementOf(const std::filesystem::path& descriptionFile);

// The bytes the picture occupies.
std::int64_t PictureByteCount(const Placement& placement);

// The colours of the placement's indexed format: read from the dump where the
// placement says, else the format's own; empty for a direct-colour format.
std::vector<Rgba> PaletteOf(const FlashFile& dump, const Placement& placement);

// Hexadecimal digits with an optional 0x prefix, as a 64-bit file offset.
std::optional<std::int64_t> ParseOffset(std::string_view text);

// count bytes of the dump from offset on; the dump's own errors ("Read beyond
// end of file" for a window that runs past its end, ...).
std::vector<std::uint8_t> ReadDumpBytes(const FlashFile& dump, std::int64_t offset, std::int64_t count);

// A decimal number for the messages.
std::string Decimal(std::int64_t value);

// A place in the dump as detect and width print it with --json: one object on
// a line, the offset both as a number and as the hexadecimal the plain lines
// show. Format names come from the table and need no escaping.
struct JsonPlace {
    std::int64_t offset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string_view format;
    std::int64_t count = 1;
    std::string_view score; // already formatted, 0 to 1
};
std::string JsonLine(const JsonPlace& place);

// What a command does with the dump: import alone writes into it.
enum class DumpAccess { Read, Write };

// The dump, opened for reading only unless the command writes, after an
// interrupted save found in it was undone (said once on standard error).
// Every command opens the dump here.
FlashFile OpenDump(const std::string& dump, DumpAccess access = DumpAccess::Read);

// Writes text to standard output. Results that cannot be written must not look
// found: a full disk or a closed pipe raises "Unable to write to standard
// output: " and why.
void PrintOut(std::string_view text);

// Refuses, before anything is written, an output that is one of the inputs
// (the same file by device and number, whatever names lead to it).
void RefuseInputAsOutput(const std::filesystem::path& output, std::initializer_list<std::filesystem::path> inputs);

// What a failure from the standard library means, in the program's own words.
std::string Why(const std::error_code& error);

// A message as the user reads it: the bare "I/O error n" that some failures
// carry becomes what is wrong (an offset beyond the file, a link loop, ...).
std::string PlainText(const std::string& message);

} // namespace bitloom::cli
