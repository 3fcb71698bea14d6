/*
 * Tests of the scan settings dialog, driven through the whole program: each check runs inside the
 * modal dialog through WithDialog and then compares the controls, the shared scan() settings and
 * the text of FFscan.ini in the test folder. Button1 ("Save + Close") collects the controls into
 * the settings and then writes the file, Button2 ("Close") collects without writing, and the close
 * box collects nothing. Each showing reloads the file into both the settings and the controls, so
 * a later WithDialog sees what an earlier one saved. Errors shown to the user are compared as
 * exact texts in rec.errors.
 */
#include "gui/scan/ScanDialogFixture.h"

#include <QApplication>

using bitloom::ScanSettings;

namespace {

// Gives a std::string, so EXPECT_EQ can compare it with a plain literal and print both sides as
// text.
std::string Utf8(const QString& s)
{
    return s.toStdString();
}

} // namespace

// Fields order is start, stop, width text, colour mode, direction, interval, method. The defaults
// are colour mode 1 ("1 bpp"), direction 0 ("forvard") and method 2, which RadioButton3 shows.
TEST_F(ScanTest, WithoutTheFileTheDialogAndTheSettingsHoldTheDefaults)
{
    EXPECT_EQ(Fields(scan()), Fields(ScanSettings{0, 0, "024", 1, 0, 500, 2}));
    WithDialog([&] {
        EXPECT_EQ(dlg().edStAddr->text(), "0x000000");
        EXPECT_EQ(dlg().edEnAddr->text(), "0x000000");
        EXPECT_EQ(dlg().edWidth->text(), "024");
        EXPECT_EQ(dlg().cbBpp->currentText(), "1 bpp (monochrome)");
        EXPECT_EQ(dlg().cbDir->currentText(), "forvard");
        EXPECT_EQ(dlg().edSpeed->text(), "500");
        EXPECT_TRUE(dlg().RadioButton3->isChecked());
        dlg().Button2->click();
    });
    EXPECT_EQ(Fields(scan()), Fields(ScanSettings{0, 0, "024", 1, 0, 500, 2}));
    EXPECT_FALSE(std::filesystem::exists(IniPath())) << "only \"Save + Close\" creates the file";
    EXPECT_TRUE(rec.errors.isEmpty());
}

// Ten Tab presses from edStAddr pass nine stops and land on edStAddr again, so the expected list
// also checks that the cycle closes. The dialog is made active first, because keyboard focus is
// reported for the active window.
TEST_F(ScanTest, HasItsCaptionSizeAndTabOrder)
{
    WithDialog([&] {
        EXPECT_EQ(dialog().windowTitle(), "Настройки сканирования");
        EXPECT_EQ(dialog().size(), QSize(313, 252));
        EXPECT_EQ(dlg().cbBpp->count(), 3);
        EXPECT_EQ(dlg().cbDir->itemText(1), "backward");
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog()));
        dlg().edStAddr->setFocus();
        QStringList order;
        for (int i = 0; i < 10; ++i) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            order << focused->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // The radio buttons are one group and so one stop of the tab order.
        EXPECT_EQ(Utf8(order.join(' ')),
                  "edStAddr edEnAddr edWidth cbBpp cbDir edSpeed Button1 Button2 RadioButton1 edStAddr");
    });
}

// 1000 is 0x3E8, and it is written with six hex digits as 0x0003E8. The file holds every field in
// a fixed order under [setup] and [actions], with CRLF line ends.
TEST_F(ScanTest, ATypedStartAddressIsSavedInHexadecimalAndShownNextTime)
{
    WithDialog([&] {
        Type(dlg().edStAddr, "1000");
        dlg().Button1->click();
        EXPECT_FALSE(dialog().isVisible());
    });
    EXPECT_EQ(scan().ScanStart, 1000);
    EXPECT_EQ(IniText(), "[setup]\r\nWidth=024\r\nBppc=1\r\nStartAddress=0x0003E8\r\nStopAddress=0x000000\r\n"
                         "[actions]\r\ndirection=0\r\nspeed=500\r\nmethod=2\r\n");
    WithDialog([&] { EXPECT_EQ(dlg().edStAddr->text(), "0x0003E8"); });
    EXPECT_TRUE(rec.errors.isEmpty());
}

