/*
 * Drives the main window through the MainWindowTest fixture. Each test writes a dump into the
 * temporary folder, opens it with OpenDump, enters sizes with SetSizes, then clicks buttons or
 * triggers menu entries. It then checks the title, labels, enabled commands, preview pixels or the
 * bytes on disk. Error boxes and file dialogs are routed into rec, so tests assert on rec.errors
 * and queue save-as answers in rec.fileAnswers before triggering the command. Applying sizes does
 * not read the file; a following go-to-start or step does, and only then does the preview change.
 */
#include "gui/main/MainWindowFixture.h"

#include "gui/catalogue/uChange2.h"
#include "gui/info/Href.h"
#include "gui/info/uAbout.h"
#include "gui/info/uHelp.h"
#include "gui/info/uHistory.h"
#include "gui/main/PreviewImage.h"
#include "gui/main/uAddr.h"
#include "gui/main/uMainGlyphs.h"
#include "gui/platform/FormFont.h"
#include "gui/scan/uScan.h"
#include "viewer/FlashWindow.h"
#include "viewer/Palette.h"

#include <QMenu>

using namespace bitloom;

namespace {

// Turns a program colour into a QRgb so expectations compare directly with QImage::pixel results.
QRgb Rgb(ColourValue c)
{
    return ToQRgb(c);
}

} // namespace

