/*
 * Carries the program's file work across into Windows' wide calls: text converts between UTF-8 and
 * UTF-16, and every name goes through SystemPath before it reaches the system. Handle owns one
 * handle and closes it when it goes. ReadAllAt and WriteAllAt split a transfer into chunks that
 * each fit one call, placing every chunk by an OVERLAPPED offset. A TemporaryFile is made, checked
 * with Error, written and closed by Finish, then renamed by MoveTo; until MoveTo succeeds, the
 * destructor deletes it.
 */
#include "platform/WindowsFile.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace bitloom::windows {

namespace {

// One system call moves at most this much; a larger transfer takes several.
constexpr std::size_t MaxChunk = 1u << 30;

// Splits the 64-bit position into the two 32-bit halves the structure holds: 0x100000010 gives
// OffsetHigh 1 and Offset 0x10. The zeroed rest leaves no event attached.
OVERLAPPED At(std::int64_t position)
{
    OVERLAPPED where{};
    const auto bits = static_cast<std::uint64_t>(position);
    where.Offset = static_cast<DWORD>(bits & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(bits >> 32);
    return where;
}

std::wstring Backslashed(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'/')
            c = L'\\';
    return text;
}

} // namespace

// Asks first for the length the result needs, then converts into a string of exactly that size;
// the explicit length means no terminator is counted. Empty input returns early, as a zero length
// makes the size query fail.
std::wstring Wide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), size);
    return out;
}

std::string Utf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

// With ShortLimit at 248, an absolute name of 300 characters gets the prefix and a lexically
// normalized form. A relative name, a name already starting with two backslashes, or a shorter one
// passes through with only its slashes turned.
std::wstring SystemPath(const std::filesystem::path& path)
{
    std::wstring text = Backslashed(path.native());
    // The prefix turns off the system's own clean-up of the name, so only a
    // full name that needs it gets one, cleaned up here instead.
    constexpr std::size_t ShortLimit = MAX_PATH - 12;
    if (text.size() < ShortLimit || text.starts_with(L"\\\\") || !path.is_absolute())
        return text;
    return L"\\\\?\\" + Backslashed(path.lexically_normal().native());
}

unsigned long AttributesOf(const std::filesystem::path& path)
{
    return GetFileAttributesW(SystemPath(path).c_str());
}

// A plain file or a missing one returns before anything is opened. Access 0 with backup semantics
// lets a link to a folder be opened as well as a link to a file.
std::filesystem::path ResolvedTarget(const std::filesystem::path& path)
{
    // No protected-links rule to mirror here: Windows has no sticky folder
    // shared by every user, and making a symbolic link takes a privilege that
    // only administrators (or developer mode) hold, so a link another user
    // planted for us to follow is an administrator's link.
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    // Opening follows the link; the handle then names the file at its end.
    const Handle file(CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return path;
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(file.Get(), name.data(), static_cast<DWORD>(name.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0)
            return path;
        // A result shorter than the buffer is the name's length without its terminator. Otherwise
        // the size is the buffer the name needs, terminator included, so the buffer grows and the
        // call runs again.
        if (size < name.size())
            return std::filesystem::path(std::wstring(name.data(), size));
        name.resize(size + 1);
    }
}

Handle& Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = other.Release();
    }
    return *this;
}

// Both values count as no handle, since some calls fail with one and some with the other.
Handle::operator bool() const
{
    return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr;
}

// The handle is dropped even when CloseHandle fails, so a second Close or the destructor never
// closes it twice.
bool Handle::Close()
{
    if (!*this)
        return true;
    const bool ok = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
}

void* Handle::Release()
{
    void* handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
}

