/*
 * Shows a picture that the window draws on demand, scaled by a whole-number zoom, and turns
 * pointer and wheel input into pixel positions and notch counts. SetPicture stores the size, zoom
 * and drawing function and asks for a repaint. paintEvent then has draw_ fill band_ band by band,
 * reusing it between paints, and copies each band to the screen. Mouse events go through PixelAt.
 */
#include "gui/explorer/ExplorerCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace bitloom {

namespace {

constexpr int WheelNotch = 120;

// The bytes of a band: well inside a core's cache with the bytes it is drawn from.
constexpr int BandBytes = 256 * 1024;

// The rows of a band of pictures width pixels wide: a multiple of 8, since the
// page formats keep 8 rows in a byte.
int BandRows(int width)
{
    // This is the number of rows that fit BandBytes at 4 bytes a pixel, rounded down to a multiple
    // of 8 and at least 8. Width 1000 gives 262144 / 4000 = 65, so 64 rows; width 40000 gives 8.
    return std::max(8, BandBytes / (4 * std::max(1, width)) / 8 * 8);
}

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

void ExplorerCanvas::SetPicture(QSize size, int zoom, DrawRows draw)
{
    // A non-empty size_ always comes with a drawing function, so Picture and paintEvent call draw_
    // without checking it.
    size_ = draw && !size.isEmpty() ? size : QSize();
    draw_ = std::move(draw);
    zoom_ = std::max(1, zoom);
    update();
}

QImage ExplorerCanvas::Picture() const
{
    if (size_.isEmpty())
        return {};
    QImage picture(size_, QImage::Format_RGB32);
    draw_(0, size_.height(), picture);
    return picture;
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

void ExplorerCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect shown(0, 0, size_.width() * zoom_, size_.height() * zoom_);
    const QColor background = palette().color(QPalette::Window);
    // Only what the picture leaves uncovered gets the background.
    if (shown.width() < width())
        painter.fillRect(QRect(shown.width(), 0, width() - shown.width(), height()), background);
    if (shown.height() < height())
        painter.fillRect(QRect(0, shown.height(), std::min(width(), shown.width()), height() - shown.height()),
                         background);
    if (!size_.isEmpty()) {
        // Without smoothing a scaled image is drawn by pixel replication.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const int bandRows = BandRows(size_.width());
        if (band_.width() != size_.width() || band_.height() != bandRows)
            band_ = QImage(size_.width(), bandRows, QImage::Format_RGB32);
        const QRect dirty = event->rect();
        for (int first = 0; first < size_.height(); first += bandRows) {
            const int rows = std::min(bandRows, size_.height() - first);
            const QRect target(0, first * zoom_, size_.width() * zoom_, rows * zoom_);
            // Bands outside the area being repainted are skipped before draw_ is called, so a
            // small repaint draws only the bands it touches.
            if (!target.intersects(dirty))
                continue;
            draw_(first, rows, band_);
            // The source takes only the rows just drawn. In a short last band, the rows below are
            // left over from the previous band.
            const QRect source(0, 0, size_.width(), rows);
            if (zoom_ == 1)
                painter.drawImage(target.topLeft(), band_, source);
            else
                painter.drawImage(target, band_, source);
        }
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
    // Negative points are rejected before dividing, because integer division truncates towards
    // zero: x = -3 at zoom 4 would give column 0.
    if (point.x() < 0 || point.y() < 0)
        return false;
    column = point.x() / zoom_;
    row = point.y() / zoom_;
    return column < size_.width() && row < size_.height();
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
    // Angles add up across events, so small steps still make whole notches. The sign is flipped: a
    // delta of -240 gives 2 notches, and three deltas of 50 give -1 and keep 30.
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
