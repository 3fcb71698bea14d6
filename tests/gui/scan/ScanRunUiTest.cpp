/*
 * Tests of the scan run: Start (n6) applies the settings' width, colour mode and interval to the
 * main window. Each tick of timer1 then either ends the run, once the offset has reached or passed
 * the far end of the range, or moves the base offset by the method's step in the settings'
 * direction and shows the picture there. ScanRunTest calls the timer's Tick by hand and reads the
 * shown address back from Label2, so runs are checked step by step without waiting on real time.
 * RunState turns the timer's state and the two menu actions' enabled state and captions into
 * Stopped, Running or Paused.
 */
#include "gui/scan/ScanDialogFixture.h"
#include "scanner/ScanRun.h"

#include <QMenu>

using bitloom::ScanSettings;

namespace {

// A 1 bpp picture of width 8 and the run's height 185 reads 8 x 185 bytes.
constexpr std::size_t Width8Window = 8 * 185;

} // namespace

class ScanRunTest : public ScanTest {
protected:
    // The assertion fails here if opening reported any error.
    void OpenCountingDump(std::size_t size)
    {
        WriteBytes(dir / "ff.bin", CountingBytes(size));
        OpenDump(dir / "ff.bin");
        ASSERT_TRUE(rec.errors.isEmpty()) << rec.errors.join('|').toStdString();
    }

    // The shown address is parsed back out of Label2's text.
    std::int32_t Shown() { return bitloom::ScanAddressFromLabel(ui().Label2->text().toStdString()); }

    // n6 both starts and stops a run.
    void Start() { n6().trigger(); }

    // One tick of the running timer, as Qt would deliver it.
    void Tick()
    {
        // An ASSERT in a helper returns only from the helper, so the calling test goes on after
        // this failure.
        ASSERT_TRUE(timer1().Enabled()) << "a stopped timer does not tick";
        timer1().Tick();
    }

    // A tick that leaves Label2 unchanged adds nothing to shown but is still counted in ticks.
    struct Run {
        std::vector<std::int32_t> shown; // the start's picture, then each step's
        int ticks = 0;
    };

    // Ticks until the run ends by itself.
    Run RunToTheEnd()
    {
        // The 1000-tick cap ends the loop for a run that never stops by itself.
        Run run{{Shown()}, 0};
        while (timer1().Enabled() && run.ticks < 1000) {
            const QString before = ui().Label2->text();
            Tick();
            ++run.ticks;
            if (ui().Label2->text() != before)
                run.shown.push_back(Shown());
        }
        return run;
    }

    // The three states of a run and their captions; anything else is named as it is.
    std::string RunState()
    {
        const bool timer = timer1().Enabled();
        const bool pause = n5aa().isEnabled();
        const QString pauseText = n5aa().text();
        const QString startText = n6().text();
        if (!timer && !pause && pauseText == "Пауза" && startText == "Старт")
            return "Stopped";
        if (timer && pause && pauseText == "Пауза" && startText == "Стоп")
            return "Running";
        if (!timer && pause && pauseText == "Дальше" && startText == "Стоп")
            return "Paused";
        return "timer " + std::to_string(timer) + ", " + pauseText.toStdString() +
               (pause ? " enabled, " : " disabled, ") + startText.toStdString();
    }
};

// Image1 and Panel2 take the custom context menu only once a dump is open.
TEST_F(ScanRunTest, ThePopUpMenuIsAttachedOnOpenAndStartsStopped)
{
    const QList<QAction*> actions = popupMenu1().actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0], &n5aa());
    EXPECT_EQ(actions[1], &n6());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "Настройки");
    EXPECT_EQ(RunState(), "Stopped");
    EXPECT_NE(ui().Image1->contextMenuPolicy(), Qt::CustomContextMenu);
    OpenCountingDump(16);
    EXPECT_EQ(ui().Image1->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(ui().Panel2->contextMenuPolicy(), Qt::CustomContextMenu);
}

