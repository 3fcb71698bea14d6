#include "viewer/GroupBox.h"

#include <QPaintEvent>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace bitloom {

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

void GroupBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (title_.isNull()) {
        title_ = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        frame_ = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    }
    if (isCheckable() || event->region().intersects(title_)) {
        QStylePainter painter(this);
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        return;
    }
    // The frame alone, as the styles draw it for the whole box.
    QStyleOptionFrame frame;
    frame.QStyleOption::operator=(option);
    frame.features = option.features;
    frame.lineWidth = option.lineWidth;
    frame.midLineWidth = option.midLineWidth;
    frame.rect = frame_;
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
}

void GroupBox::resizeEvent(QResizeEvent* event)
{
    Forget();
    QGroupBox::resizeEvent(event);
}

void GroupBox::changeEvent(QEvent* event)
{
    // The frame and the title follow the font, the style, the palette and the
    // enabled state. A new title text repaints the whole box, title and all.
    Forget();
    QGroupBox::changeEvent(event);
}

void GroupBox::Forget()
{
    title_ = QRect();
    frame_ = QRect();
}

} // namespace bitloom
