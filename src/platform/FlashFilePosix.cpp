#include "platform/FlashFile.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <system_error>

namespace bitloom {
namespace {

[[noreturn]] void Fail(int err, const std::filesystem::path& path)
{
    throw Error(IoErrorText(err, path));
}

// pread/pwrite may return early without an error; keep going until done,
// end of file, or a real error.
std::size_t FullPread(int fd, std::uint8_t* data, std::size_t count, std::int64_t position, int& err)
{
    std::size_t done = 0;
    err = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, data + done, count - done, static_cast<off_t>(position) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

FlashFile FlashFile::Open(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        Fail(errno, path);
    FlashFile file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        Fail(errno, path);
    // Root may open anything for writing; a dump that nobody may write to is
    // still treated as read-only, as its owner meant it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw Error(std::string(msg::FileAccessDenied));
    if (S_ISDIR(st.st_mode))
        throw Error(std::string(msg::FileAccessDenied));
    return file;
}

FlashFile::FlashFile(FlashFile&& other) noexcept : fd_(other.fd_)
{
    other.fd_ = -1;
}

FlashFile::~FlashFile()
{
    if (fd_ >= 0)
        ::close(fd_);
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
    int err = 0;
    const std::size_t got = FullPread(fd_, out.data(), out.size(), position, err);
    if (err != 0)
        throw Error(msg::IoError(err));
    if (got < out.size())
        throw Error(std::string(msg::ReadBeyondEnd));
}

void FlashFile::WriteInside(std::int64_t position, std::span<const std::uint8_t> data) const
{
    if (data.empty())
        return;
    if (position < 0)
        throw Error(msg::IoError(NegativeSeekError));
    if (position + static_cast<std::int64_t>(data.size()) > Size())
        throw Error(std::string(msg::WriteBeyondEnd));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = ::pwrite(fd_, data.data() + done, data.size() - done,
                                     static_cast<off_t>(position) + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw Error(errno == ENOSPC ? std::string(msg::DiskFull) : msg::IoError(errno));
        }
        if (put == 0)
            throw Error(std::string(msg::DiskFull));
        done += static_cast<std::size_t>(put);
    }
}

namespace {

constexpr mode_t AnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Writing through a symbolic link replaces what it points to, not the link.
std::filesystem::path ResolvedTarget(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            return resolved;
    }
    return path;
}

[[noreturn]] void FailWrite(int err, const std::filesystem::path& path)
{
    if (err == ENOSPC || err == EDQUOT || err == EFBIG)
        throw Error(std::string(msg::DiskFull));
    Fail(err, path);
}

// The copy's temporary file: removed again unless it was given its final name.
class TemporaryCopy final {
public:
    explicit TemporaryCopy(const std::filesystem::path& target)
    {
        const std::filesystem::path folder = target.parent_path();
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            path_ = folder / (".bitloom-" + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                              std::to_string(attempt) + ".tmp");
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                return;
            if (errno != EEXIST)
                Fail(errno, target);
        }
        Fail(EEXIST, target);
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    ~TemporaryCopy()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!kept_)
            ::unlink(path_.c_str());
    }

    int Descriptor() const { return fd_; }

    // Flushes, closes and renames the file over target.
    void Keep(const std::filesystem::path& target)
    {
        if (::fsync(fd_) != 0)
            FailWrite(errno, target);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            FailWrite(errno, target);
        if (::rename(path_.c_str(), target.c_str()) != 0)
            Fail(errno, target);
        kept_ = true;
        // Make the new name itself durable; a failure here leaves a complete file.
        const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
        if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool kept_ = false;
};

// The fallback copy for file systems without an in-kernel copy.
std::int64_t CopyByBlocks(int from, int to, const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::array<std::uint8_t, 65536> block{};
    std::int64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno, source);
        }
        if (got == 0)
            return total;
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            const ssize_t put = ::write(to, block.data() + done, static_cast<std::size_t>(got) - done);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                FailWrite(errno, target);
            }
            // A short copy would silently become the open dump: say so instead.
            if (put == 0)
                throw Error(std::string(msg::DiskFull));
            done += static_cast<std::size_t>(put);
        }
        total += got;
    }
}

// Copies from the descriptors' current positions to the end of the source and
// returns the count. The kernel copies without a trip through our memory where
// it can.
std::int64_t CopyContent(int from, int to, const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::int64_t total = 0;
    for (;;) {
        const ssize_t put = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
        if (put > 0) {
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
        if (err == EIO || err == EBADF)
            Fail(err, source);
        FailWrite(err, target);
    }
}

} // namespace

std::int64_t SaveFlashCopy(const std::filesystem::path& source, const std::filesystem::path& chosen,
                           std::int64_t windowAt, std::span<const std::uint8_t> window)
{
    const FlashFile from = FlashFile::Open(source);
    const std::filesystem::path target = ResolvedTarget(chosen);

    // An existing target is replaced only by another regular file, and only
    // when somebody may write to it, as opening it for writing would demand.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT)
        Fail(errno, target);
    if (replacing && (!S_ISREG(old.st_mode) || (old.st_mode & AnyWrite) == 0))
        throw Error(std::string(msg::FileAccessDenied));

    TemporaryCopy copy(target);
    const std::int64_t copied = CopyContent(from.fd_, copy.Descriptor(), source, target);

    if (!window.empty()) {
        if (windowAt < 0)
            throw Error(msg::IoError(NegativeSeekError));
        if (windowAt + static_cast<std::int64_t>(window.size()) > copied)
            throw Error(std::string(msg::WriteBeyondEnd));
        std::size_t done = 0;
        while (done < window.size()) {
            const ssize_t put = ::pwrite(copy.Descriptor(), window.data() + done, window.size() - done,
                                         static_cast<off_t>(windowAt) + static_cast<off_t>(done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                FailWrite(errno, target);
            }
            if (put == 0)
                throw Error(std::string(msg::DiskFull));
            done += static_cast<std::size_t>(put);
        }
    }

    // A new file gets the usual permissions through the umask; a replaced one
    // keeps its own, and its owner where we may give it back.
    if (replacing) {
        if (::fchmod(copy.Descriptor(), old.st_mode & 07777) != 0)
            Fail(errno, target);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(copy.Descriptor(), old.st_uid, old.st_gid);
    }
    copy.Keep(target);
    return copied;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

} // namespace bitloom