namespace {

// baseBefore is the offset set before the start. ticks includes the final tick that ends the run
// without moving.
struct RunCase {
    const char* what;
    ScanSettings settings;
    std::int32_t baseBefore;
    std::vector<std::int32_t> shown;
    int ticks;
};

// Googletest calls this to name a parameter in its output, so a failure shows the case's
// description.
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.what;
}

} // namespace

class ScanRuns : public ScanRunTest, public ::testing::WithParamInterface<RunCase> {};

// StepOffset is set to 3 before the start so the test can check that starting resets it to 0.
TEST_P(ScanRuns, ShowTheRangeAndEndByThemselves)
{
    const RunCase& c = GetParam();
    OpenCountingDump(8192);
    scan() = c.settings;
    state().BaseOffset = c.baseBefore;
    state().StepOffset = 3;
    Start();
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.errors.join('|').toStdString();
    EXPECT_EQ(RunState(), "Running");
    EXPECT_EQ(state().StepOffset, 0);
    const Run run = RunToTheEnd();
    EXPECT_EQ(run.shown, c.shown) << c.what;
    EXPECT_EQ(run.ticks, c.ticks) << c.what;
    EXPECT_EQ(RunState(), "Stopped");
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join('|').toStdString();
}

// Method 3 steps one byte, method 2 one width ("024" bits = 3 bytes), method 1 one picture (8 bits
// × 185 = 185 bytes) and method 0 two pictures (370). For example, 100 + 8 × 370 = 3060 passes the
// stop 3000 but is still shown, and the next tick ends the run. A backward run starts at the stop:
// 3000 down to 2445, which is below 2500. With direction -1, offset 7 is kept and the first tick
// ends the run.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ScanRuns,
    ::testing::Values(
        RunCase{"forward by 8 bits",
                {0, 16, "008", 1, 0, 100, 3},
                0,
                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                17},
        RunCase{"forward by the width, past the stop", {0, 10, "024", 1, 0, 100, 2}, 0, {0, 3, 6, 9, 12}, 5},
        RunCase{"start equal to stop", {5, 5, "008", 1, 0, 100, 3}, 0, {5}, 1},
        RunCase{"backward by 8 bits", {0, 6, "008", 1, 1, 100, 3}, 0, {6, 5, 4, 3, 2, 1, 0}, 7},
        RunCase{"backward by a picture", {2500, 3000, "008", 1, 1, 100, 1}, 0, {3000, 2815, 2630, 2445}, 4},
        RunCase{"forward by two pictures",
                {100, 3000, "008", 1, 0, 100, 0},
                0,
                {100, 470, 840, 1210, 1580, 1950, 2320, 2690, 3060},
                9},
        RunCase{"no direction keeps the offset", {0, 16, "008", 1, -1, 100, 3}, 7, {7}, 1}));

// Colour mode 2 gives RowBits 48 = 24 bits × 2. Method 2 steps one row, so the first tick moves to
// byte 6 (48 / 8). Edit3 follows the width because CheckBox1 is ticked.
TEST_F(ScanRunTest, StartingAppliesTheRunsGeometryAndColourMode)
{
    OpenCountingDump(20000);
    ui().CheckBox1->setChecked(true);
    ui().Panel4->setText("Logo");
    scan() = ScanSettings{0, 100, "024", 2, 0, 250, 2};
    Start();
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.errors.join('|').toStdString();
    EXPECT_EQ(ui().Edit1->text(), "024");
    EXPECT_EQ(ui().Edit3->text(), "024") << "the picture width follows when the box is ticked";
    EXPECT_EQ(ui().Edit2->text(), "185");
    EXPECT_EQ(state().ColorMode, 2);
    EXPECT_TRUE(ui().SpeedButton2->isChecked());
    EXPECT_FALSE(ui().SpeedButton1->isChecked());
    EXPECT_EQ(state().RowBits, 48);
    EXPECT_EQ(state().RowCount, 185);
    EXPECT_EQ(timer1().Interval(), 250);
    EXPECT_EQ(ui().Panel4->text(), "Logo") << "only the first step clears the name";
    Tick();
    EXPECT_EQ(Shown(), 6);
    EXPECT_EQ(ui().Panel4->text(), "");
}