TEST_F(MainWindowTest, StartsWithNoFileAndOnlyTheAlwaysAvailableCommands)
{
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [no file]");
    EXPECT_TRUE(ui().SpeedButton1->isChecked());
    EXPECT_FALSE(ui().SpeedButton2->isChecked());
    // The window starts with the open-only commands disabled; the submenus are checked through
    // their menu actions.
    for (QAction* a : {ui().N3, ui().N2, ui().N8->menuAction(), ui().NLast->menuAction(), ui().N13->menuAction()})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (QWidget* b : {ui().Button10, ui().Button11, ui().Button2, ui().Button3, ui().Button4, ui().Button5,
                       ui().Button6, ui().Button7})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(ui().Button1->isEnabled());
    EXPECT_TRUE(ui().Button8->isEnabled());
    EXPECT_EQ(ui().Label2->text(), "000000");
    EXPECT_EQ(ui().Edit1->text(), "0");
    EXPECT_EQ(state().StartDir, std::filesystem::current_path());
    EXPECT_EQ(form().centralWidget()->size(), QSize(724, 563));
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_F(MainWindowTest, EveryWindowAndTheAboutLinkShowTheFormFont)
{
    const QFont expected = FormFont();
    const auto check = [&](const QFont& font, const char* what) {
        EXPECT_EQ(font.family(), expected.family()) << what;
        EXPECT_EQ(font.pixelSize(), expected.pixelSize()) << what;
    };
    check(form().font(), "main window");
    check(program->Form2().font(), "address");
    check(program->Form3().font(), "history");
    check(program->Form4().font(), "about");
    check(program->FChange2().font(), "editor");
    check(program->FHelp().font(), "help");
    check(program->Form5().font(), "scan settings");
    const THref& link = program->Form4().Href1();
    check(link.font(), "link");
    check(link.FontNormal().face, "link, normal");
    check(link.FontActive().face, "link, under the pointer");
}

TEST_F(MainWindowTest, OpenShowsNameAndSizeAndResetsTheView)
{
    // 16777216 bytes is 0x1000000, which the title shows as 1000000h; smaller sizes are padded to
    // six hex digits, as the later tests show.
    WriteBytes(dir / "ff.bin", std::vector<std::uint8_t>(16777216, 0));
    SetSizes("8", "8", "8");
    // Switching to two-bit mode before opening lets the test see Open put the mode back to mono.
    ui().SpeedButton2->click();
    OpenDump(dir / "ff.bin");
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [ff.bin  size=1000000h]");
    EXPECT_EQ(ui().Label2->text(), "000000");
    // Open rewrites all three size boxes as "000" and zeroes the applied row width.
    EXPECT_EQ(ui().Edit1->text(), "000");
    EXPECT_EQ(ui().Edit3->text(), "000");
    EXPECT_EQ(ui().Edit2->text(), "000");
    EXPECT_TRUE(ui().SpeedButton1->isChecked());
    EXPECT_FALSE(ui().SpeedButton2->isChecked());
    EXPECT_EQ(state().RowBits, 0);
    for (QAction* a : {ui().N3, ui().N2, ui().N8->menuAction(), ui().N13->menuAction()})
        EXPECT_TRUE(a->isEnabled());
    // Even with a file open, this submenu stays disabled.
    EXPECT_FALSE(ui().NLast->menuAction()->isEnabled());
    EXPECT_TRUE(ui().Button11->isEnabled());
    EXPECT_EQ(ui().Image1->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(rec.fileRequests.back().filter, "Binary full flash (*.bin);;Binary I-file (*.bif)");
}

TEST_F(MainWindowTest, AnEmptyDumpShowsSizeZero)
{
    WriteBytes(dir / "empty.bin", {});
    OpenDump(dir / "empty.bin");
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [empty.bin  size=000000h]");
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_F(MainWindowTest, FailedOpenKeepsTheEarlierDumpAndTitle)
{
    // A 64-byte dump is open first, so every failed open below must leave its title (size 000040h)
    // and path in place.
    WriteBytes(dir / "good.bin", CountingBytes(64));
    OpenDump(dir / "good.bin");
    WriteBytes(dir / "ro.bin", {1});
    // With owner-read only, the open fails with an access error rather than a not-found error.
    std::filesystem::permissions(dir / "ro.bin", std::filesystem::perms::owner_read);

    struct Case {
        std::filesystem::path path;
        const char* error;
    };
    const Case cases[] = {{dir / "missing.bin", "File not found."},
                          {dir / "nofolder" / "x.bin", "Invalid filename."},
                          {dir / "ro.bin", "File access denied."}};
    for (const auto& c : cases) {
        // Errors are cleared per case so each failing path must give exactly its own single
        // message.
        rec.errors.clear();
        OpenDump(c.path);
        EXPECT_EQ(rec.errors, QStringList{c.error});
        EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [good.bin  size=000040h]");
        EXPECT_EQ(state().FlashPath, dir / "good.bin");
    }
}

TEST_F(MainWindowTest, CancelledOpenChangesNothing)
{
    // The fixture gives no file answer here, so the open dialog counts as cancelled.
    ui().MenuItem2->trigger();
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [no file]");
    // The preview's custom context menu is switched on only by a successful open.
    EXPECT_EQ(ui().Image1->contextMenuPolicy(), Qt::DefaultContextMenu);
}

TEST_F(MainWindowTest, AppliedSizesDrawTheDumpInEveryModeAndEnlargeThreeTimes)
{
    // Byte 0x1B: mono K? no: 00011011 -> W W W K K W K K.
    WriteBytes(dir / "d.bin", std::vector<std::uint8_t>(4096, 0x1B));
    OpenDump(dir / "d.bin");
    SetSizes("8", "6", "2");
    ui().Button1->click();
    ui().MenuItem238->trigger(); // sizes alone never read the file
    // Row width 8 with picture width 6: bits 0..5 of each byte map to White for 0 and Black for 1,
    // and columns 6 and 7 are margin.
    const QRgb mono[8] = {Rgb(White), Rgb(White), Rgb(White),        Rgb(Black),
                          Rgb(Black), Rgb(White), Rgb(MarginColour), Rgb(MarginColour)};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(PreviewPixel(x, 1), mono[x]) << x;

    ui().SpeedButton2->click();
    // The two-bit mode doubles the applied 8 row bits to 16, so each byte gives four pixels: 00 01
    // 10 11 selects palette entries 0, 1, 2, 3.
    EXPECT_EQ(state().RowBits, 16);
    EXPECT_EQ(PreviewPixel(0, 0), Rgb(FourColourPalette[0]));
    EXPECT_EQ(PreviewPixel(1, 0), Rgb(FourColourPalette[1]));
    EXPECT_EQ(PreviewPixel(2, 0), Rgb(FourColourPalette[2]));
    // Picture width 6 doubles to 12 bits, six two-bit pixels, so column 6 is the first margin
    // pixel.
    EXPECT_EQ(PreviewPixel(6, 0), Rgb(MarginColour));

    ui().SpeedButton3->click();
    EXPECT_EQ(PreviewPixel(3, 0), Rgb(GreyPalette[3]));
    EXPECT_EQ(PreviewPixel(6, 0), Rgb(GreyPalette[2])); // grey margin starts at 12

    const QImage enlarged = ui().Image1->grab().toImage();
    // The enlarged view is the 128 by 185 preview tripled both ways: 384 by 555.
    ASSERT_EQ(enlarged.size(), QSize(384, 555));
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
            EXPECT_EQ(enlarged.pixel(3 * 3 + dx, dy), Rgb(GreyPalette[3]));
    // The last enlarged pixel (383, 554) comes from the last preview pixel (127, 184).
    EXPECT_EQ(enlarged.pixel(383, 554), PreviewPixel(127, 184));
    EXPECT_EQ(ui().Image2->size(), QSize(16, 2));
}

TEST_F(MainWindowTest, ABadSizeShowsTheConversionErrorAndRedrawsNothing)
{
    WriteBytes(dir / "d.bin", std::vector<std::uint8_t>(4096, 0xFF));
    OpenDump(dir / "d.bin");
    SetSizes("8", "8", "8");
    ui().Button1->click();
    ui().MenuItem238->trigger();
    // All-ones bytes in mono make the first pixel Black; this is the picture a bad size must leave
    // untouched.
    ASSERT_EQ(PreviewPixel(0, 0), Rgb(Black));
    ui().Edit1->setText("");
    ui().Button1->click();
    EXPECT_EQ(rec.errors, QStringList{"'' is not a valid integer value."});
    EXPECT_EQ(PreviewPixel(0, 0), Rgb(Black));
    rec.errors.clear();
    SetSizes("8", "8x", "8");
    ui().SpeedButton2->click();
    EXPECT_EQ(rec.errors, QStringList{"'8x' is not a valid integer value."});
    // The row box converted before the failing picture box, so RowBits already holds 8; the
    // two-bit doubling happens only after all boxes convert.
    EXPECT_EQ(state().RowBits, 8); // read, not yet doubled
}

TEST_F(MainWindowTest, AFailedReadShowsTheAddressButKeepsTheOldPicture)
{
    WriteBytes(dir / "d.bin", std::vector<std::uint8_t>(100, 0xFF));
    OpenDump(dir / "d.bin");
    SetSizes("8", "8", "8");
    ui().Button1->click();
    ui().Button6->click(); // "8 -" from offset 0
    // Stepping back one byte from offset 0 asks for offset -1; the read fails, but the address
    // label still shows -1 as 32-bit FFFFFFFF.
    EXPECT_EQ(rec.errors, QStringList{"I/O error 131."});
    EXPECT_EQ(ui().Label2->text(), "FFFFFFFF");
    // The step is kept after the failed read, so the opposite step brings the offset back to 0.
    EXPECT_EQ(state().StepOffset, -1);
    rec.errors.clear();
    ui().Button7->click();
    EXPECT_TRUE(rec.errors.isEmpty());
    EXPECT_EQ(ui().Label2->text(), "000000");
}

TEST_F(MainWindowTest, SaveWritesTheWindowBackAndSaveAsCopiesFirst)
{
    auto bytes = CountingBytes(256);
    WriteBytes(dir / "d.bin", bytes);
    OpenDump(dir / "d.bin");
    SetSizes("2", "2", "2");
    ui().Button1->click();
    ui().Button7->click(); // offset 1, window bytes 1..4
    ASSERT_TRUE(rec.errors.isEmpty());
    // NotePaste marks four window bytes as pasted; the save below writes the window back, as a
    // paste would require.
    NotePaste(state(), 4); // as a paste into the window sets its bytes
    state().WindowBuffer[0] = 0xAA;
    state().WindowBuffer[3] = 0xBB;
    // The window starts at file offset 1, so buffer bytes 0 and 3 land in file bytes 1 and 4.
    ui().N3->trigger();
    auto expected = bytes;
    expected[1] = 0xAA;
    expected[4] = 0xBB;
    EXPECT_EQ(ReadBytes(dir / "d.bin"), expected);

    state().WindowBuffer[1] = 0xCC;
    rec.fileAnswers.push_back(ToQString(dir / "copy.bin"));
    // Save-as copies the open dump to the new name, writes the window into the copy and switches
    // to the copy. Buffer byte 1 goes to copy byte 2, and the old file keeps only the earlier
    // save.
    ui().N2->trigger();
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
    EXPECT_EQ(ReadBytes(dir / "d.bin"), expected); // the earlier file keeps its content
    auto copied = expected;
    copied[2] = 0xCC;
    EXPECT_EQ(ReadBytes(dir / "copy.bin"), copied);
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [copy.bin  size=000100h]");
    EXPECT_EQ(state().FlashPath, dir / "copy.bin");
}

TEST_F(MainWindowTest, SaveAsOntoTheOpenDumpIsAPlainSave)
{
    auto bytes = CountingBytes(64);
    WriteBytes(dir / "d.bin", bytes);
    OpenDump(dir / "d.bin");
    SetSizes("1", "1", "1");
    ui().Button1->click();
    ui().Button7->click(); // a window read at this geometry, at offset 1
    NotePaste(state(), 1);
    state().WindowBuffer[0] = 0x77;
    // The answer names the open file by a different spelling, so paths are compared as files, and
    // the command writes in place with no copy.
    rec.fileAnswers.push_back(ToQString(dir / "." / "d.bin"));
    ui().N2->trigger();
    bytes[1] = 0x77;
    EXPECT_EQ(ReadBytes(dir / "d.bin"), bytes);
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_F(MainWindowTest, SaveAsIntoAMissingFolderKeepsTheOpenDump)
{
    WriteBytes(dir / "d.bin", CountingBytes(64));
    OpenDump(dir / "d.bin");
    rec.fileAnswers.push_back(ToQString(dir / "none" / "copy.bin"));
    ui().N2->trigger();
    // The failed save-as leaves the open dump, its path and its title as they were.
    EXPECT_EQ(rec.errors, QStringList{"Invalid filename."});
    EXPECT_EQ(state().FlashPath, dir / "d.bin");
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [d.bin  size=000040h]");
}

TEST_F(MainWindowTest, SaveAsShowsTheSizeOfWhatWasCopied)
{
    WriteBytes(dir / "d.bin", CountingBytes(256));
    OpenDump(dir / "d.bin");
    // The title after save-as reports the copied file's real size: 100 bytes, 000064h, not the 256
    // seen at open.
    std::filesystem::resize_file(dir / "d.bin", 100); // shrunk on disk since Open
    rec.fileAnswers.push_back(ToQString(dir / "copy.bin"));
    ui().N2->trigger();
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
    EXPECT_EQ(ReadBytes(dir / "copy.bin"), CountingBytes(100));
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [copy.bin  size=000064h]");
}

TEST_F(MainWindowTest, SaveAsWhoseWindowLiesPastTheEndWritesNothing)
{
    WriteBytes(dir / "d.bin", CountingBytes(10));
    WriteBytes(dir / "copy.bin", {1, 2, 3});
    OpenDump(dir / "d.bin");
    SetSizes("8", "8", "1");
    ui().Button1->click();
    ui().Button7->click();
    ui().Button7->click();
    ui().Button7->click(); // offset 3: 8 bytes would reach 11
    rec.errors.clear();
    rec.fileAnswers.push_back(ToQString(dir / "copy.bin"));
    ui().N2->trigger();
    // The end check comes before any copying: copy.bin keeps its old three bytes and the open dump
    // stays current.
    EXPECT_EQ(rec.errors, QStringList{"Write beyond end of file."});
    EXPECT_EQ(ReadBytes(dir / "copy.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(state().FlashPath, dir / "d.bin");
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [d.bin  size=00000Ah]");
}

TEST_F(MainWindowTest, SaveAfterAFailedReadNeverLengthensTheDump)
{
    WriteBytes(dir / "d.bin", CountingBytes(10));
    OpenDump(dir / "d.bin");
    SetSizes("8", "8", "1");
    ui().Button1->click();
    ui().Button7->click();
    ui().Button7->click();
    ui().Button7->click(); // offset 3: 8 bytes would reach 11
    rec.errors.clear();
    ui().N3->trigger();
    // The save refuses the window that reaches past byte 10, so the file keeps its length of ten
    // bytes.
    EXPECT_EQ(rec.errors, QStringList{"Write beyond end of file."});
    EXPECT_EQ(ReadBytes(dir / "d.bin"), CountingBytes(10));
}

TEST_F(MainWindowTest, StartFolderStaysWhereTheProgramStarted)
{
    const auto start = state().StartDir;
    std::filesystem::create_directory(dir / "elsewhere");
    WriteBytes(dir / "elsewhere" / "d.bin", CountingBytes(8));
    // Changing the process folder after start must not move StartDir.
    std::filesystem::current_path(dir / "elsewhere");
    OpenDump(dir / "elsewhere" / "d.bin");
    EXPECT_EQ(state().StartDir, start);
}

// The colour-mode buttons show the colours of their mode, cell by cell; a mode
// without a format (there is no button for one) gets the frame alone.
TEST(ColourModeGlyph, EachButtonShowsItsModesColours)
{
    // Each case names a mode, a pixel in the 16 by 16 glyph and its expected colour.
    struct Case {
        int mode;
        QPoint at;
        QRgb colour;
    };
    const Case cases[] = {
        {1, {4, 8}, Rgb(White)},
        {1, {11, 8}, Rgb(Black)},
        {2, {4, 4}, Rgb(FourColourPalette[0])},
        {2, {11, 4}, Rgb(FourColourPalette[1])},
        {2, {4, 11}, Rgb(FourColourPalette[2])},
        {2, {11, 11}, Rgb(FourColourPalette[3])},
        {3, {11, 4}, Rgb(GreyPalette[1])},
        {3, {11, 11}, Rgb(0x404040)}, // not the palette's black
        {0, {8, 8}, 0},
        {4, {8, 8}, 0},
        {1, {1, 1}, qRgb(64, 64, 64)}, // the frame
    };
    for (const Case& c : cases) {
        // The glyph is converted to ARGB32 so a transparent pixel reads as 0, the value expected
        // for modes 0 and 4.
        const QImage glyph = ColourModeGlyph(c.mode).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(glyph.pixel(c.at), c.colour) << c.mode << " at " << c.at.x() << "," << c.at.y();
    }
}
