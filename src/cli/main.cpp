// bitloom-cli: the pictures of a dump from the shell, through the same decoder
// and packer as the windows, so that its pixels and bytes are theirs.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "platform/Messages.h"
#include "platform/StandardStreams.h"
#include "platform/Terminal.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

using bitloom::cli::ExitStatus;

// One subcommand: the word that selects it, the function run with the words after that word, and
// the text printed for its --help.
struct Command {
    const char* name;
    int (*run)(std::span<const std::string>);
    const char* help;
};

// Run searches these in order and takes the first entry whose name equals the first word.
const Command Commands[] = {
    {"render", bitloom::cli::Render,
     "Usage: bitloom-cli render DUMP GEOMETRY [--scale N] -o OUT.png\n"
     "Draws the picture at the offset as the preview shows it, X x Y pixels,\n"
     "each an N x N block when scaled (N from 1 to 32). Indexed formats other than\n"
     "mono, four and grey give a palette PNG of the exact indices; direct colour\n"
     "gives RGB, or RGBA where the format has alpha.\n"},
    {"export", bitloom::cli::Export,
     "Usage: bitloom-cli export CATALOGUE DUMP -o OUTDIR [--scale N]\n"
     "Draws every picture that the catalogue menus list into\n"
     "OUTDIR/<folder>/<name>.png and writes OUTDIR/index.html, in the menus' order.\n"
     "Entries that fail are named on standard error and skipped (exit status 4).\n"},
    {"import", bitloom::cli::Import,
     "Usage: bitloom-cli import DUMP IN.png GEOMETRY [--dry-run]\n"
     "Packs the PNG as paste packs a picture and writes the bytes into the dump\n"
     "in place; prints how many bytes changed. --dry-run writes nothing.\n"
     "Only the pixels' own bits are written: row padding, unused bits and the\n"
     "margin keep what the dump holds. A palette PNG with the format's palette\n"
     "goes in by index, any other PNG by nearest colour.\n"},
    {"find", bitloom::cli::Find,
     "Usage: bitloom-cli find DUMP IN.png [FORMAT] [--width X] [--picture-width W]\n"
     "Packs the PNG as import does (X defaults to its width, Y is its height) and\n"
     "prints every offset at which exactly those bits stand, ascending. The bits\n"
     "import would not write (padding, unused bits, the margin) match anything.\n"},
    {"sheet", bitloom::cli::Sheet,
     "Usage: bitloom-cli sheet DUMP GEOMETRY --count N [--step picture|row|byte]\n"
     "                         [--columns C] [--scale N] -o OUT.png\n"
     "Draws N pictures from the offset on, each one step further, C to a row.\n"},
    {"detect", bitloom::cli::Detect,
     "Usage: bitloom-cli detect DUMP [--from-offset HEX] [--to-offset HEX] [--top N] [--json]\n"
     "Lists the places that look like pictures, best first:\n"
     "OFFSET WIDTH FORMAT SCORE HEIGHT COUNT (hexadecimal, pixels, a format name,\n"
     "0 to 1, rows in all, glyphs of a table or 1); --json: one object a line.\n"},
    {"width", bitloom::cli::Width,
     "Usage: bitloom-cli width DUMP --offset HEX [--format F] [--json]\n"
     "Suggests the row widths of a picture that starts at the offset, best first:\n"
     "WIDTH FORMAT CONFIDENCE [HALF-OR-DOUBLE...] (judged on 4,096 bytes).\n"},
    {"formats", bitloom::cli::Formats,
     "Usage: bitloom-cli formats\n"
     "Lists the pixel formats, one a line: NAME, ALIAS (- for none), bits a pixel\n"
     "and what it is, apart by tabs. Any name of a row-by-row or planar format may\n"
     "end in -pad8, -pad16 or -pad32: each row then starts on such a multiple of bits.\n"},
};

// Added after the help of render, import and sheet, which take a full placement.
constexpr const char* GeometryHelp =
    "\nGEOMETRY: --offset HEX --width X [--picture-width W] --height Y [FORMAT]\n"
    "          or --from DESCRIPTION-FILE (options given as well replace its values)\n";

