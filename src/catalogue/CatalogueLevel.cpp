#include "catalogue/CatalogueLevel.h"

#include "catalogue/Collation.h"
#include "catalogue/PictureDescription.h"
#include "platform/FolderListing.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace bitloom {

namespace {

// The members of a group, listing indexes, kept in order as they are added one by one.
class OrderedGroup final {
public:
    explicit OrderedGroup(const Collation& collation) : collation_(collation) {}

    void Add(std::uint32_t index, std::u16string name)
    {
        OrderKey key(std::move(name));
        // The entries in place are in order, so the first one the newcomer goes
        // before is found by halving; what comes before it is all entries it
        // goes after.
        const auto at = std::partition_point(order_.begin(), order_.end(),
                                             [&](std::uint32_t i) { return !GoesBefore(collation_, key, keys_[i]); });
        order_.insert(at, static_cast<std::uint32_t>(keys_.size()));
        members_.push_back(index);
        keys_.push_back(std::move(key));
    }

    // The listing indexes in order.
    std::vector<std::uint32_t> Order() const
    {
        std::vector<std::uint32_t> order;
        order.reserve(order_.size());
        for (std::uint32_t i : order_)
            order.push_back(members_[i]);
        return order;
    }

private:
    const Collation& collation_;
    std::vector<std::uint32_t> members_;
    std::vector<OrderKey> keys_;
    std::vector<std::uint32_t> order_; // indexes into members_, in menu order; small, so moving them is cheap
};

// Folds values into a 64-bit digest (FNV-1a over their bytes, mixed once more
// at the end), enough to tell one state of a folder from another.
class Digest final {
public:
    void Add(std::string_view bytes)
    {
        for (const char c : bytes)
            hash_ = (hash_ ^ static_cast<unsigned char>(c)) * Prime;
        hash_ = (hash_ ^ bytes.size()) * Prime; // "ab", "c" differs from "a", "bc"
    }
    void Add(std::uint64_t value)
    {
        for (int i = 0; i < 8; ++i, value >>= 8)
            hash_ = (hash_ ^ (value & 0xFF)) * Prime;
    }
    std::uint64_t Value() const
    {
        std::uint64_t h = hash_;
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
        return h ^ (h >> 31);
    }

private:
    static constexpr std::uint64_t Prime = 0x100000001B3ULL;
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

// The folder path as the special entries hold it: without a trailing separator.
std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path& folder)
{
    return folder.has_filename() || !folder.has_relative_path() ? folder : folder.parent_path();
}

} // namespace

// What a folder held when a level was last built from it.
struct LevelCache::Remembered {
    std::filesystem::path folder;
    std::vector<FolderEntry> listing;
    std::vector<std::optional<FileStamp>> stamps; // for each listed file
    std::vector<std::string> captions;            // for each listed picture
    std::vector<std::uint32_t> folders;           // listing indexes of the sections, in menu order
    std::vector<std::uint32_t> pictures;          // and of the pictures
};

LevelCache::LevelCache(const Collation& collation, std::chrono::nanoseconds settle)
    : collation_(collation), settle_(settle)
{
}
LevelCache::~LevelCache() = default;

