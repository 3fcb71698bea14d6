/*
 * Tests for the readers and writers of picture description files. The readers are
 * ReadPictureDescription, which gives Offs and Bppc as integers, ReadDescriptionTexts, which keeps
 * every value as its text for the editor, and ReadMenuCaption. The writers are CreatePictureFile,
 * WriteDescription and CreateNewFolder, which add or change files in a folder, and
 * RelativeCataloguePath, which works out a folder's path inside the catalogue. Each test writes
 * its own files, with CRLF line ends, into a fresh TempDir and compares the exact bytes or values
 * that come back.
 */
#include "catalogue/PictureDescription.h"
#include "catalogue/CatalogueFiles.h"
#include "platform/Error.h"
#include "platform/Utf8Path.h"
#include "support/ErrorOf.h"
#include "support/Links.h"
#include "viewer/ViewState.h"

#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include "catalogue/OrdinaryUser.h"

#include <unistd.h>
#endif

using namespace bitloom;

TEST(CatalogueRoot, IsMenuInTheStartFolder)
{
    // The catalogue root is the start folder with "menu" appended; a trailing slash does not
    // double the separator, and the root folder gives "/menu".
    EXPECT_EQ(CatalogueRoot("/home/u/tools"), "/home/u/tools/menu");
    EXPECT_EQ(CatalogueRoot("/home/u/tools/"), "/home/u/tools/menu");
    EXPECT_EQ(CatalogueRoot("/"), "/menu");
}

// ---- The three readers -------------------------------------------------------

struct ReaderCase {
    // Turned into the test's name by the generator below, so it must stay unique among the cases.
    const char* what;
    // Each line is joined with CRLF under a "[values]" header.
    std::vector<std::string_view> lines; // after [values]; empty vector: no file at all
    // What ReadPictureDescription must give, with Offs and Bppc as integers.
    PictureDescription window;
    // What ReadDescriptionTexts must give, with Offs kept as text, such as "0x1000" rather than
    // 4096.
    DescriptionTexts editor;
};

class Readers : public ::testing::TestWithParam<ReaderCase> {};

// All three readers read the same file, but each has its own defaults: with no file the window
// gets Offs 0 and Bppc 1, while the editor gets "0x000000" and "1". Both get "000" for the widths
// and the height.
TEST_P(Readers, EachTakesItsOwnDefaults)
{
    const ReaderCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "p.txt";
    // An empty case writes nothing, so the readers must cope with a file that does not exist.
    if (!c.lines.empty()) {
        std::string text = "[values]\r\n";
        for (auto line : c.lines)
            text += std::string(line) + "\r\n";
        WriteText(file, text);
    }

    const PictureDescription w = ReadPictureDescription(file);
    EXPECT_EQ(w.Hint, c.window.Hint);
    EXPECT_EQ(w.Width, c.window.Width);
    EXPECT_EQ(w.WidthImage, c.window.WidthImage);
    EXPECT_EQ(w.Height, c.window.Height);
    EXPECT_EQ(w.Offs, c.window.Offs);
    EXPECT_EQ(w.Bppc, c.window.Bppc);

    const DescriptionTexts e = ReadDescriptionTexts(file);
    EXPECT_EQ(e.Hint, c.editor.Hint);
    EXPECT_EQ(e.Width, c.editor.Width);
    EXPECT_EQ(e.WidthImage, c.editor.WidthImage);
    EXPECT_EQ(e.Height, c.editor.Height);
    EXPECT_EQ(e.Offs, c.editor.Offs);
    EXPECT_EQ(e.Bppc, c.editor.Bppc);

    // The menu caption is the window's Hint in every case, defaults included.
    EXPECT_EQ(ReadMenuCaption(file), c.window.Hint);
}

