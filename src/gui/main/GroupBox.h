#pragma once

#include <QGroupBox>
#include <QPixmap>

namespace bitloom {

// A group box that draws only its frame when its title is not repainted, and
// keeps the frame of a small area repainted again and again. The address
// label sits in one and shows the box through it, so every step through a
// dump repaints the box beneath the label; the style would measure the title
// three times, draw it and stretch its frame picture, only for the clip to
// throw nearly all of it away.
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
    // The frame within the last small area repainted alone, over transparency.
    static constexpr int SmallArea = 64 * 64;
    QRect smallArea_;
    QPixmap small_;
};

} // namespace bitloom
