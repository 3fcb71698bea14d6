#include "cli/CliRun.h"
#include "cli/PngFile.h"
#include "support/SyntheticDump.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace bitloom;

namespace {

constexpr std::size_t DumpSize = 1024;

// A dump whose every byte tells its offset, plus room for pictures.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(dir / "dump.bin", CountingBytes(DumpSize)); }

    std::vector<std::uint8_t> Dump() const { return ReadBytes(dir / "dump.bin"); }

    TempDir dir;
};

// The picture a PNG file holds.
PngPicture Png(const std::filesystem::path& path)
{
    return ReadPng(path);
}

// Asserts that a PNG is the core decoder's drawing of those bytes, each pixel
// a scale x scale block.
void ExpectDrawnAs(const PngPicture& png, const PictureLayout& layout, std::span<const std::uint8_t> bytes, int scale,
                   const std::string& what)
{
    const Canvas expected = DecodePicture(layout, bytes);
    ASSERT_EQ(png.width, expected.Width() * scale) << what;
    ASSERT_EQ(png.height, expected.Height() * scale) << what;
    for (std::int32_t y = 0; y < png.height; ++y)
        for (std::int32_t x = 0; x < png.width; ++x)
            ASSERT_EQ(png.pixels[static_cast<std::size_t>(y * png.width + x)], expected.At(x / scale, y / scale))
                << what << " at " << x << "," << y;
}

// The separator in the paths that the program names: each system's own.
#ifdef _WIN32
constexpr const char* Separator = "\\";
#else
constexpr const char* Separator = "/";
#endif

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::int64_t from, std::int64_t count)
{
    return {bytes.begin() + from, bytes.begin() + from + count};
}

} // namespace

TEST_F(CliTest, CommandLinesExitStatusesAndMessages)
{
    WriteRawText(dir / "notpng.png", "GIF89a, not a PNG at all");
    struct Case {
        const char* arguments;
        int status;
        const char* err; // the whole of standard error; nullptr: not compared
    };
    const Case cases[] = {
        {"", 2, nullptr},
        {"--version", 0, ""},
        {"--help", 0, ""},
        {"render --help", 0, ""},
        {"frobnicate", 2, "bitloom-cli: Unknown command frobnicate\n"},
        {"render dump.bin --width 8 --height 8 -o o.png --bogus", 2, "bitloom-cli: Unknown option --bogus\n"},
        {"render dump.bin --width 8 -o o.png", 2, "bitloom-cli: Missing --height\n"},
        {"render dump.bin --width 8 --height 8", 2, "bitloom-cli: Missing -o OUT.png\n"},
        {"render --width 8 --height 8 -o o.png", 2, "bitloom-cli: Missing DUMP\n"},
        {"render dump.bin more.bin --width 8 --height 8 -o o.png", 2, "bitloom-cli: Unexpected argument more.bin\n"},
        {"render dump.bin --width 0 --height 8 -o o.png", 2, "bitloom-cli: --width must lie between 1 and 4096\n"},
        {"render dump.bin --width 8 --height 4097 -o o.png", 2, "bitloom-cli: --height must lie between 1 and 4096\n"},
        {"render dump.bin --width 8 --height 8 --mode 4 -o o.png", 2, "bitloom-cli: --mode must lie between 1 and 3\n"},
        {"render dump.bin --width eight --height 8 -o o.png", 2, "bitloom-cli: Invalid value 'eight' for --width\n"},
        {"render dump.bin --offset 12G --width 8 --height 8 -o o.png", 2,
         "bitloom-cli: Invalid value '12G' for --offset\n"},
        {"render dump.bin --offset", 2, "bitloom-cli: Option --offset needs a value\n"},
        {"render dump.bin --width 8 --height 8 --scale 33 -o o.png", 2,
         "bitloom-cli: --scale must lie between 1 and 32\n"},
        {"render missing.bin --width 8 --height 8 -o o.png", 3, "bitloom-cli: File not found\n"},
        {"render dump.bin --offset 3F9 --width 8 --height 8 -o o.png", 3, "bitloom-cli: Read beyond end of file\n"},
        {"render dump.bin --offset 0x3F8 --width 8 --height 8 -o o.png", 0, ""},
        {"render dump.bin --offset 100000000 --width 8 --height 8 -o o.png", 3,
         "bitloom-cli: Read beyond end of file\n"},
        {"render dump.bin --from missing.txt -o o.png", 3, "bitloom-cli: missing.txt: File not found\n"},
        {"import dump.bin missing.png --width 8 --height 8", 3, "bitloom-cli: File not found\n"},
        {"import dump.bin notpng.png --width 8 --height 8", 3, "bitloom-cli: Not a readable PNG file\n"},
        {"find dump.bin notpng.png", 2, "bitloom-cli: Missing --mode\n"},
        {"sheet dump.bin --width 8 --height 8 --count 2 --step diagonal -o s.png", 2,
         "bitloom-cli: Invalid value 'diagonal' for --step\n"},
        {"sheet dump.bin --width 8 --height 8 -o s.png", 2, "bitloom-cli: Missing --count\n"},
        {"detect dump.bin --from-offset 10 --to-offset 10", 2, "bitloom-cli: The range holds no bytes\n"},
        {"export nomenu dump.bin -o out", 3, "bitloom-cli: nomenu: File not found\n"},
        {"export nomenu dump.bin", 2, "bitloom-cli: Missing -o OUTDIR\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        if (c.err) {
            EXPECT_EQ(r.err, c.err) << c.arguments;
        }
    }
    EXPECT_EQ(RunCli(dir, "--version").out, "bitloom-cli 4.02\n");
    EXPECT_NE(RunCli(dir, "detect --help").out.find("OFFSET WIDTH MODE SCORE"), std::string::npos);
}

