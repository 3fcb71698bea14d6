#include "gui/main/GroupBox.h"

#include <QPaintEvent>
#include <QPainter>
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
    QPainter painter(this);
    const QRect area = event->region().boundingRect();
    if (area.width() * area.height() > SmallArea) {
        style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, this);
        return;
    }
    // A small area repainted again and again, as beneath the address label
    // at every step: its part of the frame is drawn once and kept.
    if (area != smallArea_ || small_.isNull()) {
        const qreal ratio = devicePixelRatio();
        small_ = QPixmap(area.size() * ratio);
        small_.setDevicePixelRatio(ratio);
        small_.fill(Qt::transparent);
        QPainter onSmall(&small_);
        onSmall.translate(-area.topLeft());
        style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &onSmall, this);
        smallArea_ = area;
    }
    painter.drawPixmap(area.topLeft(), small_);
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
    small_ = QPixmap();
}

} // namespace bitloom
