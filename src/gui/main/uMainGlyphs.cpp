#include "gui/main/uMainGlyphs.h"

#include "gui/main/PreviewImage.h"
#include "viewer/Palette.h"
#include "viewer/PixelFormat.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <optional>

using namespace bitloom;

namespace {

QColor Colour(ColourValue value)
{
    return QColor(ToQRgb(value));
}

} // namespace

QIcon ColourModeGlyph(int colorMode)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    const auto drawCells = [&p](const std::array<ColourValue, 4>& palette) {
        const QRect cells[4] = {{1, 1, 7, 7}, {8, 1, 7, 7}, {1, 8, 7, 7}, {8, 8, 7, 7}};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(Colour(palette[static_cast<std::size_t>(i)]));
            p.drawRect(cells[i]);
        }
    };
    // A mode without a format has no button: its glyph is the frame alone.
    const std::optional<PixelFormat> format = FormatOfColourMode(colorMode);
    if (format) {
        switch (format->palette) {
        case PaletteKind::mono:
            p.setBrush(Qt::white);
            p.drawRect(1, 1, 7, 14);
            p.setBrush(Qt::black);
            p.drawRect(8, 1, 7, 14);
            break;
        case PaletteKind::fourColours: drawCells(FourColourPalette); break;
        // The glyph has always drawn its darkest grey lighter than the
        // palette's black.
        case PaletteKind::greyScale: drawCells({0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040}); break;
        case PaletteKind::none:
        case PaletteKind::greyRamp:
        case PaletteKind::colours16:
        case PaletteKind::colours256: break;
        }
    }
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::NoBrush);
    p.drawRect(1, 1, 14, 14);
    return QIcon(pixmap);
}

QPixmap BentArrowPicture()
{
    // From the image-width box on the left, right and down to the picture-width box.
    QPixmap pixmap(23, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    QPainterPath path;
    path.moveTo(1, 6);
    path.lineTo(14, 6);
    path.lineTo(14, 28);
    path.lineTo(3, 28);
    p.drawPath(path);
    p.setBrush(QColor(0, 0, 128));
    p.drawPolygon(QPolygonF({QPointF(1, 28), QPointF(6, 24), QPointF(6, 32)}));
    return pixmap;
}

QImage ProgramIconImage(int size)
{
    // A magnifier over a grid of pixels: pictures found in raw bytes. Drawn on
    // a 16-unit grid, so every size shows the same picture.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const double u = size / 16.0;
    const ColourValue cells[4] = {FourColourPalette[1], FourColourPalette[2], FourColourPalette[3], Black};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.fillRect(QRectF((1 + 2.5 * x) * u, (1 + 2.5 * y) * u, 2.2 * u, 2.2 * u),
                       (x + y) % 2 == 0 ? Colour(cells[(x + y * 2) % 4]) : QColor(Qt::white));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Colour(MarginColour), 1.6 * u));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9.5 * u, 9.5 * u), 3.6 * u, 3.6 * u);
    p.setPen(QPen(QColor(90, 60, 20), 2.0 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.2 * u, 12.2 * u), QPointF(15 * u, 15 * u));
    return image;
}

namespace {

// The program's icon drawn at the size it is asked for, when it is asked for:
// a window under a desktop asks for a few sizes once, and one that is never
// shown asks for none.
class ProgramIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawImage(rect, ProgramIconImage(std::min(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(ProgramIconImage(std::min(size.width(), size.height())));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : ProgramIconSizes)
            sizes.append({size, size});
        return sizes;
    }
    QString key() const override { return QStringLiteral("ProgramIconEngine"); }
    QIconEngine* clone() const override { return new ProgramIconEngine; }
};

} // namespace

QIcon ProgramIcon()
{
    return QIcon(new ProgramIconEngine);
}