TEST_F(CliTest, RenderDrawsEveryPixelAsThePreviewWould)
{
    std::vector<std::uint8_t> dump(70000);
    for (std::size_t i = 0; i < dump.size(); ++i)
        dump[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    WriteBytes(dir / "big.bin", dump);
    struct Case {
        const char* options;
        std::int64_t offset;
        PictureLayout layout;
        int scale;
    };
    const Case cases[] = {
        {"--offset 0 --width 8 --height 2", 0, {1, 8, 8, 2}, 1},
        {"--offset 0x11 --width 13 --picture-width 5 --height 7 --scale 3", 0x11, {1, 13, 5, 7}, 3},
        {"--offset 20 --width 48 --height 40 --mode 2", 0x20, {2, 48, 48, 40}, 1},
        {"--offset 21 --width 40 --picture-width 12 --height 9 --mode 2 --scale 2", 0x21, {2, 40, 12, 9}, 2},
        // The grey margin begins at twice the picture width.
        {"--offset 300 --width 40 --picture-width 12 --height 9 --mode 3", 0x300, {3, 40, 12, 9}, 1},
        // Larger than the preview.
        {"--offset 1000 --width 300 --picture-width 250 --height 200 --mode 1", 0x1000, {1, 300, 250, 200}, 1},
        {"--offset 1 --width 257 --height 190 --mode 3", 1, {3, 257, 257, 190}, 1},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(dir, std::string("render big.bin ") + c.options + " -o out.png");
        ASSERT_EQ(r.status, 0) << c.options << r.err;
        ExpectDrawnAs(Png(dir / "out.png"), c.layout, Slice(dump, c.offset, PictureByteCount(c.layout)), c.scale,
                      c.options);
    }
}

TEST_F(CliTest, RenderTakesTheGeometryFromADescriptionFile)
{
    WriteRawText(dir / "pic.txt",
                 "[values]\r\nHint=x\r\nWidth=16\r\nWidthImage=10\r\nHeight=4\r\nOffs=0x20\r\nBppc=2\r\n");
    ASSERT_EQ(RunCli(dir, "render dump.bin --from pic.txt -o a.png").status, 0);
    ExpectDrawnAs(Png(dir / "a.png"), {2, 16, 10, 4}, Slice(Dump(), 0x20, 16), 1, "from the file");
    // Options given as well replace the file's values.
    ASSERT_EQ(RunCli(dir, "render dump.bin --from pic.txt --mode 1 --offset 40 -o b.png").status, 0);
    ExpectDrawnAs(Png(dir / "b.png"), {1, 16, 10, 4}, Slice(Dump(), 0x40, 8), 1, "with options");
    WriteRawText(dir / "bad.txt", "[values]\r\nWidth=wide\r\nHeight=4\r\n");
    const CliResult bad = RunCli(dir, "render dump.bin --from bad.txt -o c.png");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "bitloom-cli: bad.txt: 'wide' is not a valid integer value\n");
}

