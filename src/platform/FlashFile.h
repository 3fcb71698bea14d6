#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace bitloom {

// A dump file opened for reading and writing, as every command that touches the
// dump needs it. The handle lives for one command only; the destructor closes it
// on every path, errors included. Every failure raises bitloom::Error with the
// text the user is shown ("File not found", "File access denied", ...).
class FlashFile final {
public:
    // Opens an existing file for reading and writing. A file that nobody may
    // write to is refused, also when running as root, so a read-only dump is
    // never touched.
    static FlashFile Open(const std::filesystem::path& path);

    // Opens an existing regular file for reading only, so that a master copy
    // nobody may write to can still be looked at. A folder is "File access
    // denied"; a device or a pipe is "Not a regular file", since reading one
    // could wait for ever or never end. WriteInside on such a file fails.
    static FlashFile OpenForReading(const std::filesystem::path& path);

    FlashFile(FlashFile&& other) noexcept;
    FlashFile& operator=(FlashFile&&) = delete;
    FlashFile(const FlashFile&) = delete;
    FlashFile& operator=(const FlashFile&) = delete;
    ~FlashFile();

    std::int64_t Size() const;

    // Reads out.size() bytes starting at position. When the read stops early the
    // bytes got so far are in out's first places and the error is raised:
    // "I/O error 131" for a negative position, "Read beyond end of file" past the end.
    void ReadAt(std::int64_t position, std::span<std::uint8_t> out) const;

    // The stretches of [from, to) that hold data, in order, so that a search
    // passes over a sparse file's holes (which read as zeros) without reading
    // them: where the system tells holes apart (SEEK_HOLE); else all of it.
    std::vector<std::pair<std::int64_t, std::int64_t>> DataRanges(std::int64_t from, std::int64_t to) const;

    // Writes data at position, which must lie wholly inside the file: the dump
    // is never lengthened ("Write beyond end of file"); a negative position is
    // "I/O error 131". Nothing is written when the range is refused.
    void WriteInside(std::int64_t position, std::span<const std::uint8_t> data) const;

private:
    friend std::int64_t SaveFlashCopy(const std::filesystem::path&, const std::filesystem::path&, std::int64_t,
                                      std::size_t, const std::function<void(std::span<std::uint8_t>)>&);
    // The system's own kind of open file: a HANDLE on Windows, a descriptor elsewhere.
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit FlashFile(Handle fd) : fd_(fd) {}
    Handle fd_;
};

// The rule of every write into a dump of size bytes, checked before anything
// is written: a negative position is "I/O error 131", a range reaching past
// the end "Write beyond end of file".
void RequireInside(std::int64_t position, std::size_t count, std::int64_t size);

// Makes target a copy of source with window written at windowAt, in one
// step: the copy goes into a hidden temporary file beside target (a dot,
// target's name, a number and ".bitloom"), which is flushed and then takes target's place. Whatever
// fails (the source, a full disk, no rights, a window outside the copy), the
// temporary file is removed and target stays exactly as it was; a process killed
// on the way leaves the old target or the whole new one. A replaced target keeps
// its permissions. Returns the number of bytes copied.
std::int64_t SaveFlashCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                           std::int64_t windowAt, std::span<const std::uint8_t> window);

// The same, but the count bytes at position are handed to edit as the copy
// holds them (the source's bytes as they are on the disk now) and edit changes
// them in place. An error edit raises leaves target as it was.
std::int64_t SaveFlashCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                           std::int64_t position, std::size_t count,
                           const std::function<void(std::span<std::uint8_t>)>& edit);

// True when both paths name the same existing file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace bitloom