// Added after the help of find as well, which takes only the format part.
constexpr const char* FormatHelp =
    "\nFORMAT:   --format NAME (see 'bitloom-cli formats'; default mono) or --mode 1|2|3\n"
    "          (mono, four, grey), and for an indexed format the palette kept in the\n"
    "          dump: --palette-offset HEX --palette-format NAME (a direct-colour format;\n"
    "          2^bits entries)\n";

// Printed to standard output for --help or -h as the first word; with no words at all it goes to
// standard error with exit status 2.
constexpr const char* ProgramHelp =
    "Usage: bitloom-cli COMMAND [OPTIONS]\n"
    "Pictures in a phone's full-flash dump, from the shell.\n\n"
    "Commands: render, export, import, find, sheet, detect, formats.\n"
    "'bitloom-cli COMMAND --help' describes each; 'bitloom-cli --version' gives the version.\n\n"
    "Exit status: 0 done, 1 nothing found, 2 bad usage, 3 a file error,\n"
    "4 some catalogue entries failed.\n";

// A "--" ends the search, so words after it are never taken as a request for help: DUMP -- --help
// gives false.
bool AsksForHelp(const std::vector<std::string>& words)
{
    for (const std::string& word : words) {
        if (word == "--")
            return false;
        if (word == "--help" || word == "-h")
            return true;
    }
    return false;
}

// Dispatches on the first word. Program help and the version are answered here; otherwise the
// matching command prints its help or runs. An unknown word throws UsageError, which main turns
// into exit status 2.
int Run(const std::vector<std::string>& words)
{
    if (words.empty()) {
        std::fputs(ProgramHelp, stderr);
        return ExitStatus::BadUsage;
    }
    const std::string& name = words[0];
    if (name == "--help" || name == "-h") {
        std::fputs(ProgramHelp, stdout);
        return ExitStatus::Done;
    }
    if (name == "--version") {
        // BITLOOM_VERSION is joined by string-literal concatenation, so it must expand to a string
        // literal.
        std::fputs("bitloom-cli " BITLOOM_VERSION "\n", stdout);
        return ExitStatus::Done;
    }
    for (const Command& command : Commands) {
        if (name != command.name)
            continue;
        // The command sees only its own arguments, without its name.
        const std::vector<std::string> rest(words.begin() + 1, words.end());
        // Help wins over every other word, so render --help prints help without DUMP or -o.
        if (AsksForHelp(rest)) {
            std::fputs(command.help, stdout);
            if (name == "render" || name == "import" || name == "sheet")
                std::fputs(GeometryHelp, stdout);
            if (name == "render" || name == "import" || name == "sheet" || name == "find")
                std::fputs(FormatHelp, stdout);
            return ExitStatus::Done;
        }
        // The command's return value is the exit status; its failures arrive as exceptions caught
        // in main.
        return command.run(rest);
    }
    // Also reached for an option given as the first word, since no command name starts with a
    // dash.
    throw bitloom::cli::UsageError(bitloom::msg::UnknownCommand(name));
}

} // namespace

namespace bitloom::cli {

void Complain(const std::string& text)
{
    // Results already buffered on standard output go out before the message, so on a shared
    // terminal they appear in the order they were made.
    std::fflush(stdout);
    WriteStandardError("bitloom-cli: " + PlainText(text) + "\n");
}

} // namespace bitloom::cli

int main(int argc, char** argv)
{
    // First of all: a closed standard stream would otherwise be the number the
    // dump is opened under, and the results or messages would go into the dump.
    if (!bitloom::GuardStandardStreams())
        return ExitStatus::FileFailed;
    // Run takes the first word as the command, so the program's own name is not among these words.
    const std::vector<std::string> words = bitloom::ProgramArguments(argc, argv);
    try {
        const int status = Run(words);
        // What is still buffered must arrive, or the results are lost unseen.
        bitloom::cli::PrintOut("");
        return status;
    } catch (const bitloom::cli::UsageError& e) {
        bitloom::cli::Complain(e.what());
        return ExitStatus::BadUsage;
    } catch (const bitloom::Error& e) {
        bitloom::cli::Complain(e.what());
        return ExitStatus::FileFailed;
    } catch (const std::bad_alloc&) {
        bitloom::cli::Complain("Out of memory");
        return ExitStatus::FileFailed;
    } catch (const std::exception& e) {
        bitloom::cli::Complain(e.what());
        return ExitStatus::FileFailed;
    }
}
