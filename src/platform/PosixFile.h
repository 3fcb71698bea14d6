#pragma once

// The one place that does file work with POSIX descriptors: the dump, the
// settings and catalogue files all read, write and create their files through
// it, so the retry on an interrupted call and the count of a short transfer
// are decided once. Only the POSIX implementation files include this.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace bitloom::posix {

// An open descriptor, closed when it goes.
class Descriptor final {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Closes now. false, with errno set, when the system reports that the
    // data may not have reached the file; a closed descriptor closes again fine.
    bool Close();

    // Hands the descriptor over without closing it.
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// How a whole transfer ended: the bytes moved, and the error number that
// stopped it early. error is 0 both for a complete transfer and for one cut
// short without an error of its own (end of file, a disk that took nothing).
struct Transfer {
    std::size_t done = 0;
    int error = 0;
};

// Reads count bytes, going on after an interrupted or partial call, until all
// are in, the file ends or a real error comes. The At forms read and write at
// position and leave the file's own position alone.
Transfer ReadAll(int fd, void* data, std::size_t count);
Transfer ReadAllAt(int fd, void* data, std::size_t count, std::int64_t position);

// Writes count bytes in the same way; a call that writes nothing ends the
// transfer short with error 0.
Transfer WriteAll(int fd, const void* data, std::size_t count);
Transfer WriteAllAt(int fd, const void* data, std::size_t count, std::int64_t position);

// Appends the rest of the file to out; 0 or the error number that stopped the
// reading. With stopAtShortRead a block that comes back short is taken as the
// end, which saves a call for a regular file and never waits on a pipe.
int ReadToEnd(int fd, std::string& out, bool stopAtShortRead = false);

// The file a write to path replaces: what a symbolic link points to, not the
// link; path itself for anything else, and for a link that cannot be resolved.
// A link that the kernel's protected-symlinks rule would not follow (one in a
// sticky folder everybody may write to, owned by neither the user nor the
// folder's owner) raises msg::PlantedLink.
std::filesystem::path ResolvedTarget(const std::filesystem::path& path);

// A new hidden file beside a target, made for writing and never one that was
// there before: "." + the target's name + a number unique to this process +
// suffix, in the target's folder. It goes again when the object goes, unless
// it was kept, so a failed write leaves nothing behind.
class TemporaryFile final {
public:
    TemporaryFile(const std::filesystem::path& target, std::string_view suffix);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // 0 when the file was made, else the error number of the failure.
    int Error() const { return error_; }
    int Get() const { return file_.Get(); }
    const std::filesystem::path& Path() const { return path_; }

    // Writes the bytes, flushes them to the disk and closes the file: true
    // when all of it got there, else false with errno set (0 for a short write).
    bool Finish(std::string_view bytes);

    // The file is the caller's now (it was renamed into place): nothing is removed.
    void Keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    Descriptor file_;
    int error_ = 0;
    bool kept_ = false;
};

} // namespace bitloom::posix
