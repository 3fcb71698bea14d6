#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace bitloom {

// What looking for an interrupted write found.
enum class Recovery { Nothing, Undone };

// Every reader and writer of a dump calls this before it touches the dump. A
// whole journal left by a write that was killed or lost its power is rolled
// back, so the dump holds its old bytes again; the caller then tells the user
// once (msg::InterruptedSaveUndone) and goes on. A journal that was never
// finished is removed, since the dump was not touched yet.
//
// While another writer holds the dump this waits for it as a second writer
// does, and fails with msg::DumpBusy. A journal beside a dump nobody may write
// to is msg::InterruptedSaveReadOnly; a journal made for another file (another
// identity or size) is left alone and named in the error. Either way nothing
// of the dump has been read.
Recovery RecoverDump(const std::filesystem::path& dump);

// The journal of a dump: hidden, beside it, "." + its name + ".bitloom-journal".
std::filesystem::path JournalPath(const std::filesystem::path& dump);

// Gets the bytes of the range as the dump holds them now and changes them in
// place; it may raise a bitloom::Error to refuse, and nothing is written then.
using DumpEdit = std::function<void(std::span<std::uint8_t> bytes)>;

// Changes count bytes of the dump at position so that a kill or a power cut at
// any moment leaves the old bytes or the new ones once RecoverDump has run,
// never a part. The dump's exclusive lock is held from before the bytes are
// read until the journal's removal is on the disk; a second writer waits up to
// two seconds for it and then fails with msg::DumpBusy, writing nothing. The
// range must lie inside the dump. Blocks are reserved before the first byte
// changes, so a full disk fails with nothing written. Returns the number of
// bytes that differ; when none do, nothing is written at all.
std::size_t EditDump(const std::filesystem::path& dump, std::int64_t position, std::size_t count, const DumpEdit& edit);

// Runs action while holding the dump's lock, after rolling back what an
// interrupted save left: a whole copy of the dump must not take in a write
// that another program has half done. Waits for a live writer as EditDump
// does, and fails as it does.
void WhileLocked(const std::filesystem::path& dump, const std::function<void()>& action);

// The moments of a journaled write at which a test stops it, as a kill would.
enum class JournalStep {
    BeforeJournal,
    HalfJournalWritten,
    JournalSynced,
    HalfNewBytesWritten,
    NewBytesSynced,
    JournalRemoved,
};

// A test seam: called at each step of every journaled write; a test makes it
// raise an exception of its own (never a bitloom::Error) to stop the write
// there with nothing cleaned up. An empty function stops nothing.
void SetJournalStepSeam(std::function<void(JournalStep)> seam);

} // namespace bitloom
