#pragma once

#include "explorer/ExplorerView.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

// The bookmarks' file, in the start folder beside FFscan.ini.
inline constexpr std::string_view BookmarkFileName = "FFbookmarks.ini";

// A named view. The name is any UTF-8 text (=, [, ], ;, line breaks and all):
// the file escapes what it must.
struct Bookmark {
    std::string name;
    ExplorerView view;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// Which dump bookmarks belong to: its absolute path (UTF-8) and its size, so
// that another dump saved under the same name does not inherit them.
struct DumpKey {
    std::string path;
    std::int64_t size = 0;

    friend bool operator==(const DumpKey&, const DumpKey&) = default;
};

// The key of the dump at path (made absolute) with size.
DumpKey DumpKeyOf(const std::filesystem::path& path, std::int64_t size);

// The bookmarks of every dump, as the file keeps them. The file is UTF-8
// (not the code page of FFscan.ini: names and paths may be any text), one
// "[dump]" section per dump with its path=, size= and one mark= line a
// bookmark. A damaged file is read as far as it is sound: a line that cannot
// be read is skipped, never an error.
class BookmarkFile final {
public:
    BookmarkFile() = default;
    // Reads the file's bytes.
    explicit BookmarkFile(std::string_view bytes);

    // Reads the file at path; a missing file is empty. An unreadable one
    // raises the file error (so that it is never overwritten unseen).
    static BookmarkFile Load(const std::filesystem::path& path);

    // The dump's bookmarks, in the order they were added.
    std::vector<Bookmark> Of(const DumpKey& dump) const;

    // Replaces the dump's bookmarks (an empty list removes its section).
    void Set(const DumpKey& dump, std::vector<Bookmark> bookmarks);

    // The file's bytes.
    std::string Bytes() const;

    // Writes the file at path in one step (a temporary file, then a rename):
    // the old file or the whole new one, never half. Raises "Unable to write to".
    void Save(const std::filesystem::path& path) const;

private:
    struct Dump {
        DumpKey key;
        std::vector<Bookmark> bookmarks;
    };
    std::vector<Dump> dumps_;
};

// A bookmark added to (or, by its name, replacing one in) the list.
std::vector<Bookmark> WithBookmark(std::vector<Bookmark> bookmarks, Bookmark bookmark);

} // namespace bitloom
