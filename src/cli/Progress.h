#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bitloom::cli {

// A line on standard error that tells how far a long run has got, rewritten in
// place; only when standard error is a terminal and the run is long enough to
// be waited for. The line is cleared when the run ends.
class Progress final {
public:
    Progress(std::string what, std::int64_t total, std::int64_t worthShowingFrom);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Update(std::int64_t done);

    // Takes the line away until the next update, so that other output starts
    // on a clean line.
    void Clear();

private:
    std::string what_;
    std::int64_t total_;
    bool shown_;
    int lastPercent_ = -1;
    std::size_t lineWidth_ = 0;
};

} // namespace bitloom::cli
