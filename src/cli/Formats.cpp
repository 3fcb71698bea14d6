#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "viewer/PixelFormat.h"

namespace bitloom::cli {

int Formats(std::span<const std::string> words)
{
    const Arguments arguments(words, {}, {});
    arguments.Expect({});
    // Fields apart by tabs, an absent alias "-", so that cut and awk take them.
    std::string lines;
    for (const NamedPixelFormat& row : PixelFormatTable()) {
        lines += std::string(row.name) + "\t" + (row.alias.empty() ? std::string("-") : std::string(row.alias)) + "\t" +
                 Decimal(row.format.bitsPerPixel) + "\t" + std::string(row.summary) + "\n";
    }
    PrintOut(lines);
    return ExitStatus::Done;
}

} // namespace bitloom::cli
