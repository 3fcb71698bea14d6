// The editor's buttons, each checked on the files and folders it leaves on disk.

#include "gui/catalogue/EditorFixture.h"
#include "gui/catalogue/FavoritesMenu.h"
#include "gui/catalogue/MenuItem.h"
#ifndef _WIN32
#include "catalogue/OrdinaryUser.h"
#endif
#include "catalogue/PictureDescription.h"
#include "support/Links.h"

#include <QDir>

#include <set>

using namespace bitloom;
namespace fs = std::filesystem;

namespace {

// Every box shows this text when the selected row gives it no value.
const QString NA = QStringLiteral("<not available>");

// Gives two upper-case hex digits, zero-padded, so 10 gives "0A" and 16 gives "10", in the form of
// the numbers in new folder names.
std::string Hex2(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", n);
    return text;
}

} // namespace

// ---- Adding ------------------------------------------------------------------

TEST_F(EditorTest, AddFolderTakesTheLowestFreeNumberAndSelectsIt)
{
    // With 00 and 02 taken, Button1 must choose 01, the lowest free number, rather than the next
    // one after the highest.
    Folder("Новая папка 00");
    Folder("Новая папка 02");
    Open(Menu());
    Click(ed().Button1);
    EXPECT_TRUE(fs::is_directory(Menu() / Utf8Path("Новая папка 01")));
    // The new folder is created empty.
    EXPECT_TRUE(fs::is_empty(Menu() / Utf8Path("Новая папка 01")));
    EXPECT_EQ(Rows(), (QStringList{"Новая папка 00", "Новая папка 01", "Новая папка 02"}));
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(Fields(), (QStringList{"Новая папка 01", "Новая папка 01", NA, NA, NA, NA, NA}));
    EXPECT_EQ(editor().FolderPath(), Menu() / "") << "the folder path keeps the separator it was given";

    // Names 00 to 0F now exist (01 from the click), so the lowest free name in this series is
    // "10".
    for (int n = 0; n < 16; ++n)
        Folder("Новая папка " + Hex2(n));
    Click(ed().Button1);
    EXPECT_TRUE(fs::is_directory(Menu() / Utf8Path("Новая папка 10")));
    EXPECT_EQ(Fields()[0], "Новая папка 10");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

TEST_F(EditorTest, AddNewPictureTwiceWritesTwoTemplatesWithTheColourModeAndSelectsTheSecond)
{
    // Grey scale is colour mode 3, and the templates store it as Bppc=3.
    ui().SpeedButton3->click(); // grey scale
    Open(Menu());
    Click(ed().Button2);
    Click(ed().Button2);
    // Each template has the file stem as Hint, sizes "0" and offset 0x000000, in CP1251 bytes with
    // CRLF line ends.
    EXPECT_EQ(FileText(Menu() / "new image 00.txt"), DescriptionBytes("new image 00", "0", "0", "0", "0x000000", "3"));
    EXPECT_EQ(FileText(Menu() / "new image 01.txt"), DescriptionBytes("new image 01", "0", "0", "0", "0x000000", "3"));
    EXPECT_EQ(Rows(), (QStringList{"new image 00", "new image 01"}));
    EXPECT_EQ(SelectedRow(), 1);
    // Bppc 3 selects combo item #2; the second new picture is the one selected and shown.
    EXPECT_EQ(Fields(), (QStringList{"new image 01", "new image 01", "0x000000", "#2", "0", "0", "0"}));
    EXPECT_FALSE(ed().ButtonSave->isEnabled());
    // Adding leaves no other files behind in the folder.
    EXPECT_EQ(FolderNames(Menu()), (std::set<std::string>{"new image 00.txt", "new image 01.txt"})) << "no leftovers";
}

TEST_F(EditorTest, AddNewPictureLeavesTheSelectedPicturesFileUntouched)
{
    // LF line ends and no final line end; adding another picture must not rewrite this file, so it
    // is compared byte for byte.
    WriteText(Menu() / "a.txt", "[values]\nHint=A\nOffs=0x10"); // LF lines, no line end at the close
    const std::string before = FileText(Menu() / "a.txt");
    Open(Menu());
    Click(ed().Button2);
    EXPECT_EQ(FileText(Menu() / "a.txt"), before);
    // "A" (a.txt) sorts before "new image 00" because rows follow the file names.
    EXPECT_EQ(Rows(), (QStringList{"A", "new image 00"}));
    EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(EditorTest, AddCurrentPictureRecordsTheSizesLastAppliedInPixelsAndTheAddressLabel)
{
    // A 1 MiB dump, so offset 0x0B5626 lies inside it.
    WriteBytes(dir / "ff.bin", CountingBytes(0x100000));
    OpenDump(dir / "ff.bin");
    Picture("src.txt", {"Hint=Src", "Width=8", "Height=8", "Offs=0x0B5626", "Bppc=1"});
    // Choosing src.txt moves to its offset; Label2 shows it as six hex digits without "0x".
    ChoosePicture(Menu() / "src.txt");
    ASSERT_EQ(ui().Label2->text(), "0B5626");

    // Modes 1 to 3 map to SpeedButton1 to SpeedButton3, and each mode number becomes the Bppc that
    // is written.
    QAbstractButton* const modes[] = {ui().SpeedButton1, ui().SpeedButton2, ui().SpeedButton3};
    for (int mode = 1; mode <= 3; ++mode) {
        modes[mode - 1]->click();
        // Button1 applies the three sizes; only applied sizes reach the description.
        SetSizes("96", "90", "64");
        ui().Button1->click();
        ui().Edit1->setText("50"); // typed, not applied: the picture on show keeps 96
        // A fresh "cur" each round, so Button3 writes "new image 00" every time.
        fs::remove_all(Menu() / "cur");
        Folder("cur");
        Open(Menu() / "cur");
        Click(ed().Button3);
        // Width 96, picture width 90 and height 64 are the applied sizes, Offs is "0x" plus the
        // Label2 text, and Bppc is the mode.
        EXPECT_EQ(FileText(Menu() / "cur/new image 00.txt"),
                  DescriptionBytes("new image 00", "96", "90", "64", "0x0B5626", std::to_string(mode)))
            << "mode " << mode;
        EXPECT_EQ(Fields()[0], "new image 00");
        Click(ed().Button5);
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

// ---- Save --------------------------------------------------------------------

TEST_F(EditorTest, SaveRenamesThePictureWritesItsValuesInPlaceAndSelectsIt)
{
    // Mode 2 is chosen, yet the file must end up with Bppc 3 from the combo: the saved Bppc is the
    // combo index plus one.
    ui().SpeedButton2->click();
    Folder("Sub");
    Open(Menu());
    Click(ed().Button2);
    Type(ed().edName, "logo");
    Type(ed().edHint, "Логотип");
    Type(ed().edOffset, "0x1234");
    Type(ed().edWidth, "96");
    Type(ed().edWidth1, "90");
    Type(ed().edHeight, "65");
    ed().CBbpp->setCurrentIndex(2);
    ASSERT_TRUE(ed().ButtonSave->isEnabled());
    // Save renames "new image 00.txt" to logo.txt and writes the typed values into it.
    Click(ed().ButtonSave);

    EXPECT_FALSE(fs::exists(Menu() / "new image 00.txt"));
    EXPECT_EQ(FileText(Menu() / "logo.txt"), DescriptionBytes("Логотип", "96", "90", "65", "0x1234", "3"));
    // Folders come first, so "Sub" precedes the picture's hint.
    EXPECT_EQ(Rows(), (QStringList{"Sub", "Логотип"}));
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(Fields(), (QStringList{"logo", "Логотип", "0x1234", "#2", "96", "90", "65"}));
    EXPECT_FALSE(ed().ButtonSave->isEnabled());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

TEST_F(EditorTest, SaveKeepsOtherLinesOfAFileAndAppendsTheKeysItLacks)
{
    // The file has a comment before its section, a lower-case "hint" key and a second section, and
    // Save must keep all of them.
    WriteText(Menu() / "p.txt", "; from a friend\r\n[values]\r\nBppc=1\r\nhint=old\r\n[other]\r\nA=1\r\n");
    Open(Menu());
    Type(ed().edHint, "new");
    Click(ed().ButtonSave);
    // The hint value is replaced where it stands with the key's case kept, Bppc=1 stays, and the
    // missing keys are appended at the end of [values], before [other], with the box defaults.
    EXPECT_EQ(FileText(Menu() / "p.txt"), "; from a friend\r\n[values]\r\nBppc=1\r\nhint=new\r\nWidth=000\r\n"
                                          "WidthImage=000\r\nHeight=000\r\nOffs=0x000000\r\n[other]\r\nA=1\r\n");
}

TEST_F(EditorTest, SaveOfAFolderRenamesItKeepingThePartAfterTheLastDot)
{
    // The folder holds "inner", which must move with it.
    Folder("Old.Logos/inner");
    Open(Menu());
    ASSERT_EQ(Fields()[0], "Old");
    Type(ed().edName, "New");
    Click(ed().ButtonSave);
    EXPECT_FALSE(fs::exists(Menu() / "Old.Logos"));
    // Renaming "Old" to "New" keeps ".Logos", so the folder becomes "New.Logos" with its contents.
    EXPECT_TRUE(fs::is_directory(Menu() / "New.Logos/inner"));
    EXPECT_EQ(Rows(), QStringList{"New.Logos"});
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(Fields()[0], "New");
}

TEST_F(EditorTest, SaveWithNoColourChosenWritesBppcZero)
{
    Picture("p.txt", {"Hint=P", "Width=8", "WidthImage=8", "Height=8", "Offs=0x10", "Bppc=7"});
    Open(Menu());
    // Bppc=7 leaves the combo with no item chosen.
    ASSERT_EQ(Fields()[3], "#-1");
    Type(ed().edHint, "Q");
    Click(ed().ButtonSave);
    // Index -1 plus one is written as Bppc=0.
    EXPECT_EQ(FileText(Menu() / "p.txt"), DescriptionBytes("Q", "8", "8", "8", "0x10", "0"));
}

TEST_F(EditorTest, SaveStoresSizesAndOffsetsAsTypedLettersIncluded)
{
    Picture("p.txt", {"Hint=P", "Width=8", "WidthImage=8", "Height=8", "Offs=0x10", "Bppc=1"});
    Open(Menu());
    Type(ed().edWidth, "abc");
    Type(ed().edWidth1, "");
    Type(ed().edHeight, "12px");
    Type(ed().edOffset, "zz 1");
    Click(ed().ButtonSave);
    // Boxes are written exactly as typed: there is no number check, the empty picture width stays
    // empty, and no error is raised.
    EXPECT_EQ(FileText(Menu() / "p.txt"), DescriptionBytes("P", "abc", "", "12px", "zz 1", "1"));
    EXPECT_EQ(Fields(), (QStringList{"p", "P", "zz 1", "#0", "abc", "", "12px"}));
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(EditorTest, HintsWithEqualsSignsQuotesAndBlanksReadBackAsTyped)
{
    struct Case {
        QString typed;
        std::string stored; // the Hint line's value in the file
    };
    // Text around "=" stays as it is; a value that starts and ends with a quote, or has quotes or
    // blanks at its ends, is wrapped in double quotes so that it reads back unchanged; a lone
    // quote is stored bare; Cyrillic is stored in CP1251.
    const std::vector<Case> cases = {
        {"a=b", "a=b"},
        {"He said \"hi\"", "He said \"hi\""},
        {"\"quoted\"", "\"\"quoted\"\""},
        {"'single'", "\"'single'\""},
        {"  padded  ", "\"  padded  \""},
        {"\"", "\""},
        {"Заставка №1", Utf8ToCp1251("Заставка №1")},
    };
    Picture("p.txt", {"Hint=P", "Width=1", "WidthImage=1", "Height=1", "Offs=0x1", "Bppc=1"});
    Open(Menu());
    for (const Case& c : cases) {
        Type(ed().edHint, c.typed);
        Click(ed().ButtonSave);
        EXPECT_EQ(FileText(Menu() / "p.txt"),
                  "[values]\r\nHint=" + c.stored + "\r\nWidth=1\r\nWidthImage=1\r\nHeight=1\r\nOffs=0x1\r\nBppc=1\r\n")
            << c.typed.toStdString();
        // The row shows the hint exactly as typed.
        EXPECT_EQ(Rows(), QStringList{c.typed});
        EXPECT_EQ(Fields()[1], c.typed);
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

TEST_F(EditorTest, SaveUnderTheNameOfAnotherEntryIsRefusedAndTouchesNothing)
{
    Picture("a.txt", {"Hint=A"});
    Picture("b.txt", {"Hint=B"});
    // A folder named "c.txt", so the name "c" clashes with a folder and not with a picture.
    Folder("c.txt");
    const std::string a = FileText(Menu() / "a.txt");
    const std::string b = FileText(Menu() / "b.txt");
    Open(Menu());
    // Row 0 is the folder "c.txt", so row 1 is a.txt.
    ChooseRow(1);
    ASSERT_EQ(Fields()[0], "a");
    for (const char* taken : {"b", "c"}) {
        Type(ed().edName, taken);
        Type(ed().edHint, "X");
        Click(ed().ButtonSave);
    }
    // Each refused save reports once and writes nothing, not even the typed hint "X".
    EXPECT_EQ(rec.errors, (QStringList{"File already exists.", "File already exists."}));
    EXPECT_EQ(FileText(Menu() / "a.txt"), a);
    EXPECT_EQ(FileText(Menu() / "b.txt"), b);
    EXPECT_TRUE(fs::is_empty(Menu() / "c.txt"));
    EXPECT_EQ(FolderNames(Menu()), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(EditorTest, NamesThatAreNoNamesOfThisFolderLeaveTheEntryWhereItIs)
{
    Folder("a");
    Folder("Old");
    Picture("p.txt", {"Hint=P", "Width=1", "WidthImage=1", "Height=1", "Offs=0x1", "Bppc=1"});
    Open(Menu());
    // Names with separators, dot names, an empty name, a leading-dot name and a parent escape.
    for (const QString name : {"a/b", "a\\b", "..", ".", "", ".hidden", "../escape"}) {
        // The picture keeps its name; the values are saved into it all the same.
        ChooseRow(2);
        // Rows are "a", "Old" and the picture, so row 2 is p.txt.
        Type(ed().edName, name);
        Type(ed().edHint, "Q" + name);
        Click(ed().ButtonSave);
        EXPECT_EQ(ReadDescriptionTexts(Menu() / "p.txt").Hint, ("Q" + name).toStdString());
        EXPECT_EQ(SelectedRow(), 2) << name.toStdString();
        EXPECT_EQ(Fields()[0], "p");

        // Row 1 is the folder "Old", which must keep its name too.
        ChooseRow(1);
        Type(ed().edName, name);
        Click(ed().ButtonSave);
        EXPECT_EQ(SelectedRow(), 1) << name.toStdString();
        EXPECT_EQ(Fields()[0], "Old");
    }
    EXPECT_EQ(FolderNames(Menu()), (std::set<std::string>{"a", "Old", "p.txt"}));
    EXPECT_TRUE(fs::is_empty(Menu() / "a"));
    // Nothing was created beside the menu folder.
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"menu"}));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

TEST_F(EditorTest, CloseDropsWhatWasTypedAndWritesNothing)
{
    Picture("p.txt", {"Hint=P"});
    const std::string before = FileText(Menu() / "p.txt");
    Open(Menu());
    Type(ed().edHint, "changed");
    // Button5 closes without saving the typed hint.
    Click(ed().Button5);
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(FileText(Menu() / "p.txt"), before);
    // Closing this way leaves the quick menu unset: Panel6 stays empty and NLast stays disabled.
    EXPECT_EQ(ui().Panel6->text(), "");
    EXPECT_FALSE(ui().NLast->menuAction()->isEnabled());
}

// ---- Delete ------------------------------------------------------------------

TEST_F(EditorTest, DeleteAsksFirstAndSelectsTheRowThatTakesThePlace)
{
    // Each Offs ends in the file's letter, so the offset box tells which row is shown.
    for (const char* name : {"a", "b", "c", "d", "e"})
        Picture(std::string(name) + ".txt",
                {"Hint=" + std::string(name) + std::string(name), "Offs=0x" + std::string(name)});
    Open(Menu());

    ChooseRow(1);
    Click(ed().ButtonDelete); // no answer queued: No
    // The question quotes the row's shown text, its hint.
    EXPECT_EQ(rec.questions, QStringList{"Удаление \"bb\".  Подтверждаете?"});
    EXPECT_TRUE(fs::exists(Menu() / "b.txt"));
    EXPECT_EQ(Rows().size(), 5);

    rec.confirmAnswers = {true};
    Click(ed().ButtonDelete);
    EXPECT_FALSE(fs::exists(Menu() / "b.txt"));
    EXPECT_EQ(Rows(), (QStringList{"aa", "cc", "dd", "ee"}));
    // After row 1 is deleted, the next row, cc, moves up into index 1 and is selected.
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(Fields()[2], "0xc");

    ChooseRow(3);
    rec.confirmAnswers = {true};
    Click(ed().ButtonDelete);
    EXPECT_EQ(Rows(), (QStringList{"aa", "cc", "dd"}));
    // Deleting the last row selects the new last row, dd.
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(Fields()[2], "0xd");

    rec.confirmAnswers = {true, true, true};
    // Deleting dd selects cc at index 1, and deleting cc selects aa at index 0.
    Click(ed().ButtonDelete);
    Click(ed().ButtonDelete);
    EXPECT_EQ(Fields()[2], "0xa");
    Click(ed().ButtonDelete);
    EXPECT_EQ(Rows(), QStringList{});
    EXPECT_EQ(Fields(), (QStringList{NA, NA, NA, NA, NA, NA, NA}));
    // With no rows, Delete is disabled again.
    EXPECT_FALSE(ed().ButtonDelete->isEnabled());
    EXPECT_EQ(FolderNames(Menu()), std::set<std::string>{});
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

TEST_F(EditorTest, DeletingAFolderRemovesItsWholeTreeButKeepsHiddenFilesAndTheirFolders)
{
    // Picture creates the folders it needs, so Logos has two levels below it, one holding a
    // non-.txt file.
    Picture("Logos/a.txt", {"Hint=A"});
    Picture("Logos/Small/b.txt", {"Hint=B"});
    Picture("Logos/Small/Tiny/c.doc", {"Hint=C"});
    Picture("Keep/p.txt", {"Hint=P"});
    Picture("Keep/sub/q.txt", {"Hint=Q"});
    // A hidden file in Keep, which deleting Keep must leave in place.
    WriteText(Menu() / "Keep/.hidden", "mine");
    Open(Menu());
    ASSERT_EQ(Rows(), (QStringList{"Keep", "Logos"}));

    ChooseRow(1);
    rec.confirmAnswers = {true};
    // The whole Logos tree goes, the .doc file included.
    Click(ed().ButtonDelete);
    EXPECT_FALSE(fs::exists(Menu() / "Logos"));
    EXPECT_EQ(Rows(), QStringList{"Keep"});

    rec.confirmAnswers = {true};
    Click(ed().ButtonDelete);
    // p.txt and sub are removed, but .hidden stays, so Keep is not empty and remains listed.
    EXPECT_EQ(FolderNames(Menu() / "Keep"), std::set<std::string>{".hidden"});
    EXPECT_EQ(FileText(Menu() / "Keep/.hidden"), "mine");
    EXPECT_EQ(Rows(), QStringList{"Keep"}) << "the folder stays, and stays selected";
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(rec.questions,
              (QStringList{"Удаление \"Logos\".  Подтверждаете?", "Удаление \"Keep\".  Подтверждаете?"}));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

TEST_F(EditorTest, DeletingRemovesSymbolicLinksAndNeverWhatTheyPointTo)
{
    // A folder outside the menu, which links point into.
    const fs::path outside = dir / "outside";
    fs::create_directories(outside / "deep");
    WriteText(outside / "x.txt", "[values]\r\nHint=X\r\n");
    WriteText(outside / "deep/y.txt", "[values]\r\nHint=Y\r\n");
    // Skips with the NoLinks message when a folder link cannot be made here.
    if (!MakeLink(outside, Menu() / "Link", true))
        GTEST_SKIP() << NoLinks;
    Picture("Real/p.txt", {"Hint=P"});
    MakeLink(outside, Menu() / "Real/Inner", true);
    MakeLink(outside / "x.txt", Menu() / "Real/x-link.txt");
    MakeLink(outside / "x.txt", Menu() / "pic-link.txt");
    Open(Menu());
    // pic-link.txt is listed by its target's hint, "X".
    ASSERT_EQ(Rows(), (QStringList{"Link", "Real", "X"}));

    rec.confirmAnswers = {true, true, true};
    Click(ed().ButtonDelete); // Link
    Click(ed().ButtonDelete); // Real, with a link to a folder and one to a file inside
    // Each delete selects the row that takes its place, so three deletes at row 0 remove all
    // three.
    Click(ed().ButtonDelete); // the picture that is a link
    EXPECT_EQ(FolderNames(Menu()), std::set<std::string>{});
    // The link targets and their contents are all still there.
    EXPECT_EQ(FolderNames(outside), (std::set<std::string>{"deep", "x.txt"}));
    EXPECT_EQ(FolderNames(outside / "deep"), std::set<std::string>{"y.txt"});
    EXPECT_EQ(FileText(outside / "x.txt"), "[values]\r\nHint=X\r\n");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}

// ---- A folder that changes under the editor ----------------------------------

TEST_F(EditorTest, AFolderRemovedWhileTheEditorIsOpenGivesFileErrorsAndCreatesNothing)
{
    Picture("Logos/p.txt", {"Hint=P"});
    Open(Menu() / "Logos");
    // The folder disappears after the editor has listed it.
    fs::remove_all(Menu() / "Logos");

    Click(ed().Button1);
    Click(ed().Button2);
    Click(ed().Button3);
    Type(ed().edName, "q");
    Click(ed().ButtonSave);
    const std::string q = (Menu() / "Logos" / "q.txt").string();
    // Each of the three add buttons reports "Invalid filename."; Save reports the full path it
    // failed to write.
    EXPECT_EQ(rec.errors, (QStringList{"Invalid filename.", "Invalid filename.", "Invalid filename.",
                                       QString::fromStdString("Unable to write to " + q + ".")}));
    EXPECT_EQ(Rows(), QStringList{"P"}) << "a failed command does not list again";

    rec.confirmAnswers = {true};
    // A delete lists the folder again and finds nothing, without adding a message.
    Click(ed().ButtonDelete);
    EXPECT_EQ(Rows(), QStringList{});
    EXPECT_EQ(Fields()[0], NA);
    EXPECT_EQ(rec.errors.size(), 4);
    EXPECT_EQ(FolderNames(Menu()), std::set<std::string>{});
}

#ifndef _WIN32
// Windows has no folder a user may list but not write to by its permissions.
TEST_F(EditorTest, AReadOnlyFolderRefusesEveryChangeWithTheFileErrors)
{
    Picture("ro/p.txt", {"Hint=P", "Width=1", "WidthImage=1", "Height=1", "Offs=0x1", "Bppc=1"});
    Folder("ro/sub");
    const std::string before = FileText(Menu() / "ro/p.txt");
    // Read and search for everyone, so the folder can be listed but nothing can be created,
    // renamed or removed in it.
    fs::permissions(Menu() / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const OrdinaryUser user;
    if (!user.Active())
        GTEST_SKIP() << "cannot act as an ordinary user here";
    Open(Menu() / "ro");

    Click(ed().Button1);
    Click(ed().Button2);
    // The failed adds changed nothing, so the rows are still "sub" and "P", and row 1 is p.txt.
    ChooseRow(1);
    Type(ed().edName, "q");
    Type(ed().edHint, "Q");
    Click(ed().ButtonSave);
    // Two yes answers, one for each of the two deletes below.
    rec.confirmAnswers = {true, true};
    Click(ed().ButtonDelete);
    ChooseRow(0);
    Click(ed().ButtonDelete);

    const std::string p = (Menu() / "ro" / "p.txt").string();
    // Button1 and Button2 report "File access denied.", Save reports the file it could not write,
    // and the two deletes add no message and remove nothing.
    EXPECT_EQ(rec.errors, (QStringList{"File access denied.", "File access denied.",
                                       QString::fromStdString("Unable to write to " + p + ".")}));
    EXPECT_EQ(FileText(Menu() / "ro/p.txt"), before);
    EXPECT_EQ(FolderNames(Menu() / "ro"), (std::set<std::string>{"p.txt", "sub"}));
    EXPECT_EQ(Rows(), (QStringList{"sub", "P"}));
}
#endif

// ---- Close + Set Quick -------------------------------------------------------

TEST_F(EditorTest, CloseAndSetQuickMakesTheEditedFolderTheQuickMenus)
{
    Folder("Logos/Start");
    Open(Menu() / "Logos");
    // Button4 closes the editor and sets the quick menu to the open folder: Panel6 shows the path
    // below the menu root in native separators, and the NLast hint and the favorites initial
    // folder both take the full path.
    Click(ed().Button4);
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(ui().Panel6->text(), QDir::toNativeSeparators("/Logos"));
    EXPECT_EQ(TMenuItem::Of(ui().NLast).Hint(), Menu() / "Logos");
    EXPECT_EQ(favoritesMenu2().InitialDir(), Menu() / "Logos");
    EXPECT_TRUE(ui().NLast->menuAction()->isEnabled());

    // The root: empty, or a lone separator once an operation has run in this opening.
    Open(Menu());
    Click(ed().Button4);
    EXPECT_EQ(ui().Panel6->text(), "");
    EXPECT_EQ(TMenuItem::Of(ui().NLast).Hint(), Menu());
    Open(Menu());
    // Button1 runs an operation, after which the folder path ends with a separator.
    Click(ed().Button1);
    Click(ed().Button4);
    EXPECT_EQ(ui().Panel6->text(), QDir::toNativeSeparators("/"));
    // Menu() / "" keeps a trailing empty element, so it does not compare equal to Menu().
    EXPECT_EQ(TMenuItem::Of(ui().NLast).Hint(), Menu() / "");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
}
