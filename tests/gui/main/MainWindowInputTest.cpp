/*
 * Tests how keys, the mouse wheel, tool tips and dropped files drive the dump view of the main
 * window. Keys and wheel notches act as the step buttons do, moving StepOffset and the address in
 * Label2 and clearing Panel4; the tests show them doing nothing while a text box has the focus or
 * before a dump is open. Tool tips turn a point in the enlarged view into a byte offset and bit
 * numbers through MainWindowInput. Dropping a single local file opens it without a dialog, and a
 * file named on the command line is opened only once the main window is first activated.
 */
#include "gui/main/MainWindowFixture.h"

#include "gui/main/uMainInput.h"
#include "platform/AddressFormat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMimeData>
#include <QPushButton>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

using namespace bitloom;

namespace {

// A 16 x 16 black/white picture: a row is 2 bytes, a picture 32.
class InputTest : public MainWindowTest {
protected:
    // Opens 4096 counting bytes at 16 x 16 and moves the base to 1024, so steps either way stay
    // inside the dump.
    void OpenAtMiddle()
    {
        WriteBytes(dir / "d.bin", CountingBytes(4096));
        OpenDump(dir / "d.bin");
        SetSizes("16", "16", "16");
        ui().Button1->click();
        state().BaseOffset = 1024;
        ui().Button1->setFocus(); // a button, not a text box
        // Given a name so that a step can be seen to clear it.
        ui().Panel4->setText("named picture");
    }

    void Wheel(int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* view = ui().Image1;
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        // angle is the vertical angle delta at the view's centre: 120 is one notch, and a negative
        // value turns towards the user.
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    // Sends a drag-enter and, only if the target accepts it, the drop; accepted, when given,
    // receives that answer.
    void DropOn(QWidget* target, const QList<QUrl>& urls, bool* accepted = nullptr)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at(10, 10);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (accepted != nullptr)
            *accepted = enter.isAccepted();
        if (!enter.isAccepted())
            return;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // 001000h is the 4096-byte size these dumps are written with, in the title's hex form.
    QString Title(const char* name) { return QStringLiteral("Bitloom v4.02 - [%1  size=001000h]").arg(name); }
};

// One step key: the key and its modifiers, the button it stands for, the offset it must reach and
// the key's name in that button's tool tip.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* button;
    std::int32_t move;
    const char* keyName; // as the button's hint names it
};

} // namespace

class StepKeys : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(StepKeys, EachKeyPressesItsButton)
{
    const KeyCase& c = GetParam();
    OpenAtMiddle();
    // Sent to whatever has the focus, which OpenAtMiddle left on a button, as a real key press
    // would be.
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    EXPECT_EQ(state().StepOffset, c.move);
    // The address shown is the base plus the move, such as 1024 + 32 = 1056 for Page Down.
    EXPECT_EQ(ui().Label2->text(), QString::fromStdString(FormatAddress(1024 + c.move)));
    EXPECT_TRUE(ui().Panel4->text().isEmpty());
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
    // The button's hint tells of the key.
    const auto* button = form().findChild<QPushButton*>(c.button);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->toolTip().contains(QString::fromUtf8(c.keyName))) << button->toolTip().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepKeys,
    ::testing::Values(KeyCase{Qt::Key_PageDown, Qt::NoModifier, "Button3", 32, "Page Down"},
                      KeyCase{Qt::Key_PageUp, Qt::NoModifier, "Button2", -32, "Page Up"},
                      KeyCase{Qt::Key_PageDown, Qt::ControlModifier, "Button11", 64, "Ctrl+Page Down"},
                      KeyCase{Qt::Key_PageUp, Qt::ControlModifier, "Button10", -64, "Ctrl+Page Up"},
                      KeyCase{Qt::Key_Down, Qt::NoModifier, "Button5", 2, "↓"},
                      KeyCase{Qt::Key_Up, Qt::NoModifier, "Button4", -2, "↑"},
                      KeyCase{Qt::Key_Right, Qt::NoModifier, "Button7", 1, "→"},
                      KeyCase{Qt::Key_Left, Qt::NoModifier, "Button6", -1, "←"}));

TEST_F(InputTest, HintsKeepTheirTextAndNameTheKey)
{
    EXPECT_EQ(ui().Button3->toolTip(), QString::fromUtf8("Вперёд на X*Y бит (Page Down, Ctrl+колесо вниз)"));
    EXPECT_EQ(ui().Button10->toolTip(), QString::fromUtf8("Назад на X*Y*2 бит (Ctrl+Page Up)"));
    EXPECT_EQ(ui().Button5->toolTip(), QString::fromUtf8("Вперёд на X бит (↓, колесо вниз)"));
    EXPECT_EQ(ui().Button6->toolTip(), QString::fromUtf8("Назад на 8 бит (←)"));
}