// Some cases need a close look. A missing WidthImage copies Width, but an empty one stays empty.
// Empty integer keys become 0 and 1 for the window but "" for the editor. Outer blanks are dropped
// before the quotes are taken off, which keeps " 7 " with its inner blanks. A Bppc outside 1..3 is
// kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Description, Readers,
    ::testing::Values(
        ReaderCase{"complete",
                   {"Hint=new image 00", "Width=64", "WidthImage=60", "Height=32", "Offs=0x0B5626", "Bppc=2"},
                   {"new image 00", "64", "60", "32", 0x0B5626, 2},
                   {"new image 00", "64", "60", "32", "0x0B5626", "2"}},
        ReaderCase{"no file", {}, {"", "000", "000", "000", 0, 1}, {"", "000", "000", "000", "0x000000", "1"}},
        ReaderCase{"offset only",
                   {"Offs=0x1000"},
                   {"", "000", "000", "000", 0x1000, 1},
                   {"", "000", "000", "000", "0x1000", "1"}},
        ReaderCase{"missing WidthImage takes Width",
                   {"Width=96"},
                   {"", "96", "96", "000", 0, 1},
                   {"", "96", "96", "000", "0x000000", "1"}},
        ReaderCase{"empty WidthImage stays empty",
                   {"Width=96", "WidthImage="},
                   {"", "96", "", "000", 0, 1},
                   {"", "96", "", "000", "0x000000", "1"}},
        ReaderCase{"empty keys are empty texts, integers their defaults",
                   {"Hint=", "Width=", "Height=", "Offs=", "Bppc="},
                   {"", "", "", "", 0, 1},
                   {"", "", "", "", "", ""}},
        ReaderCase{"names without regard to case, blanks and quotes dropped",
                   {"HINT=  abc  ", "width = 12", "Height=\" 7 \"", "bPPc=3"},
                   {"abc", "12", "12", " 7 ", 0, 3},
                   {"abc", "12", "12", " 7 ", "0x000000", "3"}},
        ReaderCase{"Windows-1251 hint",
                   {"Hint=Логотип «Старт»"},
                   {"Логотип «Старт»", "000", "000", "000", 0, 1},
                   {"Логотип «Старт»", "000", "000", "000", "0x000000", "1"}},
        ReaderCase{"colour mode outside 1..3 is kept",
                   {"Bppc=4"},
                   {"", "000", "000", "000", 0, 4},
                   {"", "000", "000", "000", "0x000000", "4"}}),
    [](const ::testing::TestParamInfo<ReaderCase>& param) {
        // Characters that are not alphanumeric become underscores, because test names may hold
        // only letters, digits and underscores; "no file" becomes "no_file".
        std::string name = param.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The section header is matched without regard to case.
TEST(Readers, FindTheSectionWrittenInCapitals)
{
    TempDir dir;
    WriteText(dir / "p.txt", "[VALUES]\r\nHINT=abc\r\n");
    EXPECT_EQ(ReadMenuCaption(dir / "p.txt"), "abc");
}

// Keys outside a [values] section are ignored, so the file reads as if it were empty.
TEST(Readers, AFileWithoutTheSectionGivesDefaults)
{
    TempDir dir;
    WriteText(dir / "notes.doc", "Hint=abc\r\nWidth=5\r\n");
    EXPECT_EQ(ReadMenuCaption(dir / "notes.doc"), "");
    EXPECT_EQ(ReadPictureDescription(dir / "notes.doc").Width, "000");
}

// ---- Offs and Bppc as integers -----------------------------------------------

struct IntegerCase {
    const char* text;
    std::int32_t offs; // default 0
    std::int32_t bppc; // default 1
};

class IntegerValues : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerValues, ReadWithEveryPrefixRule)
{
    const IntegerCase& c = GetParam();
    TempDir dir;
    const std::string text = c.text;
    // The same text goes into both keys, so each case checks both integer readers. A failed parse
    // shows as each key's default (0 for Offs, 1 for Bppc), not as an error.
    WriteText(dir / "p.txt", "[values]\r\nOffs=" + text + "\r\nBppc=" + text + "\r\n");
    const PictureDescription d = ReadPictureDescription(dir / "p.txt");
    EXPECT_EQ(d.Offs, c.offs) << c.text;
    EXPECT_EQ(d.Bppc, c.bppc) << c.text;
}

