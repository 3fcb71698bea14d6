// The editor's list and its boxes: what a folder lists, in which order, and
// how the selected row reaches the boxes without overwriting typing.

#include "gui/catalogue/EditorFixture.h"
#ifndef _WIN32
#include "catalogue/OrdinaryUser.h"
#endif

#include <QPainter>

using namespace bitloom;

namespace {

// Every box shows this text when the selected row gives it no value, so whole field lists are
// compared against it.
const QString NA = QStringLiteral("<not available>");

} // namespace

TEST_F(EditorTest, AnEmptyFolderListsNothingAndEveryBoxReadsNotAvailable)
{
    Open(Menu());
    EXPECT_EQ(Rows(), QStringList{});
    EXPECT_EQ(Fields(), (QStringList{NA, NA, NA, NA, NA, NA, NA}));
    // With no rows, all seven boxes are disabled and the bpp slot falls back to edBpp, so Fields
    // reports NA in position 3 rather than a "#n" index.
    EXPECT_EQ(Enabled(), std::vector<bool>(7, false));
    EXPECT_TRUE(ed().edBpp->isVisibleTo(&editor()));
    EXPECT_FALSE(ed().CBbpp->isVisibleTo(&editor()));
    EXPECT_FALSE(ed().ButtonDelete->isEnabled());
    EXPECT_FALSE(ed().ButtonSave->isEnabled());
    // ShownRow stays empty rather than pointing at row 0 when nothing is listed.
    EXPECT_EQ(editor().ShownRow(), std::nullopt);
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(EditorTest, FoldersComeFirstAndEachGroupSortsByNameOnDiskNotByShownText)
{
    // Of the four folders made, ".svn" is hidden, so the folder count below is three: "-old",
    // "Alpha" and "Zeta".
    Folder("Zeta");
    Folder("Alpha");
    Folder("-old"); // a section the menus hide is still the editor's
    Folder(".svn"); // hidden
    // Picture rows show their Hint, so "b.txt" (Aaa) comes after "a.txt" (Zzz) because rows are
    // ordered by the file name on disk.
    Picture("b.txt", {"Hint=Aaa"});
    Picture("a.txt", {"Hint=Zzz"});
    Picture(".hidden.txt", {"Hint=Hidden"});
    // This file has no Hint key, so its row text is empty; ".hidden.txt" is not listed, which
    // leaves readme.doc as row 5.
    Picture("readme.doc", {"Note=x"});
    Open(Menu());
#ifdef _WIN32
    // Windows' word sort passes over the hyphen: "-old" sorts as "old".
    EXPECT_EQ(Rows(), (QStringList{"Alpha", "-old", "Zeta", "Zzz", "Aaa", ""}));
#else
    // Here the hyphen counts, so "-old" sorts ahead of "Alpha".
    EXPECT_EQ(Rows(), (QStringList{"-old", "Alpha", "Zeta", "Zzz", "Aaa", ""}));
#endif
    EXPECT_EQ(editor().Rows().folderCount, 3u);
    // Opening selects the first row and gives the list the focus.
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_TRUE(ed().ButtonDelete->isEnabled());
    EXPECT_TRUE(ed().ListBox1->hasFocus());

    // Showing readme.doc, the name box drops the extension, and each missing key gives its
    // default: "0x000000", colour index 0 and "000".
    ChooseRow(5);
    EXPECT_EQ(Fields(), (QStringList{"readme", "", "0x000000", "#0", "000", "000", "000"}));
}

TEST_F(EditorTest, PictureNamesSortAsTextsInTheUsersLanguageLowerCaseFirst)
{
    // Each hint is the file name itself, so the rows show the file names and the order can be read
    // off directly.
    for (const char* name : {"b.txt", "2.txt", "Ab.txt", "10.txt", "a.txt", "ж.txt", "Б.txt"})
        Picture(name, {std::string("Hint=") + name});
    Open(Menu());
    // Names compare as text, not as numbers, so "10.txt" comes before "2.txt"; the Cyrillic names
    // come after the Latin ones.
    EXPECT_EQ(Rows(), (QStringList{"10.txt", "2.txt", "a.txt", "Ab.txt", "b.txt", "Б.txt", "ж.txt"}));
}

TEST_F(EditorTest, ThePictureRowFillsEveryBoxWithTheFileDefaultsWhereKeysAreMissing)
{
    // Each case gives the description lines that are written and the seven boxes expected from
    // them.
    struct Case {
        std::vector<std::string_view> lines;
        QStringList fields;
    };
    // Bppc n selects combo item n-1 (2 gives #1, 3 gives #2, the hex 0x2 gives #1), 7 selects
    // nothing (#-1), and no Bppc gives #0; a missing WidthImage follows Width; keys match in any
    // case; values are trimmed and lose their quotes, and an empty WidthImage stays empty.
    const std::vector<Case> cases = {
        {{"Hint=Logo", "Width=96", "WidthImage=90", "Height=65", "Offs=0x0B5626", "Bppc=2"},
         {"p", "Logo", "0x0B5626", "#1", "96", "90", "65"}},
        {{"Hint=NoWidthImage", "Width=64", "Height=8", "Bppc=3"},
         {"p", "NoWidthImage", "0x000000", "#2", "64", "64", "8"}},
        {{"Offs=0x1000"}, {"p", "", "0x1000", "#0", "000", "000", "000"}},
        {{"Hint=Seven", "Bppc=7"}, {"p", "Seven", "0x000000", "#-1", "000", "000", "000"}},
        {{"Hint=Hex", "Bppc=0x2"}, {"p", "Hex", "0x000000", "#1", "000", "000", "000"}},
        {{"HINT=  upper  ", "WIDTHIMAGE=", "Width=\"8\""}, {"p", "upper", "0x000000", "#0", "8", "", "000"}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty menu folder, so p.txt is the only row and opens selected.
        std::filesystem::remove_all(Menu());
        Folder("");
        std::string text = "[values]\r\n";
        for (std::string_view line : c.lines)
            text += std::string(line) + "\r\n";
        WriteText(Menu() / "p.txt", text);
        Open(Menu());
        // The streamed list names the failing case.
        EXPECT_EQ(Fields(), c.fields) << c.fields.join(',').toStdString();
        EXPECT_EQ(Enabled(), std::vector<bool>(7, true));
        EXPECT_TRUE(ed().CBbpp->isVisibleTo(&editor()));
        EXPECT_FALSE(ed().edBpp->isVisibleTo(&editor()));
        // Showing a row is not an edit, so Save stays disabled.
        EXPECT_FALSE(ed().ButtonSave->isEnabled());
        // Closed here so that the next Open shows the dialog fresh.
        editor().reject();
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

TEST_F(EditorTest, AFolderRowOffersOnlyItsNameAndShowsItLessTheLastDot)
{
    // For "Old.Logos" the name box shows "Old" and the hint box the full name; only the name box
    // accepts input.
    Folder("Old.Logos");
    Picture("p.txt", {"Hint=P", "Bppc=2"});
    Open(Menu());
    EXPECT_EQ(Fields(), (QStringList{"Old", "Old.Logos", NA, NA, NA, NA, NA}));
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_TRUE(ed().edBpp->isVisibleTo(&editor()));
    EXPECT_FALSE(ed().CBbpp->isVisibleTo(&editor()));

    // The picture (Bppc=2) swaps the bpp slot to CBbpp at #1, and going back to the folder must
    // swap it back to edBpp.
    ChooseRow(1);
    EXPECT_EQ(Fields()[3], "#1");
    ChooseRow(0);
    EXPECT_TRUE(ed().edBpp->isVisibleTo(&editor())) << "the folder's box again, not the picture's list";
    EXPECT_FALSE(ed().CBbpp->isVisibleTo(&editor()));
    EXPECT_EQ(Fields()[3], NA);
}

TEST_F(EditorTest, TypingSurvivesTheRefreshAndAnotherRowDropsIt)
{
    Picture("a.txt", {"Hint=A", "Offs=0x10"});
    Picture("b.txt", {"Hint=B", "Offs=0x20"});
    const std::string before = FileText(Menu() / "a.txt");
    Open(Menu());
    // Typing alone enables Save.
    Type(ed().edOffset, "0x99");
    EXPECT_TRUE(ed().ButtonSave->isEnabled());
    // Manual ticks and the running timer both refresh the boxes, and neither may overwrite the
    // typed offset or disable Save.
    for (int i = 0; i < 5; ++i)
        Tick();
    QTest::qWait(120); // the real timer too
    EXPECT_EQ(ed().edOffset->text(), "0x99");
    EXPECT_TRUE(ed().ButtonSave->isEnabled());

    // Choosing another row discards the typing: b shows 0x20, then a shows its stored 0x10 again
    // with Save disabled.
    ChooseRow(1);
    EXPECT_EQ(ed().edOffset->text(), "0x20");
    ChooseRow(0);
    EXPECT_EQ(ed().edOffset->text(), "0x10");
    EXPECT_FALSE(ed().ButtonSave->isEnabled());

    // A new item chosen in the colour list is an edit too.
    ed().CBbpp->setCurrentIndex(2);
    // Changing only the combo index counts as an edit.
    EXPECT_TRUE(ed().ButtonSave->isEnabled());
    EXPECT_EQ(FileText(Menu() / "a.txt"), before) << "typing writes nothing";
}

TEST_F(EditorTest, ABppcThatIsNoNumberIsReportedOnceAndTheOtherBoxesShowTheRow)
{
    // "2bpp" fails the integer parse, but the other keys still fill their boxes.
    Picture("a.txt", {"Hint=A", "Width=8", "WidthImage=7", "Height=9", "Offs=0x40", "Bppc=2bpp"});
    Picture("b.txt", {"Hint=B", "Bppc=3"});
    Open(Menu());
    // The message quotes the raw value and appears on the first show.
    EXPECT_EQ(rec.errors, QStringList{"'2bpp' is not a valid integer value."});
    EXPECT_EQ(Fields(), (QStringList{"a", "A", "0x40", "#-1", "8", "7", "9"}));
    EXPECT_FALSE(ed().ButtonSave->isEnabled());
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(rec.errors.size(), 1) << "once, not at every tick";

    // The previous row's colour is not left behind for a save to write.
    ChooseRow(1);
    // Row b (Bppc=3) sets #2; going back to a must clear the combo to -1 rather than keep #2, and
    // the parse message appears a second time.
    EXPECT_EQ(Fields()[3], "#2");
    ChooseRow(0);
    EXPECT_EQ(Fields()[3], "#-1");
    EXPECT_EQ(rec.errors.size(), 2) << "again when the row is shown again";
}

#ifndef _WIN32
// Permission bits that keep a file's own user from reading it are POSIX's.
TEST_F(EditorTest, AFileThatCannotBeReadIsListedWithTheDefaults)
{
    std::filesystem::create_directory(Menu() / "sub");
    // The link points to a folder, so it is listed among the folders by its own name, ahead of
    // "sub".
    std::filesystem::create_symlink(Menu() / "sub", Menu() / "link.txt"); // a folder, listed as one
    Picture("locked.txt", {"Hint=Locked", "Bppc=2"});
    // No permission bits at all, so the owner cannot read the file either.
    std::filesystem::permissions(Menu() / "locked.txt", std::filesystem::perms::none);
    // The test skips when OrdinaryUser reports itself inactive; otherwise the object stays alive
    // through Open and the checks below.
    const OrdinaryUser user;
    if (!user.Active())
        GTEST_SKIP() << "cannot act as an ordinary user here";
    Open(Menu());
    EXPECT_EQ(Rows(), (QStringList{"link.txt", "sub", ""}));
    ChooseRow(2);
    // An unreadable file gives no message and the same defaults as a file with no keys.
    EXPECT_EQ(Fields(), (QStringList{"locked", "", "0x000000", "#0", "000", "000", "000"}));
    EXPECT_TRUE(Errors().isEmpty());
}
#endif

TEST_F(EditorTest, AFolderThatIsMissingListsNothingWithoutAMessage)
{
    // A folder path that does not exist behaves like an empty folder and reports nothing.
    Open(Menu() / "gone");
    EXPECT_EQ(Rows(), QStringList{});
    EXPECT_EQ(Fields()[0], NA);
    EXPECT_FALSE(ed().ButtonDelete->isEnabled());
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(EditorTest, RowsAreDrawnWithTheirIconAndTheTextTwentyTwoPixelsIn)
{
    Folder("Logos");
    Picture("p.txt", {"Hint=WWWW"});
    Open(Menu());
    QListWidget* list = ed().ListBox1;
    // With row 1 selected, row 0 is drawn on the base colour and row 1 on the highlight colour.
    ChooseRow(1); // the folder row is drawn unselected
    // Converting to RGB32 makes the pixel comparisons ignore alpha.
    const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Icon 0 draws folder rows and icon 1 draws picture rows.
    const QList<QIcon>& icons = form().ImageList1();

    for (int row = 0; row < 2; ++row) {
        const QRect r = list->visualItemRect(list->item(row));
        // Rows are 16 pixels high, the height of an icon.
        EXPECT_EQ(r.height(), 16);
        const QColor background = row == 1 ? list->palette().highlight().color() : list->palette().base().color();

        // The icon, its transparent pixels showing the row's colour.
        QImage expected(16, 16, QImage::Format_RGB32);
        // The expected image paints the icon over the row's colour, so transparent icon pixels
        // compare equal to the grab.
        expected.fill(background);
        QPainter(&expected).drawPixmap(0, 0, icons[row == 0 ? 0 : 1].pixmap(16, 16));
        // The icon sits 2 pixels in from the row's left edge.
        EXPECT_EQ(shot.copy(r.left() + 2, r.top(), 16, 16), expected) << "row " << row;

        // Nothing but the row's colour between the icon and the text; the text starts at 22.
        int firstInk = -1;
        // Scanning starts at column 18, just past the icon (2 + 16), and stops at the first pixel
        // that is not background.
        for (int x = r.left() + 18; x < r.right() && firstInk < 0; ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (shot.pixelColor(x, y) != background) {
                    firstInk = x - r.left();
                    break;
                }
        // The range 22 to 26 allows for the blank left edge of the first glyph of "WWWW" or
        // "Logos".
        EXPECT_GE(firstInk, 22) << "row " << row;
        EXPECT_LE(firstInk, 26) << "row " << row;
    }
}

TEST_F(EditorTest, TheWindowIsAFixedToolWindowThatOnlyItsButtonsClose)
{
    Open(Menu());
    // The size is fixed at 525 by 289.
    EXPECT_EQ(editor().size(), QSize(525, 289));
    EXPECT_TRUE(editor().windowFlags().testFlag(Qt::Tool));
    // Neither a close button nor a system menu is present, so only the form's own buttons can
    // close it.
    EXPECT_FALSE(editor().windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(editor().windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(ed().Button4->toolTip(), "Закрыть и заменить Быстрое Текущим");
    EXPECT_EQ(ed().Button5->toolTip(), "Закрыть");
    EXPECT_EQ(ed().ListBox1->geometry(), QRect(8, 8, 233, 145));
    // CBbpp and edBpp share one top-left corner, so one stands in the other's place.
    EXPECT_EQ(ed().CBbpp->geometry().topLeft(), ed().edBpp->geometry().topLeft());
    EXPECT_EQ(ed().CBbpp->itemText(0), "2, black/white");

    // Escape leaves the editor open, while Button5 closes it.
    QTest::keyClick(&editor(), Qt::Key_Escape);
    EXPECT_TRUE(editor().isVisible());
    Click(ed().Button5);
    EXPECT_FALSE(editor().isVisible());
}
