#pragma once

namespace bitloom {

// Gives each of standard input, output and error that the starting process
// left closed the null device. Called first thing, before any file is opened:
// otherwise the first file opened (the dump) takes the free number, and what
// the program prints to the closed stream lands in that file. false when the
// null device itself cannot be opened; the program must then stop.
bool GuardStandardStreams();

} // namespace bitloom