TEST_F(CliTest, ImportPacksAsPasteAndWritesOnlyInsideTheDump)
{
    // Black, white, the margin colour and colours of every class, in a PNG of
    // the geometry's size, as render makes it at scale 1.
    Canvas picture(7, 4, White);
    const ColourValue colours[] = {Black,
                                   White,
                                   MarginColour,
                                   MakeColour(200, 10, 10),
                                   MakeColour(10, 200, 10),
                                   MakeColour(10, 10, 200),
                                   0x808080,
                                   0xC0C0C0,
                                   MakeColour(32, 32, 32)};
    for (std::int32_t i = 0; i < 15; ++i)
        picture.View().Set(i % 5, i / 5, colours[i % 9]);
    WriteRawText(dir / "in.png", EncodePng(picture, 1));
    const PngPicture png = Png(dir / "in.png");

    for (const int mode : {1, 2, 3}) {
        WriteBytes(dir / "dump.bin", CountingBytes(DumpSize));
        const PictureLayout layout{mode, 7, 7, 4};
        const std::vector<std::uint8_t> packed = PackPictureBytes(layout, png.Grid());
        std::vector<std::uint8_t> expected = CountingBytes(DumpSize);
        std::copy(packed.begin(), packed.end(), expected.begin() + 0x100);
        std::int64_t changes = 0;
        for (std::size_t i = 0; i < packed.size(); ++i)
            changes += packed[i] != static_cast<std::uint8_t>(0x100 + i) ? 1 : 0;
        const std::string geometry = " --offset 100 --width 7 --height 4 --mode " + std::to_string(mode);

        const CliResult dry = RunCli(dir, "import dump.bin in.png" + geometry + " --dry-run");
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(dry.out, std::to_string(changes) + " bytes changed\n");
        EXPECT_EQ(Dump(), CountingBytes(DumpSize)) << "a dry run writes nothing";

        const CliResult wet = RunCli(dir, "import dump.bin in.png" + geometry);
        EXPECT_EQ(wet.status, 0) << wet.err;
        EXPECT_EQ(wet.out, std::to_string(changes) + " bytes changed\n");
        EXPECT_EQ(Dump(), expected) << "mode " << mode;
        EXPECT_EQ(RunCli(dir, "import dump.bin in.png" + geometry).out, "0 bytes changed\n");
    }

    // A window that runs past the end: nothing written, the dump not lengthened.
    WriteBytes(dir / "dump.bin", CountingBytes(DumpSize));
    WriteRawText(dir / "in.png", EncodePng(Canvas(8, 3, Black), 1));
    const CliResult past = RunCli(dir, "import dump.bin in.png --offset 3FE --width 8 --height 3");
    EXPECT_EQ(past.status, 3);
    EXPECT_EQ(past.err, "bitloom-cli: Read beyond end of file\n");
    EXPECT_EQ(Dump(), CountingBytes(DumpSize));
}

TEST_F(CliTest, FindPrintsEveryOffsetOfThePackedBitsAscending)
{
    // A 12 x 3 picture in 1 bpp: 36 bits, so the last 4 bits of its fifth byte
    // are not compared.
    Canvas picture(12, 3, White);
    for (std::int32_t x = 0; x < 12; ++x)
        picture.View().Set(x, x % 3, Black);
    WriteRawText(dir / "pic.png", EncodePng(picture, 1));
    const PictureLayout layout{1, 12, 12, 3};
    const PngPicture png = Png(dir / "pic.png");
    const std::vector<std::uint8_t> packed = PackPictureBytes(layout, png.Grid());
    ASSERT_EQ(packed.size(), 5u);

    std::vector<std::uint8_t> dump(3000, 0x55);
    for (const std::size_t at : {0x10u, 0x400u, 0xB05u}) {
        std::copy(packed.begin(), packed.end(), dump.begin() + static_cast<std::ptrdiff_t>(at));
        dump[at + 4] = static_cast<std::uint8_t>(dump[at + 4] | (at & 0x0F)); // the free bits differ
    }
    WriteBytes(dir / "find.bin", dump);
    const CliResult r = RunCli(dir, "find find.bin pic.png --mode 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "000010\n000400\n000B05\n");

    // The same bits read as a picture 6 pixels wide in four colours.
    const CliResult two = RunCli(dir, "find find.bin pic.png --mode 2 --width 6");
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.out, "");

    const CliResult none = RunCli(dir, "find dump.bin pic.png --mode 1");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
}

