#include "platform/IoErrors.h"

#include "platform/Error.h"
#include "platform/Messages.h"

#include <windows.h>

namespace bitloom {

// Windows already tells a missing file (2) from a missing folder on the way
// (3); the texts follow its error codes one for one, as a Windows program's
// file errors always have.
std::string IoErrorText(int systemError, const std::filesystem::path&)
{
    switch (static_cast<DWORD>(systemError)) {
    case ERROR_FILE_NOT_FOUND: return std::string(msg::FileNotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return std::string(msg::InvalidFilename);
    case ERROR_TOO_MANY_OPEN_FILES: return std::string(msg::TooManyOpenFiles);
    // A file locked against writing by another program is refused like a
    // read-only one.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return std::string(msg::FileAccessDenied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::string(msg::DiskFull);
    default: return msg::IoError(systemError);
    }
}

void RaiseIoError(long long systemError, const std::filesystem::path& path)
{
    throw Error(IoErrorText(static_cast<int>(systemError), path));
}

void RaiseWriteError(long long systemError, const std::filesystem::path& path)
{
    if (systemError == 0)
        throw Error(std::string(msg::DiskFull));
    RaiseIoError(systemError, path);
}

} // namespace bitloom
