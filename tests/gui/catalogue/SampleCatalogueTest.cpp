// The demo's sample dump and catalogue, made by the demo's own tool, picked
// from both menus as a newcomer would.

#include "catalogue/PictureDescription.h"
#include "gui/catalogue/MenuProbe.h"
#include "platform/IniFile.h"
// g++ 12 sees the queued dialog answer of the recording services as possibly
// uninitialised when it inlines them here; it is not.
#include "gui/main/MainWindowFixture.h"
#include "gui/main/PreviewImage.h"
#include "viewer/Palette.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <QDir>
#include <QProcess>

#include <cstdint>
#include <vector>

using namespace bitloom;

namespace {

class SampleCatalogue : public MainWindowTest {
protected:
    SampleCatalogue()
    {
        // Started without a shell, so that no quoting differs between systems.
        const QString folder = QString::fromStdWString(dir.Path().wstring());
        EXPECT_EQ(QProcess::execute(QStringLiteral(BITLOOM_MKSAMPLE), {folder}), 0);
        OpenDump(dir / "sample.bin");
    }

    // Opens the sections of path below the open menu top and picks caption.
    void Pick(QMenu* top, const QStringList& path, const QString& caption)
    {
        QMenu* level = top;
        for (const QString& name : path) {
            level = Section(level, name);
            ASSERT_NE(level, nullptr) << name.toStdString();
            OpenMenu(level);
        }
        QAction* entry = Entry(level, caption);
        ASSERT_NE(entry, nullptr) << caption.toStdString();
        entry->trigger();
        top->hide();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(SampleCatalogue, PicturesOpenFromBothMenusWithTheirGeometryAndName)
{
    OpenFromMenuBar(ui().N8);
    EXPECT_EQ(Shown(ui().N8), (QStringList{">> В Быстрое", "-", "Анимация", "Другие форматы", "Логотипы", "Цветные"}));
    Pick(ui().N8, {"Логотипы"}, "Улыбка");
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
    EXPECT_EQ(ui().Panel4->text(), "Улыбка");
    EXPECT_EQ(ui().Label2->text(), "010000");
    EXPECT_EQ(ui().Edit1->text(), "64");
    EXPECT_EQ(ui().Edit2->text(), "48");
    EXPECT_TRUE(ui().SpeedButton1->isChecked());
    EXPECT_EQ(PreviewPixel(53, 23), ToQRgb(Black)) << "on the face's outline";
    EXPECT_EQ(PreviewPixel(31, 23), ToQRgb(White)) << "inside the face";

    OpenFromMenuBar(ui().N8);
    Pick(ui().N8, {"Цветные"}, "Флаг (4 цвета)");
    EXPECT_EQ(ui().Label2->text(), "020000");
    EXPECT_TRUE(ui().SpeedButton2->isChecked());
    EXPECT_EQ(PreviewPixel(10, 5), ToQRgb(FourColourPalette[1]));
    EXPECT_EQ(PreviewPixel(10, 30), ToQRgb(FourColourPalette[3]));

    // The animation section becomes the quick menu; its sub-section opens from there.
    OpenFromMenuBar(ui().N8);
    Pick(ui().N8, {"Анимация"}, ">> В Быстрое");
    EXPECT_EQ(ui().Panel6->text(), QDir::toNativeSeparators("/Анимация"));
    OpenFromMenuBar(ui().NLast);
    EXPECT_EQ(Shown(ui().NLast), (QStringList{"Изменить", "-", "Вертушка"}));
    Pick(ui().NLast, {"Вертушка"}, "Кадр 3");
    EXPECT_EQ(ui().Panel4->text(), "Кадр 3");
    EXPECT_EQ(ui().Label2->text(), "040040");
    EXPECT_EQ(ui().Edit1->text(), "16");
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

// The pictures in layouts the main window does not draw: it shows their
// background only and no error, while their descriptions name the layout in
// which the bytes at Offs draw the picture (as bitloom-cli reads them).
TEST_F(SampleCatalogue, PicturesInOtherFormatsShowTheBackgroundAndTheirBytesAreTheNamedFormats)
{
    constexpr Rgba Ink{0, 0, 0, 255}, Paper{255, 255, 255, 255};
    struct Probe {
        int x, y;
        Rgba colour;
    };
    struct Case {
        const char* caption;
        const char* file;
        const char* format;
        std::int32_t offset, width, height;
        std::vector<Probe> probes;
        std::int32_t bytesAt;
        std::vector<std::uint8_t> bytes; // hand-made: what the layout's name promises
    };
    const Case cases[] = {
        {"Закат (RGB565)",
         "sunset.txt",
         "rgb565le",
         0x044000,
         32,
         24,
         {{20, 10, {255, 255, 0, 255}}, {5, 20, {0, 130, 0, 255}}},
         0x044000 + 2 * (10 * 32 + 20),
         {0xE0, 0xFF}}, // the sun's yellow 0xFFE0, low byte first
        {"HELLO WORLD (страницы ЖКИ)",
         "hello.txt",
         "mono-pages",
         0x045000,
         30,
         16,
         {{0, 0, Ink}, {0, 6, Ink}, {0, 7, Paper}, {0, 8, Ink}, {1, 0, Paper}, {2, 3, Ink}},
         0x045000,
         {0x7F, 0x08}}, // the H's left column, bit 0 at the top, then its bar in row 3
        {"Домик (X11, младший бит первым)",
         "house.txt",
         "mono-lsb",
         0x046000,
         24,
         24,
         {{11, 1, Ink}, {12, 1, Ink}, {17, 3, Ink}, {6, 3, Paper}, {9, 19, Ink}},
         0x046000 + 3 * 22,
         {0xF8, 0xFF, 0x1F}}, // the floor from x = 3 to 20, first pixel in bit 0
    };
    const std::vector<std::uint8_t> dump = ReadBytes(dir / "sample.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OpenFromMenuBar(ui().N8);
        Pick(ui().N8, {"Другие форматы"}, QString::fromUtf8(c.caption));
        EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
        EXPECT_EQ(ui().Panel4->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(ui().Label2->text(), QStringLiteral("%1").arg(c.offset, 6, 16, QLatin1Char('0')).toUpper());
        EXPECT_EQ(ui().Edit1->text().toInt(), c.width);
        EXPECT_EQ(ui().Edit2->text().toInt(), c.height);
        EXPECT_FALSE(ui().SpeedButton1->isChecked() || ui().SpeedButton2->isChecked() ||
                     ui().SpeedButton3->isChecked());
        const QRgb background = PreviewPixel(127, 184);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(PreviewPixel(x, y), background) << x << "," << y;

        const IniFile description = IniFile::Load(dir / (std::string("menu/Другие форматы/") + c.file));
        EXPECT_EQ(description.ReadInteger(DescriptionSection, "Bppc", -1), 0);
        EXPECT_EQ(description.ReadString(DescriptionSection, "Format"), c.format);
        const std::optional<PixelFormat> format = FindPixelFormat(c.format);
        ASSERT_TRUE(format.has_value());
        const std::vector<Rgba> pixels =
            DecodePixels(*format, {c.width, c.height, c.width}, DefaultPalette(*format), BytesFrom(dump, c.offset));
        for (const Probe& p : c.probes)
            EXPECT_EQ(pixels[static_cast<std::size_t>(p.y * c.width + p.x)], p.colour) << p.x << "," << p.y;
        EXPECT_EQ(std::vector<std::uint8_t>(dump.begin() + c.bytesAt, dump.begin() + c.bytesAt + std::ssize(c.bytes)),
                  c.bytes);
    }
}
