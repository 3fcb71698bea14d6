#pragma once

#include <QGroupBox>

namespace bitloom {

// A group box that draws only its frame when its title is not repainted. The
// address label sits in one and shows the box through it, so every step
// through a dump repaints the box beneath the label; the style would measure
// the title three times and draw it, only for the clip to throw it away.
class GroupBox final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupBox)

public:
    explicit GroupBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Forget();

    // Where the style puts the title and the frame; null until the first paint.
    QRect title_;
    QRect frame_;
};

} // namespace bitloom
