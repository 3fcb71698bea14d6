#pragma once

// The one place that does file work with Windows handles, as PosixFile does
// with descriptors: names cross into the system as UTF-16, transfers go on
// until they are whole, and temporary files are made and removed alike for
// the dump, the settings and the catalogue. Only the Windows implementation
// files include this.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace bitloom::windows {

// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD rather than failing.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A path as the wide calls take it: backslashes, and the "\\?\" prefix for a
// full name too long for the old limit of 260 characters.
std::wstring SystemPath(const std::filesystem::path& path);

// The attributes of the entry itself (a link is not followed); NoAttributes
// when there is none.
unsigned long AttributesOf(const std::filesystem::path& path);
inline constexpr unsigned long NoAttributes = 0xFFFFFFFFul;

// What a link leads to, as a full path; the path itself when it is no link or
// leads nowhere, so that a write through a link changes the file it names.
std::filesystem::path ResolvedTarget(const std::filesystem::path& path);

// An open handle, closed when it goes.
class Handle final {
public:
    Handle() = default;
    explicit Handle(void* handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }

    void* Get() const { return handle_; }
    explicit operator bool() const;

    bool Close();
    void* Release();

private:
    void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
};

// Opens an existing file for reading only, shared with every other user of it.
Handle OpenForReading(const std::filesystem::path& path);

// True when the handle is a file on a disk, not a device, pipe or console.
bool IsDiskFile(void* handle);

// How a whole transfer ended, as in PosixFile: the bytes moved and the
// Windows error code that stopped it early (0 for a complete transfer and for
// one cut short at the end of the file or by a disk that took nothing).
struct Transfer {
    std::size_t done = 0;
    unsigned long error = 0;
};

// Reads or writes count bytes at position, without moving a file pointer
// that anyone relies on.
Transfer ReadAllAt(void* handle, void* data, std::size_t count, std::int64_t position);
Transfer WriteAllAt(void* handle, const void* data, std::size_t count, std::int64_t position);

// Appends the rest of the file from its current position to out; 0 or the
// error code that stopped the reading.
unsigned long ReadToEnd(void* handle, std::string& out);

// A new file beside a target, made for writing and never one that was there
// before: "." + the target's name + a number unique to this process + suffix,
// marked hidden while it is being written. It goes again when the object goes,
// unless it was kept.
class TemporaryFile final {
public:
    TemporaryFile(const std::filesystem::path& target, std::string_view suffix);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // 0 when the file was made, else the error code of the failure.
    unsigned long Error() const { return error_; }
    void* Get() const { return file_.Get(); }
    const std::filesystem::path& Path() const { return path_; }

    // Writes the bytes after what is there, flushes the file to the disk and
    // closes it: 0 when all of it got there, else the error code (a write
    // that stops short without one counts as ERROR_DISK_FULL).
    unsigned long Finish(std::string_view bytes);

    // Puts the finished file under target's name: replacing what is there
    // when replace is set, else failing on a taken name. The name itself is on
    // the disk when this returns. 0 or the error code.
    unsigned long MoveTo(const std::filesystem::path& target, bool replace);

private:
    std::filesystem::path path_;
    Handle file_;
    unsigned long error_ = 0;
    bool kept_ = false;
};

} // namespace bitloom::windows
