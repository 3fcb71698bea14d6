#pragma once

namespace bitloom {

// Whether standard error goes to a terminal, where a progress line that
// rewrites itself makes sense. One implementation file per operating system.
bool StandardErrorIsTerminal();

} // namespace bitloom
