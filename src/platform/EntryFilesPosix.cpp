// Entries of a catalogue folder on POSIX systems, where a plain rename(2)
// would replace the target: the kernel's no-replace rename is used, and where a
// file system does not offer it, a hard link, which fails on an existing name.

#include "platform/EntryFiles.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/PosixFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace bitloom {

namespace {

bool Exists(const std::filesystem::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Where the no-replace rename is missing: a link for anything but a folder,
// which fails with EEXIST on a taken name, then the old name goes.
int LinkInstead(const std::filesystem::path& from, const std::filesystem::path& to)
{
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0)
        return -1;
    if (S_ISDIR(info.st_mode)) {
        // Folders cannot be linked; checking first leaves only a short race.
        if (Exists(to)) {
            errno = EEXIST;
            return -1;
        }
        return ::rename(from.c_str(), to.c_str());
    }
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return -1;
    }
    return 0;
}

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
        return LinkInstead(from, to);
    return -1;
}

[[noreturn]] void Fail(int error, const std::filesystem::path& file)
{
    // A write that stops early has no errno of its own: the disk is full.
    throw Error(error == 0 ? std::string(msg::DiskFull) : IoErrorText(error, file));
}

} // namespace

bool RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (from == to)
        return false;
    return RenameNoReplace(from, to) == 0;
}

bool CreateNewFile(const std::filesystem::path& file, std::string_view bytes)
{
    if (Exists(file))
        return false;
    posix::TemporaryFile temp(file, ".new");
    if (temp.Error() != 0)
        Fail(temp.Error(), file);
    if (!temp.Finish(bytes))
        Fail(errno, file);
    if (RenameNoReplace(temp.Path(), file) != 0) {
        if (errno == EEXIST)
            return false;
        Fail(errno, file);
    }
    temp.Keep();
    return true;
}

bool CreateFolderEntry(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0777) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw Error(IoErrorText(errno, folder));
}

EntryKind EntryKindOf(const std::filesystem::path& entry)
{
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0)
        return EntryKind::None;
    if (S_ISLNK(info.st_mode))
        return EntryKind::Link;
    return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::File;
}

bool RemoveEntry(const std::filesystem::path& entry)
{
    if (EntryKindOf(entry) == EntryKind::Folder)
        return ::rmdir(entry.c_str()) == 0;
    return ::unlink(entry.c_str()) == 0;
}

} // namespace bitloom
