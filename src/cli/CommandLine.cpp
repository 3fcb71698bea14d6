/*
 * Turns a sub-command's words into options and positional words, and from them into a Placement:
 * offset, sizes, pixel format and optional palette. These are either given directly or read from a
 * catalogue description file and then overridden. ReadPlacement is the usual path: --from through
 * PlacementOf, then --offset, ReadFormat and the size options, ending in CheckLayout. The helpers
 * around it open the dump, read palettes and byte windows, write to standard output, and put
 * library and I/O error codes into the program's own words. Command-line failures are raised as
 * UsageError; PlacementOf and the file helpers raise Error.
 */
#include "cli/CommandLine.h"

#include "catalogue/PictureDescription.h"
#include "cli/Commands.h"
#include "platform/AddressFormat.h"
#include "platform/DumpJournal.h"
#include "platform/FileIdentity.h"
#include "platform/IniFile.h"
#include "platform/IntConv.h"
#include "platform/IoErrorKind.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>

namespace bitloom::cli {

namespace {

// A linear search, which is enough for the few names a command lists.
bool Listed(std::initializer_list<std::string_view> names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "-o" is the short form of "--output".
std::string LongForm(std::string_view option)
{
    return option == "-o" ? std::string("--output") : std::string(option);
}

} // namespace

// Words are taken left to right. Example: {"--width=64", "-o", "a.png", "x"} gives values_
// {--output: a.png, --width: 64} and positional {x}. A value option given twice keeps the last
// value, and a flag given twice is stored once.
Arguments::Arguments(std::span<const std::string> words, std::initializer_list<std::string_view> withValue,
                     std::initializer_list<std::string_view> flags)
{
    bool optionsEnd = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-", any word not starting with '-', and every word after "--" stay positional.
        if (optionsEnd || word.size() < 2 || word[0] != '-') {
            positional_.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnd = true;
            continue;
        }
        // Without '=' the find gives npos, so substr(0, npos) takes the whole word as the name,
        // which LongForm then maps from "-o".
        const std::size_t equals = word.find('=');
        const std::string name = LongForm(word.substr(0, equals));
        if (Listed(withValue, name)) {
            if (equals != std::string::npos) {
                values_[name] = word.substr(equals + 1);
            } else if (i + 1 < words.size()) {
                // The next word is taken whatever it looks like, so "--width -5" reads "-5" as the
                // value, which Number then range-checks.
                values_[name] = words[++i];
            } else {
                throw UsageError(msg::MissingValue(word));
            }
        } else if (Listed(flags, name) && equals == std::string::npos) {
            flags_.insert(name);
        } else {
            // The error names the option as typed before the '=', so "-o" reaches here as "-o" and
            // not as "--output".
            throw UsageError(msg::UnknownOption(word.substr(0, equals)));
        }
    }
}

bool Arguments::Has(std::string_view option) const
{
    // Present as soon as it was given, even with an empty value such as "--format=".
    return flags_.contains(option) || values_.contains(option);
}

std::optional<std::string> Arguments::Value(std::string_view option) const
{
    const auto it = values_.find(option);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

// Example: names {"DUMP", "OUT"} with one positional word raises Missing("OUT"); with three it
// names the third word as unexpected. On success all positional words are returned.
std::vector<std::string> Arguments::Expect(std::initializer_list<std::string_view> names) const
{
    if (positional_.size() < names.size())
        throw UsageError(msg::Missing(*(names.begin() + static_cast<std::ptrdiff_t>(positional_.size()))));
    if (positional_.size() > names.size())
        throw UsageError(msg::UnexpectedArgument(positional_[names.size()]));
    return positional_;
}

// Decimal only, the whole text must be a number: "64px", " 64", "+64" and an empty value such as
// "--width=" are invalid values, not the fallback. A number beyond 64 bits also fails in
// from_chars and is reported as invalid rather than out of range.
std::int64_t Arguments::Number(std::string_view option, std::int64_t low, std::int64_t high,
                               std::int64_t fallback) const
{
    const std::optional<std::string> text = Value(option);
    if (!text)
        return fallback;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (text->empty() || error != std::errc() || stop != end)
        throw UsageError(msg::InvalidValue(*text, option));
    if (value < low || value > high)
        throw UsageError(msg::OutOfRange(option, low, high));
    return value;
}

std::optional<std::int64_t> Arguments::Offset(std::string_view option) const
{
    const std::optional<std::string> text = Value(option);
    if (!text)
        return std::nullopt;
    // Absent gives nothing, while present but unreadable is a usage error naming the option.
    const std::optional<std::int64_t> offset = ParseOffset(*text);
    if (!offset)
        throw UsageError(msg::InvalidValue(*text, option));
    return offset;
}

// Example: "0x1F" gives 31. "0x" alone becomes empty and "0x0x1" stops at the second 'x', so both
// are refused.
std::optional<std::int64_t> ParseOffset(std::string_view text)
{
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    // At most 16 hexadecimal digits, so the unsigned parse cannot exceed 64 bits.
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    // Parsed as unsigned, so a leading '-' fails and negative offsets are refused.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Values above the largest int64 (such as 8000000000000000) are refused, so the cast below
    // always yields an offset of 0 or more.
    if (error != std::errc() || stop != text.data() + text.size() ||
        value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

PixelFormat FormatNamed(std::string_view name)
{
    const std::optional<PixelFormat> format = FindPixelFormat(name);
    if (!format)
        throw UsageError(msg::UnknownPixelFormat(name));
    return *format;
}

namespace {

// formatName prefers the table's own name for the format and falls back to the name as given. An
// empty result leaves the placement to be refused by CheckLayout. colorMode becomes 0 for a format
// the viewer has no mode for.
void SetFormat(Placement& p, const PixelFormat& format, std::string_view name)
{
    p.format = format;
    p.formatName = PixelFormatName(format).value_or(std::string(name));
    p.layout.colorMode = ViewerMode(format).value_or(0);
}

} // namespace

void ReadFormat(const Arguments& arguments, Placement& placement)
{
    std::optional<std::int64_t> mode;
    // --mode is read first so that a following --format can be checked against it; Number has
    // already confined it to 1..3 before FormatOfColourMode is dereferenced.
    if (arguments.Has("--mode")) {
        mode = arguments.Number("--mode", 1, 3, 1);
        SetFormat(placement, *FormatOfColourMode(static_cast<std::int32_t>(*mode)), "");
    }
    if (const auto name = arguments.Value("--format")) {
        const PixelFormat format = FormatNamed(*name);
        // Two names for one format are no contradiction; two formats are.
        if (mode && format != placement.format)
            throw UsageError(msg::FormatsDisagree(*mode, *name));
        SetFormat(placement, format, *name);
    }
    // The offset is parsed before the pairing is checked, so a malformed --palette-offset is
    // reported as invalid even without --palette-format.
    const std::optional<std::int64_t> paletteOffset = arguments.Offset("--palette-offset");
    const std::optional<std::string> paletteFormat = arguments.Value("--palette-format");
    if (paletteFormat && !paletteOffset)
        throw UsageError(msg::Missing("--palette-offset"));
    if (paletteOffset) {
        if (!paletteFormat)
            throw UsageError(msg::Missing("--palette-format"));
        const PixelFormat format = FormatNamed(*paletteFormat);
        // The palette's own entries must be direct colours; an indexed format cannot describe a
        // palette.
        if (IsIndexed(format))
            throw UsageError(msg::NotDirectColour(*paletteFormat));
        placement.palette = PaletteSource{*paletteOffset, format};
    }
}

void CheckLayout(const Placement& placement, std::string_view what)
{
    const std::string prefix = what.empty() ? std::string() : std::string(what) + ": ";
    // An empty formatName comes from a description whose Bppc named no format and whose format no
    // option supplied. It is reported as the colour mode being outside 1..3.
    if (placement.formatName.empty())
        throw UsageError(prefix + msg::OutOfRange("the colour mode", 1, 3));
    const PictureLayout& layout = placement.layout;
    const std::pair<std::int32_t, std::string_view> sizes[] = {
        {layout.width, "the image width"}, {layout.pictureWidth, "the picture width"}, {layout.height, "the height"}};
    for (const auto& [value, name] : sizes) {
        if (value < 1 || value > MaxSide)
            throw UsageError(prefix + msg::OutOfRange(name, 1, MaxSide));
    }
    // Computed in 64 bits, since two sides of MaxSide (67,108,864) each would overflow 32.
    // Example: 8192 × 8193 = 67,117,056 exceeds 67,108,864, so it is refused. The picture width
    // does not enter the product.
    if (static_cast<std::int64_t>(layout.width) * layout.height > MaxPicturePixels)
        throw UsageError(prefix + msg::PictureTooLarge(layout.width, layout.height, MaxPicturePixels));
    // The viewer's own formats pack by their own rules, which a palette would
    // contradict; direct colour has none.
    if (placement.palette && placement.format.pack != PackRule::nearestColour)
        throw UsageError(prefix + msg::TakesNoPalette(placement.formatName));
}

// The format is taken, in this order, from the Format key, then from Bppc's colour mode. Failing
// both, formatName is left empty so that CheckLayout refuses it unless --format or --mode supply
// one later.
Placement PlacementOf(const std::filesystem::path& descriptionFile)
{
    // The sizes are texts until applied, as in the main window; the mode has
    // been read as a number already.
    const PictureDescription d = ReadPictureDescription(descriptionFile);
    Placement p;
    if (const std::optional<std::string> name = ReadDescriptionFormat(descriptionFile)) {
        const std::optional<PixelFormat> format = FindPixelFormat(*name);
        if (!format)
            throw Error(msg::UnknownPixelFormat(*name));
        SetFormat(p, *format, *name);
    } else if (const std::optional<PixelFormat> format = FormatOfColourMode(d.Bppc)) {
        SetFormat(p, *format, "");
    } else {
        // The window draws the background only; told when checked, unless an
        // option names a format instead.
        p.formatName.clear();
        // The raw Bppc is kept (for example 0) for the error CheckLayout may give.
        p.layout.colorMode = d.Bppc;
    }
    p.layout.width = StrToInt(d.Width);
    p.layout.pictureWidth = StrToInt(d.WidthImage);
    p.layout.height = StrToInt(d.Height);
    // The window reads an offset it cannot take as 0; here that would draw the
    // dump's first bytes, or import over them, in place of the picture meant.
    const std::optional<std::string> offs = IniFile::Load(descriptionFile).ReadString(DescriptionSection, "Offs");
    if (!offs || offs->empty())
        throw Error(msg::Missing("Offs"));
    const std::optional<std::int32_t> offset = ParseIniInteger(*offs);
    if (!offset)
        throw Error(msg::UnreadableOffset(*offs));
    if (*offset < 0)
        throw Error(msg::NegativeOffsetEntry(*offs));
    p.offset = *offset;
    return p;
}

Placement ReadPlacement(const Arguments& arguments)
{
    Placement p;
    bool haveWidth = false;
    bool haveHeight = false;
    bool havePictureWidth = false;
    // --from supplies all three sizes, so the size options become overrides. Without it, mode 1 is
    // the starting format.
    if (const auto from = arguments.Value("--from")) {
        // A missing file is a file error; errors inside the file become usage errors prefixed with
        // its path.
        if (!std::filesystem::is_regular_file(Utf8Path(*from)))
            throw Error(*from + ": " + std::string(msg::FileNotFound));
        try {
            p = PlacementOf(Utf8Path(*from));
        } catch (const Error& e) {
            throw UsageError(*from + ": " + e.what());
        }
        haveWidth = haveHeight = havePictureWidth = true;
    } else {
        p.layout.colorMode = 1;
    }
    // Read after --from so that the option replaces the file's offset. ReadFormat likewise
    // replaces the file's format and can fill an empty one.
    if (const auto offset = arguments.Offset("--offset"))
        p.offset = *offset;
    ReadFormat(arguments, p);
    if (arguments.Has("--width")) {
        p.layout.width = static_cast<std::int32_t>(arguments.Number("--width", 1, MaxSide, 0));
        haveWidth = true;
        // With --from the file's WidthImage is kept when only --width changes. Example: Width 64
        // and WidthImage 60 in the file with --width 32 give width 32 and picture width 60.
        if (!arguments.Has("--picture-width") && !arguments.Has("--from"))
            p.layout.pictureWidth = p.layout.width;
    }
    if (arguments.Has("--picture-width")) {
        p.layout.pictureWidth = static_cast<std::int32_t>(arguments.Number("--picture-width", 1, MaxSide, 0));
        havePictureWidth = true;
    }
    if (arguments.Has("--height")) {
        p.layout.height = static_cast<std::int32_t>(arguments.Number("--height", 1, MaxSide, 0));
        haveHeight = true;
    }
    if (!haveWidth)
        throw UsageError(msg::Missing("--width"));
    if (!haveHeight)
        throw UsageError(msg::Missing("--height"));
    if (!havePictureWidth)
        p.layout.pictureWidth = p.layout.width;
    // The prefix names the description file, so a bad size taken from it points there.
    CheckLayout(p, arguments.Value("--from").value_or(""));
    return p;
}

std::int64_t PictureByteCount(const Placement& placement)
{
    return PictureBytes(placement.format, placement.Size());
}

std::vector<Rgba> PaletteOf(const FlashFile& dump, const Placement& placement)
{
    if (!IsIndexed(placement.format))
        return {};
    if (!placement.palette)
        return DefaultPalette(placement.format);
    // One entry per value of an index: 4 bits per pixel gives 1 << 4 = 16 colours. They are read
    // as a one-row picture of that many pixels in the palette's format.
    const std::int32_t count = 1 << placement.format.bitsPerPixel;
    const PixelFormat& format = placement.palette->format;
    const std::vector<std::uint8_t> bytes =
        ReadDumpBytes(dump, placement.palette->offset, PictureBytes(format, {count, 1, count}));
    return PaletteFromBytes(bytes, format, count);
}

std::vector<std::uint8_t> ReadDumpBytes(const FlashFile& dump, std::int64_t offset, std::int64_t count)
{
    // count is taken as 0 or more; it sizes the buffer directly.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    dump.ReadAt(offset, bytes);
    return bytes;
}

std::string Decimal(std::int64_t value)
{
    return std::to_string(value);
}

std::string JsonLine(const JsonPlace& place)
{
    // Format and score are inserted without escaping. The score goes in unquoted as a number, for
    // example "score":0.875.
    return R"({"offset":)" + Decimal(place.offset) + R"(,"offset_hex":")" + FormatFileOffset(place.offset) +
           R"(","width":)" + Decimal(place.width) + R"(,"height":)" + Decimal(place.height) + R"(,"format":")" +
           std::string(place.format) + R"(","count":)" + Decimal(place.count) + R"(,"score":)" +
           std::string(place.score) + "}\n";
}

FlashFile OpenDump(const std::string& dump, DumpAccess access)
{
    const std::filesystem::path path = Utf8Path(dump);
    // Recovery runs before opening in either access mode, so read-only commands also see an
    // interrupted save undone.
    if (RecoverDump(path) == Recovery::Undone)
        Complain(std::string(msg::InterruptedSaveUndone));
    return access == DumpAccess::Write ? FlashFile::Open(path) : FlashFile::OpenForReading(path);
}

void PrintOut(std::string_view text)
{
    // errno is cleared so that a failure which sets none leaves 0, which Why reports as a full
    // disk.
    errno = 0;
    // The fflush and ferror checks also catch errors of earlier buffered writes that fwrite alone
    // would not report.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0 ||
        std::ferror(stdout) != 0) {
        const int error = errno;
        // The stream's error flag is cleared so that a later PrintOut does not fail again on this
        // one's error.
        std::clearerr(stdout);
        throw Error(msg::UnableToWriteBecause("standard output", Why(std::error_code(error, std::generic_category()))));
    }
}

void RefuseInputAsOutput(const std::filesystem::path& output, std::initializer_list<std::filesystem::path> inputs)
{
    const std::optional<FileIdentity> written = IdentityOf(output);
    // An output that does not exist yet has no identity, so it cannot be an input.
    if (!written)
        return;
    for (const std::filesystem::path& input : inputs) {
        if (IdentityOf(input) == written)
            throw UsageError(Utf8Text(output) + ": " + std::string(msg::OutputIsInput));
    }
}

std::string Why(const std::error_code& error)
{
    // Value 0 is the errno PrintOut leaves when a short write set none.
    if (error == std::errc::no_space_on_device || error.value() == 0)
        return std::string(msg::DiskFull);
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
        error == std::errc::read_only_file_system)
        return std::string(msg::FileAccessDenied);
    if (error == std::errc::too_many_symbolic_link_levels)
        return std::string(msg::LinkLoop);
    if (error == std::errc::not_a_directory || error == std::errc::file_exists)
        return std::string(msg::NotAFolder);
    if (error == std::errc::no_such_file_or_directory)
        return std::string(msg::InvalidFilename);
    return error.message();
}

