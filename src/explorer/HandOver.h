#pragma once

#include "explorer/ExplorerView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bitloom {

// The main window's boxes for a picture, as if typed there and applied: the
// offset (its address box), X (Edit1), W (Edit3), Y (Edit2), and the colour
// mode button (1 mono, 2 four colours, 3 grey).
struct HandOverSizes {
    std::int64_t offset = 0;
    std::int32_t width = 0;        // X
    std::int32_t pictureWidth = 0; // W
    std::int32_t height = 0;       // Y
    std::int32_t colorMode = 1;
};

// Whether the main window can show the view's picture, and how; else the
// Russian hint why not, for the disabled command's tool tip.
struct HandOver {
    std::optional<HandOverSizes> sizes;
    std::string whyNot; // empty when sizes is set
};

// The main window's preview, in pixels: what it shows whole.
inline constexpr std::int32_t MainWindowMaxWidth = 128;
inline constexpr std::int32_t MainWindowMaxHeight = 185;
// The main window addresses bytes with a 32-bit signed offset.
inline constexpr std::int64_t MainWindowMaxOffset = 0x7FFFFFFF;

// The rule: only mono, four and grey (without -padN), at most
// MainWindowMaxWidth x MainWindowMaxHeight pixels, at a whole byte, with the
// picture starting at or below MainWindowMaxOffset. The reasons are checked
// in that order, the first failing one given.
HandOver MainWindowHandOver(const ExplorerView& view);

} // namespace bitloom
