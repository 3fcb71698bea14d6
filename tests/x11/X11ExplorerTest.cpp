// The dump explorer on the sample dump under real keys and clicks: xdotool
// presses the main window's key, clicks the strip and the canvas, and types
// the explorer's keys, as a user's keyboard and mouse would.

#include "explorer/ExplorerView.h"
#include "gui/explorer/ExplorerFixture.h"
#include "x11/Xdotool.h"

#include <QProcess>

namespace {

void ClickAt(QPoint global)
{
    Xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// The explorer's key for a command, as xdotool names it.
QString XKey(bitloom::ExplorerCommand command)
{
    for (const bitloom::ExplorerKey& key : bitloom::ExplorerKeyTable())
        if (key.command == command) {
            QString text = QString::fromUtf8(key.key.data(), static_cast<qsizetype>(key.key.size()));
            // A letter key's own keysym is the small letter; the capital one would add Shift.
            if (text.size() == 1 && text.front().isLetter())
                return text.toLower();
            text.replace(QStringLiteral("PgDown"), QStringLiteral("Next"))
                .replace(QStringLiteral("PgUp"), QStringLiteral("Prior"));
            return text.replace(QStringLiteral("Ctrl"), QStringLiteral("ctrl"))
                .replace(QStringLiteral("Shift"), QStringLiteral("shift"))
                .replace(QStringLiteral("Alt"), QStringLiteral("alt"));
        }
    return {};
}

} // namespace

class X11ExplorerTest : public ExplorerTest {};

TEST_F(X11ExplorerTest, KeysAndClicksOnTheSampleDump)
{
    QProcess make;
    make.start(QStringLiteral(BITLOOM_MKSAMPLE), {bitloom::ToQString(dir.Path())});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0);
    OpenDump(dir / "sample.bin");
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();

    // F3 on the main window opens the explorer on its place.
    Xdotool({"key", "F3"});
    ASSERT_TRUE(Until([&] { return explorer().isVisible() && explorer().isActiveWindow(); }, 5000));
    EXPECT_EQ(view().place, (bitloom::DumpPlace{0, 0}));

    // A click on the strip half way down goes half way into the dump.
    ASSERT_TRUE(Until([&] { return strip().height() > 100; }, 3000));
    ClickAt(strip().mapToGlobal(QPoint(8, strip().height() / 2)));
    ASSERT_TRUE(Until([&] { return view().place.byte > 0; }, 3000));
    const auto size = static_cast<double>(dumpSize());
    EXPECT_NEAR(static_cast<double>(view().place.byte), size / 2, size / strip().height() + 1);

    // The sunset: typed into the offset box, the format and width by keys.
    ClickAt(offsetBox().mapToGlobal(offsetBox().rect().center()));
    ASSERT_TRUE(Until([&] { return offsetBox().hasFocus(); }, 3000));
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "44000"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(Until([&] { return view().place.byte == 0x44000; }, 3000));
    ASSERT_TRUE(Until([&] { return canvas().hasFocus(); }, 3000));
    bitloom::ExplorerView v = view();
    v.format = "rgb565be"; // one bit order away from the sunset's
    v.width = 31;
    setView(v);
    Xdotool({"key", XKey(bitloom::ExplorerCommand::flipBitOrder)});
    ASSERT_TRUE(Until([&] { return view().format == "rgb565le"; }, 3000));
    Xdotool({"key", XKey(bitloom::ExplorerCommand::widthPlus)});
    ASSERT_TRUE(Until([&] { return view().width == 32; }, 3000));
    // The sunset: a blue sky at the top, warm at the horizon, a yellow sun, green grass.
    const QImage& picture = canvas().Picture();
    EXPECT_GT(qBlue(picture.pixel(0, 0)), qRed(picture.pixel(0, 0)));
    EXPECT_GT(qRed(picture.pixel(0, 16)), qBlue(picture.pixel(0, 16)));
    EXPECT_EQ(picture.pixel(20, 10), qRgb(255, 255, 0));
    EXPECT_GT(qGreen(picture.pixel(5, 20)), 100);
    EXPECT_EQ(qRed(picture.pixel(5, 20)), 0);

    // A click on the canvas makes that pixel the current place: row 2, column 3.
    const int zoom = view().zoom;
    ClickAt(canvas().mapToGlobal(QPoint(3 * zoom + zoom / 2, 2 * zoom + zoom / 2)));
    ASSERT_TRUE(Until([&] { return view().place.byte != 0x44000; }, 3000));
    EXPECT_EQ(view().place.byte, 0x44000 + (2 * 32 + 3) * 2);
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}
