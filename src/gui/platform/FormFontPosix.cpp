// The form font where the Windows faces are absent: the nearest font the
// package depends on keeps the texts inside their places.

#include "gui/platform/FormFont.h"

namespace bitloom {

QFont FormFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace bitloom
