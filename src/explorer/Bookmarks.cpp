/*
 * Keeps named explorer views for each dump in a line-based UTF-8 text file and reads them back.
 * BookmarkFile holds one entry per DumpKey. Its constructor parses the bytes into that list
 * through Set and WithBookmark, and Bytes writes the list out with the escaping that Unescape
 * undoes. Text fields go through Escape, so names and paths cannot break the section, key=value or
 * | separators. Parsing skips any line it cannot read instead of failing.
 */
#include "explorer/Bookmarks.h"

#include "platform/FileReplace.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace bitloom {
namespace {

// Bytes writes this line first. When reading, it is skipped, because no line before the first
// section header is used.
constexpr std::string_view Header = "; Bitloom: закладки обзора дампа, UTF-8\n";
constexpr char Separator = '|';

// Whether a byte is written as %XX: the escape itself, the separators of the
// format (a line break, =, [, ], ;, |) and the other control characters.
bool Escaped(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == ';' || c == Separator;
}

// Each escaped byte becomes % and two upper-case hex digits: '|' (0x7C) becomes "%7C" and a line
// break "%0A". Bytes of 0x80 and up pass through, so UTF-8 text stays as it is.
std::string Escape(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (Escaped(c)) {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Fails on a % that is not followed by two hex digits, such as "a%4" or "%zz". Lower-case digits
// are accepted too.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // Both digits must lie inside the text. For "%41", i is 0 and i + 2 is 2, which is below
        // the size 3, so it passes.
        if (i + 2 >= text.size())
            return std::nullopt;
        const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (error != std::errc() || end != text.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

// Fails on empty text, on a value out of range for Number, and on trailing bytes such as "12x".
template <typename Number>
std::optional<Number> NumberOf(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Always returns at least one part: "" gives one empty part, and "a|b|" gives "a", "b" and "".
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// The name followed by eight fields joined by |, in the order ParseMark reads them back. Only the
// text fields need escaping.
std::string MarkLine(const Bookmark& mark)
{
    const ExplorerView& v = mark.view;
    std::string line = "mark=" + Escape(mark.name);
    for (const std::string& field :
         {std::to_string(v.place.byte), std::to_string(v.place.bit), Escape(v.format), std::to_string(v.width),
          std::to_string(v.height), std::to_string(v.zoom), std::to_string(v.paletteOffset), Escape(v.paletteFormat)})
        line += Separator + field;
    return line + "\n";
}

std::optional<Bookmark> ParseMark(std::string_view text)
{
    const std::vector<std::string_view> f = Split(text, Separator);
    // The name plus eight fields. Any extra or missing | rejects the line.
    if (f.size() != 9)
        return std::nullopt;
    const std::optional<std::string> name = Unescape(f[0]);
    const auto byte = NumberOf<std::int64_t>(f[1]);
    const auto bit = NumberOf<std::int32_t>(f[2]);
    const std::optional<std::string> format = Unescape(f[3]);
    const auto width = NumberOf<std::int32_t>(f[4]);
    const auto height = NumberOf<std::int32_t>(f[5]);
    const auto zoom = NumberOf<std::int32_t>(f[6]);
    const auto palette = NumberOf<std::int64_t>(f[7]);
    const std::optional<std::string> paletteFormat = Unescape(f[8]);
    if (!name || !byte || !bit || !format || !width || !height || !zoom || !palette || !paletteFormat)
        return std::nullopt;
    // The place must not be negative, and its bit must lie from 0 to 7.
    if (*byte < 0 || *bit < 0 || *bit > 7)
        return std::nullopt;
    Bookmark mark;
    mark.name = *name;
    mark.view.place = {*byte, *bit};
    mark.view.format = *format;
    mark.view.width = *width;
    mark.view.height = *height;
    mark.view.zoom = *zoom;
    mark.view.paletteOffset = *palette;
    mark.view.paletteFormat = *paletteFormat;
    // Bounds as any view has them; the place is held to the dump when shown.
    const ExplorerView sane = Sanitized(mark.view, *byte + 1);
    mark.view = sane;
    mark.view.place = {*byte, *bit};
    return mark;
}

} // namespace

// If absolute fails, the given path is used as it is. lexically_normal then drops "." and "x/.."
// parts, so different spellings of one path give the same key.
DumpKey DumpKeyOf(const std::filesystem::path& path, std::int64_t size)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = path;
    return {Utf8Text(absolute.lexically_normal()), size};
}

BookmarkFile::BookmarkFile(std::string_view bytes)
{
    // The section being read: kept when its path and size were both sound.
    std::optional<std::string> path;
    std::optional<std::int64_t> size;
    std::vector<Bookmark> marks;
    bool inDump = false;
    // Closes the current section. Its marks are merged into any earlier section with the same path
    // and size, and a later mark replaces an earlier one of the same name. A section without
    // marks, without a path, or without a size of at least 0 adds nothing. The state is cleared in
    // every case, so a broken section does not carry into the next one.
    const auto finish = [&] {
        if (inDump && path && size && *size >= 0 && !marks.empty()) {
            std::vector<Bookmark> all = Of({*path, *size});
            for (Bookmark& mark : marks)
                all = WithBookmark(std::move(all), std::move(mark));
            Set({*path, *size}, std::move(all));
        }
        path.reset();
        size.reset();
        marks.clear();
    };
    for (std::string_view line : Split(bytes, '\n')) {
        // Accepts files with CRLF line ends.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            finish();
            // Only "[dump]" sections are read. Lines under any other header are skipped until the
            // next "[dump]".
            inDump = line == "[dump]";
            continue;
        }
        if (!inDump)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        // A repeated path= or size= line overwrites the earlier one. An unreadable value leaves it
        // empty, which makes finish drop the section.
        if (key == "path")
            path = Unescape(value);
        else if (key == "size")
            size = NumberOf<std::int64_t>(value);
        else if (key == "mark")
            if (std::optional<Bookmark> mark = ParseMark(value))
                marks.push_back(std::move(*mark));
    }
    // The last section has no following header to close it.
    finish();
}

BookmarkFile BookmarkFile::Load(const std::filesystem::path& path)
{
    const std::optional<std::string> bytes = ReadWholeFile(path);
    // When ReadWholeFile gives no bytes, the result is an empty file.
    return bytes ? BookmarkFile(*bytes) : BookmarkFile();
}

std::vector<Bookmark> BookmarkFile::Of(const DumpKey& dump) const
{
    const auto it = std::find_if(dumps_.begin(), dumps_.end(), [&](const Dump& d) { return d.key == dump; });
    // Returns a copy. An unknown dump gives an empty list.
    return it == dumps_.end() ? std::vector<Bookmark>{} : it->bookmarks;
}

void BookmarkFile::Set(const DumpKey& dump, std::vector<Bookmark> bookmarks)
{
    const auto it = std::find_if(dumps_.begin(), dumps_.end(), [&](const Dump& d) { return d.key == dump; });
    // An empty list erases the dump, so Bytes never writes a section without marks. A known dump
    // keeps its position; a new one is appended.
    if (bookmarks.empty()) {
        if (it != dumps_.end())
            dumps_.erase(it);
        return;
    }
    if (it != dumps_.end())
        it->bookmarks = std::move(bookmarks);
    else
        dumps_.push_back({dump, std::move(bookmarks)});
}

std::string BookmarkFile::Bytes() const
{
    std::string out(Header);
    for (const Dump& dump : dumps_) {
        // Each section begins with a blank line. The path is escaped, and the size is written as
        // plain decimal.
        out += "\n[dump]\npath=" + Escape(dump.key.path) + "\nsize=" + std::to_string(dump.key.size) + "\n";
        for (const Bookmark& mark : dump.bookmarks)
            out += MarkLine(mark);
    }
    return out;
}

void BookmarkFile::Save(const std::filesystem::path& path) const
{
    ReplaceFileContent(path, Bytes());
}

// A bookmark with the same name is replaced where it stands, keeping its position; otherwise the
// new one is appended. Names are compared byte by byte, so case matters.
std::vector<Bookmark> WithBookmark(std::vector<Bookmark> bookmarks, Bookmark bookmark)
{
    const auto it =
        std::find_if(bookmarks.begin(), bookmarks.end(), [&](const Bookmark& b) { return b.name == bookmark.name; });
    if (it != bookmarks.end())
        *it = std::move(bookmark);
    else
        bookmarks.push_back(std::move(bookmark));
    return bookmarks;
}

} // namespace bitloom
