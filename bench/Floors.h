#pragma once

// Each figure of the program is measured beside its floor: a bare Qt or
// system program doing the least that the same job needs, in the same run.
// The table printed at the end gives their ratios against the goals.

#include <string>
#include <string_view>

namespace bench {

struct Figure {
    std::string title;
    std::string
        bitloom; // the benchmark measuring the program: name and arguments, "ScanBitloom" or "CatalogueBitloom/500"
    std::string floor;    // the one measuring its floor; empty where the goal is the limit alone
    std::string counter;  // the counter compared; empty for the real time an iteration takes
    std::string unit;     // how the table shows the two figures
    double goal = 1.0;    // the ratio allowed, program over floor, or the limit when there is no floor
    bool atLeast = false; // whether the ratio must be at least the goal rather than at most
};

// Adds a row to the table; true, so that a file can add its rows as it is loaded.
bool AddFigure(Figure figure);

// The program's start-up measured in a child process: a start-up benchmark
// starts the benchmark program again with this argument.
inline constexpr std::string_view StartChildArgument = "--start-child=";

// Runs the child side of a start-up benchmark and returns its exit code.
int RunStartChild(std::string_view which, int reportFd, int argc, char** argv);

} // namespace bench
