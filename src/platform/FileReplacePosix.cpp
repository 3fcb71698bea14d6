#include "platform/FileReplace.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace bitloom {
namespace {

constexpr mode_t AnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

bool TryReplace(const std::filesystem::path& path, std::string_view content)
{
    const std::filesystem::path target = posix::ResolvedTarget(path);
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();

    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode) ||
        (folderStat.st_mode & AnyWrite) == 0)
        return false;

    mode_t mode = 0666;
    bool keepMode = false;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode) || (old.st_mode & AnyWrite) == 0)
            return false;
        mode = old.st_mode & 07777;
        keepMode = true;
    } else if (errno != ENOENT) {
        return false;
    }

    posix::TemporaryFile temp(target, ".tmp");
    if (temp.Error() != 0)
        return false;
    // A new file gets the usual permissions through the umask; a replaced one
    // keeps its own, and its owner where we may give it back.
    if (keepMode) {
        if (::fchmod(temp.Get(), mode) != 0)
            return false;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(temp.Get(), old.st_uid, old.st_gid);
    }
    if (!temp.Finish(content) || ::rename(temp.Path().c_str(), target.c_str()) != 0)
        return false;
    temp.Keep();
    // Make the new name itself durable; a failure here leaves a complete file.
    if (const posix::Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.Get());
    return true;
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    // Not blocking: a pipe or device under the name must not hang the program.
    const posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        if (errno == ENOENT)
            return std::nullopt;
        throw Error(IoErrorText(errno, path));
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0)
        throw Error(IoErrorText(errno, path));
    if (!S_ISREG(st.st_mode))
        throw Error(msg::FileAccessDenied);
    std::string content;
    if (const int error = posix::ReadToEnd(file.Get(), content); error != 0)
        throw Error(IoErrorText(error, path));
    return content;
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content)
{
    if (!TryReplace(path, content))
        throw Error(msg::UnableToWrite(path.string()));
}

} // namespace bitloom