LevelCache::Level LevelCache::Build(const std::filesystem::path& folder, bool simple,
                                    std::optional<std::uint64_t> shown)
{
    const FolderReader reader(folder);
    Remembered now{folder, reader.List(), {}, {}, {}, {}};
    if (now.listing.empty())
        return {};

    Digest digest;
    digest.Add(Utf8Text(folder));
    digest.Add(simple ? 1 : 0);
    const std::int64_t settledBefore = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::system_clock::now().time_since_epoch() - settle_)
                                           .count();
    bool stamped = true;
    now.stamps.resize(now.listing.size());
    for (std::size_t i = 0; i < now.listing.size(); ++i) {
        const FolderEntry& entry = now.listing[i];
        digest.Add(entry.Name);
        digest.Add((entry.IsFolder ? 1 : 0) | (entry.Archive ? 2 : 0));
        if (entry.IsFolder)
            continue; // a section's contents are a level of their own
        now.stamps[i] = reader.Stamp(entry.Name);
        if (now.stamps[i] && std::max(now.stamps[i]->modified, now.stamps[i]->changed) >= settledBefore)
            now.stamps[i].reset(); // too fresh to vouch for the content
        stamped = stamped && now.stamps[i].has_value();
        if (now.stamps[i])
            for (std::uint64_t value : {now.stamps[i]->device, now.stamps[i]->inode, now.stamps[i]->size,
                                        static_cast<std::uint64_t>(now.stamps[i]->modified),
                                        static_cast<std::uint64_t>(now.stamps[i]->changed)})
                digest.Add(value);
    }
    Level level;
    if (stamped)
        level.digest = digest.Value();
    if (level.digest && level.digest == shown)
        return level;

    // What the last level of this folder knew: a file with the same stamp has
    // the same caption, and the same names listed in the same order sort the same.
    const auto before =
        std::find_if(recent_.begin(), recent_.end(), [&](const Remembered& r) { return r.folder == folder; });
    const bool sameNames = before != recent_.end() && before->listing == now.listing;
    std::unordered_map<std::string_view, std::size_t> earlier;
    if (before != recent_.end() && !sameNames)
        for (std::size_t i = 0; i < before->listing.size(); ++i)
            earlier.emplace(before->listing[i].Name, i);
    const auto earlierIndex = [&](std::size_t i) -> std::optional<std::size_t> {
        if (sameNames)
            return i;
        const auto found = earlier.find(now.listing[i].Name);
        return found == earlier.end() ? std::nullopt : std::optional(found->second);
    };

    const std::filesystem::path self = WithoutTrailingSeparator(folder);
    const LevelEntry quick{LevelEntry::Role::Quick, self, ">> В Быстрое"};
    const LevelEntry edit{LevelEntry::Role::Edit, self, "Изменить"};
    const LevelEntry separator{LevelEntry::Role::Separator, {}, "-"};

    // The entries above the sections: the special entry and its separator,
    // and whatever a file bearing a marker name puts there (special entries
    // on top, separators below the first line).
    std::vector<LevelEntry> top{simple ? edit : quick, separator};
    OrderedGroup folders(collation_);
    OrderedGroup pictures(collation_);
    now.captions.resize(now.listing.size());

    for (std::size_t i = 0; i < now.listing.size(); ++i) {
        const FolderEntry& entry = now.listing[i];
        const auto index = static_cast<std::uint32_t>(i);
        if (entry.IsFolder) {
            if (entry.Name.starts_with('.') || entry.Name.starts_with('-'))
                continue;
            if (!sameNames)
                folders.Add(index, Utf16(DisplayName(entry.Name)));
            now.folders.push_back(index); // in listing order until sorted
        } else if (entry.Archive) {
            std::string name = DisplayName(entry.Name);
            if (name == SeparatorMarker) {
                top.insert(top.begin() + 1, separator);
            } else if (name == QuickMarker) {
                top.insert(top.begin(), quick);
            } else if (name == EditMarker) {
                top.insert(top.begin(), edit);
            } else {
                const std::optional<std::size_t> was = earlierIndex(i);
                if (was && now.stamps[i] && before->stamps[*was] == now.stamps[i])
                    now.captions[i] = before->captions[*was];
                else
                    now.captions[i] = MenuCaptionOf(reader.ReadFile(entry.Name));
                if (!sameNames)
                    pictures.Add(index, Utf16(name));
            }
        }
    }
    if (sameNames) {
        now.folders = before->folders;
        now.pictures = before->pictures;
    } else {
        now.folders = folders.Order();
        now.pictures = pictures.Order();
    }

    level.entries = std::move(top);
    level.entries.reserve(level.entries.size() + now.folders.size() + now.pictures.size());
    for (std::uint32_t i : now.folders)
        level.entries.push_back(
            {LevelEntry::Role::Folder, self / Utf8Path(now.listing[i].Name), DisplayName(now.listing[i].Name)});
    for (std::uint32_t i : now.pictures)
        level.entries.push_back({LevelEntry::Role::Picture, self / Utf8Path(now.listing[i].Name), now.captions[i]});

    // The newest first; a few folders are enough for a menu and its open sections.
    if (before != recent_.end())
        recent_.erase(before);
    recent_.insert(recent_.begin(), std::move(now));
    if (recent_.size() > RememberedFolders)
        recent_.pop_back();
    return level;
}

std::vector<LevelEntry> BuildLevel(const std::filesystem::path& folder, bool simple, const Collation& collation)
{
    return LevelCache(collation).Build(folder, simple).entries;
}

} // namespace bitloom
