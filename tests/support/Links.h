#pragma once

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

// Symbolic links made and recognised the system's own way: on Windows a
// reparse point, which the C++ library there can neither make nor see.

// Where the system makes no links, a test of them says so and skips: Wine
// answers the call with success and makes nothing.
inline constexpr const char* NoLinks = "this system makes no symbolic links";

// Makes link lead to target; false when no link came of it.
inline bool MakeLink(const std::filesystem::path& target, const std::filesystem::path& link, bool toFolder = false)
{
#ifdef _WIN32
    const DWORD flags = (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    CreateSymbolicLinkW(link.c_str(), target.c_str(), flags);
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    if (toFolder)
        std::filesystem::create_directory_symlink(target, link);
    else
        std::filesystem::create_symlink(target, link);
    return true;
#endif
}

inline bool IsLink(const std::filesystem::path& path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    return std::filesystem::is_symlink(path);
#endif
}
