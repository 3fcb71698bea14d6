// detect_bench: runs `bitloom-cli detect` on each dump of the detection
// benchmark, as a user runs it, scores its top 50 against the ground truth
// and prints one column a dump, with md5sum of the same file timed in the
// same run as the floor of its speed.
//
//   detect_bench [--cli PATH] [--runs N] [--json] DUMP.truth...
//
// --json asks detect for JSON lines (offset, width, format) instead of its
// plain columns, whose third is read as a format name or as today's colour
// mode number. --runs: how many times each is timed (3), the fastest counting.
// --at-least recall50=0.9 (any figure of Figures in Score.h, repeatable) exits
// 1 when a dump's figure falls below it: the gate a CI step sets.

#include "Score.h"
#include "Truth.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// environ is handed to posix_spawnp so that each child gets this process's environment unchanged.
extern char** environ;

namespace fs = std::filesystem;
using namespace detectbench;

namespace {

// One finished run: what the child wrote to standard output (empty when it was thrown away), its
// exit code or -1 when it did not exit normally, and the wall-clock seconds from just before the
// spawn to just after the wait.
struct Ran {
    std::string out;
    int status = -1;
    double seconds = 0;
};

// Runs a program without a shell (whose start would weigh on a 1 MiB dump),
// its standard output collected or thrown away, its wall time measured.
Ran RunProgram(const std::vector<std::string>& words, bool keepOutput)
{
    // posix_spawnp takes a null-terminated array of non-const char pointers, and the strings stay
    // owned by words for the whole call, so the const_cast only meets that signature.
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The pipe is made even when output is discarded; in that case the parent's read below gets
    // end of file at once, because no writer is left after the parent closes its end.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With keepOutput the pipe's write end becomes the child's standard output; otherwise that
    // output goes to /dev/null, so md5sum's line costs no pipe traffic.
    if (keepOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // After the dup2, the child closes both original pipe descriptors, so the only pipe descriptor
    // it keeps is its standard output.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    Ran ran;
    // The clock starts before the spawn, so each time includes process start and exit, as a user
    // running the command would see.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    // posix_spawnp searches PATH for argv[0], so "md5sum" and the default cli name are found as a
    // shell would find them.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end here; otherwise read would never return 0, since this
    // process would still count as a writer.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + words[0] + ": " + std::strerror(spawned));
    }
    // The output is drained in 16 KiB reads before waitpid, so a child that writes more than the
    // pipe holds is never left blocked waiting for a reader.
    char buffer[1 << 14];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        ran.out.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The clock stops only after waitpid, so the time covers the child's whole life, not just its
    // output.
    ran.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An exit by signal gives -1 here, which main treats as a failed detect.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// One dump's results: a name from the dump file's stem, its size in bytes, its score, and the
// fastest time seen for each of detect and md5sum.
struct Column {
    std::string name;
    Score score;
    std::int64_t size = 0;
    double detectSeconds = 0;
    double md5Seconds = 0;
};

// Prints the share with two decimals and then the raw counts, e.g. 7 of 9 gives "0.78 (7/9)"; a
// zero denominator prints "-" instead of dividing.
std::string Ratio(const Fraction& f)
{
    if (f.of == 0)
        return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.2f (%d/%d)", static_cast<double>(f.hits) / f.of, f.hits, f.of);
    return text;
}

// Each row is a label plus one cell per column, made by calling a lambda on every Column. Each
// column is then sized to its widest cell or name, and the result is printed as a pipe-delimited
// table.
void PrintTable(const std::vector<Column>& columns)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    // add is generic in the cell callable, so each row's lambda can capture what it needs.
    const auto add = [&](const std::string& label, auto cell) {
        std::vector<std::string> cells;
        for (const Column& column : columns)
            cells.push_back(cell(column));
        rows.emplace_back(label, cells);
    };
    // These labels follow the size-class index order used by targets and foundInTop10/50, with the
    // bounds that SizeClassOf applies.
    static const char* classes[] = {"under 64 B", "64-1,023 B", "1,024 B and more"};
    add("targets (<64 / 64-1,023 / 1,024+ B)", [](const Column& c) {
        return std::to_string(c.score.targets[0]) + " / " + std::to_string(c.score.targets[1]) + " / " +
               std::to_string(c.score.targets[2]);
    });
    // For both top 10 and top 50, there is one row per size class and then a joined row for 64 B
    // and more, the same pool that the recall figures in Figures use.
    for (int top : {10, 50}) {
        for (int size = 0; size < sizeClasses; ++size)
            add("recall top " + std::to_string(top) + ", " + classes[size], [&](const Column& c) {
                const auto& found = top == 10 ? c.score.foundInTop10 : c.score.foundInTop50;
                return Ratio({found[static_cast<std::size_t>(size)], c.score.targets[static_cast<std::size_t>(size)]});
            });
        add("recall top " + std::to_string(top) + ", 64 B and more", [&](const Column& c) {
            const auto& found = top == 10 ? c.score.foundInTop10 : c.score.foundInTop50;
            return Ratio({found[1] + found[2], c.score.targets[1] + c.score.targets[2]});
        });
    }
    add("precision top 10", [](const Column& c) { return Ratio(c.score.precisionTop10); });
    add("precision top 50", [](const Column& c) { return Ratio(c.score.precisionTop50); });
    add("start exact (found in top 50)", [](const Column& c) { return Ratio(c.score.startExact); });
    add("width right first time", [](const Column& c) { return Ratio(c.score.widthRight); });
    add("width in top 3 of suggestions", [](const Column&) { return std::string("n/a"); });
    add("format right", [](const Column& c) { return Ratio(c.score.formatRight); });
    add("reported once", [](const Column& c) { return Ratio(c.score.reportedOnce); });
    add("fragments in top 50", [](const Column& c) { return std::to_string(c.score.fragmentsTop50); });
    add("top 10 misses by what they lie in", [](const Column& c) {
        std::string text;
        for (const auto& [kind, n] : c.score.missesTop10ByKind)
            text += (text.empty() ? "" : " ") + kind + " " + std::to_string(n);
        return text.empty() ? std::string("none") : text;
    });
    // Bytes are divided by 2^20 and then by seconds, e.g. 2,097,152 bytes in 0.5 s gives "4.0
    // MiB/s".
    const auto speed = [](std::int64_t size, double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f MiB/s", static_cast<double>(size) / (1 << 20) / seconds);
        return std::string(text);
    };
    add("detect", [&](const Column& c) { return speed(c.size, c.detectSeconds); });
    add("md5sum, same file, same run", [&](const Column& c) { return speed(c.size, c.md5Seconds); });
    // A figure above 1 means detect took longer than hashing the same file.
    add("detect time / md5sum time", [](const Column& c) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f x", c.detectSeconds / c.md5Seconds);
        return std::string(text);
    });

