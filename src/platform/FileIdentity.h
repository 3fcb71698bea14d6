#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace bitloom {

// What makes a file or folder itself, whatever names lead to it: its device
// and its number there.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what path names, links followed; nullopt when there is nothing.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Whether a folder lies in a file system the kernel makes up as it is read
// (/proc, /sys and their kind): its links lead back into the whole tree, and
// its files are no pictures of anybody's.
bool IsPseudoFileSystem(const std::filesystem::path& folder);

} // namespace bitloom
