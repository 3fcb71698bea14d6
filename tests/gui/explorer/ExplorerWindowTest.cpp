// The dump explorer as a user meets it: opened from the main window, following
// its dump, driven by keys and clicks, handing pictures back, writing the
// catalogue and its bookmarks, and standing a dump that changes under it.

#include "catalogue/PictureDescription.h"
#include "explorer/Canvas.h"
#include "gui/explorer/ExplorerFixture.h"
#include "support/RandomBytes.h"
#include "support/SyntheticDump.h"

#include <QClipboard>
#include <QImage>
#include <QMenuBar>
#include <QShortcut>

#include <fstream>

using namespace bitloom;

namespace {

// A dump of every kind of content with pictures planted in it.
std::vector<std::uint8_t> PlantedDump(std::vector<synthetic::Planted>& planted)
{
    return synthetic::MakeDump(256 * 1024, 2, planted);
}

// 16 x 16 mono picture, a diagonal: row r has bit r set.
std::vector<std::uint8_t> Diagonal()
{
    std::vector<std::uint8_t> bytes(32, 0);
    for (int r = 0; r < 16; ++r)
        bytes[static_cast<std::size_t>(r * 2 + r / 8)] = static_cast<std::uint8_t>(0x80 >> (r % 8));
    return bytes;
}

void WriteAt(const std::filesystem::path& path, std::int64_t at, const std::vector<std::uint8_t>& bytes)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(at);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST_F(ExplorerTest, OpensFromTheMenuBarsLastEntryAndTheKeyOnTheMainWindowsPlace)
{
    std::vector<std::uint8_t> bytes = CountingBytes(64 * 1024);
    WriteBytes(dir / "dump.bin", bytes);
    OpenDump(dir / "dump.bin");
    SetSizes("16", "16", "16");
    ui().Button1->click();
    ui().Button3->click(); // one picture on: 0x20

    QMenuBar* bar = ui().MainMenu3;
    ASSERT_FALSE(bar->actions().isEmpty());
    EXPECT_EQ(bar->actions().back()->text(), QStringLiteral("Обзор дампа"));

    struct Way {
        const char* name;
        std::function<void()> open;
    } const ways[] = {
        {"menu", [&] { bar->actions().back()->trigger(); }},
        {"F3", [&] { QTest::keyClick(&form(), Qt::Key_F3); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        explorer().close();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
        ui().Edit1->setFocus(); // where the main window keeps it: F3 still opens
        way.open();
        ASSERT_TRUE(explorer().isVisible());
        EXPECT_EQ(view().place, (DumpPlace{0x20, 0}));
        EXPECT_EQ(dumpSize(), 64 * 1024);
        EXPECT_TRUE(explorer().windowTitle().contains(QStringLiteral("dump.bin")));
        EXPECT_TRUE(canvas().Notice().isEmpty());
    }
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, WithoutADumpItSaysSoAndOpensOneThroughTheMainWindow)
{
    OpenExplorer();
    EXPECT_FALSE(canvas().Notice().isEmpty());
    EXPECT_TRUE(openDump().isVisible());
    EXPECT_FALSE(handOver().isEnabled());
    // Keys do nothing without a dump, and say nothing either.
    Key(QKeySequence(Qt::Key_PageDown));

    WriteBytes(dir / "a.bin", CountingBytes(4096));
    rec.fileAnswers.push_back(ToQString(dir / "a.bin"));
    openDump().click();
    ASSERT_TRUE(Until([&] { return dumpSize() == 4096; }));
    EXPECT_EQ(state().FlashPath, dir / "a.bin");
    EXPECT_TRUE(canvas().Notice().isEmpty());
    EXPECT_FALSE(openDump().isVisible());

    // The main window opens another: the explorer follows, from its start.
    WriteBytes(dir / "b.bin", CountingBytes(8192));
    OpenDump(dir / "b.bin");
    ASSERT_TRUE(Until([&] { return dumpSize() == 8192; }));
    EXPECT_EQ(view().place, (DumpPlace{0, 0}));
    EXPECT_TRUE(explorer().windowTitle().contains(QStringLiteral("b.bin")));
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, EveryKeyOfTheTableDoesWhatTheCoreSays)
{
    WriteBytes(dir / "dump.bin", CountingBytes(1 << 20));
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&explorer()));
    ExplorerView start = view();
    start.place = {0x8000, 0};
    start.format = "mono";
    start.width = 64;
    start.height = 32;
    start.zoom = 2;
    for (const ExplorerKey& key : ExplorerKeyTable()) {
        const QString text = QString::fromUtf8(key.key.data(), static_cast<qsizetype>(key.key.size()));
        SCOPED_TRACE(text.toStdString());
        switch (key.command) {
        case ExplorerCommand::nextData:
        case ExplorerCommand::previousData:
        case ExplorerCommand::goToAddress:
        case ExplorerCommand::addBookmark:
        case ExplorerCommand::bookmarks:
        case ExplorerCommand::help: continue; // the window's own: below
        default: break;
        }
        setView(start);
        canvas().setFocus();
        const ExplorerView expected = ApplyCommand(view(), key.command, dumpSize(), screenRows());
        Key(QKeySequence::fromString(text));
        EXPECT_EQ(view(), expected);
        // The boxes show the view the keys made.
        EXPECT_EQ(widthBox().value(), expected.width);
        EXPECT_EQ(offsetBox().text(), QStringLiteral("0x") + QString::number(expected.place.byte, 16).toUpper());
    }
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, TheWindowsOwnKeysSkipPaddingGoToAnAddressAndShowTheHelp)
{
    // Data, a run of FF, data again.
    std::vector<std::uint8_t> bytes(0x3000, 0xFF);
    for (std::size_t i = 0; i < 0x100; ++i)
        bytes[i] = bytes[0x2000 + i] = static_cast<std::uint8_t>(i * 7 + 1);
    WriteBytes(dir / "dump.bin", bytes);
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&explorer()));
    auto keyOf = [](ExplorerCommand command) {
        for (const ExplorerKey& key : ExplorerKeyTable())
            if (key.command == command)
                return QKeySequence::fromString(
                    QString::fromUtf8(key.key.data(), static_cast<qsizetype>(key.key.size())));
        return QKeySequence();
    };
    canvas().setFocus();
    Key(keyOf(ExplorerCommand::nextData));
    EXPECT_EQ(view().place.byte, 0x2000);
    Key(keyOf(ExplorerCommand::previousData));
    EXPECT_EQ(view().place.byte, 0);

    Key(keyOf(ExplorerCommand::goToAddress));
    ASSERT_TRUE(offsetBox().hasFocus());
    QTest::keyClicks(&offsetBox(), QStringLiteral("1abc"));
    QTest::keyClick(&offsetBox(), Qt::Key_Return);
    EXPECT_EQ(view().place, (DumpPlace{0x1ABC, 0}));
    EXPECT_TRUE(canvas().hasFocus());

    Key(keyOf(ExplorerCommand::help));
    EXPECT_TRUE(help().isVisible());
    EXPECT_TRUE(help().text().contains(QStringLiteral("Клавиши")));
    Key(keyOf(ExplorerCommand::help));
    EXPECT_FALSE(help().isVisible());

    // Not a number: the standard error box, the view unchanged.
    offsetBox().setFocus();
    offsetBox().setText(QStringLiteral("xyz"));
    QTest::keyClick(&offsetBox(), Qt::Key_Return);
    EXPECT_EQ(rec.errors.size(), 1);
    EXPECT_EQ(view().place, (DumpPlace{0x1ABC, 0}));
}

