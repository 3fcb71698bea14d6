#include "platform/FlashFile.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

namespace bitloom {
namespace {

constexpr mode_t AnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// How much of the dump one in-kernel copy takes on.
constexpr std::size_t CopyPiece = std::size_t{16} << 20;

// The fallback copy for file systems without an in-kernel copy.
std::int64_t CopyByBlocks(int from, int to, const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::array<std::uint8_t, 65536> block{};
    std::int64_t total = 0;
    for (;;) {
        const posix::Transfer got = posix::ReadAll(from, block.data(), block.size());
        if (got.error != 0)
            RaiseIoError(got.error, source);
        if (got.done == 0)
            return total;
        const posix::Transfer put = posix::WriteAll(to, block.data(), got.done);
        // A short copy would silently become the open dump: say so instead.
        if (put.done != got.done)
            RaiseWriteError(put.error, target);
        total += static_cast<std::int64_t>(got.done);
    }
}

// Copies from the descriptors' current positions to the end of the source and
// returns the count. The kernel copies without a trip through our memory where
// it can.
std::int64_t CopyContent(int from, int to, const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::int64_t total = 0;
    for (;;) {
        const ssize_t put = ::copy_file_range(from, nullptr, to, nullptr, CopyPiece, 0);
        if (put > 0) {
            // The copy is synced to the disk before it takes the target's name;
            // starting to write each piece now lets the disk work while the
            // rest is copied, rather than all of it at the end.
            (void)::sync_file_range(to, total, put, SYNC_FILE_RANGE_WRITE);
            total += put;
            continue;
        }
        if (put == 0)
            return total;
        const int err = errno;
        if (err == EINTR)
            continue;
        // Not offered between these two files: nothing was copied by this call,
        // and the positions stand where the earlier calls left them.
        if (err == ENOSYS || err == EXDEV || err == EOPNOTSUPP || err == EINVAL || err == EPERM)
            return total + CopyByBlocks(from, to, source, target);
        if (err == EIO)
            RaiseIoError(err, source);
        RaiseWriteError(err, target);
    }
}

} // namespace

FlashFile FlashFile::Open(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        RaiseIoError(errno, path);
    FlashFile file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        RaiseIoError(errno, path);
    // Root may open anything for writing; a dump that nobody may write to is
    // still treated as read-only, as its owner meant it.
    if ((st.st_mode & AnyWrite) == 0)
        throw Error(msg::FileAccessDenied);
    if (S_ISDIR(st.st_mode))
        throw Error(msg::FileAccessDenied);
    return file;
}

FlashFile FlashFile::OpenForReading(const std::filesystem::path& path)
{
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseIoError(errno, path);
    FlashFile file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        RaiseIoError(errno, path);
    if (S_ISDIR(st.st_mode))
        throw Error(msg::FileAccessDenied);
    if (!S_ISREG(st.st_mode))
        throw Error(msg::NotRegularFile);
    return file;
}

FlashFile::FlashFile(FlashFile&& other) noexcept : fd_(other.fd_)
{
    other.fd_ = -1;
}

FlashFile::~FlashFile()
{
    posix::Descriptor closing(fd_);
}

std::int64_t FlashFile::Size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw Error(msg::IoError(errno));
    return static_cast<std::int64_t>(st.st_size);
}

void FlashFile::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const
{
    if (out.empty())
        return;
    if (position < 0)
        throw Error(msg::IoError(NegativeSeekError));
    const posix::Transfer got = posix::ReadAllAt(fd_, out.data(), out.size(), position);
    if (got.error != 0)
        throw Error(msg::IoError(got.error));
    if (got.done < out.size())
        throw Error(msg::ReadBeyondEnd);
}

std::vector<std::pair<std::int64_t, std::int64_t>> FlashFile::DataRanges(std::int64_t from, std::int64_t to) const
{
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    for (std::int64_t at = from; at < to;) {
        const off_t data = ::lseek(fd_, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;           // nothing but a hole to the end
            return {{from, to}}; // the file system cannot tell: read it all
        }
        if (data >= to)
            break;
        off_t hole = ::lseek(fd_, data, SEEK_HOLE);
        if (hole < 0)
            hole = static_cast<off_t>(to);
        ranges.emplace_back(data, std::min<std::int64_t>(hole, to));
        at = hole;
    }
#else
    if (from < to)
        ranges.emplace_back(from, to);
#endif
    return ranges;
}

void FlashFile::WriteInside(std::int64_t position, std::span<const std::uint8_t> data) const
{
    if (data.empty())
        return;
    RequireInside(position, data.size(), Size());
    const posix::Transfer put = posix::WriteAllAt(fd_, data.data(), data.size(), position);
    if (put.done < data.size())
        throw Error(put.error == 0 || put.error == ENOSPC ? std::string(msg::DiskFull) : msg::IoError(put.error));
}

std::int64_t SaveFlashCopy(const std::filesystem::path& source, const std::filesystem::path& chosen,
                           std::int64_t windowAt, std::size_t count,
                           const std::function<void(std::span<std::uint8_t>)>& edit)
{
    const FlashFile from = FlashFile::Open(source);
    const std::filesystem::path target = posix::ResolvedTarget(chosen);

    // An existing target is replaced only by another regular file, and only
    // when somebody may write to it, as opening it for writing would demand.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT)
        RaiseIoError(errno, target);
    if (replacing && (!S_ISREG(old.st_mode) || (old.st_mode & AnyWrite) == 0))
        throw Error(msg::FileAccessDenied);

    // Hidden, and named for the program, should a kill leave it behind.
    posix::TemporaryFile copy(target, ".bitloom");
    if (copy.Error() != 0)
        RaiseIoError(copy.Error(), target);
    const std::int64_t copied = CopyContent(from.fd_, copy.Get(), source, target);

    if (count > 0) {
        RequireInside(windowAt, count, copied);
        std::vector<std::uint8_t> window(count);
        const posix::Transfer got = posix::ReadAllAt(from.fd_, window.data(), count, windowAt);
        if (got.done < count)
            RaiseIoError(got.error == 0 ? EIO : got.error, source);
        edit(window);
        const posix::Transfer put = posix::WriteAllAt(copy.Get(), window.data(), window.size(), windowAt);
        if (put.done < window.size())
            RaiseWriteError(put.error, target);
    }

    // A new file gets the usual permissions through the umask; a replaced one
    // keeps its own, and its owner where we may give it back.
    if (replacing) {
        if (::fchmod(copy.Get(), old.st_mode & 07777) != 0)
            RaiseIoError(errno, target);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(copy.Get(), old.st_uid, old.st_gid);
    }
    if (!copy.Finish({}))
        RaiseWriteError(errno, target);
    if (::rename(copy.Path().c_str(), target.c_str()) != 0)
        RaiseIoError(errno, target);
    copy.Keep();
    // Make the new name itself durable; a failure here leaves a complete file.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    if (const posix::Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.Get());
    return copied;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

} // namespace bitloom
