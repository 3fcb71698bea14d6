// The preview drawn straight into Qt's pixels, the enlarged view written into
// whatever it is painted on, and the group box that repaints its inside alone:
// each must show exactly what the plain way of drawing it shows.

#include "gui/main/GroupBox.h"
#include "gui/main/ImageView.h"
#include "gui/main/PreviewImage.h"

#include "support/RandomBytes.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace bitloom;

namespace {

constexpr ColourValue Background = 0x123456;

QImage RandomPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return picture;
}

// The picture enlarged by whole factors, one pixel at a time.
QImage Replicated(const QImage& picture, int across, int down)
{
    QImage out(picture.width() * across, picture.height() * down, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, picture.pixel(x / across, y / down));
    return out;
}

} // namespace

TEST(PreviewImage, HoldsTheDecodedPreviewInQtColours)
{
    struct Case {
        std::int32_t mode;
        std::int32_t rowBits;
        std::int32_t pictureBits;
        std::int32_t rowCount;
        std::size_t windowBytes;
    };
    const Case cases[] = {
        {1, 128, 128, 185, 2960},  // the widest mono picture
        {2, 256, 256, 185, 5920},  // the widest two-bit pictures
        {3, 256, 200, 185, 5920},  // with a grey margin
        {2, 64, 40, 30, 100},      // a margin, and rows past the window's end
        {1, 13, 9, 40, 65},        // rows that do not start on a byte
        {2, 14, 14, 40, 70},       // two-bit rows that do not start on a byte
        {1, 0, 0, 0, 4},           // no width: one byte along the first row
        {2, 1, 1, 9, 4},           // narrower than a pixel
        {1, 300, 300, 250, 10000}, // beyond the preview both ways
        {3, -8, 4, 3, 16},         // a negative width
        {2, 256, 256, -3, 64},     // a negative height
        {7, 128, 128, 185, 2960},  // no such mode: background alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.rowBits << " x " << c.rowCount);
        const std::vector<std::uint8_t> window = RandomBytes(c.windowBytes, 9);
        const DecodeInput input{c.mode, c.rowBits, c.pictureBits, c.rowCount, window};
        Preview expected;
        DecodePreview(input, Background, expected);
        const QImage image = PreviewImage(input, Background);
        ASSERT_EQ(image.size(), QSize(PreviewWidth, PreviewHeight));
        int wrong = 0;
        for (int y = 0; y < PreviewHeight; ++y)
            for (int x = 0; x < PreviewWidth; ++x)
                wrong += image.pixel(x, y) != ToQRgb(expected.At(x, y)) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(EnlargeInto, RepeatsEachPixelAndWritesOverTheImageItWasGiven)
{
    const QImage picture = RandomPicture(16, 10);
    QImage into;
    EnlargeInto(picture, {48, 30}, into);
    EXPECT_EQ(into, Replicated(picture, 3, 3));
    const uchar* const first = into.constBits();
    EnlargeInto(picture.mirrored(), {48, 30}, into);
    EXPECT_EQ(into, Replicated(picture.mirrored(), 3, 3));
    EXPECT_EQ(into.constBits(), first) << "the same pixels written over";

    EnlargeInto(picture, {32, 40}, into);
    EXPECT_EQ(into, Replicated(picture, 2, 4));
    EnlargeInto(picture, {20, 15}, into); // no whole factor: the nearest pixel
    EXPECT_EQ(into.size(), QSize(20, 15));
    EnlargeInto(QImage(), {20, 15}, into);
    EXPECT_TRUE(into.isNull());
}

TEST(ImageView, StretchedPictureLooksTheSameOnEveryKindOfPaintDevice)
{
    const QImage picture = RandomPicture(128, 185);
    const QImage expected = Replicated(picture, 3, 3);
    QWidget window;
    window.setFixedSize(400, 570);
    auto* view = new ImageView(&window);
    view->setGeometry(7, 9, 384, 555);
    view->SetStretch(true);
    view->SetPicture(picture);
    EXPECT_TRUE(view->testAttribute(Qt::WA_OpaquePaintEvent)) << "nothing beneath needs painting";

    // Onto an image, at an offset, a part whose edges cut enlarged pixels.
    QImage image(420, 600, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRect part(5, 7, 200, 301);
    view->render(&image, QPoint(11, 13), QRegion(part)); // the part's corner at (11, 13)
    EXPECT_EQ(image.copy(QRect(QPoint(11, 13), part.size())), expected.copy(part));
    EXPECT_EQ(image.pixel(10, 12), qRgb(0, 0, 0)) << "nothing outside the part";

    // Onto a pixmap.
    EXPECT_EQ(view->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);

    // Onto a device with no pixels of its own: a recording played back.
    QPicture recording;
    view->render(&recording);
    QImage played(384, 555, QImage::Format_RGB32);
    played.fill(Qt::black);
    QPainter player(&played);
    player.drawPicture(0, 0, recording);
    player.end();
    EXPECT_EQ(played, expected);

    // Into the window on screen.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
    EXPECT_EQ(shown.copy(7, 9, 384, 555).convertToFormat(QImage::Format_RGB32), expected);
}

TEST(ImageView, LetsWhatLiesBeneathShowWhereItsPictureDoesNot)
{
    ImageView view;
    view.resize(50, 50);
    EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent)) << "no picture";
    view.SetPicture(RandomPicture(20, 20));
    EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent)) << "a smaller picture, unstretched";
    view.SetStretch(true);
    EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));

    // A picture with transparency is laid over what lies beneath, enlarged or not.
    QWidget window;
    window.resize(60, 60);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::red));
    auto* over = new ImageView(&window);
    over->setGeometry(0, 0, 40, 40);
    over->SetStretch(true);
    QImage halfBlue(20, 20, QImage::Format_ARGB32);
    halfBlue.fill(qRgba(0, 0, 255, 128));
    over->SetPicture(halfBlue);
    EXPECT_FALSE(over->testAttribute(Qt::WA_OpaquePaintEvent));
    QImage shown(window.size(), QImage::Format_RGB32);
    window.render(&shown);
    const QRgb blended = shown.pixel(30, 30);
    EXPECT_GT(qRed(blended), 100);
    EXPECT_GT(qBlue(blended), 100);
}

TEST(GroupBox, InsidePaintedAloneLooksAsWhenTheWholeBoxIsPainted)
{
    QWidget window;
    window.resize(200, 150);
    auto* box = new GroupBox(&window);
    box->setTitle(QStringLiteral("Просмотр"));
    box->setGeometry(5, 5, 180, 130);

    QImage whole(window.size(), QImage::Format_RGB32);
    window.render(&whole);
    const QRect inside(40, 60, 60, 20);
    QImage part(window.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    window.render(&part, inside.topLeft(), QRegion(inside));
    EXPECT_EQ(part.copy(inside), whole.copy(inside));
    const QRect acrossTitle(0, 0, 120, 30);
    window.render(&part, acrossTitle.topLeft(), QRegion(acrossTitle));
    EXPECT_EQ(part.copy(acrossTitle), whole.copy(acrossTitle));
}
