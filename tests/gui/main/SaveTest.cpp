// Save and Save as of the main window write only what a paste changed, and
// never over bytes another program wrote since they were read.

#include "gui/main/MainWindowFixture.h"

#include "gui/main/PreviewImage.h"
#include "platform/DumpJournal.h"
#include "viewer/Palette.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

using namespace bitloom;

namespace {

constexpr const char* NeverRead = "The bytes under the pasted picture were never read from this dump.";
constexpr const char* ChangedSince = "Another program has changed the dump where the picture goes since it was read.";

// A 16 x 16 picture in mode 1 packs into the window's first 32 bytes.
constexpr std::size_t PictureBytes = 32;

} // namespace

class SaveTest : public MainWindowTest {
protected:
    SaveTest()
    {
        QGuiApplication::clipboard()->clear();
        WriteBytes(dir / "d.bin", old);
    }

    // 16 x 16 in mode 1, read again at the start of the dump: a window of 256 bytes.
    void ShowWindowAtStart()
    {
        SetSizes("16", "16", "16");
        ui().SpeedButton1->click();
        ui().MenuItem238->trigger();
    }

    void Paste(ColourValue colour)
    {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(ToQRgb(colour));
        QGuiApplication::clipboard()->setImage(picture);
        ui().Button8->click();
    }

    static std::vector<std::uint8_t> With(std::vector<std::uint8_t> bytes, std::size_t from, std::size_t count,
                                          std::uint8_t value)
    {
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                  bytes.begin() + static_cast<std::ptrdiff_t>(from + count), value);
        return bytes;
    }

    std::string Errors() const { return rec.errors.join("|").toStdString(); }

    const std::vector<std::uint8_t> old = CountingBytes(8192);
};

TEST_F(SaveTest, WithoutAPasteSaveWritesNothingWhateverTheBufferHolds)
{
    // Open, type a geometry, apply, Save: nothing was read at 64 x 48.
    OpenDump(dir / "d.bin");
    SetSizes("64", "64", "48");
    ui().Button1->click();
    ui().N3->trigger();
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(ReadBytes(dir / "d.bin"), old);

    // View A, open B, apply, Save and Save as: A's bytes go nowhere.
    WriteBytes(dir / "a.bin", std::vector<std::uint8_t>(8192, 0xA5));
    OpenDump(dir / "a.bin");
    SetSizes("64", "64", "48");
    ui().Button1->click();
    ui().MenuItem238->trigger();
    OpenDump(dir / "d.bin");
    SetSizes("64", "64", "48");
    ui().Button1->click();
    ui().N3->trigger();
    rec.fileAnswers.push_back(ToQString(dir / "copy.bin"));
    ui().N2->trigger();
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(ReadBytes(dir / "d.bin"), old);
    EXPECT_EQ(ReadBytes(dir / "copy.bin"), old);
}

TEST_F(SaveTest, SaveWritesOnlyTheBytesThePasteChangedAndThenThoseCountAsRead)
{
    OpenDump(dir / "d.bin");
    ShowWindowAtStart();
    Paste(Black); // every bit set
    // Another program writes inside the window, past the picture.
    auto elsewhere = With(old, 100, 50, 0x11);
    WriteBytes(dir / "d.bin", elsewhere);

    ui().N3->trigger();
    EXPECT_EQ(Errors(), "");
    const auto saved = With(elsewhere, 0, PictureBytes, 0xFF);
    EXPECT_EQ(ReadBytes(dir / "d.bin"), saved);
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dir / "d.bin")));

    // Saved bytes are the bytes as read now: a second Save has nothing to do,
    // and does not undo what another program wrote over them since.
    WriteBytes(dir / "d.bin", With(saved, 0, 4, 0x22));
    ui().N3->trigger();
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(ReadBytes(dir / "d.bin"), With(saved, 0, 4, 0x22));
}