    // The label width is the longest label, and each column's width is at least every cell in it,
    // so the padding counts in line are never negative.
    std::size_t labelWidth = 0;
    for (const auto& row : rows)
        labelWidth = std::max(labelWidth, row.first.size());
    std::vector<std::size_t> widths;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::size_t width = columns[i].name.size();
        for (const auto& row : rows)
            width = std::max(width, row.second[i].size());
        widths.push_back(width);
    }
    const auto line = [&](const std::string& label, const std::vector<std::string>& cells) {
        std::string text = "| " + label + std::string(labelWidth - label.size(), ' ') + " |";
        for (std::size_t i = 0; i < cells.size(); ++i)
            text += " " + cells[i] + std::string(widths[i] - cells[i].size(), ' ') + " |";
        std::cout << text << '\n';
    };
    std::vector<std::string> names;
    std::vector<std::string> rules;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names.push_back(columns[i].name);
        rules.push_back(std::string(widths[i], '-'));
    }
    // A header of dump names with an empty label, then a rule of dashes as wide as each column.
    line("", names);
    line(std::string(labelWidth, '-'), rules);
    for (const auto& row : rows)
        line(row.first, row.second);
}

} // namespace

int main(int argc, char** argv)
{
    std::string cli = "bitloom-cli";
    bool json = false;
    int runs = 3;
    // Maps a figure name to its --at-least minimum; giving the same name again keeps the last
    // value.
    std::map<std::string, double> floors;
    std::vector<std::string> truths;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // An option given as the last word, with no value after it, falls through to the
        // unknown-option branch, because it starts with '-': usage, exit 2.
        if (word == "--cli" && i + 1 < argc)
            cli = argv[++i];
        else if (word == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (word == "--json")
            json = true;
        else if (word == "--at-least" && i + 1 < argc) {
            const std::string floor = argv[++i];
            const std::size_t equals = floor.find('=');
            const std::string name = floor.substr(0, equals);
            // Figures of an empty Score is used only for its keys, so the accepted names are
            // exactly the figures that can be checked.
            if (equals == std::string::npos || !Figures(Score{}).contains(name)) {
                std::cerr << "detect_bench: --at-least takes one of recall10, recall50, precision10, precision50, "
                             "start, width, format, once, then = and a value from 0 to 1\n";
                return 2;
            }
            // atof reads the text after '='; text that is not a number gives 0, a floor no figure
            // can fall below.
            floors[name] = std::atof(floor.c_str() + equals + 1);
        } else if (!word.empty() && word[0] == '-') {
            std::cerr
                << "usage: detect_bench [--cli PATH] [--runs N] [--json] [--at-least FIGURE=VALUE]... DUMP.truth...\n";
            return 2;
        } else
            truths.push_back(word);
    }
    if (truths.empty()) {
        std::cerr
            << "usage: detect_bench [--cli PATH] [--runs N] [--json] [--at-least FIGURE=VALUE]... DUMP.truth...\n";
        return 2;
    }
    try {
        std::vector<Column> columns;
        for (const std::string& truthPath : truths) {
            std::ifstream in(truthPath);
            if (!in)
                throw std::runtime_error("cannot read " + truthPath);
            const Truth truth = ReadTruth(in);
            // The truth file names its dump relative to the truth file's own directory.
            const std::string dump = (fs::path(truthPath).parent_path() / truth.dump).string();
            // file_size throws if the dump is missing; the catch below turns that into exit 1.
            if (static_cast<std::int64_t>(fs::file_size(dump)) != truth.size)
                throw std::runtime_error(dump + " is not the size its ground truth gives");
            Column column;
            column.name = fs::path(truth.dump).stem().string();
            column.size = truth.size;
            // The first read brings the file into the page cache for both;
            // then the two take turns, and the fastest run of each counts, as
            // the one least slowed by whatever else the machine does.
            RunProgram({"md5sum", dump}, false);
            // detect is asked for its top 50, the deepest rank ScoreResults looks at.
            std::vector<std::string> words = {cli, "detect", dump, "--top", "50"};
            if (json)
                words.push_back("--json");
            // 1e30 exceeds any real run, so the first timed run always replaces it through
            // std::min.
            column.md5Seconds = column.detectSeconds = 1e30;
            std::string out;
            for (int run = 0; run < runs; ++run) {
                // md5sum and detect alternate within each run, so both are measured under similar
                // load.
                column.md5Seconds = std::min(column.md5Seconds, RunProgram({"md5sum", dump}, false).seconds);
                const Ran detect = RunProgram(words, true);
                // Exit codes 0 and 1 both count as a finished detect; anything else, including -1
                // for a signal, aborts the whole benchmark.
                if (detect.status != 0 && detect.status != 1)
                    throw std::runtime_error("bitloom-cli detect failed on " + dump);
                column.detectSeconds = std::min(column.detectSeconds, detect.seconds);
                // Only the last run's output is kept and scored.
                out = detect.out;
            }
            // A line that fails to parse throws here, ending the program with exit 1.
            column.score = ScoreResults(truth, ParseResults(out));
            columns.push_back(column);
        }
        // The table is printed before the gate is checked, so it also appears when the gate fails.
        PrintTable(columns);
        bool below = false;
        // Every dump is checked against every floor, and all shortfalls are reported before
        // exiting with 1.
        for (const Column& column : columns) {
            const std::map<std::string, double> figures = Figures(column.score);
            for (const auto& [name, floor] : floors) {
                // at finds every name here, because --at-least accepted only names that Figures
                // returns.
                const double figure = figures.at(name);
                if (figure < floor) {
                    std::cerr << "detect_bench: " << column.name << ": " << name << " " << figure << " is below "
                              << floor << '\n';
                    below = true;
                }
            }
        }
        if (below)
            return 1;
    } catch (const std::exception& error) {
        std::cerr << "detect_bench: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
