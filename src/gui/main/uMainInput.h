#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPoint>
#include <QString>

class TForm1;
class QAbstractButton;
class QWidget;

namespace bitloom {
class ErrorReporter;
}

// What the main window offers beyond its menus and buttons, and nothing of it
// when unused: keys and the wheel that press the step buttons, the address under
// the pointer over the enlarged view, and a dump opened by name (from the
// command line) or dropped onto the window, as if chosen in the open dialog.
class MainWindowInput final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindowInput)

public:
    MainWindowInput(TForm1& form, bitloom::ErrorReporter& errors);

    // Opens path as "Выбрать файл с fullFlash" does with path chosen, once the
    // window's first activation has run (at once if it has).
    void OpenWhenActivated(const QString& path);
    // The window's first activation has run.
    void FirstActivationDone();

    // The tool tip at a point of the enlarged view; empty where nothing of the
    // window is drawn.
    QString AddressAt(QPoint point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddKey(QKeyCombination key, QAbstractButton* button, const QString& hint);
    void Press(QAbstractButton* button) const;
    bool Wheel(class QWheelEvent* event);
    bool Drag(class QDropEvent* event, bool drop, bool window);
    void Open(const QString& path);

    TForm1& form_;
    bitloom::ErrorReporter& errors_;
    QWidget* view_; // the enlarged view
    bool activated_ = false;
    QString pending_;
    int wheelAngle_ = 0;
};