Handle OpenForReading(const std::filesystem::path& path)
{
    return Handle(CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool IsDiskFile(void* handle)
{
    return GetFileType(handle) == FILE_TYPE_DISK;
}

// Each call moves at most 1 GiB so that the count fits a DWORD: 3 GiB takes three calls, each
// placed past the bytes already read. Reading at or past the end fails with ERROR_HANDLE_EOF,
// which ends the transfer short with error 0.
Transfer ReadAllAt(void* handle, void* data, std::size_t count, std::int64_t position)
{
    auto* bytes = static_cast<char*>(data);
    Transfer result;
    while (result.done < count) {
        OVERLAPPED where = At(position + static_cast<std::int64_t>(result.done));
        const auto chunk = static_cast<DWORD>(std::min(count - result.done, MaxChunk));
        DWORD got = 0;
        if (!ReadFile(handle, bytes + result.done, chunk, &got, &where)) {
            const DWORD error = GetLastError();
            if (error != ERROR_HANDLE_EOF)
                result.error = error;
            break;
        }
        if (got == 0)
            break;
        result.done += got;
    }
    return result;
}

Transfer WriteAllAt(void* handle, const void* data, std::size_t count, std::int64_t position)
{
    const auto* bytes = static_cast<const char*>(data);
    Transfer result;
    while (result.done < count) {
        OVERLAPPED where = At(position + static_cast<std::int64_t>(result.done));
        const auto chunk = static_cast<DWORD>(std::min(count - result.done, MaxChunk));
        DWORD put = 0;
        if (!WriteFile(handle, bytes + result.done, chunk, &put, &where)) {
            result.error = GetLastError();
            break;
        }
        if (put == 0)
            break;
        result.done += put;
    }
    return result;
}

unsigned long ReadToEnd(void* handle, std::string& out)
{
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = GetLastError();
            // A broken pipe means the writer closed its end, so it counts as the end of the data.
            return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE ? 0 : error;
        }
        if (got == 0)
            return 0;
        out.append(buffer, got);
    }
}

// The name is built once, and each attempt appends the next counter value. CREATE_NEW fails on a
// name that is taken, and a share mode of 0 keeps every other opener out while the file is
// written.
TemporaryFile::TemporaryFile(const std::filesystem::path& target, std::string_view suffix)
{
    static std::atomic<unsigned> counter{0};
    const std::wstring name = L"." + target.filename().native() + L"." + std::to_wstring(GetCurrentProcessId()) + L".";
    // Another process, or a file left by a crash, may hold a name: take the next.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = target.parent_path() / (name + std::to_wstring(counter.fetch_add(1)) + Wide(suffix));
        file_ = Handle(CreateFileW(SystemPath(path_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (file_)
            return;
        error_ = GetLastError();
        if (error_ != ERROR_FILE_EXISTS && error_ != ERROR_ALREADY_EXISTS)
            break;
    }
    // Reached only when no attempt made a file.
    kept_ = true; // nothing of ours to remove
}

TemporaryFile::~TemporaryFile()
{
    // Closed first: the file was opened with no sharing, so a delete while the handle is open
    // would fail.
    file_.Close();
    if (!kept_)
        DeleteFileW(SystemPath(path_).c_str());
}

unsigned long TemporaryFile::Finish(std::string_view bytes)
{
    // The bytes go after whatever is already in the file, so anything written earlier through
    // Get() stays ahead of them.
    LARGE_INTEGER end{};
    if (!GetFileSizeEx(file_.Get(), &end))
        return GetLastError();
    const Transfer written = WriteAllAt(file_.Get(), bytes.data(), bytes.size(), end.QuadPart);
    if (written.done != bytes.size())
        return written.error != 0 ? written.error : ERROR_DISK_FULL;
    if (!FlushFileBuffers(file_.Get()))
        return GetLastError();
    if (!file_.Close())
        return GetLastError();
    return 0;
}

// The hidden mark is cleared before the rename so that the target does not come out hidden, and it
// is put back if the rename fails. kept_ is set only on success, which leaves a failed move's file
// for the destructor to delete.
unsigned long TemporaryFile::MoveTo(const std::filesystem::path& target, bool replace)
{
    const std::wstring from = SystemPath(path_);
    // Hidden only while it was a temporary file.
    const DWORD attributes = GetFileAttributesW(from.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(from.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(from.c_str(), SystemPath(target).c_str(), flags)) {
        const DWORD error = GetLastError();
        if (attributes != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesW(from.c_str(), attributes);
        return error;
    }
    kept_ = true;
    return 0;
}

} // namespace bitloom::windows
