#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace bitloom {

// An image control with an exact-colour picture: shown unscaled from the top
// left corner, or stretched to the control's size by pixel replication (never
// smoothed, so every enlarged pixel keeps its colour).
class ImageView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageView)

public:
    explicit ImageView(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void SetPicture(QImage picture);
    void SetStretch(bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Changed();

    QImage picture_;
    bool stretch_ = false;
    QImage enlarged_; // for painters that cannot be written into directly
    bool enlargedFresh_ = false;
};

// Makes into the picture enlarged to size: each pixel repeated where size is a
// whole multiple of the picture's, the nearest pixel otherwise. An image into
// already holds of that size and format is written over.
void EnlargeInto(const QImage& picture, QSize size, QImage& into);

} // namespace bitloom
