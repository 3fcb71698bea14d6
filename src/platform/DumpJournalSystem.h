#pragma once

// What a journaled write needs of the system, one file per system behind it:
// the dump open for writing under its exclusive lock, and the journal file.
// Only DumpJournal*.cpp include this.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bitloom::journal {

// What tells one file from another: device and inode, or on Windows the
// volume's serial number and the file index.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
};

// A dump opened for reading and writing with its exclusive lock held until the
// object goes. Another holder of the lock is waited for up to two seconds;
// then msg::DumpBusy. The lock is advisory: readers are never kept out.
class LockedDump final {
public:
    explicit LockedDump(const std::filesystem::path& dump);
    LockedDump(const LockedDump&) = delete;
    LockedDump& operator=(const LockedDump&) = delete;
    ~LockedDump();

    std::int64_t Size() const;
    Identity Id() const;
    void ReadAt(std::int64_t position, std::span<std::uint8_t> out) const;
    void WriteAt(std::int64_t position, std::span<const std::uint8_t> data) const;
    // Everything written is on the disk when this returns.
    void Sync() const;
    // Gives the range its blocks now, where the file system can, so that a full
    // disk is found before anything is written: msg::DiskFull.
    void Reserve(std::int64_t position, std::int64_t count) const;

private:
    std::intptr_t handle_;
};

// The journal's whole content, or nothing when there is no journal.
std::optional<std::string> ReadJournal(const std::filesystem::path& journal);

// Makes a new journal (hidden; never through a link, never over a file that is
// there), writes it in two halves with halfway called between them, then puts
// it and its folder's entry on the disk. On an error of its own the journal
// made is removed again and the user's error raised (msg::DiskFull for no room).
void WriteJournal(const std::filesystem::path& journal, std::string_view bytes, const std::function<void()>& halfway);

// Removes the journal and puts its folder's new state on the disk. false when
// the journal could not be removed.
bool RemoveJournal(const std::filesystem::path& journal);

} // namespace bitloom::journal