// A hexadecimal value wraps to 32 bits (0xFFFFFFFF gives -1), but a decimal one beyond INT32_MAX
// (2147483648) fails and gives the defaults. "$" and a bare "x" are also hexadecimal prefixes.
INSTANTIATE_TEST_SUITE_P(Description, IntegerValues,
                         ::testing::Values(IntegerCase{"1000", 1000, 1000},          // decimal, not hexadecimal
                                           IntegerCase{"0B5626", 0, 1},              // no prefix: not a number
                                           IntegerCase{"0x", 0, 1},                  // prefix without digits
                                           IntegerCase{"0xb5626", 0xB5626, 0xB5626}, //
                                           IntegerCase{"0XB5626", 0xB5626, 0xB5626}, //
                                           IntegerCase{"0xFFFFFFFF", -1, -1},        // wraps to 32 bits
                                           IntegerCase{"0x100000000", 0, 1},         // too large
                                           IntegerCase{"$FF", 255, 255},             //
                                           IntegerCase{"x10", 16, 16},               //
                                           IntegerCase{"X10", 16, 16},               //
                                           IntegerCase{"\" 12\"", 12, 12},           // blanks before: allowed
                                           IntegerCase{"\"12 \"", 0, 1},             // nothing may follow
                                           IntegerCase{" 12 ", 12, 12},      // outer blanks dropped by the reader
                                           IntegerCase{"-5", -5, -5},        //
                                           IntegerCase{"+5", 5, 5},          //
                                           IntegerCase{"-0x10", 0, 1},       // no sign before a prefix
                                           IntegerCase{"99999999999", 0, 1}, // beyond 32 bits
                                           IntegerCase{"2147483648", 0, 1},  //
                                           IntegerCase{"-2147483648", INT32_MIN, INT32_MIN}, IntegerCase{"abc", 0, 1}));

// ---- Writers -------------------------------------------------------------------

TEST(HexNumber, HasAtLeastTwoUpperCaseDigits)
{
    // Values below 16 are padded to two digits; 256 gives three digits and is never cut short.
    EXPECT_EQ(HexNumber(0), "00");
    EXPECT_EQ(HexNumber(9), "09");
    EXPECT_EQ(HexNumber(10), "0A");
    EXPECT_EQ(HexNumber(255), "FF");
    EXPECT_EQ(HexNumber(256), "100");
}

TEST(CreatePictureFile, WritesTheSevenLinesInTemplateOrder)
{
    TempDir dir;
    // The first new picture is "new image 00.txt", and its Hint is that name without the
    // extension.
    const auto file = CreatePictureFile(dir.Path(), NewPictureValues(2));
    EXPECT_EQ(file, dir / "new image 00.txt");
    // The section comes first, then the six keys in a fixed order: Hint, Width, WidthImage,
    // Height, Offs, Bppc.
    EXPECT_EQ(FileText(file), "[values]\r\nHint=new image 00\r\nWidth=0\r\nWidthImage=0\r\nHeight=0\r\n"
                              "Offs=0x000000\r\nBppc=2\r\n");
}

TEST(CreatePictureFile, TakesTheLowestFreeNumber)
{
    TempDir dir;
    // Numbers 00 to 09 are taken, and the next one chosen is 0A, so the suffix counts in
    // hexadecimal.
    for (int n = 0; n < 10; ++n)
        WriteText(dir / ("new image 0" + std::to_string(n) + ".txt"), "");
    const auto file = CreatePictureFile(dir.Path(), NewPictureValues(1));
    EXPECT_EQ(file.filename(), "new image 0A.txt");
    EXPECT_EQ(ReadMenuCaption(file), "new image 0A");

    TempDir gap;
    // With only 01 taken, 00 is chosen: the lowest free number, not one past the highest.
    WriteText(gap / "new image 01.txt", "");
    EXPECT_EQ(CreatePictureFile(gap.Path(), NewPictureValues(1)).filename(), "new image 00.txt");
}

