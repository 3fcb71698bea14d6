#include "platform/DumpJournal.h"

#include "platform/DumpJournalSystem.h"
#include "platform/Error.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace bitloom {
namespace {

// A journal: the magic, five 64-bit little-endian numbers (position, count,
// the dump's size, its device and its file number), the old bytes, and an
// FNV-1a checksum of everything before it. A journal of any other length, or
// whose checksum does not match, was never finished.
constexpr std::array<char, 8> Magic = {'B', 'L', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr std::size_t HeaderBytes = Magic.size() + std::size_t{5} * 8;
constexpr std::size_t ChecksumBytes = 8;

struct Journal {
    std::int64_t position = 0;
    std::int64_t dumpSize = 0;
    journal::Identity identity;
    std::string oldBytes;
};

std::function<void(JournalStep)>& StepSeam()
{
    static std::function<void(JournalStep)> seam;
    return seam;
}

void Reached(JournalStep step)
{
    if (StepSeam())
        StepSeam()(step);
}

std::uint64_t Checksum(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

void PutNumber(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetNumber(std::string_view in, std::size_t at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string Encode(const Journal& j)
{
    std::string out(Magic.data(), Magic.size());
    PutNumber(out, static_cast<std::uint64_t>(j.position));
    PutNumber(out, j.oldBytes.size());
    PutNumber(out, static_cast<std::uint64_t>(j.dumpSize));
    PutNumber(out, j.identity.device);
    PutNumber(out, j.identity.file);
    out += j.oldBytes;
    PutNumber(out, Checksum(out));
    return out;
}

// The journal when it is whole, else nothing.
std::optional<Journal> Decode(std::string_view in)
{
    if (in.size() < HeaderBytes + ChecksumBytes || !std::equal(Magic.begin(), Magic.end(), in.begin()))
        return std::nullopt;
    const std::uint64_t count = GetNumber(in, 16);
    if (count != in.size() - HeaderBytes - ChecksumBytes)
        return std::nullopt;
    const std::size_t body = in.size() - ChecksumBytes;
    if (GetNumber(in, body) != Checksum(in.substr(0, body)))
        return std::nullopt;
    Journal j;
    j.position = static_cast<std::int64_t>(GetNumber(in, 8));
    j.dumpSize = static_cast<std::int64_t>(GetNumber(in, 24));
    j.identity = {GetNumber(in, 32), GetNumber(in, 40)};
    j.oldBytes = std::string(in.substr(HeaderBytes, count));
    return j;
}

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// With the lock held: rolls a whole journal back, removes one never finished.
Recovery RecoverLocked(const journal::LockedDump& dump, const std::filesystem::path& path)
{
    const std::filesystem::path journalPath = JournalPath(path);
    const std::optional<std::string> content = journal::ReadJournal(journalPath);
    if (!content)
        return Recovery::Nothing;
    const std::optional<Journal> j = Decode(*content);
    if (!j) {
        // Killed while the journal was written: the dump was not touched yet.
        if (!journal::RemoveJournal(journalPath))
            throw Error(msg::UnableToWrite(Utf8Text(journalPath)));
        return Recovery::Nothing;
    }
    const journal::Identity id = dump.Id();
    if (id.device != j->identity.device || id.file != j->identity.file || dump.Size() != j->dumpSize ||
        j->position < 0 || j->position + static_cast<std::int64_t>(j->oldBytes.size()) > j->dumpSize)
        throw Error(msg::ForeignJournal(Utf8Text(journalPath)));
    dump.WriteAt(j->position, Bytes(j->oldBytes));
    dump.Sync();
    // Should the removal fail, the next reader rolls the same bytes back again.
    if (!journal::RemoveJournal(journalPath))
        throw Error(msg::UnableToWrite(Utf8Text(journalPath)));
    return Recovery::Undone;
}

bool IsAccessDenied(const Error& e)
{
    return std::string_view(e.what()) == msg::FileAccessDenied;
}

} // namespace

std::filesystem::path JournalPath(const std::filesystem::path& dump)
{
    std::filesystem::path name = dump.filename();
    return dump.parent_path() / (std::filesystem::path(".") += name += ".bitloom-journal");
}

Recovery RecoverDump(const std::filesystem::path& dump)
{
    // No dump chosen yet: there is nothing a journal could belong to.
    if (dump.filename().empty())
        return Recovery::Nothing;
    // The common case costs one look at the folder and leaves a read-only dump readable.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(JournalPath(dump), ec)))
        return Recovery::Nothing;
    try {
        const journal::LockedDump locked(dump);
        return RecoverLocked(locked, dump);
    } catch (const Error& e) {
        if (IsAccessDenied(e))
            throw Error(msg::InterruptedSaveReadOnly);
        throw;
    }
}

std::size_t EditDump(const std::filesystem::path& path, std::int64_t position, std::size_t count, const DumpEdit& edit)
{
    const journal::LockedDump dump(path);
    // A journal left by a killed writer holds the only copy of its old bytes:
    // it is rolled back before a new one can take its name.
    RecoverLocked(dump, path);
    const std::int64_t size = dump.Size();
    RequireInside(position, count, size);

    std::vector<std::uint8_t> old(count);
    dump.ReadAt(position, old);
    std::vector<std::uint8_t> now = old;
    edit(now);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < count; ++i)
        changed += old[i] != now[i] ? 1 : 0;
    if (changed == 0)
        return 0;

    dump.Reserve(position, static_cast<std::int64_t>(count));
    Journal j;
    j.position = position;
    j.dumpSize = size;
    j.identity = dump.Id();
    j.oldBytes.assign(reinterpret_cast<const char*>(old.data()), old.size());
    const std::filesystem::path journalPath = JournalPath(path);

    Reached(JournalStep::BeforeJournal);
    journal::WriteJournal(journalPath, Encode(j), [] { Reached(JournalStep::HalfJournalWritten); });
    Reached(JournalStep::JournalSynced);

    const std::size_t half = count / 2;
    try {
        dump.WriteAt(position, std::span<const std::uint8_t>(now).first(half));
        Reached(JournalStep::HalfNewBytesWritten);
        dump.WriteAt(position + static_cast<std::int64_t>(half), std::span<const std::uint8_t>(now).subspan(half));
        dump.Sync();
    } catch (const Error&) {
        // The blocks were reserved, so this is rare (an I/O error): the old bytes
        // go back now, or at the next reading when even that fails.
        try {
            RecoverLocked(dump, path);
        } catch (const Error&) {
        }
        throw;
    }
    Reached(JournalStep::NewBytesSynced);

    // Until its removal is on the disk, a power cut could bring the journal
    // back and undo a save already reported.
    if (!journal::RemoveJournal(journalPath))
        throw Error(msg::UnableToWrite(Utf8Text(journalPath)));
    Reached(JournalStep::JournalRemoved);
    return changed;
}

void WhileLocked(const std::filesystem::path& dump, const std::function<void()>& action)
{
    const journal::LockedDump locked(dump);
    RecoverLocked(locked, dump);
    action();
}

void SetJournalStepSeam(std::function<void(JournalStep)> seam)
{
    StepSeam() = std::move(seam);
}

} // namespace bitloom
