#include "gui/platform/ModalLoop.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace bitloom {

namespace {

// exec() shows the dialog, then enters its loop: two steps. Whatever lets
// events through in between (the first show lays out the window's text, and
// the window is mapped before the dialog gives its focus out) can deliver a
// close from the window manager then. The dialog hides at once, but its loop
// has not begun, so nothing ends it: the loop then waits for a window that
// cannot be closed any more, and the window system may even map it again.
// This holds such a close back until the dialog's own loop runs.
class HeldClose final : public QObject {
public:
    explicit HeldClose(QDialog& dialog) : dialog_(&dialog), outerLoops_(QThread::currentThread()->loopLevel())
    {
        dialog.installEventFilter(this);
    }
    ~HeldClose() override
    {
        if (dialog_ != nullptr)
            dialog_->removeEventFilter(this);
    }
    HeldClose(const HeldClose&) = delete;
    HeldClose& operator=(const HeldClose&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != dialog_ || event->type() != QEvent::Close || InDialogLoop())
            return false;
        // Refused for now, so that nothing hides the dialog outside its loop.
        event->ignore();
        if (!held_) {
            held_ = true;
            QTimer::singleShot(0, this, &HeldClose::Deliver);
        }
        return true;
    }

private:
    // The dialog's own loop runs, and nothing modal of its own (an error box
    // shown while it was being shown) stands above it.
    bool InDialogLoop() const
    {
        return QThread::currentThread()->loopLevel() > outerLoops_ && QApplication::activeModalWidget() == dialog_;
    }

    void Deliver()
    {
        if (dialog_ == nullptr)
            return;
        if (!InDialogLoop()) {
            // Still inside the show: the loop is one step away.
            QTimer::singleShot(1, this, &HeldClose::Deliver);
            return;
        }
        held_ = false;
        dialog_->close();
    }

    QPointer<QDialog> dialog_;
    int outerLoops_;
    bool held_ = false;
};

} // namespace

int RunModal(QDialog& dialog)
{
    HeldClose held(dialog);
    return dialog.exec();
}

} // namespace bitloom
