/*
 * Helpers shared by dialogs: putting a window in the middle of the primary screen, and filtering
 * Escape and Enter for dialogs that are left only through their buttons.
 */
#include "gui/platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace bitloom {

void CentreOnScreen(QWidget& window)
{
    // Without a primary screen the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

bool HandleButtonsOnlyKey(QWidget& dialog, QKeyEvent& event)
{
    // Returning true keeps the caller from passing Escape on to QDialog, which would reject the
    // dialog.
    if (event.key() == Qt::Key_Escape)
        return true;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        // Enter is swallowed even when the focus is not on a push button, so no default button
        // fires.
        if (auto* button = qobject_cast<QPushButton*>(dialog.focusWidget()))
            button->click();
        return true;
    }
    return false;
}

} // namespace bitloom