TEST_F(ExplorerTest, PointingReadsAPixelAndClickingMakesItTheCurrentPlace)
{
    WriteBytes(dir / "dump.bin", CountingBytes(1 << 16));
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    ExplorerView v = view();
    v.place = {0x100, 0};
    v.format = "i8";
    v.width = 16;
    v.zoom = 4;
    setView(v);
    QApplication::processEvents();
    // Column 3 of row 2 at zoom 4: byte 0x100 + 2 x 16 + 3 = 0x123, whose value is 0x23.
    const QPoint at(3 * 4 + 1, 2 * 4 + 1);
    // From elsewhere first: a pointer already resting at a point sends no move there.
    QTest::mouseMove(&canvas(), at + QPoint(20, 20));
    QTest::mouseMove(&canvas(), at);
    EXPECT_TRUE(status().text().contains(QStringLiteral("0x123"))) << status().text().toStdString();
    EXPECT_TRUE(status().text().contains(QStringLiteral("0x23"))) << status().text().toStdString();
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, at);
    EXPECT_EQ(view().place, (DumpPlace{0x123, 0}));

    // The strip: a click half way down goes half way into the dump.
    QTest::mouseClick(&strip(), Qt::LeftButton, {}, QPoint(strip().width() / 2, strip().height() / 2));
    EXPECT_NEAR(static_cast<double>(view().place.byte), 0x8000, (1 << 16) / static_cast<double>(strip().height()));
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