TEST_F(CliTest, SheetTilesPicturesOneStepApart)
{
    struct Case {
        const char* step;
        std::int64_t bytes;
    };
    // 12 x 5 in 1 bpp: a picture is 60 bits (7 bytes as the buttons step), a row 12 bits (1 byte).
    for (const Case& c : {Case{"picture", 7}, Case{"row", 1}, Case{"byte", 1}}) {
        const CliResult r = RunCli(dir, std::string("sheet dump.bin --offset 40 --width 12 --height 5 --count 5 "
                                                    "--columns 2 --step ") +
                                            c.step + " -o sheet.png");
        ASSERT_EQ(r.status, 0) << r.err;
        const PngPicture sheet = Png(dir / "sheet.png");
        ASSERT_EQ(sheet.width, 2 * 12 + 2);
        ASSERT_EQ(sheet.height, 3 * 5 + 2 * 2);
        const PictureLayout layout{1, 12, 12, 5};
        for (int k = 0; k < 5; ++k) {
            const Canvas expected = DecodePicture(layout, Slice(Dump(), 0x40 + k * c.bytes, 8));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 12; ++x)
                    ASSERT_EQ(sheet.pixels[static_cast<std::size_t>((k / 2 * 7 + y) * sheet.width + k % 2 * 14 + x)],
                              expected.At(x, y))
                        << c.step << " picture " << k;
        }
        // The gap between two pictures is not picture.
        EXPECT_NE(sheet.pixels[12], Black);
        EXPECT_EQ(sheet.pixels[12], sheet.pixels[13]);
    }
    EXPECT_EQ(RunCli(dir, "sheet dump.bin --offset 3F0 --width 8 --height 8 --count 3 -o s.png").err,
              "bitloom-cli: Read beyond end of file\n");
}

TEST_F(CliTest, DetectListsPlacesBestFirstInItsFormat)
{
    std::vector<synthetic::Planted> planted;
    WriteBytes(dir / "synthetic.bin", synthetic::MakeDump(120000, 1, planted, 7));
    const CliResult r = RunCli(dir, "detect synthetic.bin --top 8");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    const std::regex format("([0-9A-F]{6,}) ([0-9]+) ([123]) ([01]\\.[0-9]{3})");
    std::string line;
    int count = 0;
    double previous = 2;
    while (std::getline(lines, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, format)) << line;
        const double score = std::stod(m[4]);
        EXPECT_LE(score, previous);
        previous = score;
        ++count;
    }
    EXPECT_EQ(count, 8);

    // A range without the pictures, and a file of nothing but fill.
    WriteBytes(dir / "fill.bin", std::vector<std::uint8_t>(100000, 0xFF));
    const CliResult fill = RunCli(dir, "detect fill.bin");
    EXPECT_EQ(fill.status, 1);
    EXPECT_EQ(fill.out, "");
}