// Colour mode 4 has no button, so the start leaves all three released.
TEST_F(ScanRunTest, AColourModeOutsideTheButtonsReleasesThemAll)
{
    OpenCountingDump(8192);
    scan() = ScanSettings{0, 16, "008", 4, 0, 100, 3};
    Start();
    EXPECT_EQ(RunState(), "Running");
    EXPECT_EQ(state().ColorMode, 4);
    EXPECT_FALSE(ui().SpeedButton1->isChecked() || ui().SpeedButton2->isChecked() || ui().SpeedButton3->isChecked());
    EXPECT_TRUE(rec.errors.isEmpty());
}

// Method 7 matches no step: ticks leave the offset at 0 and never end the run.
TEST_F(ScanRunTest, AnUnknownMethodNeverMovesAndRunsUntilStopped)
{
    OpenCountingDump(8192);
    scan() = ScanSettings{0, 16, "008", 1, 0, 100, 7};
    Start();
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(RunState(), "Running");
    n6().trigger();
    EXPECT_EQ(RunState(), "Stopped");
}

// No Tick is called here. The real event loop runs for 100 ms and no step happens at interval 0.
TEST_F(ScanRunTest, IntervalZeroNeverTicks)
{
    OpenCountingDump(8192);
    scan() = ScanSettings{0, 16, "008", 1, 0, 0, 3};
    Start();
    EXPECT_EQ(RunState(), "Running");
    EXPECT_EQ(timer1().Interval(), 0);
    QTest::qWait(100);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(RunState(), "Running");
    n6().trigger();
    EXPECT_EQ(RunState(), "Stopped");
}

// The first pause, then continue, restores the interval 100. Stopping from Paused leaves offset 1
// and width "008" in place.
TEST_F(ScanRunTest, PauseContinueAndStop)
{
    OpenCountingDump(8192);
    scan() = ScanSettings{0, 16, "008", 1, 0, 100, 3};
    Start();
    n5aa().trigger();
    EXPECT_EQ(RunState(), "Paused");
    n5aa().trigger();
    EXPECT_EQ(RunState(), "Running");
    EXPECT_EQ(timer1().Interval(), 100);
    Tick();
    EXPECT_EQ(Shown(), 1);
    n5aa().trigger();
    n6().trigger();
    EXPECT_EQ(RunState(), "Stopped");
    EXPECT_EQ(Shown(), 1) << "stopping leaves the picture on show";
    EXPECT_EQ(ui().Edit1->text(), "008");
}

// Converting "abc" fails after the offset is already set to start 5. The menu shows the run state,
// but the timer was never started.
TEST_F(ScanRunTest, AWidthOfLettersFailsTheStartWithTheMenuOfferingStopAndPause)
{
    OpenCountingDump(8192);
    scan() = ScanSettings{5, 16, "abc", 1, 0, 100, 3};
    Start();
    EXPECT_EQ(rec.errors, QStringList{"'abc' is not a valid integer value."});
    EXPECT_EQ(RunState(), "timer 0, Пауза enabled, Стоп");
    EXPECT_EQ(state().BaseOffset, 5);
    EXPECT_EQ(ui().Edit1->text(), "abc");
    // "Пауза" starts the timer with the interval it had before any run.
    n5aa().trigger();
    EXPECT_EQ(RunState(), "Running");
    // 1000 is the timer's interval from before any run, because this start never set one.
    EXPECT_EQ(timer1().Interval(), 1000);
    n6().trigger();
    EXPECT_EQ(RunState(), "Stopped");
}

TEST_F(ScanRunTest, AFailedFirstReadLeavesTheRunWithoutItsTimer)
{
    // The dump is one byte short of the first window, so the first read fails.
    OpenCountingDump(Width8Window - 1);
    scan() = ScanSettings{0, 16, "008", 1, 0, 100, 3};
    Start();
    EXPECT_EQ(rec.errors, QStringList{"Read beyond end of file."});
    EXPECT_EQ(RunState(), "timer 0, Пауза enabled, Стоп");
    n6().trigger();
    EXPECT_EQ(RunState(), "Stopped");
}

