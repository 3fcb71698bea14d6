/*
 * Reads and writes picture description files, which are INI files with one section of six keys,
 * and makes new pictures and folders under free numbered names. Each read and each write walks
 * DescriptionKeys in the same order and reaches each DescriptionTexts field through a member
 * pointer. Reading fills in defaults for absent keys. WriteDescriptionWithFormat adds a format key
 * when the pixel format matches none of the colour modes 1 to 3, and empties that key when the
 * format does match one.
 */
#include "catalogue/PictureDescription.h"

#include "platform/EntryFiles.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "viewer/PixelFormat.h"
#include "viewer/ViewState.h"

#include <array>
#include <cstdio>
#include <vector>

namespace bitloom {

namespace {

// The six keys, in the order of the template and of every write, each with
// the value it holds.
struct DescriptionKey {
    std::string_view name;
    // A member pointer, so one loop can read or write any of the six fields.
    std::string DescriptionTexts::*value;
};
// Width comes before WidthImage, which ReadDescriptionTexts relies on for WidthImage's default.
constexpr std::array<DescriptionKey, 6> DescriptionKeys = {{
    {"Hint", &DescriptionTexts::Hint},
    {"Width", &DescriptionTexts::Width},
    {"WidthImage", &DescriptionTexts::WidthImage},
    {"Height", &DescriptionTexts::Height},
    {"Offs", &DescriptionTexts::Offs},
    {"Bppc", &DescriptionTexts::Bppc},
}};
constexpr std::string_view HintKey = DescriptionKeys[0].name;

// The number of names CreateNewFolder tries, numbered in hex from 00 to FFF.
constexpr std::uint32_t FolderNameTries = 4096;

std::string Caption(const IniFile& ini)
{
    return ini.ReadString(DescriptionSection, HintKey).value_or("");
}

std::string Decimal(std::int64_t value)
{
    return std::to_string(value);
}

// The window holds widths in bits; a stored width is in pixels. A mode without
// a format keeps the number as it is.
std::int32_t Pixels(std::int32_t bits, std::int32_t colorMode)
{
    // Integer division truncates. For example, 96 bits at 8 bits per pixel gives 12.
    const std::optional<PixelFormat> format = FormatOfColourMode(colorMode);
    return format ? bits / format->bitsPerPixel : bits;
}

} // namespace

std::filesystem::path CatalogueRoot(const std::filesystem::path& startDir)
{
    return startDir / "menu";
}

std::string RelativeCataloguePath(const std::filesystem::path& startDir, const std::filesystem::path& folder)
{
    const std::string path = folder.string();
    // Only the root's length is cut off; the path is not checked to lie under the root. For
    // example, root "/x/menu" and folder "/x/menu/a" give "/a". A folder no longer than the root
    // gives an empty string.
    const std::size_t rootLength = CatalogueRoot(startDir).string().size();
    return rootLength < path.size() ? path.substr(rootLength) : std::string();
}

std::string ReadMenuCaption(const std::filesystem::path& file)
{
    return Caption(IniFile::Load(file));
}

std::string MenuCaptionOf(std::string_view fileBytes)
{
    return Caption(IniFile(fileBytes));
}

PictureDescription ReadPictureDescription(const std::filesystem::path& file)
{
    DescriptionTexts texts = ReadDescriptionTexts(file);
    // The texts' defaults for Offs and Bppc read as 0 and 1, the integers' own.
    return {std::move(texts.Hint),
            std::move(texts.Width),
            std::move(texts.WidthImage),
            std::move(texts.Height),
            ParseIniInteger(texts.Offs).value_or(0),
            ParseIniInteger(texts.Bppc).value_or(1)};
}

DescriptionTexts ReadDescriptionTexts(const std::filesystem::path& file)
{
    const IniFile ini = IniFile::Load(file);
    // WidthImage's empty default is replaced in the loop below.
    DescriptionTexts d{"", "000", "", "000", "0x000000", "1"};
    for (const auto& [key, value] : DescriptionKeys) {
        // An absent WidthImage takes the Width just read.
        if (value == &DescriptionTexts::WidthImage)
            d.WidthImage = d.Width;
        if (std::optional<std::string> text = ini.ReadString(DescriptionSection, key))
            d.*value = std::move(*text);
    }
    return d;
}

void WriteDescription(const std::filesystem::path& file, const DescriptionTexts& values)
{
    std::vector<IniEntry> entries;
    entries.reserve(DescriptionKeys.size());
    for (const auto& [key, value] : DescriptionKeys)
        entries.push_back({std::string(DescriptionSection), std::string(key), values.*value});
    WriteIniFile(file, entries);
}

std::optional<std::string> ReadDescriptionFormat(const std::filesystem::path& file)
{
    std::optional<std::string> name = IniFile::Load(file).ReadString(DescriptionSection, FormatKey);
    // An empty format counts as none, which is how WriteDescriptionWithFormat clears one.
    if (!name || name->empty())
        return std::nullopt;
    return name;
}

void WriteDescriptionWithFormat(const std::filesystem::path& file, DescriptionTexts values, const PixelFormat& format)
{
    std::optional<std::int32_t> mode;
    // If several modes match the format, the last one wins.
    for (const std::int32_t m : {1, 2, 3}) {
        if (FormatOfColourMode(m) == format)
            mode = m;
    }
    std::optional<std::string> formatText;
    if (mode) {
        values.Bppc = Decimal(*mode);
        if (ReadDescriptionFormat(file))
            formatText = "";
    } else {
        formatText = PixelFormatName(format);
        // A format without a name is refused before anything is written.
        if (!formatText)
            throw Error(msg::UnableToWrite(file.string()));
        values.Bppc = "0";
    }
    std::vector<IniEntry> entries;
    entries.reserve(DescriptionKeys.size() + 1);
    for (const auto& [key, value] : DescriptionKeys)
        entries.push_back({std::string(DescriptionSection), std::string(key), values.*value});
    if (formatText)
        entries.push_back({std::string(DescriptionSection), std::string(FormatKey), *formatText});
    WriteIniFile(file, entries);
}

std::string HexNumber(std::uint32_t n)
{
    char text[16];
    // The format pads to at least two hex digits: 5 gives "05", and 4095 gives "FFF".
    std::snprintf(text, sizeof text, "%02X", n);
    return text;
}

std::filesystem::path NewPictureFileName(const std::filesystem::path& folder)
{
    // The names start from 00 and count up until a free one is found.
    for (std::uint32_t n = 0;; ++n) {
        std::filesystem::path candidate = folder / ("new image " + HexNumber(n) + ".txt");
        // A dangling link still takes the name.
        if (EntryKindOf(candidate) == EntryKind::None)
            return candidate;
    }
}

std::filesystem::path CreatePictureFile(const std::filesystem::path& folder, DescriptionTexts values)
{
    std::filesystem::path file = NewPictureFileName(folder);
    // For example, the Hint becomes "new image 00".
    values.Hint = file.stem().string();

    // The template with the six values written into it, as a template followed
    // by six key writes would leave it, created in one go.
    std::string skeleton = "[" + std::string(DescriptionSection) + "]\r\n";
    for (const auto& [key, value] : DescriptionKeys)
        skeleton += std::string(key) + "=\r\n";
    IniFile ini(skeleton);
    for (const auto& [key, value] : DescriptionKeys)
        ini.WriteString(DescriptionSection, key, values.*value);
    const std::string bytes = ini.Bytes();

    // Whole or not at all, and never over a file that took the name meanwhile:
    // then the next free number is taken.
    if (!CreateNewFile(file, bytes))
        return CreatePictureFile(folder, std::move(values));
    return file;
}

DescriptionTexts NewPictureValues(std::int32_t colorMode)
{
    return {"", "0", "0", "0", "0x000000", Decimal(colorMode)};
}

DescriptionTexts CurrentPictureValues(const ViewState& state, std::string_view addressLabel)
{
    // The widths are stored in pixels, and Offs is the address label after "0x".
    return {"",
            Decimal(Pixels(state.RowBits, state.ColorMode)),
            Decimal(Pixels(state.PictureBits, state.ColorMode)),
            Decimal(state.RowCount),
            "0x" + std::string(addressLabel),
            Decimal(state.ColorMode)};
}

std::filesystem::path CreateNewFolder(const std::filesystem::path& folder)
{
    std::string lastError;
    for (std::uint32_t n = 0; n < FolderNameTries; ++n) {
        std::filesystem::path name(u8"Новая папка ");
        name += HexNumber(n);
        std::filesystem::path candidate = folder / name;
        try {
            // A false result means the name is taken, and an Error means some other failure.
            // Either way the next number is tried, and after every try fails the last error is
            // thrown.
            if (CreateFolderEntry(candidate))
                return candidate;
            lastError = std::string(msg::FileAlreadyExists);
        } catch (const Error& e) {
            lastError = e.what();
        }
    }
    throw Error(lastError);
}

} // namespace bitloom
