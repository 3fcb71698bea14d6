// The scanner's pop-up menu driven by real pointer and key events on an X
// server: xdotool moves the pointer and clicks, as a user's mouse would.

#include "gui/main/MainWindowFixture.h"
#include "x11/Xdotool.h"

#include <QMenu>

namespace {

// Moves the pointer to a screen point, then clicks the X button given: 1 is the left button, 3 the
// right.
void ClickAt(QPoint global, int button)
{
    Xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", QString::number(button)});
}

} // namespace

class X11PopupTest : public MainWindowTest {};

TEST_F(X11PopupTest, APopUpReopenedAtOnceObeysEveryChoice)
{
    WriteBytes(dir / "ff.bin", CountingBytes(1 << 20));
    OpenDump(dir / "ff.bin");
    ASSERT_TRUE(rec.errors.isEmpty());
    scan() = bitloom::ScanSettings{0, 0x80000, "008", 1, 0, 150, 3};
    // The loop relies on triggering n6 leaving timer1 running.
    n6().trigger();
    ASSERT_TRUE(timer1().Enabled());

    QMenu& popup = popupMenu1();
    const QPoint spot = ui().Image1->mapToGlobal(QPoint(60, 60));
    // Pause and continue both click n5aa, so the same entry must turn timer1 off and then on
    // again; stop clicks n6, whose text should then read "Старт".
    for (const char* choice : {"pause", "continue", "stop"}) {
        SCOPED_TRACE(choice);
        ClickAt(spot, 3);
        ASSERT_TRUE(Until([&] { return popup.isVisible(); }));
        Xdotool({"key", "Escape"});
        ASSERT_TRUE(Until([&] { return !popup.isVisible(); }));
        // Reopening straight after Escape is the case under test.
        ClickAt(spot, 3); // again at once
        ASSERT_TRUE(Until([&] { return popup.isVisible(); }));
        QTest::qWait(100);
        QAction* entry = std::string_view(choice) == "stop" ? &n6() : &n5aa();
        // actionGeometry is in the menu's own coordinates, so mapToGlobal gives the screen point
        // xdotool needs.
        ClickAt(popup.mapToGlobal(popup.actionGeometry(entry).center()), 1);
        ASSERT_TRUE(Until([&] { return !popup.isVisible(); }));
        QTest::qWait(50);
        if (std::string_view(choice) == "pause")
            EXPECT_FALSE(timer1().Enabled());
        else if (std::string_view(choice) == "continue")
            EXPECT_TRUE(timer1().Enabled());
        else
            EXPECT_EQ(n6().text(), "Старт");
    }
}