TEST(CreatePictureFile, SeesAFolderOrDanglingLinkOfTheName)
{
    TempDir dir;
    // Any entry of the name blocks it, a folder as well as a file.
    std::filesystem::create_directory(dir / "new image 00.txt");
    EXPECT_EQ(NewPictureFileName(dir.Path()).filename(), "new image 01.txt");
    // A link whose target does not exist still takes the name. The test is skipped where links
    // cannot be made.
    if (!MakeLink(dir / "nowhere", dir / "new image 01.txt"))
        GTEST_SKIP() << NoLinks;
    EXPECT_EQ(NewPictureFileName(dir.Path()).filename(), "new image 02.txt");
}

TEST(CreatePictureFile, RecordsThePictureOnShowInPixels)
{
    ViewState state;
    state.ColorMode = 2;
    // Colour mode 2 has two bits per pixel, so 128 row bits give 64 pixels and 120 picture bits
    // give 60. The offset is passed without a prefix and written with "0x".
    state.RowBits = 128; // 64 pixels, doubled
    state.PictureBits = 120;
    state.RowCount = 32;
    TempDir dir;
    const auto file = CreatePictureFile(dir.Path(), CurrentPictureValues(state, "0B5626"));
    EXPECT_EQ(FileText(file), "[values]\r\nHint=new image 00\r\nWidth=64\r\nWidthImage=60\r\nHeight=32\r\n"
                              "Offs=0x0B5626\r\nBppc=2\r\n");

    // Mode 1 has one bit per pixel, so 13 stays 13; mode 3 halves it to 6, like mode 2.
    state.ColorMode = 1;
    state.RowBits = 13;
    const DescriptionTexts mono = CurrentPictureValues(state, "000000");
    EXPECT_EQ(mono.Width, "13");
    state.ColorMode = 3;
    EXPECT_EQ(CurrentPictureValues(state, "000000").Width, "6");
}

TEST(CreatePictureFile, WidthsInPixelsForEveryColourMode)
{
    ViewState state;
    state.RowBits = 13;
    // A negative width shows how the halving rounds: -7 becomes -3, toward zero, as C++ integer
    // division does.
    state.PictureBits = -7;
    struct Case {
        std::int32_t mode;
        const char* width;
        const char* pictureWidth;
    };
    // Two-bit modes halve toward zero; a mode without a format keeps the
    // numbers as the window holds them.
    for (const Case& c :
         {Case{1, "13", "-7"}, Case{2, "6", "-3"}, Case{3, "6", "-3"}, Case{0, "13", "-7"}, Case{4, "13", "-7"}}) {
        state.ColorMode = c.mode;
        const DescriptionTexts values = CurrentPictureValues(state, "000000");
        EXPECT_EQ(values.Width, c.width) << c.mode;
        EXPECT_EQ(values.WidthImage, c.pictureWidth) << c.mode;
        // Bppc is written as the mode's number, even for modes 0 and 4, which have no pixel
        // format.
        EXPECT_EQ(values.Bppc, std::to_string(c.mode));
    }
}

#ifndef _WIN32
// Windows has no folder a user may list but not write to by its attributes.
TEST(CreatePictureFile, InAWriteProtectedFolderGivesTheFileError)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "ro");
    // Owner read and execute only: the folder can be listed but nothing can be made in it.
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root may write anywhere; the program's users may not.
    const OrdinaryUser user;
    // The test stops here if no ordinary user is active, since a check run as root would not see
    // the denial.
    ASSERT_TRUE(user.Active());
    // ErrorOf gives the message of the error that CreatePictureFile throws.
    EXPECT_EQ(ErrorOf([&] { CreatePictureFile(dir / "ro", NewPictureValues(1)); }), "File access denied");
}
#endif

