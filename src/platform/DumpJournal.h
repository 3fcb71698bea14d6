#pragma once

#include <filesystem>

namespace bitloom {

// What looking for an interrupted write found.
enum class Recovery { Nothing, Undone };

// Every reader and writer of a dump calls this before it touches the dump. A
// whole journal left by a write that was killed or lost its power is rolled
// back, so the dump holds its old bytes again; the caller then tells the user
// once (msg::InterruptedSaveUndone) and goes on. A journal that was never
// finished is removed, since the dump was not touched yet.
Recovery RecoverDump(const std::filesystem::path& dump);

} // namespace bitloom