TEST_F(CliTest, ExportWritesWhatTheMenusListInTheirOrder)
{
    const auto menu = dir / "menu";
    auto describe = [](const std::filesystem::path& file, const std::string& hint, const std::string& offs) {
        std::filesystem::create_directories(file.parent_path());
        WriteRawText(file, "[values]\r\nHint=" + hint + "\r\nWidth=8\r\nWidthImage=8\r\nHeight=4\r\nOffs=" + offs +
                               "\r\nBppc=1\r\n");
    };
    describe(menu / "b" / "2.txt", "two", "0x10");
    describe(menu / "b" / "10.txt", "ten", "0x20");
    describe(menu / "A" / "x.txt", "in A", "0x30");
    describe(menu / "root.txt", "at the root", "0x40");
    describe(menu / "far.txt", "too far", "0x1000");
    describe(menu / "-old" / "gone.txt", "not listed", "0x50");
    describe(menu / ".svn" / "gone.txt", "not listed", "0x50");
    describe(menu / ".hidden.txt", "not listed", "0x50");
#ifdef _WIN32
    // There a leading dot hides nothing (though Wine hides it anyway): the attribute does.
    SetFileAttributesW((menu / ".hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
#endif
    describe(menu / "line.txt", "-", "0x50");

    const CliResult r = RunCli(dir, "export menu dump.bin -o out --scale 2");
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, std::string("bitloom-cli: menu") + Separator + "far.txt: Read beyond end of file\n");
    ExpectDrawnAs(Png(dir / "out" / "b" / "2.png"), {1, 8, 8, 4}, Slice(Dump(), 0x10, 4), 2, "b/2");
    ExpectDrawnAs(Png(dir / "out" / "root.png"), {1, 8, 8, 4}, Slice(Dump(), 0x40, 4), 2, "root");
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "A" / "x.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "-old"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "line.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "far.png"));

    // The page: every picture in the menus' order (sections, then pictures;
    // names compared as texts, so 10 before 2), with its Hint, offset, sizes and mode.
    const std::string page = FileText(dir / "out" / "index.html");
    std::vector<std::size_t> at;
    for (const char* text : {"<h2>A</h2>", "in A", "<h2>b</h2>", "ten", "two", "<h2>menu</h2>", "at the root"})
        at.push_back(page.find(text));
    for (std::size_t k = 0; k < at.size(); ++k) {
        ASSERT_NE(at[k], std::string::npos) << k;
        if (k > 0) {
            EXPECT_LT(at[k - 1], at[k]) << k;
        }
    }
    EXPECT_NE(page.find("src=\"b/2.png\""), std::string::npos);
    EXPECT_NE(page.find("000010, 8 &times; 4, 1 bpp"), std::string::npos);
    EXPECT_EQ(page.find("not listed"), std::string::npos);
    EXPECT_EQ(page.find("too far"), std::string::npos);
}

TEST_F(CliTest, NamesBeyondAsciiReachTheirFilesAndMessages)
{
    // Windows hands a program its arguments in the system's code page, which
    // holds no Cyrillic unless it is 1251; the program takes them as UTF-16.
    WriteBytes(dir / "дамп ё.bin", CountingBytes(DumpSize));
    const CliResult render = RunCli(dir, "render \"дамп ё.bin\" --offset 10 --width 8 --height 2 -o картинка.png");
    ASSERT_EQ(render.status, 0) << render.err;
    ExpectDrawnAs(Png(dir / "картинка.png"), {1, 8, 8, 2}, Slice(Dump(), 0x10, 2), 1, "Cyrillic names");

    const CliResult missing = RunCli(dir, "render \"дамп ё.bin\" --from нет.txt -o картинка.png");
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err, "bitloom-cli: нет.txt: File not found\n");

    const auto folder = dir / "меню/Логотипы";
    std::filesystem::create_directories(folder);
    WriteRawText(folder / Utf8Path("старт.txt"),
                 "[values]\r\nHint=x\r\nWidth=8\r\nWidthImage=8\r\nHeight=2\r\nOffs=0x20\r\nBppc=1\r\n");
    WriteRawText(folder / Utf8Path("конец.txt"),
                 "[values]\r\nHint=x\r\nWidth=8\r\nWidthImage=8\r\nHeight=2\r\nOffs=0x400\r\nBppc=1\r\n");
    const CliResult exported = RunCli(dir, "export меню \"дамп ё.bin\" -o выход");
    EXPECT_EQ(exported.status, 4);
    EXPECT_EQ(exported.err, std::string("bitloom-cli: меню") + Separator + "Логотипы" + Separator +
                                "конец.txt: Read beyond end of file\n");
    ExpectDrawnAs(Png(dir / "выход/Логотипы/старт.png"), {1, 8, 8, 2}, Slice(Dump(), 0x20, 2), 1, "export");
    const std::string page = FileText(dir / "выход/index.html");
    EXPECT_NE(page.find("<h2>Логотипы</h2>"), std::string::npos) << page;
    EXPECT_NE(page.find("src=\"%D0%9B%D0%BE%D0%B3%D0%BE%D1%82%D0%B8%D0%BF%D1%8B/%D1%81%D1%82%D0%B0%D1%80%D1%82.png\""),
              std::string::npos)
        << page;
}
