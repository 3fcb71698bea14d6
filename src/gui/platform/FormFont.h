#pragma once

#include <QFont>
#include <QWidget>

namespace bitloom {

// The face the windows were laid out for: an 8-point sans of about 11 pixels.
// Each system names its own (one file per system).
QFont FormFont();

// Every window takes the form font in its constructor, before any of its parts
// copies it, so a window shows the same font however it is made.
inline void UseFormFont(QWidget& window)
{
    window.setFont(FormFont());
}

} // namespace bitloom
