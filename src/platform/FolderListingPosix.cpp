// Folder listing on POSIX systems. There are no attributes here: a name that
// begins with "." is hidden, every regular file counts as archived, nothing is
// a system file.

#include "platform/FolderListing.h"

#include "platform/PosixFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace bitloom {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

enum class Kind { Folder, File, Other };

Kind KindOf(int folder, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_DIR: return Kind::Folder;
    case DT_REG: return Kind::File;
    case DT_LNK:
    case DT_UNKNOWN: break;
    default: return Kind::Other;
    }
    // A link counts as what it points to; a loop or a dangling link fails here.
    struct stat info {};
    if (::fstatat(folder, entry.d_name, &info, 0) != 0)
        return Kind::Other;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    return Kind::Other;
}

} // namespace

struct FolderReader::Impl {
    posix::Descriptor folder;
};

FolderReader::FolderReader(const std::filesystem::path& folder)
    : impl_(std::make_unique<Impl>(Impl{posix::Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))}))
{
}

FolderReader::~FolderReader() = default;

std::vector<FolderEntry> FolderReader::List() const
{
    const int handle = impl_->folder.Get();
    if (handle < 0)
        return {};
    // The directory stream gets a handle of its own, so that this one stays
    // free for reading files after the listing.
    posix::Descriptor listing(::openat(handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing)
        return {};
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing.Get()));
    if (!dir)
        return {};
    listing.Release(); // the stream closes it now
    std::vector<FolderEntry> entries{{".", true, false}, {"..", true, false}};
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        switch (KindOf(handle, *entry)) {
        case Kind::Folder: entries.push_back({entry->d_name, true, false}); break;
        case Kind::File: entries.push_back({entry->d_name, false, true}); break;
        case Kind::Other: break;
        }
    }
    return entries;
}

std::string FolderReader::ReadFile(const std::string& name) const
{
    const int handle = impl_->folder.Get();
    if (handle < 0)
        return {};
    // A pipe put in the file's place since the listing must not block the menu.
    const posix::Descriptor file(::openat(handle, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file)
        return {};
    std::string content;
    // A regular file reads short only at its end: no second call to learn that.
    if (posix::ReadToEnd(file.Get(), content, true) != 0)
        content.clear();
    return content;
}

std::optional<FileStamp> FolderReader::Stamp(const std::string& name) const
{
    struct stat info {};
    if (impl_->folder.Get() < 0 || ::fstatat(impl_->folder.Get(), name.c_str(), &info, 0) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return FileStamp{info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim),
                     nanoseconds(info.st_ctim)};
}

} // namespace bitloom