TEST_F(InputTest, KeysTypedIntoATextBoxStayThere)
{
    OpenAtMiddle();
    ui().Edit1->setFocus();
    // Cursor at 2, so Left can be seen moving it to 1 rather than stepping.
    ui().Edit1->setCursorPosition(2);
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left})
        QTest::keyClick(ui().Edit1, key);
    QTest::keyClick(ui().Edit1, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(state().StepOffset, 0);
    EXPECT_EQ(ui().Panel4->text(), "named picture");
    EXPECT_EQ(ui().Edit1->cursorPosition(), 1); // Left moved the cursor
    EXPECT_EQ(ui().Edit1->text(), "16");
}

TEST_F(InputTest, KeysAndWheelDoNothingBeforeADumpIsOpen)
{
    ui().Button1->setFocus();
    // Button1 has the focus, so only the missing dump keeps these from stepping.
    QTest::keyClick(ui().Button1, Qt::Key_PageDown);
    QTest::keyClick(ui().Button1, Qt::Key_Down);
    Wheel(-120);
    EXPECT_EQ(state().StepOffset, 0);
    EXPECT_EQ(ui().Label2->text(), "000000");
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(InputTest, KeysAreTheButtonsSoAFailedReadReportsAsTheyDo)
{
    OpenAtMiddle();
    // Base 0, so Left asks for offset -1, before the start of the dump.
    state().BaseOffset = 0;
    QTest::keyClick(ui().Button1, Qt::Key_Left); // offset -1
    EXPECT_EQ(ui().Label2->text(), "FFFFFFFF");
    EXPECT_EQ(rec.errors, QStringList{"I/O error 131."});
    QTest::keyClick(ui().Button1, Qt::Key_Right);
    // Right steps back to 0, and the address reads 000000 again.
    EXPECT_EQ(ui().Label2->text(), "000000");
}

TEST_F(InputTest, WheelStepsByRowsAndWithCtrlByPictures)
{
    OpenAtMiddle();
    Wheel(-120); // towards the user: on through the dump
    EXPECT_EQ(state().StepOffset, 2);
    Wheel(120);
    EXPECT_EQ(state().StepOffset, 0);
    // With Ctrl, one notch moves a whole picture, 32 bytes.
    Wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(state().StepOffset, 32);
    Wheel(240, Qt::ControlModifier); // two notches at once
    EXPECT_EQ(state().StepOffset, -32);
    // A touchpad's small turns add up to notches.
    Wheel(-60);
    EXPECT_EQ(state().StepOffset, -32);
    Wheel(-60);
    // The two half notches of -60 add up to one: -32 + 2 = -30.
    EXPECT_EQ(state().StepOffset, -30);
    EXPECT_TRUE(ui().Panel4->text().isEmpty());
    EXPECT_EQ(ui().Label2->text(), QString::fromStdString(FormatAddress(1024 - 30)));

    // The wheel takes the focus out of a size box, so that the keys step afterwards.
    ui().Edit2->setFocus();
    // One more row: -30 + 2 = -28.
    Wheel(-120);
    EXPECT_EQ(state().StepOffset, -28);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(state().StepOffset, -26);
}

TEST_F(InputTest, ToolTipGivesTheAddressAndBitUnderThePointer)
{
    WriteBytes(dir / "d.bin", CountingBytes(4096));
    OpenDump(dir / "d.bin");
    SetSizes("8", "8", "2");
    ui().Button1->click();
    state().BaseOffset = 0x100;
    ui().Button7->click(); // the window now starts at 000101
    // The view enlarges three times: (10, 4) lies in pixel (3, 1), bit 11 of the window.
    auto& input = this->input();
    // Pixel (3, 1) is bit 1 * 8 + 3 = 11 of the window: byte 1, offset 000102, and bit 3 from the
    // top, numbered 4 when the top bit is 7.
    EXPECT_EQ(input.AddressAt(QPoint(10, 4)), QString::fromUtf8("Смещение 000102, бит 4"));
    EXPECT_EQ(input.AddressAt(QPoint(0, 0)), QString::fromUtf8("Смещение 000101, бит 7"));
    // x 30 / 3 gives column 10, past the 8 columns; y 6 / 3 gives row 2, past the 2 rows.
    EXPECT_EQ(input.AddressAt(QPoint(30, 3)), QString()) << "right of the picture";
    EXPECT_EQ(input.AddressAt(QPoint(0, 6)), QString()) << "below the picture";

    ui().SpeedButton2->click(); // eight two-bit pixels a row: pixel (3, 1) is bits 22 and 23
    // Rows now hold 16 bits, so pixel (3, 1) covers bits 16 + 6 = 22 and 23: byte 2 (000103),
    // numbered 1 and 0.
    EXPECT_EQ(input.AddressAt(QPoint(10, 4)), QString::fromUtf8("Смещение 000103, биты 1, 0"));

    // Through the real event, as the pointer resting there sends it.
    QWidget* view = ui().Image1;
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 4), view->mapToGlobal(QPoint(10, 4)));
    QApplication::sendEvent(view, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Смещение 000103, биты 1, 0"));
    // A point well outside the picture gives no text, so the tip shown before must go away.
    QHelpEvent nothing(QEvent::ToolTip, QPoint(300, 300), view->mapToGlobal(QPoint(300, 300)));
    QApplication::sendEvent(view, &nothing);
    QTRY_VERIFY(!QToolTip::isVisible());
}

