#include "viewer/FlashWindow.h"

#include "platform/DumpJournal.h"
#include "platform/Error.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "viewer/Geometry.h"

#include <algorithm>
#include <span>

namespace bitloom {
namespace {

// The window's bytes that pastes made differ from the bytes as read: the
// first and one past the last of them (equal when there are none).
struct Changed {
    std::size_t first = 0;
    std::size_t end = 0;
    bool Any() const { return end > first; }
};

Changed PastedChanges(const ViewState& state, std::int64_t at, std::int64_t windowBytes)
{
    const auto pasted = static_cast<std::size_t>(std::min(state.PastedBytes, windowBytes));
    if (pasted == 0)
        return {};
    // Bytes the program never read here are unknown: writing them would put
    // whatever the buffer held (another dump's bytes, or zeros) into the dump.
    if (state.ReadPath != state.FlashPath || state.ReadAddress != at ||
        static_cast<std::int64_t>(pasted) > state.ReadLength)
        throw Error(msg::PasteNeverRead);
    Changed c;
    for (std::size_t i = 0; i < pasted; ++i) {
        if (state.WindowBuffer[i] != state.ReadBytes[i]) {
            if (!c.Any())
                c.first = i;
            c.end = i + 1;
        }
    }
    return c;
}

// Puts the pasted bytes into bytes (the range c of the dump or the copy, as it
// is now), refusing when any byte a paste changed is no longer the one read.
void ApplyChanges(const ViewState& state, const Changed& c, std::span<std::uint8_t> bytes, std::size_t from)
{
    for (std::size_t i = c.first; i < c.end; ++i) {
        if (state.WindowBuffer[i] == state.ReadBytes[i])
            continue;
        std::uint8_t& now = bytes[i - from];
        if (now != state.ReadBytes[i])
            throw Error(msg::DumpChangedSinceRead);
        now = state.WindowBuffer[i];
    }
}

void CountAsRead(ViewState& state, const Changed& c)
{
    std::copy(state.WindowBuffer.begin() + static_cast<std::ptrdiff_t>(c.first),
              state.WindowBuffer.begin() + static_cast<std::ptrdiff_t>(c.end),
              state.ReadBytes.begin() + static_cast<std::ptrdiff_t>(c.first));
}

} // namespace

std::int64_t MeasureFlash(const std::filesystem::path& path)
{
    return FlashFile::Open(path).Size();
}

std::int64_t CheckedWindowBytes(const ViewState& state)
{
    const std::int32_t n = WindowLength(state);
    if (n <= 0)
        return 0;
    if (n > MaxWindowBytes)
        throw Error(msg::WindowTooLarge);
    return n;
}

void GrowWindowBuffer(ViewState& state, std::int64_t count)
{
    if (count > static_cast<std::int64_t>(state.WindowBuffer.size()))
        state.WindowBuffer.resize(static_cast<std::size_t>(count), 0);
}

void ReadWindow(ViewState& state, std::int32_t offset)
{
    const std::int64_t n = CheckedWindowBytes(state);
    const FlashFile file = FlashFile::Open(state.FlashPath);
    GrowWindowBuffer(state, n);
    state.ReadLength = 0;
    state.ReadBytes.clear();
    state.PastedBytes = 0;
    const std::int64_t at = WindowAddress(state, offset);
    file.ReadAt(at, std::span(state.WindowBuffer.data(), static_cast<std::size_t>(n)));
    state.ReadPath = state.FlashPath;
    state.ReadAddress = at;
    state.ReadLength = n;
}

void NotePaste(ViewState& state, std::int64_t count)
{
    // Copied only now, so that the many reads of stepping and scanning cost no copy.
    if (state.PastedBytes == 0)
        state.ReadBytes.assign(state.WindowBuffer.begin(),
                               state.WindowBuffer.begin() + static_cast<std::ptrdiff_t>(state.ReadLength));
    state.PastedBytes = std::max(state.PastedBytes, count);
}

void WriteWindow(ViewState& state)
{
    const std::int64_t n = CheckedWindowBytes(state);
    const std::int64_t at = WindowAddress(state, state.StepOffset);
    {
        const FlashFile file = FlashFile::Open(state.FlashPath);
        if (n > 0)
            RequireInside(at, static_cast<std::size_t>(n), file.Size());
    }
    const Changed c = PastedChanges(state, at, n);
    if (!c.Any())
        return;
    EditDump(state.FlashPath, at + static_cast<std::int64_t>(c.first), c.end - c.first,
             [&](std::span<std::uint8_t> bytes) { ApplyChanges(state, c, bytes, c.first); });
    CountAsRead(state, c);
}

void SaveWindowAs(ViewState& state, const std::filesystem::path& target)
{
    // Copying a file onto itself would empty it first: that is a plain Save.
    if (SameFile(target, state.FlashPath)) {
        WriteWindow(state);
        return;
    }
    const std::int64_t n = CheckedWindowBytes(state);
    const std::int64_t at = WindowAddress(state, state.StepOffset);
    const Changed c = PastedChanges(state, at, n);
    std::int64_t copied = 0;
    WhileLocked(state.FlashPath, [&] {
        copied = SaveFlashCopy(state.FlashPath, target, at, static_cast<std::size_t>(n),
                               [&](std::span<std::uint8_t> bytes) { ApplyChanges(state, c, bytes, 0); });
    });
    state.FlashPath = target;
    state.FlashSize = copied;
    // The copy is the open dump now: a later paste and Save go into it alike.
    state.ReadPath = target;
    CountAsRead(state, c);
}

} // namespace bitloom