// With 8 × 185 + 3 = 1483 bytes, windows at offsets 0 to 3 fit. The fourth tick moves to 4, which
// would need 1484 bytes: the label shows 4, the read fails and the run ends with one error.
TEST_F(ScanRunTest, TheFirstFailedStepEndsTheRunSoItsErrorIsShownOnce)
{
    OpenCountingDump(Width8Window + 3);
    scan() = ScanSettings{0, 10, "008", 1, 0, 100, 3};
    Start();
    const Run run = RunToTheEnd();
    EXPECT_EQ(run.shown, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(run.ticks, 4);
    EXPECT_EQ(rec.errors, QStringList{"Read beyond end of file."});
    EXPECT_EQ(RunState(), "Stopped");
}

// Button5 moves one row of 8 bits, which is 1 byte, and the next tick continues from there.
TEST_F(ScanRunTest, TheNextTickGoesOnFromWhereAHandStepLeftTheOffset)
{
    OpenCountingDump(8192);
    scan() = ScanSettings{0, 100, "008", 1, 0, 100, 3};
    Start();
    Tick();
    ui().Button5->click(); // "X +": one row of 8 bits further
    EXPECT_EQ(Shown(), 2);
    Tick();
    EXPECT_EQ(Shown(), 3);
}

// The file is written, then Close in the dialog applies it. After the tick to 1, method 1
// (RadioButton2) steps one picture of 185 bytes and gives 186, while width and speed wait for the
// next start. Going backward with start 0x100 = 256, offset 186 is already below the start, so the
// next tick ends the run.
TEST_F(ScanRunTest, SettingsAppliedDuringARunTakeEffectAsTheyAreReadAgain)
{
    OpenCountingDump(8192);
    WriteIni("[setup]\r\nWidth=008\r\nStopAddress=0x40\r\n[actions]\r\nspeed=100\r\nmethod=3\r\n");
    WithDialog([&] { dlg().Button2->click(); });
    Start();
    Tick();
    EXPECT_EQ(Shown(), 1);
    // Method, range and direction count from the next tick; width, colour and speed from the next start.
    WithDialog([&] {
        dlg().RadioButton2->click();
        Type(dlg().edEnAddr, "0x2000");
        Type(dlg().edWidth, "016");
        Type(dlg().edSpeed, "20");
        dlg().Button2->click();
    });
    Tick();
    EXPECT_EQ(Shown(), 1 + 185);
    EXPECT_EQ(ui().Edit1->text(), "008");
    EXPECT_EQ(timer1().Interval(), 100);
    WithDialog([&] {
        dlg().cbDir->setCurrentIndex(1);
        Type(dlg().edStAddr, "0x100");
        dlg().Button2->click();
    });
    Tick();
    EXPECT_EQ(RunState(), "Stopped") << "backward, and already below the new start";
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join('|').toStdString();
}

// Speed 5 ms lets real timer ticks arrive while the modal dialog's event loop runs, so the offset
// advances by at least 3 within 5 seconds.
TEST_F(ScanRunTest, ARunKeepsSteppingWhileAModalDialogIsOpen)
{
    OpenCountingDump(8192);
    // The dialog reloads FFscan.ini when it opens, so the run's settings live there.
    WriteIni("[setup]\r\nWidth=008\r\nStopAddress=0x400\r\n[actions]\r\nspeed=5\r\nmethod=3\r\n");
    WithDialog([&] { dlg().Button2->click(); });
    Start();
    ASSERT_EQ(RunState(), "Running");
    std::int32_t whenOpened = -1;
    WithDialog([&] {
        whenOpened = Shown();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() >= whenOpened + 3; }, 5000))
            << "the timer's own ticks reach the main window behind the dialog";
    });
    EXPECT_GE(Shown(), whenOpened + 3);
    EXPECT_EQ(RunState(), "Running");
    // The run is stopped before the test ends.
    n6().trigger();
}
