#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <array>

// The small pictures of the main window, drawn rather than shipped, so that
// they stay crisp and need no image files.
QIcon ProgramIcon();
// The program's icon at the sizes a desktop's icon theme asks for.
inline constexpr std::array<int, 7> ProgramIconSizes{16, 24, 32, 48, 64, 128, 256};
QImage ProgramIconImage(int size);
QIcon ColourModeGlyph(int colorMode);
QPixmap BentArrowPicture();