// The canvas paints a band of rows at a time: what shows on the screen is the
// picture drawn at once, across every band's edge, at zoom 1 and scaled.
TEST_F(ExplorerTest, TheCanvasPaintsBandByBandThePictureDrawnAtOnce)
{
    WriteBytes(dir / "dump.bin", RandomBytes(1 << 20, 5));
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    explorer().resize(1200, 900);
    QApplication::processEvents();
    for (const char* format : {"rgb565le", "mono-pages", "i2-planar"})
        for (const int zoom : {1, 3}) {
            SCOPED_TRACE(std::string(format) + " at zoom " + std::to_string(zoom));
            ExplorerView v = view();
            v.place = {0x1003, 2};
            v.format = format;
            v.width = 1000;
            v.height = 20;
            v.zoom = zoom;
            setView(v);
            const QImage picture = canvas().Picture();
            // More pixels than a band holds (256 KiB of them), however wide the canvas is.
            ASSERT_GT(picture.height() * picture.width(), 64 * 1024);
            const QImage shown = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
            int wrong = 0;
            for (int y = 0; y < picture.height() * zoom; ++y)
                for (int x = 0; x < picture.width() * zoom; ++x)
                    wrong += shown.pixel(x, y) != picture.pixel(x / zoom, y / zoom) ? 1 : 0;
            EXPECT_EQ(wrong, 0);
        }
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, TheStripClassifiesInTheBackgroundAndACandidateGoesWhereDetectFoundIt)
{
    std::vector<synthetic::Planted> planted;
    const std::vector<std::uint8_t> bytes = PlantedDump(planted);
    WriteBytes(dir / "dump.bin", bytes);
    // One picture in the catalogue, in a section.
    std::filesystem::create_directories(dir / "menu" / "Logos");
    WriteDescription(dir / "menu" / "Logos" / "logo.txt", {"Logo", "64", "64", "48", "0x8000", "1"});
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    ASSERT_TRUE(Until([&] { return !worker().Running(); }, 120000));
    ASSERT_EQ(strip().Marks().size(), 1u);
    const auto size = static_cast<double>(bytes.size());
    EXPECT_DOUBLE_EQ(strip().Marks()[0].from, 0x8000 / size);
    EXPECT_DOUBLE_EQ(strip().Marks()[0].to, (0x8000 + 64 * 48 / 8) / size);
    const auto& lines = strip().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const ExplorerStrip::Line& line) {
        return line.kind.isValid() && line.score.isValid();
    }));
    ASSERT_GT(candidates().count(), 0);

    QListWidgetItem* first = candidates().item(0);
    EXPECT_FALSE(first->icon().isNull());
    const QRect where = candidates().visualItemRect(first);
    QTest::mouseClick(candidates().viewport(), Qt::LeftButton, {}, where.center());
    // The view is the best find's; the planted pictures are where the finds are.
    const std::int64_t offset = view().place.byte;
    EXPECT_TRUE(first->text().contains(QStringLiteral("0x") + QString::number(offset, 16).toUpper()));
    EXPECT_TRUE(std::any_of(
        planted.begin(), planted.end(),
        [&](const synthetic::Planted& p) { return offset >= p.offset - 64 && offset < p.offset + p.bytes; }))
        << "the best find at " << offset << " is none of the planted pictures";
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, WidthSuggestionsApplyWithAClick)
{
    // A 24-pixel mono picture of vertical stripes and blocks repeats every 3 bytes.
    std::vector<std::uint8_t> bytes(8192, 0);
    for (std::size_t r = 0; r < 200; ++r) {
        bytes[0x400 + r * 3] = static_cast<std::uint8_t>(0xF0 | (r / 10 % 2 ? 0x0F : 0));
        bytes[0x400 + r * 3 + 1] = 0x81;
        bytes[0x400 + r * 3 + 2] = static_cast<std::uint8_t>(r < 100 ? 0x3C : 0xC3);
    }
    WriteBytes(dir / "dump.bin", bytes);
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    ExplorerView v = view();
    v.place = {0x400, 0};
    v.format = "mono";
    v.width = 20;
    setView(v);
    whichWidth().click();
    ASSERT_GT(widths().count(), 0);
    const int suggested = widths().item(0)->data(Qt::UserRole).toInt();
    EXPECT_EQ(suggested % 24, 0) << widths().item(0)->text().toStdString();
    QTest::mouseClick(widths().viewport(), Qt::LeftButton, {}, widths().visualItemRect(widths().item(0)).center());
    EXPECT_EQ(view().width, suggested);
}

