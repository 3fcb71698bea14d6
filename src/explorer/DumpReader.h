#pragma once

#include "platform/FileIdentity.h"
#include "platform/FlashFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace bitloom {

// Where the explorer's bytes come from: a dump on disk or, in tests and
// benchmarks, bytes in memory. Reads are positioned and never fail for a short
// source, so a dump that shrinks under the window draws "no data" instead of
// raising.
class ByteSource {
public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    virtual ~ByteSource() = default;

    // The size the source had when last measured.
    virtual std::int64_t Size() const = 0;

    // Reads up to out.size() bytes from at on into out's first places and
    // returns how many it got: fewer at the end, 0 at or past the end and for
    // a negative at. The rest of out is left as it was.
    virtual std::size_t Read(std::int64_t at, std::span<std::uint8_t> out) const = 0;

    // The stretches of [from, to) that hold data, in order; the rest reads as
    // zeros without being stored (a sparse file's holes). The whole range
    // where the source cannot tell.
    virtual std::vector<std::pair<std::int64_t, std::int64_t>> DataRanges(std::int64_t from, std::int64_t to) const;
};

// Bytes in memory as a source: the caller keeps them alive.
class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::int64_t Size() const override;
    std::size_t Read(std::int64_t at, std::span<std::uint8_t> out) const override;

private:
    std::span<const std::uint8_t> bytes_;
};

// What Refresh found.
enum class DumpChange : std::uint8_t {
    none,     // the same file, the same size
    grew,     // the same file, now larger
    shrank,   // the same file, now smaller
    vanished, // nothing at the path any more: the reader now reads nothing (size 0)
    replaced, // another file at the path (a copy saved over it): the reader now reads that one
};

// A dump opened read-only (FlashFile::OpenForReading) and read with positioned
// reads only: no memory map and no buffer of the whole file, so the memory it
// takes does not depend on the dump's size. The window keeps one for drawing;
// a background job opens its own (one reader is not shared between threads,
// since Refresh may change its file).
class DumpReader final : public ByteSource {
public:
    // Opens path for reading. Raises bitloom::Error with the user's text when
    // it cannot ("File not found", "File access denied", "Not a regular file").
    explicit DumpReader(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }
    std::int64_t Size() const override { return size_; }

    // As ByteSource::Read. Reads only inside the size last measured; a file
    // cut shorter since then gives the bytes still there (the size is measured
    // again on such a short read). Never raises for the file's end; another
    // read failure (a disk error) raises bitloom::Error.
    std::size_t Read(std::int64_t at, std::span<std::uint8_t> out) const override;

    std::vector<std::pair<std::int64_t, std::int64_t>> DataRanges(std::int64_t from, std::int64_t to) const override;

    // Looks again at the path and the open file: whether the file grew,
    // shrank, vanished or was replaced since the last look, and takes the new
    // state (size, file). Cheap (a stat of the path and the open file): the
    // window calls it on a timer and before it reads after being idle.
    DumpChange Refresh();

private:
    std::filesystem::path path_;
    std::optional<FlashFile> file_;
    std::optional<FileIdentity> identity_;
    mutable std::int64_t size_ = 0;  // measured again by a read that meets an earlier end
    std::int64_t refreshedSize_ = 0; // at the last Refresh, which tells the change
};

} // namespace bitloom
