#include "platform/FileIdentity.h"

#include "platform/WindowsFile.h"

#include <windows.h>

namespace bitloom {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path)
{
    // Opening follows a link; a folder opens only with backup semantics.
    const windows::Handle file(CreateFileW(windows::SystemPath(path).c_str(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool IsPseudoFileSystem(const std::filesystem::path&)
{
    // Windows mounts no such tree under a folder name.
    return false;
}

} // namespace bitloom
