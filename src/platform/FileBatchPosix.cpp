#include "platform/FileBatch.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace bitloom {

struct FileBatch::Pending {
    std::filesystem::path shown; // the name the caller gave
    std::filesystem::path target;
    std::filesystem::path folder;
    std::filesystem::path temporary;
    dev_t device = 0;
    bool placed = false;
};

namespace {

constexpr mode_t AnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void Fail(const std::filesystem::path& shown, int error, const std::filesystem::path& path)
{
    // A write that ends short without an error of its own found no room.
    throw Error(msg::UnableToWriteBecause(shown.string(), IoErrorText(error == 0 ? ENOSPC : error, path)));
}

} // namespace

FileBatch::FileBatch() = default;

FileBatch::~FileBatch()
{
    for (const auto& p : pending_) {
        if (!p->placed)
            ::unlink(p->temporary.c_str());
    }
}

void FileBatch::Add(const std::filesystem::path& path, std::string_view content)
{
    auto p = std::make_unique<Pending>();
    p->shown = path;
    try {
        p->target = posix::ResolvedTarget(path);
    } catch (const Error& e) {
        throw Error(msg::UnableToWriteBecause(path.string(), e.what()));
    }
    p->folder = p->target.parent_path().empty() ? "." : p->target.parent_path();

    struct stat folder {};
    if (::stat(p->folder.c_str(), &folder) != 0)
        Fail(path, errno, p->target);
    if (!S_ISDIR(folder.st_mode))
        Fail(path, ENOTDIR, p->target);
    if ((folder.st_mode & AnyWrite) == 0)
        Fail(path, EACCES, p->target);
    p->device = folder.st_dev;

    mode_t mode = 0666;
    bool keepMode = false;
    struct stat old {};
    if (::stat(p->target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            Fail(path, EISDIR, p->target);
        if (!S_ISREG(old.st_mode) || (old.st_mode & AnyWrite) == 0)
            Fail(path, EACCES, p->target);
        mode = old.st_mode & 07777;
        keepMode = true;
    } else if (errno != ENOENT) {
        Fail(path, errno, p->target);
    }

    posix::TemporaryFile temp(p->target, ".tmp");
    if (temp.Error() != 0)
        Fail(path, temp.Error(), p->target);
    // A new file gets the usual permissions through the umask; a replaced one
    // keeps its own, and its owner where we may give it back.
    if (keepMode) {
        if (::fchmod(temp.Get(), mode) != 0)
            Fail(path, errno, p->target);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(temp.Get(), old.st_uid, old.st_gid);
    }
    const posix::Transfer put = posix::WriteAll(temp.Get(), content.data(), content.size());
    if (put.done != content.size())
        Fail(path, put.error, p->target);
    p->temporary = temp.Path();
    // From here the batch removes it; the descriptor closes as temp goes.
    pending_.push_back(std::move(p));
    temp.Keep();
}

void FileBatch::Commit()
{
    if (pending_.empty())
        return;
    if (pending_.size() == 1) {
        // One file: its own sync is cheaper than the whole file system's.
        const Pending& p = *pending_.front();
        const posix::Descriptor file(::open(p.temporary.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file || ::fsync(file.Get()) != 0)
            Fail(p.shown, errno, p.target);
    } else {
        std::set<dev_t> synced;
        for (const auto& p : pending_) {
            if (!synced.insert(p->device).second)
                continue;
            const posix::Descriptor folder(::open(p->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!folder || ::syncfs(folder.Get()) != 0)
                Fail(p->shown, errno, p->target);
        }
    }
    std::set<std::filesystem::path> folders;
    for (const auto& p : pending_) {
        if (::rename(p->temporary.c_str(), p->target.c_str()) != 0)
            Fail(p->shown, errno, p->target);
        p->placed = true;
        folders.insert(p->folder);
    }
    // Make the new names themselves durable; a failure here leaves whole files.
    for (const std::filesystem::path& folder : folders) {
        if (const posix::Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
            ::fsync(dir.Get());
    }
    pending_.clear();
}

} // namespace bitloom