TEST_F(SaveTest, APasteOverBytesAnotherProgramChangedSinceTheReadIsRefused)
{
    OpenDump(dir / "d.bin");
    ShowWindowAtStart();
    // bitloom-cli import over the picture shown, while the window is open.
    const auto imported = With(old, 8, 8, 0x33);
    WriteBytes(dir / "d.bin", imported);

    // Without a paste the import stays.
    ui().N3->trigger();
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(ReadBytes(dir / "d.bin"), imported);

    Paste(Black);
    ui().N3->trigger();
    rec.fileAnswers.push_back(ToQString(dir / "copy.bin"));
    ui().N2->trigger();
    EXPECT_EQ(rec.errors, QStringList({ChangedSince, ChangedSince}));
    EXPECT_EQ(ReadBytes(dir / "d.bin"), imported);
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.bin"));
    EXPECT_EQ(state().FlashPath, dir / "d.bin");
    // The picture stays on screen for the user to look at.
    EXPECT_EQ(state().WindowBuffer[0], 0xFF);

    // Read again, the same paste goes in.
    rec.errors.clear();
    ui().MenuItem238->trigger();
    Paste(Black);
    ui().N3->trigger();
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(ReadBytes(dir / "d.bin"), With(imported, 0, PictureBytes, 0xFF));
}

TEST_F(SaveTest, APasteIntoAWindowNeverReadHereIsRefused)
{
    WriteBytes(dir / "a.bin", std::vector<std::uint8_t>(8192, 0xA5));
    OpenDump(dir / "a.bin");
    ShowWindowAtStart();
    OpenDump(dir / "d.bin"); // reads no bytes at the geometry it sets
    SetSizes("16", "16", "16");
    ui().Button1->click();
    Paste(White);
    ui().N3->trigger();
    rec.fileAnswers.push_back(ToQString(dir / "copy.bin"));
    ui().N2->trigger();
    EXPECT_EQ(rec.errors, QStringList({NeverRead, NeverRead}));
    EXPECT_EQ(ReadBytes(dir / "d.bin"), old);
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.bin"));
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [d.bin  size=002000h]");
}

TEST_F(SaveTest, SaveAsMakesTheCopyTheOpenDumpAndALaterSaveGoesIntoIt)
{
    OpenDump(dir / "d.bin");
    ShowWindowAtStart();
    Paste(Black);
    // Save as copies the dump as it is on the disk now.
    const auto now = With(old, 4000, 10, 0x44);
    WriteBytes(dir / "d.bin", now);
    rec.fileAnswers.push_back(ToQString(dir / "copy.bin"));
    ui().N2->trigger();
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(ReadBytes(dir / "d.bin"), now);
    EXPECT_EQ(ReadBytes(dir / "copy.bin"), With(now, 0, PictureBytes, 0xFF));
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [copy.bin  size=002000h]");

    Paste(White);
    ui().N3->trigger();
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(ReadBytes(dir / "d.bin"), now);
    EXPECT_EQ(ReadBytes(dir / "copy.bin"), With(now, 0, PictureBytes, 0x00));
}

TEST_F(SaveTest, AnInterruptedSaveIsUndoneWhenTheDumpIsOpenedAndReadAndSaidOnce)
{
    struct Killed {};
    SetJournalStepSeam([](JournalStep step) {
        if (step == JournalStep::HalfNewBytesWritten)
            throw Killed{};
    });
    EXPECT_THROW(EditDump(dir / "d.bin", 0, 1000, [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 0); }),
                 Killed);
    SetJournalStepSeam({});
    ASSERT_NE(ReadBytes(dir / "d.bin"), old);

    OpenDump(dir / "d.bin");
    EXPECT_EQ(rec.errors, QStringList{"An interrupted save was undone."});
    EXPECT_EQ(ReadBytes(dir / "d.bin"), old);
    EXPECT_EQ(form().windowTitle(), "Bitloom v4.02 - [d.bin  size=002000h]");

    // A read of the window rolls back a save interrupted since, too.
    rec.errors.clear();
    SetJournalStepSeam([](JournalStep step) {
        if (step == JournalStep::NewBytesSynced)
            throw Killed{};
    });
    EXPECT_THROW(EditDump(dir / "d.bin", 0, 8, [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 0); }),
                 Killed);
    SetJournalStepSeam({});
    ShowWindowAtStart();
    EXPECT_EQ(rec.errors, QStringList{"An interrupted save was undone."});
    EXPECT_EQ(state().WindowBuffer[1], 1);
    ui().MenuItem238->trigger();
    EXPECT_EQ(rec.errors.size(), 1);
}
