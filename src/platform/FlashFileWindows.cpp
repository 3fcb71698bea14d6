#include "platform/FlashFile.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/WindowsFile.h"

#include <windows.h>

#include <vector>

namespace bitloom {
namespace {

bool Refused(DWORD attributes)
{
    return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

// Copies the whole source after the target's current end and returns the count.
std::int64_t CopyContent(void* from, void* to, const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::vector<std::uint8_t> block(std::size_t{1} << 20);
    std::int64_t total = 0;
    for (;;) {
        const windows::Transfer got = windows::ReadAllAt(from, block.data(), block.size(), total);
        if (got.error != 0)
            RaiseIoError(got.error, source);
        if (got.done == 0)
            return total;
        const windows::Transfer put = windows::WriteAllAt(to, block.data(), got.done, total);
        // A short copy would silently become the open dump: say so instead.
        if (put.done != got.done)
            RaiseWriteError(put.error, target);
        total += static_cast<std::int64_t>(got.done);
    }
}

} // namespace

FlashFile FlashFile::Open(const std::filesystem::path& path)
{
    // Other programs may read and write the dump while we hold it.
    void* handle =
        CreateFileW(windows::SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        RaiseIoError(GetLastError(), path);
    FlashFile file(handle);
    // A device or a pipe under the name is no dump.
    if (!windows::IsDiskFile(handle))
        throw Error(std::string(msg::FileAccessDenied));
    // The system refuses a read-only file to everyone but a few privileged
    // callers (and Wine running as root); the dump is left alone for them too.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        RaiseIoError(GetLastError(), path);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw Error(std::string(msg::FileAccessDenied));
    return file;
}

FlashFile FlashFile::OpenForReading(const std::filesystem::path& path)
{
    // A reader may stay open for as long as a window shows the dump: sharing
    // deletion lets Save as put a new file in its place, or the user remove it,
    // as on other systems, instead of failing with a sharing violation.
    void* handle = CreateFileW(windows::SystemPath(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        RaiseIoError(GetLastError(), path);
    FlashFile file(handle);
    if (!windows::IsDiskFile(handle))
        throw Error(std::string(msg::NotRegularFile));
    return file;
}

FlashFile::FlashFile(FlashFile&& other) noexcept : fd_(other.fd_)
{
    other.fd_ = INVALID_HANDLE_VALUE;
}

FlashFile::~FlashFile()
{
    windows::Handle closing(fd_);
}

std::int64_t FlashFile::Size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(fd_, &size))
        throw Error(msg::IoError(static_cast<int>(GetLastError())));
    return size.QuadPart;
}

// Holes of a sparse file are read as the zeros they hold.
std::vector<std::pair<std::int64_t, std::int64_t>> FlashFile::DataRanges(std::int64_t from, std::int64_t to) const
{
    if (from >= to)
        return {};
    return {{from, to}};
}

void FlashFile::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const
{
    if (out.empty())
        return;
    if (position < 0)
        throw Error(msg::IoError(NegativeSeekError));
    const windows::Transfer got = windows::ReadAllAt(fd_, out.data(), out.size(), position);
    if (got.error != 0)
        throw Error(IoErrorText(static_cast<int>(got.error), {}));
    if (got.done < out.size())
        throw Error(std::string(msg::ReadBeyondEnd));
}

void FlashFile::WriteInside(std::int64_t position, std::span<const std::uint8_t> data) const
{
    if (data.empty())
        return;
    RequireInside(position, data.size(), Size());
    const windows::Transfer put = windows::WriteAllAt(fd_, data.data(), data.size(), position);
    if (put.done < data.size())
        RaiseWriteError(put.error, {});
}

std::int64_t SaveFlashCopy(const std::filesystem::path& source, const std::filesystem::path& chosen,
                           std::int64_t windowAt, std::size_t count,
                           const std::function<void(std::span<std::uint8_t>)>& edit)
{
    const FlashFile from = FlashFile::Open(source);
    const std::filesystem::path target = windows::ResolvedTarget(chosen);

    // An existing target is replaced only by another file, and only when it
    // is not read-only, as opening it for writing would demand.
    const DWORD old = windows::AttributesOf(target);
    if (old == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            RaiseIoError(error, target);
    } else if (Refused(old)) {
        throw Error(std::string(msg::FileAccessDenied));
    }

    windows::TemporaryFile copy(target, ".bitloom");
    if (copy.Error() != 0)
        RaiseIoError(copy.Error(), target);
    const std::int64_t copied = CopyContent(from.fd_, copy.Get(), source, target);

    if (count > 0) {
        RequireInside(windowAt, count, copied);
        std::vector<std::uint8_t> window(count);
        const windows::Transfer got = windows::ReadAllAt(from.fd_, window.data(), count, windowAt);
        if (got.done < count)
            RaiseIoError(got.error == 0 ? ERROR_HANDLE_EOF : got.error, source);
        edit(window);
        const windows::Transfer put = windows::WriteAllAt(copy.Get(), window.data(), window.size(), windowAt);
        if (put.done < window.size())
            RaiseWriteError(put.error, target);
    }
    if (const unsigned long error = copy.Finish({}); error != 0)
        RaiseWriteError(error, target);
    if (const unsigned long error = copy.MoveTo(target, true); error != 0)
        RaiseIoError(error, target);
    return copied;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    BY_HANDLE_FILE_INFORMATION infoA{};
    BY_HANDLE_FILE_INFORMATION infoB{};
    const windows::Handle fileA = windows::OpenForReading(a);
    const windows::Handle fileB = windows::OpenForReading(b);
    if (!fileA || !fileB || !GetFileInformationByHandle(fileA.Get(), &infoA) ||
        !GetFileInformationByHandle(fileB.Get(), &infoB))
        return false;
    return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
}

} // namespace bitloom
