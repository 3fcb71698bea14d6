#include "gui/main/ImageView.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace bitloom {

namespace {

// The whole factors by which size enlarges picture, or nothing.
std::optional<QSize> WholeFactors(const QImage& picture, QSize size)
{
    if (picture.isNull() || picture.depth() != 32)
        return std::nullopt;
    const int across = size.width() / picture.width();
    const int down = size.height() / picture.height();
    if (across < 1 || down < 1 || across * picture.width() != size.width() || down * picture.height() != size.height())
        return std::nullopt;
    return QSize(across, down);
}

// The 32-bit image a painter draws on, when it may be written pixel by pixel
// at a whole offset: what the painter's device maps to what the image holds.
struct WritableTarget {
    QImage* image;
    QPoint offset;
};

std::optional<WritableTarget> WritableTargetOf(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || engine->paintDevice() == nullptr ||
        engine->paintDevice()->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    const QPoint offset(qRound(transform.dx()), qRound(transform.dy()));
    if (image->devicePixelRatio() != 1.0 || transform.type() > QTransform::TxTranslate ||
        QPointF(offset) != QPointF(transform.dx(), transform.dy()))
        return std::nullopt;
    return WritableTarget{image, offset};
}

// Writes the part of picture enlarged by factors that lies in area, into lines
// that hold area's rows at the given line distance, area's left at x = 0.
void WriteEnlarged(const QImage& picture, QSize factors, const QRect& area, uchar* first, qsizetype lineBytes)
{
    const auto rowBytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
    for (int y = area.top(); y <= area.bottom(); ++y, first += lineBytes) {
        if (y > area.top() && y % factors.height() != 0) {
            std::memcpy(first, first - lineBytes, rowBytes); // the same picture row again
            continue;
        }
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y / factors.height()));
        auto* to = reinterpret_cast<QRgb*>(first);
        int source = area.left() / factors.width();
        int repeat = area.left() % factors.width();
        int x = 0;
        if (factors.width() == 3 && repeat == 0) { // the preview's: four pixels at a time, which compilers vectorise
            for (; x + 12 <= area.width(); x += 12, source += 4) {
                const QRgb a = from[source];
                const QRgb b = from[source + 1];
                const QRgb c = from[source + 2];
                const QRgb d = from[source + 3];
                const QRgb twelve[12] = {a, a, a, b, b, b, c, c, c, d, d, d};
                std::memcpy(to + x, twelve, sizeof twelve);
            }
        }
        for (; x < area.width(); ++x) {
            to[x] = from[source];
            if (++repeat == factors.width()) {
                repeat = 0;
                ++source;
            }
        }
    }
}

} // namespace

void EnlargeInto(const QImage& picture, QSize size, QImage& into)
{
    const std::optional<QSize> factors = WholeFactors(picture, size);
    if (!factors) {
        into = picture.isNull() || size.isEmpty() ? picture
                                                  : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return;
    }
    if (into.size() != size || into.format() != picture.format())
        into = QImage(size, picture.format());
    WriteEnlarged(picture, *factors, into.rect(), into.bits(), into.bytesPerLine());
}

ImageView::ImageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ImageView::SetPicture(QImage picture)
{
    picture_ = std::move(picture);
    Changed();
}

void ImageView::SetStretch(bool stretch)
{
    stretch_ = stretch;
    Changed();
}

void ImageView::resizeEvent(QResizeEvent*)
{
    Changed();
}

void ImageView::Changed()
{
    enlargedFresh_ = false;
    // A picture that hides the whole control spares the window from painting
    // what lies beneath it first.
    const QSize shown = stretch_ ? size() : picture_.size();
    const bool covers =
        !picture_.isNull() && !picture_.hasAlphaChannel() && shown.width() >= width() && shown.height() >= height();
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
    update();
}

void ImageView::paintEvent(QPaintEvent* event)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    if (!stretch_ || picture_.size() == size()) {
        painter.drawImage(QPoint(0, 0), picture_);
        return;
    }
    // A scan repaints the enlarged picture at every step. Written straight
    // into the window's image, it is copied once rather than twice; a picture
    // with transparency is laid over what lies beneath instead.
    const std::optional<QSize> factors = WholeFactors(picture_, size());
    if (const std::optional<WritableTarget> target = WritableTargetOf(painter);
        factors && target && !picture_.hasAlphaChannel()) {
        const QRect reachable = target->image->rect().translated(-target->offset) & rect();
        uchar* const bits = target->image->bits();
        const qsizetype lineBytes = target->image->bytesPerLine();
        for (const QRect& part : event->region()) {
            const QRect area = part & reachable;
            if (area.isEmpty())
                continue;
            const QPoint at = area.topLeft() + target->offset;
            WriteEnlarged(picture_, *factors, area, bits + at.y() * lineBytes + at.x() * qsizetype{sizeof(QRgb)},
                          lineBytes);
        }
        return;
    }
    if (!enlargedFresh_) {
        EnlargeInto(picture_, size(), enlarged_);
        enlargedFresh_ = true;
    }
    painter.drawImage(QPoint(0, 0), enlarged_);
}

} // namespace bitloom
