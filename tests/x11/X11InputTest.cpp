// Keys and the wheel as an X server delivers them: xdotool types and turns the
// wheel, as a user's keyboard and mouse would, with the focus where the window
// really puts it.

#include "gui/main/MainWindowFixture.h"
#include "x11/Xdotool.h"

#include <QApplication>

class X11InputTest : public MainWindowTest {
protected:
    // Waits until StepOffset reads expected, or fails saying what it read.
    void ExpectStep(std::int32_t expected, const char* after)
    {
        EXPECT_TRUE(Until([&] { return state().StepOffset == expected; }, 3000))
            << after << ": StepOffset " << state().StepOffset << ", expected " << expected;
    }
};

TEST_F(X11InputTest, TheWheelAndTheKeysStepFromTheStartOfARun)
{
    // A 16 x 16 black/white picture: a row is 2 bytes, a picture 32.
    WriteBytes(dir / "ff.bin", CountingBytes(1 << 16));
    OpenDump(dir / "ff.bin");
    SetSizes("16", "16", "16");
    ui().Button1->click();
    state().BaseOffset = 0x4000;
    ui().Edit1->setFocus(); // where the window starts with it
    ASSERT_TRUE(Until([&] { return QApplication::focusWidget() == ui().Edit1; }));

    // The wheel over the picture: towards the user moves on by a row.
    const QPoint spot = ui().Image1->mapToGlobal(QPoint(100, 100));
    Xdotool({"mousemove", QString::number(spot.x()), QString::number(spot.y()), "click", "5"});
    ExpectStep(2, "wheel down");
    Xdotool({"keydown", "ctrl", "click", "4", "keyup", "ctrl"});
    ExpectStep(-30, "Ctrl + wheel up");

    // The focus has left the size box with the wheel: the keys step now.
    struct {
        const char* key;
        std::int32_t to;
    } const keys[] = {{"Next", 2},   {"Prior", -30}, {"ctrl+Next", 34}, {"ctrl+Prior", -30},
                      {"Down", -28}, {"Up", -30},    {"Right", -29},    {"Left", -30}};
    for (const auto& k : keys) {
        Xdotool({"key", k.key});
        ExpectStep(k.to, k.key);
    }
    EXPECT_EQ(ui().Label2->text(), "003FE2");
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();

    // Back in a size box, the keys are the box's own.
    const QPoint box = ui().Edit1->mapToGlobal(ui().Edit1->rect().center());
    Xdotool({"mousemove", QString::number(box.x()), QString::number(box.y()), "click", "1"});
    ASSERT_TRUE(Until([&] { return QApplication::focusWidget() == ui().Edit1; }));
    ui().Edit1->setCursorPosition(2);
    Xdotool({"key", "Next", "Down", "Left"});
    QTest::qWait(200);
    EXPECT_EQ(state().StepOffset, -30);
    EXPECT_EQ(ui().Edit1->cursorPosition(), 1);
}