TEST_F(ExplorerTest, HandOverShowsThePictureInTheMainWindowOrSaysWhyNot)
{
    std::vector<std::uint8_t> bytes(0x1000, 0);
    const std::vector<std::uint8_t> diagonal = Diagonal();
    std::copy(diagonal.begin(), diagonal.end(), bytes.begin() + 0x240);
    WriteBytes(dir / "dump.bin", bytes);
    OpenDump(dir / "dump.bin");
    OpenExplorer();

    struct Case {
        const char* format;
        std::int32_t width, height, bit;
        bool enabled;
    } const cases[] = {
        {"rgb565le", 16, 16, 0, false}, {"mono", 200, 16, 0, false}, {"mono", 16, 200, 0, false},
        {"mono", 16, 16, 3, false},     {"mono", 16, 16, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        ExplorerView v = view();
        v.place = {0x240, c.bit};
        v.format = c.format;
        v.width = c.width;
        v.height = c.height;
        setView(v);
        EXPECT_EQ(handOver().isEnabled(), c.enabled);
        const bitloom::HandOver rule = MainWindowHandOver(view());
        if (!c.enabled) {
            EXPECT_EQ(handOver().toolTip(), QString::fromStdString(rule.whyNot));
        }
    }

    handOver().click();
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("16"));
    EXPECT_EQ(ui().Edit3->text(), QStringLiteral("16"));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("16"));
    EXPECT_TRUE(ui().SpeedButton1->isChecked());
    EXPECT_EQ(form().AddressText(), QStringLiteral("000240"));
    // The main window's preview draws the diagonal: black on the diagonal, white beside it.
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(qGray(PreviewPixel(r, r)), 0) << r;
        EXPECT_EQ(qGray(PreviewPixel((r + 5) % 16, r)), 255) << r;
    }
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, AddToCatalogueWritesADescriptionTheMainWindowsMenusShow)
{
    WriteBytes(dir / "dump.bin", CountingBytes(1 << 16));
    OpenDump(dir / "dump.bin");
    const std::filesystem::path folder = dir / "menu" / "Found";
    std::filesystem::create_directories(folder);
    form().SetQuickFolder(folder);
    OpenExplorer();
    ExplorerView v = view();
    v.place = {0x4400, 0};
    v.format = "rgb565le";
    v.width = 32;
    v.height = 40;
    setView(v);
    emit addToCatalogue().menu()->aboutToShow();
    ASSERT_TRUE(addToQuick().isEnabled());
    addToQuick().trigger();
    const std::filesystem::path file = folder / "new image 00.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadDescriptionFormat(file), "rgb565le");
    const PictureDescription d = ReadPictureDescription(file);
    EXPECT_EQ(d.Offs, 0x4400);
    EXPECT_EQ(d.Width, "32");
    EXPECT_EQ(d.Height, "40");
    EXPECT_EQ(d.Bppc, 0); // the main window draws only the background for it

    // A viewer format into a folder chosen in the dialog: the plain description.
    v.format = "grey";
    v.width = 20;
    setView(v);
    const std::filesystem::path chosen = dir / "menu" / "grey picture.txt";
    rec.fileAnswers.push_back(ToQString(chosen));
    addToChosen().trigger();
    ASSERT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(ReadDescriptionFormat(chosen), std::nullopt);
    EXPECT_EQ(ReadPictureDescription(chosen).Bppc, 3);
    EXPECT_EQ(ReadPictureDescription(chosen).Hint, "grey picture");
    ASSERT_FALSE(rec.fileRequests.empty());
    EXPECT_EQ(ToPath(rec.fileRequests.back().folder), CatalogueRoot(state().StartDir));

    // The catalogue menu lists both as it opens.
    OpenFromMenuBar(ui().N8);
    QStringList captions;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            captions << a->text();
            if (a->menu() != nullptr) {
                emit a->menu()->aboutToShow();
                walk(a->menu());
            }
        }
    };
    walk(ui().N8);
    ui().N8->close();
    EXPECT_TRUE(captions.contains(QStringLiteral("new image 00"))) << captions.join("|").toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("grey picture"))) << captions.join("|").toStdString();

    // Inside a byte there is no description to write.
    v.place = {0x4400, 2};
    setView(v);
    EXPECT_FALSE(addToCatalogue().isEnabled());
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, CopyAndPngHoldThePictureFromTheCurrentPlace)
{
    std::vector<std::uint8_t> bytes(0x1000, 0);
    const std::vector<std::uint8_t> diagonal = Diagonal();
    std::copy(diagonal.begin(), diagonal.end(), bytes.begin() + 0x100);
    WriteBytes(dir / "dump.bin", bytes);
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    ExplorerView v = view();
    v.place = {0x100, 0};
    v.format = "mono";
    v.width = 16;
    v.height = 16;
    setView(v);
    explorer().findChild<QPushButton*>(QStringLiteral("Copy"))->click();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(16, 16));

    rec.fileAnswers.push_back(ToQString(dir / "out.png"));
    explorer().findChild<QPushButton*>(QStringLiteral("SavePng"))->click();
    QImage saved;
    ASSERT_TRUE(saved.load(ToQString(dir / "out.png")));
    ASSERT_EQ(saved.size(), QSize(16, 16));
    for (const QImage* image : {&copied, static_cast<const QImage*>(&saved)})
        for (int r = 0; r < 16; ++r) {
            EXPECT_EQ(qGray(image->pixel(r, r)), 0) << r;
            EXPECT_EQ(qGray(image->pixel((r + 3) % 16, r)), 255) << r;
        }
    // Nothing but the picture is left in the folder: no temporary file.
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"dump.bin", "out.png"}));

    // A folder that cannot be written: the standard error box.
    rec.fileAnswers.push_back(ToQString(dir / "missing" / "out.png"));
    explorer().findChild<QPushButton*>(QStringLiteral("SavePng"))->click();
    EXPECT_EQ(rec.errors.size(), 1);
}

