/*
 * Holds the write-range rule both platforms share, and the window overload of SaveFlashCopy, which
 * hands its work to the edit overload.
 */
#include "platform/FlashFile.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"

#include <algorithm>

namespace bitloom {

void RequireInside(std::int64_t position, std::size_t count, std::int64_t size)
{
    if (position < 0)
        throw Error(msg::IoError(NegativeSeekError));
    // Example: size 100, position 96 and count 4 end exactly at 100 and pass; count 5 is refused.
    if (position + static_cast<std::int64_t>(count) > size)
        throw Error(msg::WriteBeyondEnd);
}

std::int64_t SaveFlashCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                           std::int64_t windowAt, std::span<const std::uint8_t> window)
{
    // The count is the window's size, and the edit simply overwrites the copy's bytes with the
    // window.
    return SaveFlashCopy(source, target, windowAt, window.size(), [window](std::span<std::uint8_t> bytes) {
        std::copy(window.begin(), window.end(), bytes.begin());
    });
}

} // namespace bitloom