TEST_F(InputTest, ADroppedFileOpensAsIfChosen)
{
    WriteBytes(dir / "d.bin", CountingBytes(4096));
    OpenDump(dir / "d.bin");
    SetSizes("8", "8", "8");
    ui().Button1->click();
    // Steps first, so the drop can be seen to reset the address to 000000.
    ui().Button3->click();
    WriteBytes(dir / "other.bif", CountingBytes(4096));
    // Counted now, so the drop can be shown to ask for no file dialog.
    const std::size_t requests = rec.fileRequests.size();

    bool accepted = false;
    DropOn(ui().Panel2, {QUrl::fromLocalFile(ToQString(dir / "other.bif"))}, &accepted);
    EXPECT_TRUE(accepted);
    QTRY_COMPARE(form().windowTitle(), Title("other.bif"));
    EXPECT_EQ(state().FlashPath, dir / "other.bif");
    EXPECT_EQ(ui().Edit1->text(), "000");
    EXPECT_EQ(ui().Label2->text(), "000000");
    EXPECT_EQ(rec.fileRequests.size(), requests) << "no dialog is shown";
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(InputTest, AFileDroppedOnATextBoxOpensTooButTextStaysText)
{
    WriteBytes(dir / "d.bin", CountingBytes(4096));
    // The file opens even when dropped on a size box.
    DropOn(ui().Edit1, {QUrl::fromLocalFile(ToQString(dir / "d.bin"))});
    QTRY_COMPARE(form().windowTitle(), Title("d.bin"));
    EXPECT_EQ(ui().Edit1->text(), "000");

    QMimeData text;
    text.setText("64");
    // Dragged text, unlike a file, is left to the box's own handling.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui().Edit2, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the text box takes dragged text as always";
}

TEST_F(InputTest, OnlyOneLocalFileIsTakenFromADrop)
{
    WriteBytes(dir / "a.bin", CountingBytes(16));
    WriteBytes(dir / "b.bin", CountingBytes(16));
    bool accepted = true;
    // Two files at once are refused, and so is a remote address; nothing opens.
    DropOn(&form(), {QUrl::fromLocalFile(ToQString(dir / "a.bin")), QUrl::fromLocalFile(ToQString(dir / "b.bin"))},
           &accepted);
    EXPECT_FALSE(accepted);
    DropOn(&form(), {QUrl("https://bitloom.test/a.bin")}, &accepted);
    EXPECT_FALSE(accepted);
    // Gives any queued open time to run before the title is checked.
    QTest::qWait(20);
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [no file]");
}

TEST_F(InputTest, ADroppedFileThatCannotBeOpenedReportsAsTheDialogsChoiceWould)
{
    // A missing file reports the same error a dialog's choice would and leaves no file open.
    DropOn(&form(), {QUrl::fromLocalFile(ToQString(dir / "missing.bin"))});
    QTRY_COMPARE(rec.errors, QStringList{"File not found."});
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [no file]");
}

// The program built but not yet shown, as main() has it when a file is named
// on the command line.
class CommandLineOpenTest : public ::testing::Test {
protected:
    // Like MainWindowTest but without showing the main window, so the test decides when the first
    // activation happens.
    CommandLineOpenTest() : savedDir_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir.Path());
        program = std::make_unique<Program>(rec.services);
    }
    ~CommandLineOpenTest() override
    {
        program.reset();
        std::filesystem::current_path(savedDir_);
    }

    TempDir dir;
    RecordingServices rec;
    std::unique_ptr<Program> program;

private:
    std::filesystem::path savedDir_;
};

TEST_F(CommandLineOpenTest, TheNamedDumpOpensAfterTheFirstActivation)
{
    WriteBytes(dir / "sample.bin", CountingBytes(0x2000));
    TForm1& form = program->Form1();
    // Held back until the window is first activated.
    form.OpenWhenActivated(ToQString(dir / "sample.bin"));
    // The short wait gives an open that ran too early time to show in the title.
    QTest::qWait(20);
    EXPECT_EQ(form.windowTitle(), "Bitloom v4.02 - [no file]") << "not before the window is up";

    program->ShowMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(form.windowTitle(), "Bitloom v4.02 - [sample.bin  size=002000h]");
    EXPECT_EQ(form.State().StartDir, dir.Path()) << "the activation ran first";
    // With the dump open, the step buttons are enabled and the mode-1 button is checked.
    EXPECT_TRUE(form.findChild<QAbstractButton*>(QStringLiteral("Button3"))->isEnabled());
    EXPECT_TRUE(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->isChecked());
    // The named file was opened without asking for a file dialog.
    EXPECT_TRUE(rec.fileRequests.empty());
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}