TEST_F(ExplorerTest, BookmarksKeepTheWholeViewAcrossARestart)
{
    WriteBytes(dir / "dump.bin", CountingBytes(1 << 16));
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    ExplorerView v = view();
    v.place = {0x1234, 5};
    v.format = "i4-lsb";
    v.width = 77;
    v.height = 33;
    v.zoom = 3;
    setView(v);
    const ExplorerView marked = view();
    bookmarkName().setText(QStringLiteral("Логотип = [первый]"));
    addBookmark().click();
    ASSERT_TRUE(std::filesystem::exists(dir / std::string(BookmarkFileName)));

    // The program ends and starts again in the same folder.
    program.reset();
    program = std::make_unique<Program>(rec.services);
    program->ShowMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    EXPECT_EQ(view().place, (DumpPlace{0, 0}));
    emit bookmarksMenu().aboutToShow();
    QAction* entry = nullptr;
    for (QAction* a : bookmarksMenu().actions())
        if (a->text() == QStringLiteral("Логотип = [первый]"))
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(view(), marked);

    // Another dump of another size has none of them.
    WriteBytes(dir / "other.bin", CountingBytes(1000));
    OpenDump(dir / "other.bin");
    ASSERT_TRUE(Until([&] { return dumpSize() == 1000; }));
    emit bookmarksMenu().aboutToShow();
    for (QAction* a : bookmarksMenu().actions())
        EXPECT_NE(a->text(), QStringLiteral("Логотип = [первый]"));
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, ClosingDuringBackgroundWorkStopsIt)
{
    // Large enough that the strip and detect are far from done at the close.
    std::vector<synthetic::Planted> planted;
    std::vector<std::uint8_t> bytes = synthetic::MakeDump(8 << 20, 3, planted);
    WriteBytes(dir / "dump.bin", bytes);
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    QTest::qWait(50);
    ASSERT_TRUE(worker().Running());
    explorer().close();
    EXPECT_FALSE(worker().Running());
    // What the stopped job had posted never arrives.
    const std::vector<ExplorerStrip::Line> lines = strip().Lines();
    QTest::qWait(100);
    EXPECT_EQ(strip().Lines().size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(strip().Lines()[i].kind, lines[i].kind) << i;

    // Opened again, it starts over; the program ends with the work running.
    OpenExplorer();
    EXPECT_TRUE(worker().Running());
    program.reset();
}

TEST_F(ExplorerTest, ADumpThatShrinksOrVanishesIsSaidAndRedrawn)
{
    WriteBytes(dir / "dump.bin", std::vector<std::uint8_t>(0x10000, 0x55));
    OpenDump(dir / "dump.bin");
    OpenExplorer();
    // The background work counts its finds: none in bytes of one value.
    ASSERT_TRUE(Until([&] { return candidatesHeading().text().contains(QStringLiteral("(0)")); }));
    ExplorerView v = view();
    v.place = {0x7F00, 0};
    v.format = "i8";
    v.width = 256;
    setView(v);
    EXPECT_EQ(CanvasPixel(0, 0), canvas().Picture().pixel(0, 1));

    std::filesystem::resize_file(dir / "dump.bin", 0x8000);
    checkDump();
    EXPECT_TRUE(message().text().contains(QStringLiteral("укоротился"))) << message().text().toStdString();
    // Row 0 still has bytes; row 1 lies past the new end.
    EXPECT_NE(CanvasPixel(0, 0), 0xFF000000u | NoDataColour);
    EXPECT_EQ(CanvasPixel(0, 1), 0xFF000000u | NoDataColour);

#ifdef _WIN32
    // Wine keeps the name of a file removed while open (deletion shared) until
    // its last handle closes, where Windows 10 drops it at once: the vanishing
    // is not seen under Wine.
    GTEST_SKIP() << "a file removed while the explorer holds it keeps its name under Wine";
#endif
    std::filesystem::remove(dir / "dump.bin");
    checkDump();
    EXPECT_TRUE(message().text().contains(QStringLiteral("исчез"))) << message().text().toStdString();
    EXPECT_FALSE(canvas().Notice().isEmpty());
    EXPECT_EQ(CanvasPixel(0, 0), 0xFF000000u | NoDataColour);
    // No count of finds is left from the bytes that were.
    EXPECT_EQ(candidatesHeading().text().toStdString(), "Похоже на картинки:");
    // Keys and clicks on a vanished dump stay harmless.
    Key(QKeySequence(Qt::Key_PageDown));
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}

TEST_F(ExplorerTest, AFiveGibibyteSparseDumpShowsThePictureLaidInAboveFourGibibytes)
{
    const std::filesystem::path path = dir / "big.bin";
    const std::int64_t size = 5LL << 30;
    const std::int64_t at = 4LL * (1LL << 30) + (1LL << 29) + 0x40000; // past 4.5 GiB
    {
        std::ofstream create(path, std::ios::binary);
    }
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
    std::vector<std::uint8_t> picture;
    // A megabyte of diagonals: a fifth of the strip's line there.
    for (int i = 0; i < 32768; ++i) {
        const std::vector<std::uint8_t> d = Diagonal();
        picture.insert(picture.end(), d.begin(), d.end());
    }
    WriteAt(path, at, picture);

    OpenDump(path);
    OpenExplorer();
    EXPECT_EQ(dumpSize(), size);
    ASSERT_TRUE(Until(
        [&] {
            const auto& lines = strip().Lines();
            return !lines.empty() && lines.back().kind.isValid();
        },
        120000));
    // The strip's line over 4.5 GiB is not a hole; the lines far from it are.
    const auto& lines = strip().Lines();
    const auto line = static_cast<std::size_t>(static_cast<double>(at) / static_cast<double>(size) *
                                               static_cast<double>(lines.size()));
    EXPECT_NE(lines[line].kind, lines[0].kind);
    EXPECT_EQ(lines[line / 2].kind, lines[0].kind);

    // A click on the strip there, the next data, and the diagonal is on the canvas.
    QTest::mouseClick(&strip(), Qt::LeftButton, {},
                      QPoint(5, strip().YOf(static_cast<double>(at) / static_cast<double>(size))));
    ASSERT_LT(view().place.byte, at);
    ExplorerView v = view();
    v.format = "mono";
    v.width = 16;
    setView(v);
    canvas().setFocus();
    for (const ExplorerKey& key : ExplorerKeyTable())
        if (key.command == ExplorerCommand::nextData) {
            Key(QKeySequence::fromString(QString::fromUtf8(key.key.data(), static_cast<qsizetype>(key.key.size()))));
            break;
        }
    ASSERT_EQ(view().place, (DumpPlace{at, 0}));
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(qGray(CanvasPixel(r, r)), 0) << r;
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join("|").toStdString();
}
