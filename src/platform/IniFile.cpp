/*
 * Splits a profile file's bytes into lines that each keep their own line end, finds sections and
 * keys in them, and rebuilds the bytes so that only changed lines differ. Classify sorts each line
 * into section header, key or neither. Find uses it in one pass to locate the first section of a
 * name, that section's last non-blank line, and the first matching key in any section of that
 * name. Names and values cross between UTF-8 and Windows-1251 at the edges, so all matching runs
 * on the file's own bytes.
 */
#include "platform/IniFile.h"

#include "platform/Cp1251.h"
#include "platform/Error.h"
#include "platform/FileReplace.h"
#include "platform/IntConv.h"
#include "platform/Messages.h"

#include <algorithm>

namespace bitloom {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// What a line of the file is. A "[" without its "]", a line without "=" and a
// ";" comment are none of section or key: they are kept and never matched.
Parsed Classify(std::string_view line)
{
    const std::string_view s = TrimLeft(line);
    if (s.empty() || s.front() == ';')
        return {};
    if (s.front() == '[') {
        const auto close = s.find(']', 1);
        if (close == std::string_view::npos)
            return {};
        // The name is what lies between "[" and the first "]", trimmed; anything after "]" is
        // ignored, so "[ Main ] ;x" is the section "Main".
        return {Kind::Section, IniTrimmed(s.substr(1, close - 1)), {}};
    }
    const auto eq = s.find('=');
    if (eq == std::string_view::npos)
        return {};
    // Only the first "=" splits, so "a = b=c" gives the name "a" and the raw value "b=c"; the name
    // needs right trimming only, as s is already trimmed on the left.
    return {Kind::Key, TrimRight(s.substr(0, eq)), IniTrimmed(s.substr(eq + 1))};
}

// Names are Windows-1251 bytes compared without regard to case.
bool SameName(std::string_view a, std::string_view b)
{
    // With both ends given, std::equal first requires equal lengths, so "ab" and "abc" never
    // match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Cp1251ToLower(static_cast<unsigned char>(x)) == Cp1251ToLower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string_view IniTrimmed(std::string_view text)
{
    return TrimRight(TrimLeft(text));
}

std::string_view IniValueOf(std::string_view text)
{
    const std::string_view v = IniTrimmed(text);
    // Quotes come off only when both ends hold the same quote character: "'x'" gives x, while
    // "'x\"" and a lone quote stay as they are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::string IniSingleLine(std::string value)
{
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return value;
}

IniFile::IniFile(std::string_view bytes)
{
    std::size_t pos = 0;
    // Each "\n" ends a line, and a "\r" just before it joins the ending: "a\r\nb" gives ("a",
    // "\r\n") and ("b", ""). Bytes ending in "\n" leave no empty line after it, because pos then
    // reaches the size.
    while (pos < bytes.size()) {
        const auto nl = bytes.find('\n', pos);
        const bool last = nl == std::string_view::npos;
        std::string_view text = bytes.substr(pos, last ? std::string_view::npos : nl - pos);
        const bool cr = !text.empty() && text.back() == '\r';
        if (cr)
            text.remove_suffix(1);
        lines_.push_back({std::string(text), last ? (cr ? "\r" : "") : (cr ? "\r\n" : "\n")});
        if (last)
            break;
        pos = nl + 1;
    }
}

IniFile IniFile::Load(const std::filesystem::path& path)
{
    try {
        if (const auto bytes = ReadWholeFile(path))
            return IniFile(*bytes);
    } catch (const Error&) {
        // A settings file that cannot be read gives the defaults, as a missing one does.
    }
    return {};
}

IniFile::Found IniFile::Find(std::string_view section, std::string_view key) const
{
    Found found;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed line = Classify(lines_[i].text);
        if (line.kind == Kind::Section) {
            inSection = SameName(line.name, section);
            // A later section of the same name sets inSection again but not inFirstSection,
            // because found.section is already set; keys there are still found, but a new key goes
            // only into the first.
            inFirstSection = inSection && !found.section;
            if (inFirstSection)
                found.section = i;
        }
        // The header itself is non-blank, so sectionEnd is at least one past it; for "[A]", "x=1",
        // "", "[B]" it ends at 2, and a new key lands before the blank line.
        if (inFirstSection && !IniTrimmed(lines_[i].text).empty())
            found.sectionEnd = i + 1;
        if (inSection && line.kind == Kind::Key && SameName(line.name, key)) {
            found.key = i;
            // The first match wins; a repeated key further down is never read or rewritten.
            break;
        }
    }
    return found;
}

std::optional<std::string> IniFile::ReadString(std::string_view section, std::string_view key) const
{
    const Found found = Find(Utf8ToCp1251(section), Utf8ToCp1251(key));
    if (!found.key)
        return std::nullopt;
    const std::string_view value = IniValueOf(Classify(lines_[*found.key].text).value);
    // Windows-1251 has one byte per character, so cutting the bytes at MaxIniValueLength cuts
    // characters before the conversion back to UTF-8.
    return Cp1251ToUtf8(value.substr(0, MaxIniValueLength));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const
{
    const auto text = ReadString(section, key);
    if (!text)
        return fallback;
    return ParseIniInteger(*text).value_or(fallback);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string s = Utf8ToCp1251(section);
    const std::string k = Utf8ToCp1251(key);
    const std::string v = IniSingleLine(Utf8ToCp1251(value));
    const Found found = Find(s, k);
    if (found.key) {
        // The key keeps the spelling it has in the file.
        Line& line = lines_[*found.key];
        // The line is rebuilt as name, "=", value: leading blanks, blanks around "=" and any
        // quotes the old value had are not kept.
        line.text = std::string(Classify(line.text).name) + "=" + v;
    } else if (found.section) {
        // A missing key goes after the section's last non-blank line, so blank lines parting it
        // from the next section stay below.
        InsertLine(found.sectionEnd, k + "=" + v);
    } else {
        InsertLine(lines_.size(), "[" + s + "]");
        InsertLine(lines_.size(), k + "=" + v);
    }
}

void IniFile::InsertLine(std::size_t at, std::string text)
{
    // The line before may be the file's last one, without a line end of its own.
    if (at > 0 && lines_[at - 1].ending != "\n" && lines_[at - 1].ending != "\r\n")
        lines_[at - 1].ending = "\r\n";
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), "\r\n"});
}

std::string IniFile::Bytes() const
{
    std::string bytes;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text)
{
    // "0x1F" reaches TryStrToInt as "$1F"; a bare "0x" has only two characters and goes through
    // unchanged.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return TryStrToInt("$" + std::string(text.substr(2)));
    return TryStrToInt(text);
}

void WriteIniFile(const std::filesystem::path& path, std::span<const IniEntry> entries)
{
    std::optional<std::string> old;
    try {
        old = ReadWholeFile(path);
    } catch (const Error&) {
        // Writing over a file that could not be read would lose what it holds.
        throw Error(msg::UnableToWrite(path.string()));
    }
    // A missing file gives an empty IniFile, so every entry adds its section and key to a new
    // file.
    IniFile ini(old.value_or(std::string()));
    for (const IniEntry& entry : entries)
        ini.WriteString(entry.section, entry.key, entry.value);
    ReplaceFileContent(path, ini.Bytes());
}

void WriteIniString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                    std::string_view value)
{
    const IniEntry entry{std::string(section), std::string(key), std::string(value)};
    WriteIniFile(path, std::span(&entry, 1));
}

} // namespace bitloom
