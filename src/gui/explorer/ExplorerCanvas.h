#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace bitloom {

// The explorer's picture: its rows shown from the top left corner, each pixel
// repeated zoom times in both directions (never smoothed), with a grid between
// the pixels where they are large enough to count. It says which pixel the
// pointer is over and which one is clicked; what a pixel means is the
// window's business.
//
// The canvas keeps no picture: each paint has the window draw the rows it
// needs a band at a time into one small image, which it paints while the
// band is still in the processor's cache. Drawing a whole screen first and
// painting it after moved every pixel through memory twice more.
class ExplorerCanvas final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExplorerCanvas)

public:
    // The zoom from which the grid is drawn.
    static constexpr int GridZoom = 4;

    explicit ExplorerCanvas(QWidget* parent = nullptr);

    // Draws rows [firstRow, firstRow + rows) of the picture into the top rows
    // of band (QImage::Format_RGB32, as wide as the picture, rows or more
    // high). firstRow is a multiple of 8.
    using DrawRows = std::function<void(int firstRow, int rows, QImage& band)>;

    // The picture to show: size pixels drawn by draw. An empty size shows none.
    void SetPicture(QSize size, int zoom, DrawRows draw);
    // The whole picture, drawn now.
    QImage Picture() const;
    QSize PictureSize() const { return size_; }
    int Zoom() const { return zoom_; }

    // The whole pixels the canvas shows at a zoom, across and down.
    int ColumnsFor(int zoom) const;
    int RowsFor(int zoom) const;

    // The text over the picture (a missing dump, a vanished one); empty: none.
    void SetNotice(const QString& text);
    const QString& Notice() const { return notice_; }

signals:
    void PointerAt(int column, int row);
    void PointerLeft();
    void Clicked(int column, int row);
    // Wheel notches, positive towards the user (down the dump).
    void Scrolled(int notches);
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool PixelAt(QPoint point, int& column, int& row) const;

    QSize size_;
    DrawRows draw_;
    QImage band_;
    int zoom_ = 1;
    QString notice_;
    int wheelAngle_ = 0;
};

} // namespace bitloom