std::string PlainText(const std::string& message)
{
    // The number ends the message: "I/O error 40", or "name: I/O error 40".
    const std::size_t at = message.rfind("I/O error ");
    // Only a message that starts with the text, or has it right after ": ", is translated;
    // anything after the digits also leaves the message unchanged. Example: "dump.bin: I/O error
    // n" keeps "dump.bin: " and replaces the rest with the words for n's kind.
    if (at == std::string::npos || (at > 0 && message.compare(at - 2, 2, ": ") != 0))
        return message;
    int code = 0;
    const char* digits = message.data() + at + 10;
    const char* end = message.data() + message.size();
    const auto [stop, error] = std::from_chars(digits, end, code);
    if (error != std::errc() || stop != end)
        return message;
    std::string_view text;
    switch (KindOfIoError(code)) {
    case IoErrorKind::OffsetBeyondFile: text = msg::OffsetBeyondFile; break;
    case IoErrorKind::NotRegularFile: text = msg::NotRegularFile; break;
    case IoErrorKind::LinkLoop: text = msg::LinkLoop; break;
    case IoErrorKind::NegativeOffset: text = msg::NegativeOffset; break;
    case IoErrorKind::Other: return message;
    }
    return message.substr(0, at) + std::string(text);
}

} // namespace bitloom::cli
