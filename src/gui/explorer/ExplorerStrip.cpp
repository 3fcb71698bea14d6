/*
 * Draws a narrow vertical map of the whole dump and turns clicks and drags on it into a position
 * from 0 to 1. From left to right it has a kind colour per line, a 10 px score column and a 6 px
 * marks column, with a frame over the current span. Span ends are fractions of the strip's height.
 */
#include "gui/explorer/ExplorerStrip.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bitloom {

namespace {

constexpr int MarkWidth = 6;
constexpr int ScoreWidth = 10;

} // namespace

ExplorerStrip::ExplorerStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Strip"));
    setFixedWidth(sizeHint().width());
    setMinimumHeight(64);
    setCursor(Qt::PointingHandCursor);
    setToolTip(
        QStringLiteral("Весь дамп сверху вниз: серый — 00, белый — FF, зелёный — текст, синий — данные, "
                       "красный — шум; рядом: чем ярче, тем больше похоже на картинку; справа — картинки каталога. "
                       "Щелчок или протяжка переходит туда."));
}

void ExplorerStrip::SetLines(std::vector<Line> lines)
{
    lines_ = std::move(lines);
    update();
}

void ExplorerStrip::SetMarks(std::vector<Span> marks)
{
    marks_ = std::move(marks);
    update();
}

void ExplorerStrip::SetCurrent(Span current)
{
    current_ = current;
    update();
}

int ExplorerStrip::YOf(double fraction) const
{
    // A fraction maps to a pixel row inside the strip: 0.5 of 200 px is row 100, and 1.0 is row
    // 199.
    return std::clamp(static_cast<int>(fraction * height()), 0, std::max(0, height() - 1));
}

void ExplorerStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int h = height();
    const int w = width() - MarkWidth - ScoreWidth;
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!lines_.empty()) {
        const auto count = static_cast<double>(lines_.size());
        // Each pixel row shows the line at its middle, so a strip shorter than
        // the lines skips some rather than blending them.
        for (int y = 0; y < h; ++y) {
            const auto line = std::min(lines_.size() - 1, static_cast<std::size_t>((y + 0.5) * count / std::max(1, h)));
            const Line& colours = lines_[line];
            if (colours.kind.isValid())
                painter.fillRect(QRect(0, y, w, 1), colours.kind);
            if (colours.score.isValid())
                painter.fillRect(QRect(w, y, ScoreWidth, 1), colours.score);
        }
    }
    const int marks = w + ScoreWidth;
    painter.fillRect(QRect(marks, 0, MarkWidth, h), palette().color(QPalette::Base));
    for (const Span& mark : marks_) {
        const int top = static_cast<int>(std::floor(mark.from * h));
        // Each mark is at least 1 px tall, however short its span.
        const int bottom = std::max(top + 1, static_cast<int>(std::ceil(mark.to * h)));
        painter.fillRect(QRect(marks, top, MarkWidth, bottom - top), QColor(200, 0, 200));
    }
    const int top = std::clamp(static_cast<int>(std::floor(current_.from * h)), 0, h - 1);
    // The frame is at least 2 px tall, so even a tiny current span stays visible.
    const int bottom = std::clamp(static_cast<int>(std::ceil(current_.to * h)), top + 2, h);
    painter.setPen(QPen(QColor(255, 80, 0), 2));
    painter.drawRect(QRect(1, top, width() - 2, bottom - top).adjusted(0, 0, -1, -1));
}

void ExplorerStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Choose(event->position().toPoint().y());
}

void ExplorerStrip::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) != 0)
        Choose(event->position().toPoint().y());
}

void ExplorerStrip::Choose(int y)
{
    if (height() <= 0)
        return;
    // Clamping means dragging above or below the strip chooses its top or bottom.
    emit Chosen(std::clamp(static_cast<double>(y) / height(), 0.0, 1.0));
}

} // namespace bitloom
