/*
 * Turns the scan settings into the decisions of each tick: which step command runs, whether the
 * run goes on from the current address, where it starts, and the current address read back from
 * its label. Nothing is kept between calls; the caller carries each answer out.
 */
#include "scanner/ScanRun.h"

#include "platform/IntConv.h"

#include <string>

namespace bitloom {

std::optional<Step> ScanStepFor(std::int32_t direction, std::int32_t method)
{
    // Indexed by method, in the same order for both directions: 0 picture pair, 1 picture, 2 row,
    // 3 byte.
    static constexpr Step Forward[] = {Step::PicturePairForward, Step::PictureForward, Step::RowForward,
                                       Step::ByteForward};
    static constexpr Step Backward[] = {Step::PicturePairBackward, Step::PictureBackward, Step::RowBackward,
                                        Step::ByteBackward};
    if (method < 0 || method > 3)
        return std::nullopt;
    if (direction == 0)
        return Forward[method];
    if (direction == 1)
        return Backward[method];
    return std::nullopt;
}

bool ScanMayContinue(std::int32_t scanAddress, const ScanSettings& settings)
{
    if (settings.ScanDirection == 0)
        return scanAddress < settings.ScanStop;
    if (settings.ScanDirection == 1)
        return scanAddress > settings.ScanStart;
    return false;
}

std::optional<std::int32_t> ScanStartOffset(const ScanSettings& settings)
{
    if (settings.ScanDirection == 0)
        return settings.ScanStart;
    if (settings.ScanDirection == 1)
        return settings.ScanStop;
    return std::nullopt;
}

std::int32_t ScanAddressFromLabel(std::string_view labelText)
{
    return StrToInt("0x" + std::string(labelText));
}

} // namespace bitloom