// "$1234567" is read as hex 0x1234567 and shown with all seven digits, so six digits is only the
// minimum width. "-1" is stored as -1 and shown as its 32-bit pattern 0xFFFFFFFF. Settings are
// reset in between, so the values checked come from the reload.
TEST_F(ScanTest, AddressesRoundTripThroughTheFile)
{
    WithDialog([&] {
        Type(dlg().edStAddr, "$1234567");
        Type(dlg().edEnAddr, "-1");
        dlg().Button1->click();
    });
    scan() = ScanSettings{};
    WithDialog([&] {
        EXPECT_EQ(dlg().edStAddr->text(), "0x1234567");
        EXPECT_EQ(dlg().edEnAddr->text(), "0xFFFFFFFF");
        EXPECT_EQ(scan().ScanStart, 0x1234567);
        EXPECT_EQ(scan().ScanStop, -1);
    });
}

// Bppc=2 with method=0 checks RadioButton1 on the first showing. The second file shows that
// section and key names ignore case, that spaces around '=' are allowed and that speed may be hex
// (0x1F4 = 500).
TEST_F(ScanTest, FileValuesTheControlsCannotShowStayInTheSettingsUntilCollected)
{
    WriteIni("[setup]\r\nBppc=2\r\n[actions]\r\nmethod=0\r\n");
    WithDialog([&] { EXPECT_TRUE(dlg().RadioButton1->isChecked()); });

    WriteIni("[SETUP]\r\nbppc = 4\r\n[Actions]\r\nSpeed=0x1F4\r\nDirection=5\r\nMETHOD=7\r\n");
    // Values 4, 5 and 7 have no combo entry or radio button, so the combos show index -1 while the
    // settings keep the values as read. Close then collects colour mode as combo index + 1 (-1
    // gives 0), direction as the index (-1), and method 0 from RadioButton1, which is still
    // checked.
    WithDialog([&] {
        EXPECT_EQ(dlg().edSpeed->text(), "500");
        EXPECT_EQ(dlg().cbBpp->currentIndex(), -1);
        EXPECT_EQ(dlg().cbDir->currentIndex(), -1);
        EXPECT_TRUE(dlg().RadioButton1->isChecked()) << "an unknown method leaves the radio buttons as they were";
        EXPECT_EQ(Fields(scan()), Fields(ScanSettings{0, 0, "024", 4, 5, 500, 7}));
        dlg().Button2->click();
    });
    EXPECT_EQ(Fields(scan()), Fields(ScanSettings{0, 0, "024", 0, -1, 500, 0}));
}

// Close applies start 0x99, stop 0x100, direction 1 and method 3 (RadioButton4) without touching
// the file. The next showing reloads the file: start and stop return to 0x10 and 0x20, and keys
// the file lacks go back to their defaults (direction 0, method 2).
TEST_F(ScanTest, CloseAppliesUntilTheNextShowingLoadsTheFileAgain)
{
    WriteIni("[setup]\r\nStartAddress=0x10\r\nStopAddress=0x20\r\n");
    WithDialog([&] {
        Type(dlg().edStAddr, "0x99");
        Type(dlg().edEnAddr, "0x100");
        dlg().cbDir->setCurrentIndex(1);
        dlg().RadioButton4->click();
        dlg().Button2->click();
    });
    EXPECT_EQ(Fields(scan()), Fields(ScanSettings{0x99, 0x100, "024", 1, 1, 500, 3}));
    EXPECT_EQ(IniText(), "[setup]\r\nStartAddress=0x10\r\nStopAddress=0x20\r\n") << "\"Close\" writes nothing";
    WithDialog([&] {
        EXPECT_EQ(dlg().edStAddr->text(), "0x10");
        EXPECT_EQ(Fields(scan()), Fields(ScanSettings{0x10, 0x20, "024", 1, 0, 500, 2}));
    });
}

