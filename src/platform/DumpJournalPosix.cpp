#include "platform/DumpJournalSystem.h"
#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/PosixFile.h"
#include "platform/Utf8Path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace bitloom::journal {
namespace {

constexpr mode_t AnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// How long a second writer waits for the first, and how often it looks.
constexpr auto LockPatience = std::chrono::seconds(2);
constexpr auto LockRetry = std::chrono::milliseconds(20);

int Fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

// The folder's entries on the disk, so a new or removed journal stays so after a power cut.
bool SyncFolder(const std::filesystem::path& file)
{
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const posix::Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir && ::fsync(dir.Get()) == 0;
}

} // namespace

LockedDump::LockedDump(const std::filesystem::path& dump)
{
    posix::Descriptor fd(::open(dump.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd)
        RaiseIoError(errno, dump);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        RaiseIoError(errno, dump);
    // As FlashFile::Open: a dump nobody may write to stays untouched, also for root.
    if ((st.st_mode & AnyWrite) == 0 || S_ISDIR(st.st_mode))
        throw Error(msg::FileAccessDenied);
    if (!S_ISREG(st.st_mode))
        throw Error(msg::NotRegularFile);
    const auto giveUp = std::chrono::steady_clock::now() + LockPatience;
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            RaiseIoError(errno, dump);
        if (std::chrono::steady_clock::now() >= giveUp)
            throw Error(msg::DumpBusy);
        std::this_thread::sleep_for(LockRetry);
    }
    handle_ = fd.Release();
}

LockedDump::~LockedDump()
{
    // Closing the descriptor gives up the lock.
    posix::Descriptor closing(Fd(handle_));
}

std::int64_t LockedDump::Size() const
{
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0)
        throw Error(msg::IoError(errno));
    return static_cast<std::int64_t>(st.st_size);
}

Identity LockedDump::Id() const
{
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0)
        throw Error(msg::IoError(errno));
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void LockedDump::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const
{
    const posix::Transfer got = posix::ReadAllAt(Fd(handle_), out.data(), out.size(), position);
    if (got.error != 0)
        throw Error(msg::IoError(got.error));
    if (got.done < out.size())
        throw Error(msg::ReadBeyondEnd);
}

void LockedDump::WriteAt(std::int64_t position, std::span<const std::uint8_t> data) const
{
    const posix::Transfer put = posix::WriteAllAt(Fd(handle_), data.data(), data.size(), position);
    if (put.done < data.size())
        RaiseWriteError(put.error, {});
}

void LockedDump::Sync() const
{
    // The bytes alone: the dump's size never changes and its blocks were
    // reserved, so its change time is all fsync would add, at the price of a
    // commit of the file system's own journal.
    if (::fdatasync(Fd(handle_)) != 0)
        RaiseWriteError(errno, {});
}

void LockedDump::Reserve(std::int64_t position, std::int64_t count) const
{
    if (count <= 0)
        return;
    // Keeping the size, so that a dump is never lengthened; a file system
    // without fallocate writes into blocks it already has, or fails as before.
    while (::fallocate(Fd(handle_), FALLOC_FL_KEEP_SIZE, position, count) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EOPNOTSUPP || errno == ENOSYS)
            return;
        RaiseWriteError(errno, {});
    }
}

std::optional<std::string> ReadJournal(const std::filesystem::path& journal)
{
    const posix::Descriptor fd(::open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT)
            return std::nullopt;
        // A link planted under the journal's name is never followed.
        if (errno == ELOOP)
            throw Error(msg::ForeignJournal(Utf8Text(journal)));
        RaiseIoError(errno, journal);
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        RaiseIoError(errno, journal);
    // Something else under the name is no journal of ours; it is left alone.
    if (!S_ISREG(st.st_mode))
        throw Error(msg::ForeignJournal(Utf8Text(journal)));
    std::string content;
    if (const int err = posix::ReadToEnd(fd.Get(), content); err != 0)
        RaiseIoError(err, journal);
    return content;
}

void WriteJournal(const std::filesystem::path& journal, std::string_view bytes, const std::function<void()>& halfway)
{
    // Under the lock no journal of ours is there any more: whatever is, is not ours to replace.
    const posix::Descriptor fd(::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        RaiseWriteError(errno, journal);
    try {
        const std::size_t half = bytes.size() / 2;
        const posix::Transfer first = posix::WriteAll(fd.Get(), bytes.data(), half);
        if (first.done < half)
            RaiseWriteError(first.error, journal);
        halfway();
        const posix::Transfer rest = posix::WriteAll(fd.Get(), bytes.data() + half, bytes.size() - half);
        if (rest.done < bytes.size() - half)
            RaiseWriteError(rest.error, journal);
        if (::fsync(fd.Get()) != 0)
            RaiseWriteError(errno, journal);
        if (!SyncFolder(journal))
            RaiseWriteError(errno, journal);
    } catch (const Error&) {
        // Only a kill leaves a part of a journal behind.
        ::unlink(journal.c_str());
        throw;
    }
}

bool RemoveJournal(const std::filesystem::path& journal)
{
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
        return false;
    return SyncFolder(journal);
}

} // namespace bitloom::journal
