/*
 * Supplies the explorer's bytes through one interface: a span held in memory, or a dump on disk
 * read with positioned reads inside a size measured at open. DumpReader::Read relies on size_, but
 * when a read meets the file's end early it measures the file again and retries once. Refresh
 * compares the path's identity and size with what it last recorded, then swaps, drops or keeps the
 * open file and reports which. Read and Refresh both set size_, but only Refresh sets
 * refreshedSize_, so a change first seen by a read is still reported by the next Refresh.
 */
#include "explorer/DumpReader.h"

#include "platform/Error.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cstring>

namespace bitloom {

// Clips [from, to) to [0, Size()) and calls it all data: from -5, to 100 on a 40-byte source gives
// the single range {0, 40}.
std::vector<std::pair<std::int64_t, std::int64_t>> ByteSource::DataRanges(std::int64_t from, std::int64_t to) const
{
    const std::int64_t end = std::min(to, Size());
    const std::int64_t start = std::max<std::int64_t>(0, from);
    if (start >= end)
        return {};
    return {{start, end}};
}

std::int64_t MemoryBytes::Size() const
{
    return static_cast<std::int64_t>(bytes_.size());
}

std::size_t MemoryBytes::Read(std::int64_t at, std::span<std::uint8_t> out) const
{
    // Rejecting a negative or past-end offset first keeps the size_t subtraction below from
    // wrapping.
    if (at < 0 || at >= Size())
        return 0;
    // On 10 bytes, at 7 with an 8-byte out gives count 3.
    const auto count = std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(at));
    if (count > 0)
        std::memcpy(out.data(), bytes_.data() + at, count);
    return count;
}

// Members initialise in declaration order, so path_ is set before OpenForReading and IdentityOf
// use it, and file_ before Size is asked; a failed open leaves the constructor by its exception.
DumpReader::DumpReader(std::filesystem::path path)
    : path_(std::move(path)), file_(FlashFile::OpenForReading(path_)), identity_(IdentityOf(path_)),
      size_(file_->Size()), refreshedSize_(size_)
{
}

std::size_t DumpReader::Read(std::int64_t at, std::span<std::uint8_t> out) const
{
    // Twice at most: a read that meets an end nearer than measured measures
    // again and reads what is still there.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Checked on each pass, since the second pass runs against the new size_, which may now
        // put at past the end and give 0.
        if (!file_ || at < 0 || at >= size_ || out.empty())
            return 0;
        const auto count =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), size_ - at));
        try {
            file_->ReadAt(at, out.first(count));
            return count;
        } catch (const Error& error) {
            // Only the read-beyond-end error, recognised by its message text, is recovered from;
            // every other Error goes on to the caller.
            if (std::string_view(error.what()) != msg::ReadBeyondEnd)
                throw;
            // size_ is mutable, so a const read can store the new measure.
            size_ = file_->Size();
        }
    }
    // Reached only when the read after measuring again also met the end.
    return 0;
}

std::vector<std::pair<std::int64_t, std::int64_t>> DumpReader::DataRanges(std::int64_t from, std::int64_t to) const
{
    const std::int64_t start = std::max<std::int64_t>(0, from);
    // Clipped to the size last measured, not to what the file may hold now.
    const std::int64_t end = std::min(to, size_);
    if (!file_ || start >= end)
        return {};
    return file_->DataRanges(start, end);
}

DumpChange DumpReader::Refresh()
{
    const std::optional<FileIdentity> now = IdentityOf(path_);
    if (!now) {
        if (!file_)
            return DumpChange::none;
        file_.reset();
        identity_.reset();
        size_ = 0;
        refreshedSize_ = 0;
        return DumpChange::vanished;
    }
    // A differing identity, or a file dropped by an earlier Refresh that has now reappeared.
    if (!file_ || now != identity_) {
        // Another file (or the same name back again): read that one from now on.
        const bool had = file_.has_value();
        std::optional<FlashFile> fresh;
        try {
            fresh.emplace(FlashFile::OpenForReading(path_));
        } catch (const Error&) {
            file_.reset();
            identity_.reset();
            size_ = 0;
            refreshedSize_ = 0;
            // A failed open leaves the reader with no file: vanished if one was open before, none
            // otherwise.
            return had ? DumpChange::vanished : DumpChange::none;
        }
        file_.reset();
        file_.emplace(std::move(*fresh));
        identity_ = now;
        size_ = file_->Size();
        refreshedSize_ = size_;
        return DumpChange::replaced;
    }
    // Same file: the change is judged against refreshedSize_, not against size_, which a Read may
    // already have updated.
    const std::int64_t size = file_->Size();
    const std::int64_t was = refreshedSize_;
    size_ = size;
    refreshedSize_ = size;
    if (size > was)
        return DumpChange::grew;
    if (size < was)
        return DumpChange::shrank;
    return DumpChange::none;
}

} // namespace bitloom