// The typed start and the combo index 2 are dropped, so the settings keep their defaults.
TEST_F(ScanTest, TheCloseBoxClosesWithoutCollecting)
{
    WithDialog([&] {
        Type(dlg().edStAddr, "0x99");
        dlg().cbBpp->setCurrentIndex(2);
        dialog().close();
    });
    EXPECT_EQ(Fields(scan()), Fields(ScanSettings{0, 0, "024", 1, 0, 500, 2}));
}

// Escape and Enter in an edit box close nothing. Enter on the focused Button2 presses it, which
// collects 0x99 and writes no file.
TEST_F(ScanTest, NeitherEscapeNorEnterInAnEditBoxClosesTheDialog)
{
    WithDialog([&] {
        Type(dlg().edStAddr, "0x99");
        QTest::keyClick(dlg().edStAddr, Qt::Key_Escape);
        QTest::keyClick(dlg().edStAddr, Qt::Key_Return);
        EXPECT_TRUE(dialog().isVisible());
        dlg().Button2->setFocus();
        QTest::keyClick(dlg().Button2, Qt::Key_Return);
        EXPECT_FALSE(dialog().isVisible()) << "Enter presses the button that has the focus";
    });
    EXPECT_EQ(scan().ScanStart, 0x99);
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
}

// The width is kept as text when saved, and "abc" goes into the file unchanged.
TEST_F(ScanTest, AWidthOfLettersIsAcceptedAndSaved)
{
    WithDialog([&] {
        Type(dlg().edWidth, "abc");
        dlg().Button1->click();
    });
    EXPECT_EQ(scan().ScanWidthText, "abc");
    EXPECT_NE(IniText().find("\r\nWidth=abc\r\n"), std::string::npos);
    EXPECT_TRUE(rec.errors.isEmpty());
}

// Each case puts one unconvertible text into an edit box and checks that both buttons stop at it.
// The expected settings show the collection order: colour mode (combo index 2 gives 3), then
// interval, then start, then stop. A failure keeps what was already taken, such as interval 250
// and start 0x10 = 16 in the last case. A trailing space also fails.
TEST_F(ScanTest, ABadTextInTheDialogStopsTheButtonAndKeepsTheDialogOpen)
{
    struct Case {
        QLineEdit* Ui::TForm5::*edit;
        const char* text;
        const char* error;
        ScanSettings expected;
    };
    const Case cases[] = {
        {&Ui::TForm5::edSpeed, "fast", "'fast' is not a valid integer value.", {0, 0, "024", 3, 0, 500, 2}},
        {&Ui::TForm5::edStAddr, "", "'' is not a valid integer value.", {0, 0, "024", 3, 0, 250, 2}},
        {&Ui::TForm5::edEnAddr, "0x1 ", "'0x1 ' is not a valid integer value.", {16, 0, "024", 3, 0, 250, 2}},
    };
    for (const Case& c : cases) {
        // Member pointers let one loop press each of the two buttons.
        for (QPushButton* Ui::TForm5::*button : {&Ui::TForm5::Button1, &Ui::TForm5::Button2}) {
            rec.errors.clear();
            scan() = ScanSettings{};
            WithDialog([&] {
                dlg().cbBpp->setCurrentIndex(2);
                Type(dlg().edSpeed, "250");
                Type(dlg().edStAddr, "0x10");
                Type(dlg().*c.edit, c.text);
                (dlg().*button)->click();
                EXPECT_TRUE(dialog().isVisible());
                EXPECT_EQ(Fields(scan()), Fields(c.expected)) << c.text;
            });
            EXPECT_EQ(rec.errors, QStringList{c.error});
            EXPECT_FALSE(std::filesystem::exists(IniPath()));
        }
    }
}