TEST(WriteDescription, ReplacesKeysInPlaceAndAppendsMissingOnes)
{
    TempDir dir;
    const auto file = dir / "p.txt";
    // The file has a comment line before the section, keys in other case and order, an unknown key
    // and a second section, and all of these must survive the write.
    WriteText(file, "; kept\r\n[values]\r\nBppc=1\r\nHINT=old\r\nOther=x\r\n[more]\r\nA=1\r\n");
    // Existing keys are rewritten in place under their own spelling (HINT stays HINT). Missing
    // keys are appended at the end of [values], before [more], and the Hint is stored in
    // Windows-1251.
    WriteDescription(file, {"Логотип", "96", "90", "65", "0x0B5626", "2"});
    EXPECT_EQ(FileText(file), "; kept\r\n[values]\r\nBppc=2\r\nHINT=" + Utf8ToCp1251("Логотип") +
                                  "\r\nOther=x\r\nWidth=96\r\nWidthImage=90\r\nHeight=65\r\nOffs=0x0B5626\r\n"
                                  "[more]\r\nA=1\r\n");
    // Reading back turns the Windows-1251 Hint into UTF-8 again.
    const DescriptionTexts back = ReadDescriptionTexts(file);
    EXPECT_EQ(back.Hint, "Логотип");
    EXPECT_EQ(back.Offs, "0x0B5626");
}

TEST(WriteDescription, CreatesAMissingFileAndSection)
{
    TempDir dir;
    // With no file at all, the section and all six keys are written in template order.
    WriteDescription(dir / "new.txt", {"a", "1", "2", "3", "0x10", "1"});
    EXPECT_EQ(FileText(dir / "new.txt"),
              "[values]\r\nHint=a\r\nWidth=1\r\nWidthImage=2\r\nHeight=3\r\nOffs=0x10\r\nBppc=1\r\n");
}

TEST(CreateNewFolder, TakesTheLowestFreeNumber)
{
    TempDir dir;
    EXPECT_EQ(CreateNewFolder(dir.Path()), dir / "Новая папка 00");
    // A plain file of the name blocks that number just as a folder does.
    WriteText(dir / "Новая папка 01", ""); // a file of the name blocks it too
    EXPECT_EQ(CreateNewFolder(dir.Path()), dir / "Новая папка 02");
    // Once 00 is removed it is free again, and it is chosen before any higher number.
    std::filesystem::remove(dir / "Новая папка 00");
    EXPECT_EQ(CreateNewFolder(dir.Path()), dir / "Новая папка 00");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Новая папка 02"));
}

TEST(CreateNewFolder, GivesUpWithTheLastError)
{
    TempDir dir;
    // When the parent folder does not exist, the error is "Invalid filename".
    EXPECT_EQ(ErrorOf([&] { CreateNewFolder(dir / "missing"); }), "Invalid filename");
#ifndef _WIN32
    // The write-protected case is run only for a user who is not root, because root can write into
    // the folder anyway.
    if (::geteuid() != 0) {
        std::filesystem::create_directory(dir / "ro");
        std::filesystem::permissions(dir / "ro",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(ErrorOf([&] { CreateNewFolder(dir / "ro"); }), "File access denied");
    }
#endif
}

TEST(RelativeCataloguePath, CutsTheCatalogueRootAway)
{
    struct Case {
        const char* startDir;
        const char* folder;
        const char* relative;
    };
    // The path inside the catalogue starts with a slash. The catalogue root itself gives "", and
    // so does a folder outside the catalogue.
    for (const Case& c : {Case{"/tools", "/tools/menu/Logos/Start", "/Logos/Start"}, Case{"/tools", "/tools/menu", ""},
                          Case{"/", "/menu/Logos", "/Logos"}, Case{"/tools", "/tools/menu/Логотипы", "/Логотипы"},
                          Case{"/tools", "/elsewhere", ""}})
        EXPECT_EQ(RelativeCataloguePath(Utf8Path(c.startDir), Utf8Path(c.folder)), c.relative) << c.folder;
}
