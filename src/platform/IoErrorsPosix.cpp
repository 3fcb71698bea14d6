/*
 * Turns errno values from file operations into the program's user messages and raises them as
 * bitloom::Error; a value without a message of its own reads "I/O error n". RaiseWriteError first
 * takes a zero error or EFBIG as a full disk, then uses the common mapping.
 */
#include "platform/IoErrors.h"

#include "platform/Error.h"
#include "platform/Messages.h"

#include <cerrno>
#include <system_error>

namespace bitloom {

std::string IoErrorText(int systemError, const std::filesystem::path& path)
{
    switch (systemError) {
    case ENOENT: {
        // A missing file in an existing folder is "not found"; a missing folder
        // on the way makes the whole name invalid.
        std::error_code ec;
        const auto folder = path.parent_path();
        // is_directory with an error_code gives false when the folder cannot be checked, so the
        // name then counts as invalid; a bare name with no folder part counts as found.
        if (folder.empty() || std::filesystem::is_directory(folder, ec))
            return std::string(msg::FileNotFound);
        return std::string(msg::InvalidFilename);
    }
    case ENOTDIR:
    case ENAMETOOLONG: return std::string(msg::InvalidFilename);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return std::string(msg::FileAccessDenied);
    case EMFILE:
    case ENFILE: return std::string(msg::TooManyOpenFiles);
    case ENOSPC:
    case EDQUOT: return std::string(msg::DiskFull);
    default: return msg::IoError(systemError);
    }
}

void RaiseIoError(long long systemError, const std::filesystem::path& path)
{
    throw Error(IoErrorText(static_cast<int>(systemError), path));
}

void RaiseWriteError(long long systemError, const std::filesystem::path& path)
{
    if (systemError == 0 || systemError == EFBIG)
        throw Error(std::string(msg::DiskFull));
    RaiseIoError(systemError, path);
}

} // namespace bitloom
