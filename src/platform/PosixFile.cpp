#include "platform/PosixFile.h"

#include "platform/Error.h"
#include "platform/Messages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>
#include <string>

namespace bitloom::posix {

namespace {

// The longest name of one folder entry, in bytes, on every file system Linux
// writes to.
constexpr std::size_t LongestName = NAME_MAX;

// One loop for the four transfers: step moves up to n bytes at offset done.
template <typename Step>
Transfer Repeat(std::size_t count, Step step)
{
    Transfer result;
    while (result.done < count) {
        const ssize_t moved = step(result.done, count - result.done);
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            result.error = errno;
            break;
        }
        if (moved == 0)
            break;
        result.done += static_cast<std::size_t>(moved);
    }
    return result;
}

off_t Offset(std::int64_t position, std::size_t done)
{
    return static_cast<off_t>(position) + static_cast<off_t>(done);
}

} // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

bool Descriptor::Close()
{
    if (fd_ < 0)
        return true;
    // The descriptor is gone after close(2) even when it fails, EINTR included.
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

Transfer ReadAll(int fd, void* data, std::size_t count)
{
    auto* bytes = static_cast<char*>(data);
    return Repeat(count, [&](std::size_t done, std::size_t n) { return ::read(fd, bytes + done, n); });
}

Transfer ReadAllAt(int fd, void* data, std::size_t count, std::int64_t position)
{
    auto* bytes = static_cast<char*>(data);
    return Repeat(
        count, [&](std::size_t done, std::size_t n) { return ::pread(fd, bytes + done, n, Offset(position, done)); });
}

Transfer WriteAll(int fd, const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(data);
    return Repeat(count, [&](std::size_t done, std::size_t n) { return ::write(fd, bytes + done, n); });
}

Transfer WriteAllAt(int fd, const void* data, std::size_t count, std::int64_t position)
{
    const auto* bytes = static_cast<const char*>(data);
    return Repeat(
        count, [&](std::size_t done, std::size_t n) { return ::pwrite(fd, bytes + done, n, Offset(position, done)); });
}

int ReadToEnd(int fd, std::string& out, bool stopAtShortRead)
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        out.append(buffer, static_cast<std::size_t>(got));
        if (stopAtShortRead && static_cast<std::size_t>(got) < sizeof buffer)
            return 0;
    }
}

TemporaryFile::TemporaryFile(const std::filesystem::path& target, std::string_view suffix)
{
    static std::atomic<unsigned> counter{0};
    // Another process, or a file left by a crash, may hold a name: take the next.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tail =
            "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + std::string(suffix);
        // A target whose name is near the longest a folder takes lends only
        // as much of it as still leaves room for the dot and the tail.
        std::string name = target.filename().string();
        name.resize(std::min(name.size(), LongestName - 1 - tail.size()));
        name.insert(0, 1, '.');
        name += tail;
        path_ = target.parent_path() / name;
        file_ = Descriptor(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file_)
            return;
        if (errno != EEXIST)
            break;
    }
    error_ = errno;
    kept_ = true; // nothing of ours to remove
}

TemporaryFile::~TemporaryFile()
{
    file_.Close();
    if (!kept_)
        ::unlink(path_.c_str());
}

bool TemporaryFile::Finish(std::string_view bytes)
{
    const Transfer written = WriteAll(file_.Get(), bytes.data(), bytes.size());
    if (written.done != bytes.size()) {
        errno = written.error;
        file_.Close();
        return false;
    }
    if (::fsync(file_.Get()) != 0) {
        const int error = errno;
        file_.Close();
        errno = error;
        return false;
    }
    return file_.Close();
}

namespace {

// The kernel's rule for protected symbolic links: in a sticky folder that
// everybody may write to (/tmp), a link is followed only for its own owner or
// the folder's. Anybody could have planted it there to turn our write onto a
// file of the user's choosing.
bool Planted(const std::filesystem::path& link, const struct stat& linkStat)
{
    if (linkStat.st_uid == ::geteuid())
        return false;
    const std::filesystem::path folder = link.parent_path().empty() ? "." : link.parent_path();
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0)
        return false;
    const bool shared = (folderStat.st_mode & S_ISVTX) != 0 && (folderStat.st_mode & S_IWOTH) != 0;
    return shared && folderStat.st_uid != linkStat.st_uid;
}

} // namespace

std::filesystem::path ResolvedTarget(const std::filesystem::path& path)
{
    // Every link on the way is checked, in the folders of the name as well as
    // at its end, as the kernel checks each link it follows; a chain longer
    // than the kernel follows is left to fail where it is opened.
    constexpr int MostLinks = 40;
    std::filesystem::path rest = path;
    for (int links = 0; links < MostLinks; ++links) {
        std::filesystem::path walked;
        std::filesystem::path next;
        for (auto part = rest.begin(); part != rest.end(); ++part) {
            const std::filesystem::path at = walked / *part;
            struct stat st {};
            if (::lstat(at.c_str(), &st) != 0)
                break;
            if (S_ISLNK(st.st_mode)) {
                if (Planted(at, st))
                    throw Error(msg::PlantedLink);
                std::error_code ec;
                const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
                if (ec)
                    break;
                next = target.is_absolute() ? target : walked / target;
                for (auto after = std::next(part); after != rest.end(); ++after)
                    next /= *after;
                break;
            }
            walked = at;
        }
        if (next.empty())
            break;
        rest = next;
    }
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto target = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            return target;
    }
    return path;
}

} // namespace bitloom::posix
