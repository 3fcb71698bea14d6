/*
 * Writes and reads the ground truth as text: a magic line with version 1, keyed header lines, then
 * one line per target, region and source, with '#' lines as column headers. WriteTruth emits each
 * record's fields in the order ReadTruth extracts them. ReadTruth parses line by line, checks each
 * record as it goes and throws with the 1-based line number at the first line that fails.
 */
#include "Truth.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace detectbench {

namespace {

constexpr const char* Magic = "bitloom-detect-truth";

} // namespace

void WriteTruth(std::ostream& out, const Truth& truth)
{
    // ReadTruth accepts only version 1 on this line, whatever GeneratorVersion holds.
    out << Magic << ' ' << 1 << '\n';
    out << "generator " << truth.generator << '\n';
    out << "seed " << truth.seed << '\n';
    out << "pool " << truth.pool << '\n';
    out << "dump " << truth.dump << '\n';
    out << "size " << truth.size << '\n';
    out << "dump-sha256 " << truth.dumpSha256 << '\n';
    out << "# target OFFSET BYTES WIDTH HEIGHT FORMAT GLYPH-HEIGHT COUNT KIND SOURCE\n";
    for (const Target& t : truth.targets)
        out << "target " << t.offset << ' ' << t.bytes << ' ' << t.width << ' ' << t.height << ' ' << t.format << ' '
            << t.glyphHeight << ' ' << t.count << ' ' << t.kind << ' ' << t.source << '\n';
    out << "# region OFFSET BYTES KIND SOURCE SOURCE-OFFSET\n";
    for (const Region& r : truth.regions)
        out << "region " << r.offset << ' ' << r.bytes << ' ' << r.kind << ' ' << r.source << ' ' << r.sourceOffset
            << '\n';
    // Each source line carries its index so the reader can check the order; the path comes last
    // because it may contain spaces.
    out << "# source INDEX SHA256 PATH\n";
    for (std::size_t i = 0; i < truth.sources.size(); ++i)
        out << "source " << i << ' ' << truth.sources[i].sha256 << ' ' << truth.sources[i].path << '\n';
}

Truth ReadTruth(std::istream& in)
{
    Truth truth;
    std::string line;
    int number = 0;
    bool sawMagic = false;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines and '#' lines are skipped, so the column headers that WriteTruth writes read
        // back harmlessly.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        bool ok = true;
        // Until the magic line is read, any other non-comment line fails here and throws, so the
        // magic must come first.
        if (!sawMagic) {
            int version = 0;
            ok = key == Magic && (fields >> version) && version == 1;
            sawMagic = ok;
        } else if (key == "generator") {
            ok = static_cast<bool>(fields >> truth.generator);
        } else if (key == "seed") {
            ok = static_cast<bool>(fields >> truth.seed);
        } else if (key == "pool") {
            ok = static_cast<bool>(fields >> truth.pool);
        } else if (key == "dump") {
            ok = static_cast<bool>(fields >> truth.dump);
        } else if (key == "size") {
            ok = static_cast<bool>(fields >> truth.size);
        } else if (key == "dump-sha256") {
            ok = static_cast<bool>(fields >> truth.dumpSha256);
        } else if (key == "target") {
            Target t;
            ok = static_cast<bool>(fields >> t.offset >> t.bytes >> t.width >> t.height >> t.format >> t.glyphHeight >>
                                   t.count >> t.kind >> t.source);
            ok = ok && t.offset >= 0 && t.bytes > 0 && t.width > 0 && t.height > 0 && t.count > 0;
            // A target must start at or past the previous one's end: one at 100 of 20 bytes ends
            // at 120, so 120 passes and 119 throws.
            ok = ok && (truth.targets.empty() || truth.targets.back().offset + truth.targets.back().bytes <= t.offset);
            truth.targets.push_back(t);
        } else if (key == "region") {
            Region r;
            ok = static_cast<bool>(fields >> r.offset >> r.bytes >> r.kind >> r.source >> r.sourceOffset);
            // Only a strictly rising offset is checked for regions, not their lengths.
            ok = ok && (truth.regions.empty() || truth.regions.back().offset < r.offset);
            truth.regions.push_back(r);
        } else if (key == "source") {
            std::size_t index = 0;
            Source s;
            // The index must equal the count read so far, so sources must come as 0, 1, 2 in turn.
            ok = static_cast<bool>(fields >> index >> s.sha256) && index == truth.sources.size();
            std::getline(fields >> std::ws, s.path);
            ok = ok && !s.path.empty();
            truth.sources.push_back(s);
        } else {
            ok = false;
        }
        if (!ok)
            throw std::runtime_error("ground truth line " + std::to_string(number) + " does not read: " + line);
    }
    // Reached without the magic only when every line was blank or a comment, an empty input
    // included.
    if (!sawMagic)
        throw std::runtime_error("not a ground truth file of the detection benchmark");
    return truth;
}

} // namespace detectbench
