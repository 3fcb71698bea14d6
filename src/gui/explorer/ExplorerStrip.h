#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

namespace bitloom {

// The whole dump top to bottom in a narrow column: one coloured line per
// block of bytes, stretched over the strip's height, the catalogue's pictures
// marked on its right edge, the part the canvas shows framed. A click or a
// drag says which part of the dump it points at, as a fraction of it.
class ExplorerStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExplorerStrip)

public:
    // A stretch of the dump as fractions of its size, [from, to).
    struct Span {
        double from = 0;
        double to = 0;
    };

    // A line's colours: what its bytes hold, and how much they look like a
    // picture; an invalid colour where that is not known yet.
    struct Line {
        QColor kind;
        QColor score;
    };

    explicit ExplorerStrip(QWidget* parent = nullptr);

    // The lines, top to bottom.
    void SetLines(std::vector<Line> lines);
    const std::vector<Line>& Lines() const { return lines_; }
    void SetMarks(std::vector<Span> marks);
    const std::vector<Span>& Marks() const { return marks_; }
    void SetCurrent(Span current);

    // The y coordinate of the middle of the part at fraction, for tests and tools.
    int YOf(double fraction) const;

    QSize sizeHint() const override { return {44, 400}; }

signals:
    void Chosen(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Choose(int y);

    std::vector<Line> lines_;
    std::vector<Span> marks_;
    Span current_;
};

} // namespace bitloom