// With the file read-only, Save + Close has already collected start 0x40 before the write fails.
// The file keeps its old text and the dialog stays open.
TEST_F(ScanTest, AFileOrFolderThatCannotBeWrittenIsReportedAndTheDialogStaysOpen)
{
    namespace fs = std::filesystem;
    const std::string expected = "Unable to write to " + IniPath().string() + ".";

    WriteIni("[setup]\r\nWidth=8\r\n");
    fs::permissions(IniPath(), fs::perms::owner_read | fs::perms::group_read);
    WithDialog([&] {
        Type(dlg().edStAddr, "0x40");
        dlg().Button1->click();
        EXPECT_TRUE(dialog().isVisible());
    });
    EXPECT_EQ(scan().ScanStart, 0x40) << "the settings were collected before the write";
    EXPECT_EQ(IniText(), "[setup]\r\nWidth=8\r\n");
    EXPECT_EQ(rec.errors, QStringList{QString::fromStdString(expected)});

    // Windows refuses to remove a read-only file; folders there keep no such bits.
    fs::permissions(IniPath(), fs::perms::owner_write, fs::perm_options::add);
    fs::remove(IniPath());
#ifndef _WIN32
    // A folder without write permission stops the file from being created at all, and the same
    // message is recorded a second time.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    WithDialog([&] { dlg().Button1->click(); });
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(IniPath()));
    EXPECT_EQ(rec.errors.size(), 2);
    EXPECT_EQ(Utf8(rec.errors.back()), expected);
#endif
}

// Restart runs the main window's first activation, which loads the file. All controls are filled
// from the file first, then the values are taken into the settings until StartAddress=zz fails.
// Bppc 2 and speed 250 were taken, while width 016, direction 1 and method 3 were not, and the
// radio buttons keep RadioButton3.
TEST_F(ScanTest, ABadAddressInTheFileEndsTheLoadAndTheMainWindowsActivation)
{
    WriteIni("[setup]\r\nWidth=016\r\nBppc=2\r\nStartAddress=zz\r\nStopAddress=0x10\r\n"
             "[actions]\r\ndirection=1\r\nspeed=250\r\nmethod=3\r\n");
    Restart();
    EXPECT_EQ(rec.errors, QStringList{"'zz' is not a valid integer value."});
    // Colour mode and interval were taken before the failing address, the rest not.
    EXPECT_EQ(Fields(scan()), Fields(ScanSettings{0, 0, "024", 2, 0, 250, 2}));
    // The controls were already filled; the radio buttons were not reached.
    EXPECT_EQ(dlg().edStAddr->text(), "zz");
    EXPECT_EQ(dlg().edEnAddr->text(), "0x10");
    EXPECT_EQ(dlg().edWidth->text(), "016");
    EXPECT_EQ(dlg().cbBpp->currentIndex(), 1);
    EXPECT_EQ(dlg().cbDir->currentIndex(), 1);
    EXPECT_EQ(dlg().edSpeed->text(), "250");
    EXPECT_TRUE(dlg().RadioButton3->isChecked());
    // The main window's activation ended with the load: no colour button was pressed.
    EXPECT_FALSE(ui().SpeedButton1->isChecked());

    // The dialog still opens after a failed load: start 8 was taken before "stop" failed, so the
    // stop stays 0, and the error is already recorded when the checks run.
    WriteIni("[setup]\r\nStartAddress=0x8\r\nStopAddress=stop\r\n");
    rec.errors.clear();
    WithDialog([&] {
        EXPECT_EQ(rec.errors, QStringList{"'stop' is not a valid integer value."});
        EXPECT_EQ(scan().ScanStart, 8);
        EXPECT_EQ(scan().ScanStop, 0);
    });
}
