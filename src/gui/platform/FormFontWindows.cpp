// The form font on Windows: the face the windows were laid out with, which
// every Windows has or maps to its successor (Microsoft Sans Serif).

#include "gui/platform/FormFont.h"

namespace bitloom {

QFont FormFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace bitloom
