/*
 * Checks the three information windows the program shows from its menu: a change history, a help
 * text and an about box with a link. The first fixture drives the whole main window and catches
 * each modal window from a zero-delay timer. The second builds the windows alone over recording
 * services and a fake browser, so opening the link only records what would be started. A text is
 * put in only when its window is first shown, so each text check shows the window and waits for it
 * to be exposed before reading. The underline counter reads grabbed pixels to tell whether the
 * link is drawn in its active style.
 */
#include "gui/info/FakeBrowser.h"
#include "gui/info/Href.h"
#include "gui/info/uAbout.h"
#include "gui/info/uHelp.h"
#include "gui/info/uHistory.h"
#include "gui/main/MainWindowFixture.h"
#include "gui/main/uMainGlyphs.h"
#include "ui_uAbout.h"
#include "ui_uHelp.h"
#include "ui_uHistory.h"

#include <QClipboard>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

using namespace bitloom;

namespace {

// Base colour every text box must carry, compared exactly with the box palette's Base role.
const QColor Margin(0xFF, 0xAC, 0x84);

// Runs on the full program that MainWindowTest starts, so the menu entries and windows are the
// real ones.
class InfoMenuTest : public MainWindowTest {};

TEST_F(InfoMenuTest, EachEntryShowsItsWindowModallyWithTheSameTextEveryTime)
{
    struct Case {
        QAction* entry;
        QDialog* window;
        QTextEdit* text;
    };
    // Each menu entry, the window it must bring up and that window's text box.
    const Case cases[] = {
        {ui().MenuItem245, &program->Form3(), program->Form3().Form().RichEdit1},
        {ui().N105, &program->FHelp(), program->FHelp().Form().RichEdit1},
        {ui().MenuItem246, &program->Form4(), program->Form4().Form().RichEdit1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->windowTitle().toStdString());
        QString text;
        // Each window is shown twice: the second showing must leave the text exactly as the first
        // put it.
        for (int showing = 0; showing < 2; ++showing) {
            QWidget* shown = nullptr;
            // trigger() blocks in the modal window's own event loop, where this zero-delay timer
            // fires, records the modal widget and closes it so trigger() can return. A window
            // shown without a modal loop would let trigger() return first, leaving shown null.
            QTimer::singleShot(0, [&] {
                shown = QApplication::activeModalWidget();
                if (shown != nullptr)
                    shown->close();
            });
            c.entry->trigger();
            EXPECT_EQ(shown, c.window);
            EXPECT_FALSE(c.window->isVisible());
            if (showing == 0)
                text = c.text->toPlainText();
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(c.text->toPlainText(), text);
        }
    }
    // Neither showing of any window may report an error through the recording services.
    EXPECT_TRUE(rec.errors.isEmpty());
}

// The three windows on their own, as the program makes them.
class InfoWindowsTest : public ::testing::Test {
protected:
    // Declared before about, which is built from both, because members are built in declaration
    // order.
    RecordingServices rec;
    FakeBrowser browser{rec};
    TForm3 history;
    TfHelp help;
    TForm4 about{rec, browser};
};

TEST_F(InfoWindowsTest, ShowTheirTextsReadOnlyOnTheMarginOrange)
{
    struct Case {
        QDialog* window;
        QTextEdit* box;
        QString caption;
        QSize client;
        QRect boxPlace;
        QString firstLine;
    };
    // Title, fixed client size, text box rectangle and the start of the text, one row per window.
    const Case cases[] = {
        {&history, history.Form().RichEdit1, "История изменений", {370, 250}, {0, 0, 369, 249}, "v 4.02"},
        {&help, help.Form().RichEdit1, "Помощь", {441, 249}, {0, 0, 441, 249}, "v 4.02"},
        {&about, about.Form().RichEdit1, "About", {371, 361}, {0, 96, 369, 233}, "1. "},
    };
    QClipboard* clipboard = QApplication::clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(c.window->windowTitle(), c.caption);
        EXPECT_EQ(c.window->size(), c.client);
        EXPECT_EQ(c.window->minimumSize(), c.window->maximumSize()) << "fixed size";
        EXPECT_TRUE(c.window->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(c.window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(c.window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(c.box->objectName(), "RichEdit1");
        EXPECT_EQ(c.box->geometry(), c.boxPlace);
        EXPECT_EQ(c.box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(c.box->palette().color(QPalette::Base), Margin);
        EXPECT_TRUE(c.box->isReadOnly());
        EXPECT_TRUE(c.box->toPlainText().isEmpty()) << "the text waits until the window is first shown";

        // Showing puts the text in; waiting for exposure makes sure it is there before it is read.
        c.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
        const QString text = c.box->toPlainText();
        EXPECT_TRUE(text.startsWith(c.firstLine)) << text.left(40).toStdString();
        c.box->setFocus();
        // Typing, Return, Backspace, Delete, pasting this clipboard text and cutting everything
        // would each change a writable box, so the text must come out identical.
        clipboard->setText("pasted");
        QTest::keyClicks(c.box, "typed");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(c.box, key);
        QTest::keyClick(c.box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(c.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c.box, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(c.box, Qt::Key_Delete);
        EXPECT_EQ(c.box->toPlainText(), text);

        // Selected and copied, though not changed.
        QTest::keyClick(c.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c.box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard->text(), text);
        c.window->hide();
    }
}

TEST_F(InfoWindowsTest, HistoryListsTheVersionsNewestFirstEachWithItsChanges)
{
    history.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    const QStringList lines = history.Form().RichEdit1->toPlainText().split('\n');
    // A heading is "v", a space, one digit, a dot and two digits, such as "v 4.02".
    const QRegularExpression heading(QStringLiteral("^v (\\d)\\.(\\d\\d)$"));
    QStringList versions;
    // Starts at 1 so the first heading passes the check for a preceding version without changes.
    int changesOfLast = 1;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const auto match = heading.match(line);
        if (match.hasMatch()) {
            EXPECT_GT(changesOfLast, 0) << "a version without changes before " << line.toStdString();
            if (!versions.isEmpty()) {
                // mid(2) drops "v ", so "v 4.01" after "v 4.02" compares 4.01 < 4.02: versions
                // must strictly fall.
                EXPECT_LT(line.mid(2).toDouble(), versions.back().mid(2).toDouble()) << line.toStdString();
            }
            versions.append(line);
            changesOfLast = 0;
        } else {
            // Any non-empty line that is not a heading must be a change item beginning with "- ".
            EXPECT_TRUE(line.startsWith("- ")) << line.toStdString();
            ++changesOfLast;
        }
    }
    // The loop checks a version's changes only at the next heading, so the last version is checked
    // here.
    EXPECT_GT(changesOfLast, 0);
    ASSERT_GE(versions.size(), 4);
    EXPECT_EQ(versions.mid(0, 3), (QStringList{"v 4.02", "v 4.01", "v 2.00"}));
}

TEST_F(InfoWindowsTest, HelpLinesFitTheBoxUnwrappedAndItsPointsAreNumberedInOrder)
{
    QTextEdit& box = *help.Form().RichEdit1;
    EXPECT_EQ(box.lineWrapMode(), QTextEdit::NoWrap);
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    // Width a line may take: the viewport less the document margin on both sides.
    const int room = box.viewport()->width() - 2 * static_cast<int>(box.document()->documentMargin());
    const QStringList lines = box.toPlainText().split('\n');
    EXPECT_EQ(lines.front(), "v 4.02");
    int point = 0;
    // A numbered point begins with digits, a dot and a space; each number must be one more than
    // the one before, starting from 1.
    const QRegularExpression numbered(QStringLiteral("^(\\d+)\\. "));
    for (const QString& line : lines) {
        // Measured in the box's own font, since with NoWrap a longer line would run past the right
        // edge instead of breaking.
        EXPECT_LE(box.fontMetrics().horizontalAdvance(line), room) << line.toStdString();
        if (const auto match = numbered.match(line); match.hasMatch()) {
            EXPECT_EQ(match.captured(1).toInt(), ++point) << line.toStdString();
        }
    }
    EXPECT_GE(point, 8);
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0) << "nothing hidden to the right";
}

TEST_F(InfoWindowsTest, AboutShowsIconNameSentenceCreditAndLinkInTheirPlaces)
{
    Ui::TForm4& ui = about.Form();
    EXPECT_EQ(ui.Image1->geometry(), QRect(8, 8, 33, 33));
    // Compared as images, so the icon's pixels and not only its size must match the program icon
    // at 32 x 32.
    EXPECT_EQ(ui.Image1->pixmap().toImage(), ProgramIcon().pixmap(32, 32).toImage());

    EXPECT_EQ(ui.Label1->geometry(), QRect(48, 16, 153, 19));
    EXPECT_EQ(ui.Label1->text(), "Bitloom v4.02");
    EXPECT_TRUE(ui.Label1->font().bold());
    EXPECT_EQ(QFontInfo(ui.Label1->font()).pixelSize(), 16);
    EXPECT_FALSE(ui.Label1->autoFillBackground());

    EXPECT_EQ(ui.Label2->geometry(), QRect(8, 48, 361, 41));
    EXPECT_TRUE(ui.Label2->wordWrap());
    EXPECT_EQ(ui.Label2->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_LE(ui.Label2->heightForWidth(361), 41) << "the whole sentence shows";

    THref& link = about.Href1();
    EXPECT_EQ(ui.Label3->geometry(), QRect(272, 331, 96, 13));
    EXPECT_EQ(link.geometry(), QRect(272, 344, 96, 13));
    for (QLabel* label : {ui.Label3, static_cast<QLabel*>(&link)}) {
        EXPECT_FALSE(label->text().isEmpty());
        // Each text must fit its label's width in that label's own font.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    }

    EXPECT_EQ(link.objectName(), "Href1");
    EXPECT_EQ(link.LinkStyle(), TLinkStyle::lsHref);
    EXPECT_EQ(link.Link(), TForm4::MakersPage);
    EXPECT_EQ(link.text(), "http://" + TForm4::MakersPage);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    // Both styles share the same blue, so only the underline tells the active style from the
    // normal one; the pointer test below reads it from pixels.
    EXPECT_EQ(link.FontNormal().colour, QColor(0, 0, 255));
    EXPECT_EQ(link.FontActive().colour, QColor(0, 0, 255));
    EXPECT_FALSE(link.FontNormal().face.underline());
    EXPECT_TRUE(link.FontActive().face.underline());
    EXPECT_EQ(link.StatusBar(), nullptr);
}

// Rows of the link crossed by one unbroken blue stroke over half its width:
// the underline. Counting blue pixels alone would take the tops of the small
// letters for one where they are drawn darker (Windows' offscreen platform
// does).
int UnderlineRows(const QImage& image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // A pixel counts only when clearly blue with little red and green; any other pixel
            // ends the run.
            run = p.blue() > 150 && p.red() < 120 && p.green() < 120 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // For a link 96 pixels wide the longest run must reach at least 49 pixels.
        if (longest > image.width() / 2)
            ++rows;
    }
    return rows;
}

TEST_F(InfoWindowsTest, TheAboutLinkUnderlinesUnderThePointerAndAClickOpensTheMakersPage)
{
    // Registered command for the fake browser: a quoted executable followed by its arguments.
    browser.registered = R"("/usr/bin/web" --new-tab "%1")";
    // A second about window, built after the command is set; the fixture's own window is not used
    // here.
    TForm4 window(rec, browser);
    THref& link = window.Href1();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Only the quoted executable, quotes kept, is taken from the registered command.
    EXPECT_EQ(link.DefaultBrowserPath(), R"("/usr/bin/web")");
    EXPECT_EQ(UnderlineRows(link.grab().toImage()), 0);

    const QPoint middle = link.rect().center();
    QTest::mouseMove(&link, middle);
    // Activation follows the pointer through events, so the test waits for it rather than checking
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.Activate(); }));
    EXPECT_GT(UnderlineRows(link.grab().toImage()), 0);

    QTest::mouseClick(&link, Qt::LeftButton, {}, middle);
    EXPECT_EQ(rec.opened, QStringList{"http://bitloom.test"});
    EXPECT_EQ(browser.started, std::vector<std::string>{R"("/usr/bin/web")"});

    // Moving onto the text box leaves the link, which must lose its underline again.
    QTest::mouseMove(window.Form().RichEdit1, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.Activate(); }));
    EXPECT_EQ(UnderlineRows(link.grab().toImage()), 0);
}

} // namespace
