#include "gui/main/uMainInput.h"

#include "gui/main/uMain.h"
#include "gui/platform/Services.h"
#include "platform/AddressFormat.h"
#include "ui_uMain.h"
#include "viewer/Decoder.h"
#include "viewer/PixelSource.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

using namespace bitloom;

namespace {

// One notch of an ordinary mouse wheel; touchpads send it in smaller parts.
constexpr int WheelNotch = 120;

// Keys typed into a text box belong to it.
bool TextBoxHasFocus()
{
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QAbstractSpinBox*>(focus) != nullptr ||
           qobject_cast<QTextEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr;
}

// The one local file of a drag, or nothing.
QString DraggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

} // namespace

MainWindowInput::MainWindowInput(TForm1& form, ErrorReporter& errors)
    : QObject(&form), form_(form), errors_(errors), view_(form.ui->Image1)
{
    Ui::TForm1& ui = *form.ui;
    AddKey(Qt::Key_PageDown, ui.Button3, QStringLiteral("Page Down, Ctrl+колесо вниз"));
    AddKey(Qt::Key_PageUp, ui.Button2, QStringLiteral("Page Up, Ctrl+колесо вверх"));
    AddKey(Qt::CTRL | Qt::Key_PageDown, ui.Button11, QStringLiteral("Ctrl+Page Down"));
    AddKey(Qt::CTRL | Qt::Key_PageUp, ui.Button10, QStringLiteral("Ctrl+Page Up"));
    AddKey(Qt::Key_Down, ui.Button5, QStringLiteral("↓, колесо вниз"));
    AddKey(Qt::Key_Up, ui.Button4, QStringLiteral("↑, колесо вверх"));
    AddKey(Qt::Key_Right, ui.Button7, QStringLiteral("→"));
    AddKey(Qt::Key_Left, ui.Button6, QStringLiteral("←"));

    form.setAcceptDrops(true);
    form.installEventFilter(this);
    for (QLineEdit* edit : form.findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    ui.Image1->installEventFilter(this);
    // A click or a turn of the wheel on the picture takes the focus out of
    // the size box that has it from the start, so that the keys step; the
    // picture stays out of the Tab order.
    ui.Image1->setFocusPolicy(Qt::ClickFocus);
}

void MainWindowInput::AddKey(QKeyCombination key, QAbstractButton* button, const QString& hint)
{
    // The window's keys, wherever the focus is in it; while a dialog of the
    // program is open the window is not active and they do nothing.
    auto* shortcut = new QShortcut(QKeySequence(key), &form_);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, button] { Press(button); });
    button->setToolTip(button->toolTip() + QStringLiteral(" (") + hint + QStringLiteral(")"));
}

void MainWindowInput::Press(QAbstractButton* button) const
{
    // The button's own click: nothing while it is disabled, and the same
    // handler, error box and label as a click with the mouse.
    if (!TextBoxHasFocus())
        button->click();
}

bool MainWindowInput::eventFilter(QObject* watched, QEvent* event)
{
    // Compared by address only: the window's children still send events while
    // the window is being destroyed.
    if (watched == view_) {
        if (event->type() == QEvent::Wheel)
            return Wheel(static_cast<QWheelEvent*>(event));
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString text = AddressAt(help->pos());
            if (text.isEmpty()) {
                QToolTip::hideText();
            } else {
                // The tip goes as soon as the pointer leaves this enlarged pixel.
                QWidget* view = view_;
                const int x = help->pos().x() * PreviewWidth / view->width();
                const int y = help->pos().y() * PreviewHeight / view->height();
                const QRect pixel(
                    QPoint(x * view->width() / PreviewWidth, y * view->height() / PreviewHeight),
                    QPoint((x + 1) * view->width() / PreviewWidth - 1, (y + 1) * view->height() / PreviewHeight - 1));
                QToolTip::showText(help->globalPos(), text, view, pixel);
            }
            return true;
        }
    } else {
        // The window and its text boxes, which would take a file's name as text.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: return Drag(static_cast<QDropEvent*>(event), false, watched == &form_);
        case QEvent::Drop: return Drag(static_cast<QDropEvent*>(event), true, watched == &form_);
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool MainWindowInput::Wheel(QWheelEvent* event)
{
    event->accept();
    view_->setFocus(Qt::MouseFocusReason);
    wheelAngle_ += event->angleDelta().y();
    Ui::TForm1& ui = *form_.ui;
    const bool pictures = (event->modifiers() & Qt::ControlModifier) != 0;
    // Turning the wheel towards oneself moves on through the dump, as it moves
    // down a page.
    while (wheelAngle_ <= -WheelNotch) {
        wheelAngle_ += WheelNotch;
        (pictures ? ui.Button3 : ui.Button5)->click();
    }
    while (wheelAngle_ >= WheelNotch) {
        wheelAngle_ -= WheelNotch;
        (pictures ? ui.Button2 : ui.Button4)->click();
    }
    return true;
}

bool MainWindowInput::Drag(QDropEvent* event, bool drop, bool window)
{
    const QString path = DraggedFile(event->mimeData());
    if (path.isEmpty()) {
        // Text dragged into a text box stays its own business.
        if (!window)
            return false;
        event->ignore();
        return true;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (drop)
        OpenWhenActivated(path);
    return true;
}

QString MainWindowInput::AddressAt(QPoint point) const
{
    const QWidget& view = *view_;
    if (view.width() <= 0 || view.height() <= 0)
        return {};
    const int x = point.x() * PreviewWidth / view.width();
    const int y = point.y() * PreviewHeight / view.height();
    const auto source = PixelSourceAt(form_.State(), x, y);
    if (!source)
        return {};
    const QString address = QString::fromStdString(FormatAddress(source->address));
    if (source->bitCount == 1)
        return QStringLiteral("Смещение %1, бит %2").arg(address).arg(source->highBit);
    return QStringLiteral("Смещение %1, биты %2, %3").arg(address).arg(source->highBit).arg(source->highBit - 1);
}

void MainWindowInput::OpenWhenActivated(const QString& path)
{
    if (!activated_) {
        pending_ = path;
        return;
    }
    // Out of the event that asked for it: a drop must finish before an error
    // box may wait for the user.
    QTimer::singleShot(0, this, [this, path] { Open(path); });
}

void MainWindowInput::FirstActivationDone()
{
    activated_ = true;
    if (!pending_.isEmpty())
        OpenWhenActivated(std::exchange(pending_, QString()));
}

void MainWindowInput::Open(const QString& path)
{
    RunCommand(errors_, [this, &path] { form_.OpenFlash(path); });
}
