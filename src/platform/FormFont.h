#pragma once

#include <QFont>
#include <QWidget>

namespace bitloom {

// The windows were laid out for an 8-point sans of about 11 pixels; the nearest
// font present keeps the texts inside their specified places.
inline QFont FormFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// Every window takes the form font in its constructor, before any of its parts
// copies it, so a window shows the same font however it is made.
inline void UseFormFont(QWidget& window)
{
    window.setFont(FormFont());
}

} // namespace bitloom
