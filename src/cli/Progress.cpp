/*
 * Shows a percentage on standard error, rewritten in place after a carriage return. Update prints
 * only when the whole percentage changes and keeps the printed width for Clear, which the
 * destructor calls last.
 */
#include "cli/Progress.h"

#include "platform/Terminal.h"

#include <cstdio>

namespace bitloom::cli {

Progress::Progress(std::string what, std::int64_t total, std::int64_t worthShowingFrom)
    : what_(std::move(what)), total_(total), shown_(total >= worthShowingFrom && StandardErrorIsTerminal())
{
}

Progress::~Progress()
{
    Clear();
}

void Progress::Clear()
{
    if (shown_ && lastPercent_ >= 0) {
        std::fputs(LineEraser(lineWidth_).c_str(), stderr);
        std::fflush(stderr);
        lastPercent_ = -1;
    }
}

void Progress::Update(std::int64_t done)
{
    if (!shown_ || total_ <= 0)
        return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    const int width = std::fprintf(stderr, "\rbitloom-cli: %s %3d%%", what_.c_str(), percent);
    // fprintf counts the leading carriage return, which takes no column, so one less is erased; a
    // failed print returns a negative count and leaves 0.
    lineWidth_ = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
    std::fflush(stderr);
}

} // namespace bitloom::cli
