#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace bitloom {

// Many files written together, each of them still in one step: every file
// goes to a hidden temporary file beside its target first; Commit then brings
// them all to the disk with one sync, gives each its name and syncs each
// folder once. Syncing file by file costs two waits for the disk per file,
// which for thousands of small files is nearly all of the time. A crash
// leaves each target old or whole, never half of one.
//
// Failures raise "Unable to write to %s: " and why. A target that is a
// symbolic link is written where the link leads, as a single write would;
// one nobody may write to is refused, also for root. Temporary files that
// were never committed are removed when the batch goes.
class FileBatch final {
public:
    FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();

    // The content goes to a temporary file for path now; nothing is synced.
    void Add(const std::filesystem::path& path, std::string_view content);

    // Brings every file added so far to the disk and into place.
    void Commit();

    struct Pending;

private:
    std::vector<std::unique_ptr<Pending>> pending_;
};

} // namespace bitloom
