#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

class Collation;

// One entry of a catalogue menu level.
struct LevelEntry {
    enum class Role {
        Quick,     // ">> В Быстрое": make this folder the quick menu
        Edit,      // "Изменить": open the editor on this folder
        Separator, // the line below the special entry
        Folder,    // a section: a sub-menu filled when it opens
        Picture,   // a description file; its caption is its Hint
    };
    Role role;
    std::filesystem::path path; // the folder itself for Quick and Edit; empty for Separator
    std::string caption;        // UTF-8: a folder's name, a picture's Hint
};

// The names that stand for the special entries. No file is meant to bear
// them; one that does shows as that special entry.
inline constexpr std::string_view QuickMarker = "FFFБыстроееFFF";
inline constexpr std::string_view EditMarker = "FFFИзменитьFFF";
inline constexpr std::string_view SeparatorMarker = "FFF--------FFF";

// The entries of one level of a catalogue menu, from the folder as it is on
// disk now, in menu order: the special entry (Edit when simple, else Quick),
// the separator, the sub-folders, the pictures. Folders whose names begin with
// "." or "-" are no sections. A folder that lists nothing (missing, or
// unreadable) gives no entries at all.
//
// Within each group a name goes before the first name it does not sort after
// (GoesBefore), so equal names stand newest-listed first. Each position is
// found by halving, not by walking the whole group.
std::vector<LevelEntry> BuildLevel(const std::filesystem::path& folder, bool simple, const Collation& collation);

// BuildLevel for a menu that opens its levels again and again. It remembers
// the last few folders it built levels of: a file whose stamp has not changed
// keeps its caption without being read, and the same names listed in the same
// order keep their order without being sorted. Where the system gives no
// stamps, every file is read each time.
class LevelCache final {
public:
    // File systems keep times to a tick (two seconds on FAT), so two changes
    // within one tick may leave one stamp: a file changed less than settle ago
    // is read at every opening until its stamp is older.
    static constexpr std::chrono::nanoseconds SettleTime = std::chrono::seconds(3);
    explicit LevelCache(const Collation& collation, std::chrono::nanoseconds settle = SettleTime);
    ~LevelCache();
    LevelCache(const LevelCache&) = delete;
    LevelCache& operator=(const LevelCache&) = delete;

    struct Level {
        std::vector<LevelEntry> entries;
        // Of all the level is built from: the folder and simple, and each listed
        // entry's name and kind, with the stamp of each file. Sections count by
        // name alone, as their contents are levels of their own. Nothing where a
        // stamp cannot be had.
        std::optional<std::uint64_t> digest;
    };

    // The level of folder, as BuildLevel gives it, and its digest. When the
    // digest is shown, the digest of a level already on screen, the entries
    // are left out: that level is the same.
    Level Build(const std::filesystem::path& folder, bool simple, std::optional<std::uint64_t> shown = std::nullopt);

private:
    static constexpr std::size_t RememberedFolders = 4;
    struct Remembered;

    const Collation& collation_;
    std::chrono::nanoseconds settle_;
    std::vector<Remembered> recent_; // the newest first
};

} // namespace bitloom
