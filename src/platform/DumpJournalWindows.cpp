/*
 * Windows side of the journaled dump write. LockedDump opens an existing dump for reading and
 * writing, refuses a file that windows::IsDiskFile rejects or that is marked read-only, and takes
 * an exclusive one-byte lock, retried until a deadline. Its methods then read, write and flush at
 * given positions through that handle, and the destructor's close releases the lock. The journal
 * functions sit beside it: a missing journal reads as nothing, and writing creates a new hidden
 * file in two halves with a callback between them, flushes it, and deletes it again if a step
 * fails.
 */
#include "platform/DumpJournalSystem.h"
#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"
#include "platform/WindowsFile.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace bitloom::journal {
namespace {

// At one try every 20 ms, the two seconds allow roughly a hundred attempts before msg::DumpBusy is
// raised.
constexpr auto LockPatience = std::chrono::seconds(2);
constexpr auto LockRetry = std::chrono::milliseconds(20);

// The lock covers one byte far past any dump: the system's locks keep every
// other reader out of the range they cover, and readers must never wait.
constexpr DWORD LockOffsetLow = 0xFFFFFFFEul;
// The two halves form the 64-bit offset (high << 32) | low, which LockFileEx receives through the
// OVERLAPPED below.
constexpr DWORD LockOffsetHigh = 0x7FFFFFFFul;

HANDLE Native(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

LockedDump::LockedDump(const std::filesystem::path& dump)
{
    // Read and write sharing lets other openers keep reading the dump while the lock is held;
    // OPEN_EXISTING makes a missing dump fail here instead of creating one.
    windows::Handle file(CreateFileW(windows::SystemPath(dump).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (!file)
        RaiseIoError(GetLastError(), dump);
    if (!windows::IsDiskFile(file.Get()))
        throw Error(std::string(msg::NotRegularFile));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info))
        RaiseIoError(GetLastError(), dump);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw Error(std::string(msg::FileAccessDenied));
    const auto giveUp = std::chrono::steady_clock::now() + LockPatience;
    for (;;) {
        // The OVERLAPPED is rebuilt for each try and carries only the lock's offset. The handle
        // was opened without FILE_FLAG_OVERLAPPED, so the call completes before it returns.
        OVERLAPPED at{};
        at.Offset = LockOffsetLow;
        at.OffsetHigh = LockOffsetHigh;
        if (LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            break;
        const DWORD error = GetLastError();
        // Only these two errors mean the range is held elsewhere and are retried; any other is
        // raised at once.
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING)
            RaiseIoError(error, dump);
        if (std::chrono::steady_clock::now() >= giveUp)
            throw Error(std::string(msg::DumpBusy));
        std::this_thread::sleep_for(LockRetry);
    }
    // Ownership moves to handle_ only once the lock is held, so any throw above closes the file
    // through windows::Handle.
    handle_ = reinterpret_cast<std::intptr_t>(file.Release());
}

LockedDump::~LockedDump()
{
    // Closing the handle gives up the lock.
    windows::Handle closing(Native(handle_));
}

std::int64_t LockedDump::Size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(Native(handle_), &size))
        throw Error(msg::IoError(static_cast<int>(GetLastError())));
    return size.QuadPart;
}

Identity LockedDump::Id() const
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(Native(handle_), &info))
        throw Error(msg::IoError(static_cast<int>(GetLastError())));
    // The 64-bit index is built from its two halves: high 1 and low 2 give 0x100000002.
    return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

void LockedDump::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const
{
    const windows::Transfer got = windows::ReadAllAt(Native(handle_), out.data(), out.size(), position);
    if (got.error != 0)
        RaiseIoError(got.error, {});
    if (got.done < out.size())
        throw Error(std::string(msg::ReadBeyondEnd));
}

void LockedDump::WriteAt(std::int64_t position, std::span<const std::uint8_t> data) const
{
    const windows::Transfer put = windows::WriteAllAt(Native(handle_), data.data(), data.size(), position);
    if (put.done < data.size())
        RaiseWriteError(put.error, {});
}

void LockedDump::Sync() const
{
    if (!FlushFileBuffers(Native(handle_)))
        RaiseWriteError(GetLastError(), {});
}

void LockedDump::Reserve(std::int64_t, std::int64_t) const
{
    // A range inside a file that is not sparse has its clusters already.
}

std::optional<std::string> ReadJournal(const std::filesystem::path& journal)
{
    const windows::Handle file = windows::OpenForReading(journal);
    if (!file) {
        const DWORD error = GetLastError();
        // A missing folder reads the same as a missing journal.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        RaiseIoError(error, journal);
    }
    if (!windows::IsDiskFile(file.Get()))
        throw Error(msg::ForeignJournal(Utf8Text(journal)));
    std::string content;
    if (const unsigned long error = windows::ReadToEnd(file.Get(), content); error != 0)
        RaiseIoError(error, journal);
    return content;
}

void WriteJournal(const std::filesystem::path& journal, std::string_view bytes, const std::function<void()>& halfway)
{
    // Hidden as the files that begin with a dot are elsewhere; never over a
    // file that is there, which under the lock is no journal of ours.
    windows::Handle file(CreateFileW(windows::SystemPath(journal).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file)
        RaiseWriteError(GetLastError(), journal);
    try {
        const std::size_t half = bytes.size() / 2;
        // The halves go to explicit offsets. For 7 bytes, half is 3: the first call writes 3 bytes
        // at 0, and the second writes 4 bytes at 3.
        const windows::Transfer first = windows::WriteAllAt(file.Get(), bytes.data(), half, 0);
        if (first.done < half)
            RaiseWriteError(first.error, journal);
        halfway();
        const windows::Transfer rest =
            windows::WriteAllAt(file.Get(), bytes.data() + half, bytes.size() - half, static_cast<std::int64_t>(half));
        if (rest.done < bytes.size() - half)
            RaiseWriteError(rest.error, journal);
        // Unlike the POSIX side, the folder entry is not flushed here.
        if (!FlushFileBuffers(file.Get()))
            RaiseWriteError(GetLastError(), journal);
    } catch (const Error&) {
        // Only a kill leaves a part of a journal behind.
        file.Close();
        // The file was created with share mode 0, so it is closed first; DeleteFileW would be
        // refused while this handle is open.
        DeleteFileW(windows::SystemPath(journal).c_str());
        throw;
    }
}

bool RemoveJournal(const std::filesystem::path& journal)
{
    const std::wstring name = windows::SystemPath(journal);
    if (DeleteFileW(name.c_str()))
        return true;
    const DWORD error = GetLastError();
    // A journal that is already gone counts as removed.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace bitloom::journal
