#pragma once

#include "viewer/ViewState.h"

#include <filesystem>

namespace bitloom {

// The dump's size in bytes; the file must open for reading and writing.
std::int64_t MeasureFlash(const std::filesystem::path& path);

// The number of window bytes the geometry asks for (0 when the product is not
// positive). Raises "Picture window too large" for a window the program will
// not hold, before anything changes.
std::int64_t CheckedWindowBytes(const ViewState& state);

// Makes sure the buffer holds at least count bytes; new bytes are zero.
void GrowWindowBuffer(ViewState& state, std::int64_t count);

// Reads the window at BaseOffset + offset into WindowBuffer, and remembers it
// as the bytes as read there. On a failed read the bytes got before it are
// already in the buffer's first places, and nothing counts as read.
void ReadWindow(ViewState& state, std::int32_t offset);

// To be called before a paste packs count bytes into WindowBuffer: keeps the
// bytes as read, which the first paste after a read overwrites.
void NotePaste(ViewState& state, std::int64_t count);

// Save: writes into the dump, journaled, only the window's bytes a paste made
// differ from the bytes as read, after checking under the dump's lock that the
// dump still holds the bytes as read there; the written bytes then count as
// read. Without a paste nothing is written. The window must lie wholly inside
// the dump ("Write beyond end of file"). Refused with nothing written: a paste
// over bytes never read from this dump at this place (msg::PasteNeverRead),
// and a dump another program changed there since (msg::DumpChangedSinceRead).
void WriteWindow(ViewState& state);

// Save as: the dump becomes a copy at target (the dump as it is on the disk
// now, with the bytes Save would write written into it), all in one step, so a
// failure leaves target as it was and the state unchanged. A target that is the
// open dump itself gets a plain WriteWindow. The dump is copied under its lock,
// so that a write another program has half done is waited for, never copied.
// On success FlashPath names target,
// FlashSize is the size of what was copied and the written bytes count as read
// from the copy.
void SaveWindowAs(ViewState& state, const std::filesystem::path& target);

} // namespace bitloom
