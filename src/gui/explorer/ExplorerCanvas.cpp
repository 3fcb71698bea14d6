#include "gui/explorer/ExplorerCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace bitloom {

namespace {

constexpr int WheelNotch = 120;

} // namespace

ExplorerCanvas::ExplorerCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Canvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Every pixel is painted each time: nothing behind it needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
}

void ExplorerCanvas::SetPicture(QImage picture, int zoom)
{
    picture_ = std::move(picture);
    zoom_ = std::max(1, zoom);
    update();
}

int ExplorerCanvas::ColumnsFor(int zoom) const
{
    return std::max(1, width() / std::max(1, zoom));
}

int ExplorerCanvas::RowsFor(int zoom) const
{
    return std::max(1, height() / std::max(1, zoom));
}

void ExplorerCanvas::SetNotice(const QString& text)
{
    if (notice_ == text)
        return;
    notice_ = text;
    update();
}

void ExplorerCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect shown(0, 0, picture_.width() * zoom_, picture_.height() * zoom_);
    const QColor background = palette().color(QPalette::Window);
    // Only what the picture leaves uncovered gets the background.
    if (shown.width() < width())
        painter.fillRect(QRect(shown.width(), 0, width() - shown.width(), height()), background);
    if (shown.height() < height())
        painter.fillRect(QRect(0, shown.height(), std::min(width(), shown.width()), height() - shown.height()),
                         background);
    if (!picture_.isNull()) {
        // Without smoothing a scaled image is drawn by pixel replication.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (zoom_ == 1)
            painter.drawImage(QPoint(0, 0), picture_);
        else
            painter.drawImage(shown, picture_);
        if (zoom_ >= GridZoom) {
            painter.setPen(QColor(128, 128, 128, 90));
            for (int x = zoom_; x < std::min(shown.width(), width()); x += zoom_)
                painter.drawLine(x, 0, x, std::min(shown.height(), height()) - 1);
            for (int y = zoom_; y < std::min(shown.height(), height()); y += zoom_)
                painter.drawLine(0, y, std::min(shown.width(), width()) - 1, y);
        }
    }
    if (!notice_.isEmpty()) {
        const QRect box = rect().adjusted(16, 16, -16, -16);
        QRect text = painter.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, notice_).adjusted(-10, -8, 10, 8);
        painter.fillRect(text, QColor(255, 255, 225, 235));
        painter.setPen(QColor(60, 60, 60));
        painter.drawRect(text.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, notice_);
    }
}

bool ExplorerCanvas::PixelAt(QPoint point, int& column, int& row) const
{
    if (point.x() < 0 || point.y() < 0)
        return false;
    column = point.x() / zoom_;
    row = point.y() / zoom_;
    return column < picture_.width() && row < picture_.height();
}

void ExplorerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    int column = 0;
    int row = 0;
    if (PixelAt(event->position().toPoint(), column, row))
        emit PointerAt(column, row);
    else
        emit PointerLeft();
}

void ExplorerCanvas::mousePressEvent(QMouseEvent* event)
{
    int column = 0;
    int row = 0;
    if (event->button() == Qt::LeftButton && PixelAt(event->position().toPoint(), column, row))
        emit Clicked(column, row);
    QWidget::mousePressEvent(event);
}

void ExplorerCanvas::leaveEvent(QEvent* event)
{
    emit PointerLeft();
    QWidget::leaveEvent(event);
}

void ExplorerCanvas::wheelEvent(QWheelEvent* event)
{
    event->accept();
    wheelAngle_ += event->angleDelta().y();
    int notches = 0;
    while (wheelAngle_ <= -WheelNotch) {
        wheelAngle_ += WheelNotch;
        ++notches;
    }
    while (wheelAngle_ >= WheelNotch) {
        wheelAngle_ -= WheelNotch;
        --notches;
    }
    if (notches != 0)
        emit Scrolled(notches);
}

void ExplorerCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit Resized();
}

} // namespace bitloom
