/*
 * Checks whether an explorer view's picture can be shown in the main window, returning either the
 * values for its boxes or the hint for the first rule the view breaks.
 */
#include "explorer/HandOver.h"

#include "platform/Messages.h"
#include "viewer/PixelFormat.h"
#include "viewer/ViewState.h"

namespace bitloom {

HandOver MainWindowHandOver(const ExplorerView& view)
{
    const std::optional<PixelFormat> format = FindPixelFormat(view.format);
    std::int32_t mode = 0;
    // mode ends as the listed mode whose format equals the view's; it stays 0 when the format is
    // unknown or matches none of the three.
    for (const std::int32_t candidate : {Mono, FourColours, GreyScale})
        if (format && FormatOfColourMode(candidate) == format)
            mode = candidate;
    if (mode == 0)
        return {std::nullopt, std::string(msg::HandOverFormat)};
    if (view.width > MainWindowMaxWidth)
        return {std::nullopt, std::string(msg::HandOverTooWide)};
    if (view.height > MainWindowMaxHeight)
        return {std::nullopt, std::string(msg::HandOverTooTall)};
    if (view.place.bit != 0)
        return {std::nullopt, std::string(msg::HandOverNotByte)};
    if (view.place.byte > MainWindowMaxOffset)
        return {std::nullopt, std::string(msg::HandOverTooFar)};
    // W as wide as X: the main window then draws no margin in any of its modes.
    return {HandOverSizes{view.place.byte, view.width, view.width, view.height, mode}, {}};
}

} // namespace bitloom
