/*
 * Exercises the command-line program end to end, as a user would run it. Each test writes its
 * inputs into a temporary folder and runs the program there through RunCli, or through RunShell
 * when it needs the shell's redirections. It then checks the exit status, both streams and the
 * files left behind against what the core decoder, packer and format lookup compute in-process.
 * The statuses checked are 0 for success, 1 for nothing found, 2 for a command line or description
 * that is refused, 3 for a file that cannot be read or written, and 4 for an export that drew some
 * entries and failed others. The helpers near the end build PNG files byte by byte, some of them
 * hostile, to test import's bounds.
 */
#include "cli/CliRun.h"
#include "cli/PngFile.h"
#include "platform/AddressFormat.h"
#include "platform/FlashFile.h"
#include "support/SyntheticDump.h"
#include "support/TempDir.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace bitloom;

namespace {

// 1024 is 0x400. An 8 x 8 picture at 1 bpp needs 8 bytes, so it fits at offset 3F8 (ending exactly
// at 0x400) but not at 3F9 (ending at 0x401); the cases below rely on this.
constexpr std::size_t DumpSize = 1024;

// A dump whose every byte tells its offset, plus room for pictures.
class CliTest : public ::testing::Test {
protected:
    // Each test starts from a fresh dump in which the byte at offset o is o mod 256. The import
    // test relies on this when it writes 0x100 + i, truncated to a byte, for the dump's byte at
    // 0x100 + i.
    void SetUp() override { WriteBytes(dir / "dump.bin", CountingBytes(DumpSize)); }

    // Reads the file from disk each time, so a check sees what the program actually left there.
    std::vector<std::uint8_t> Dump() const { return ReadBytes(dir / "dump.bin"); }

    // The working folder of every run, since RunCli changes into it; relative names in the
    // arguments therefore resolve here.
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
    // Decodes the same bytes in-process, so the program's PNG is compared with the decoder and not
    // with a stored image.
    const Canvas expected = DecodePicture(layout, bytes);
    // The PNG must be exactly scale times the decoded canvas in each direction; at scale 3, a
    // 7-row canvas gives 21 rows.
    ASSERT_EQ(png.width, expected.Width() * scale) << what;
    ASSERT_EQ(png.height, expected.Height() * scale) << what;
    // Integer division maps each block back to its canvas pixel: at scale 3, PNG columns 0 to 2
    // read canvas column 0 and columns 3 to 5 read column 1. ASSERT stops at the first mismatch,
    // so one bad pixel is reported rather than thousands.
    for (std::int32_t y = 0; y < png.height; ++y)
        for (std::int32_t x = 0; x < png.width; ++x)
            ASSERT_EQ(png.pixels[static_cast<std::size_t>(y * png.width + x)], expected.At(x / scale, y / scale))
                << what << " at " << x << "," << y;
}

// The separator in the paths that the program names: each system's own.
#ifdef _WIN32
constexpr const char* Separator = "\\";
#else
// Used to build the expected messages of export, which joins the catalogue's path with the
// system's separator before naming the entry that failed.
constexpr const char* Separator = "/";
#endif

// Copies the bytes a picture at from would read; for example, Slice(Dump(), 0x20, 16) gives bytes
// 0x20 through 0x2F.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::int64_t from, std::int64_t count)
{
    return {bytes.begin() + from, bytes.begin() + from + count};
}

} // namespace

// Checks that every misuse of the command line gets its own message and status, before any picture
// is judged.
TEST_F(CliTest, CommandLinesExitStatusesAndMessages)
{
    // Begins with another format's signature, so the PNG reader must refuse it with status 3, not
    // 2.
    WriteRawText(dir / "notpng.png", "GIF89a, not a PNG at all");
    struct Case {
        const char* arguments;
        int status;
        const char* err; // the whole of standard error; nullptr: not compared
    };
    // Worked numbers for the cases: 8192 x 8193 is 67,117,056 pixels, just over 64 Mi
    // (67,108,864). An i4 palette of 16 two-byte entries takes 32 bytes, so it fits from 3E0
    // (ending at 0x400) but not from 3E2 (ending at 0x402). Offsets are read as hexadecimal, with
    // or without 0x.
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
        {"render dump.bin --width 0 --height 8 -o o.png", 2, "bitloom-cli: --width must lie between 1 and 67108864\n"},
        // As tall as a font of 512 glyphs and more: only the pixels are bounded.
        {"render dump.bin --width 1 --height 8192 -o o.png", 0, ""},
        {"render dump.bin --width 8192 --height 8193 -o o.png", 2,
         "bitloom-cli: The picture is 8192x8193 pixels; the most is 67108864 (64 Mi)\n"},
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
        // find takes mono, as the other commands do, when no format is named.
        {"find dump.bin notpng.png", 3, "bitloom-cli: Not a readable PNG file\n"},
        {"render dump.bin --width 8 --height 8 --format rgb556 -o o.png", 2,
         "bitloom-cli: Unknown pixel format rgb556 ('bitloom-cli formats' lists them)\n"},
        {"render dump.bin --width 8 --height 8 --mode 2 --format grey -o o.png", 2,
         "bitloom-cli: --mode 2 and --format grey are different formats\n"},
        {"render dump.bin --width 8 --height 8 --mode 3 --format GREY -o o.png", 0, ""},
        {"find dump.bin notpng.png --mode 1 --format mono-lsb", 2,
         "bitloom-cli: --mode 1 and --format mono-lsb are different formats\n"},
        {"render dump.bin --width 8 --height 8 --format i4 --palette-offset 10 -o o.png", 2,
         "bitloom-cli: Missing --palette-format\n"},
        {"render dump.bin --width 8 --height 8 --format i4 --palette-format rgb565le -o o.png", 2,
         "bitloom-cli: Missing --palette-offset\n"},
        {"render dump.bin --width 8 --height 8 --format i4 --palette-offset 10 --palette-format i8 -o o.png", 2,
         "bitloom-cli: i8 is not a direct-colour format\n"},
        {"render dump.bin --width 8 --height 8 --format rgb565le --palette-offset 10 --palette-format rgb565le -o "
         "o.png",
         2, "bitloom-cli: The format rgb565le takes no palette\n"},
        {"render dump.bin --width 8 --height 8 --palette-offset 10 --palette-format rgb565le -o o.png", 2,
         "bitloom-cli: The format mono takes no palette\n"},
        // 16 entries of 16 bits from 3F0 on: the last 2 bytes lie past the end.
        {"render dump.bin --width 8 --height 8 --format i4 --palette-offset 3E2 --palette-format rgb565le -o o.png", 3,
         "bitloom-cli: Read beyond end of file\n"},
        {"render dump.bin --width 8 --height 8 --format i4 --palette-offset 3E0 --palette-format rgb565le -o o.png", 0,
         ""},
        {"sheet dump.bin --width 8 --height 8 --count 2 --step diagonal -o s.png", 2,
         "bitloom-cli: Invalid value 'diagonal' for --step\n"},
        {"sheet dump.bin --width 8 --height 8 -o s.png", 2, "bitloom-cli: Missing --count\n"},
        {"detect dump.bin --from-offset 10 --to-offset 10", 2, "bitloom-cli: The range holds no bytes\n"},
        {"export nomenu dump.bin -o out", 3, "bitloom-cli: nomenu: File not found\n"},
        {"export nomenu dump.bin", 2, "bitloom-cli: Missing -o OUTDIR\n"},
    };
    // Standard error is compared only where the case gives it; the usage text printed for an empty
    // command line is not pinned down.
    for (const Case& c : cases) {
        const CliResult r = RunCli(dir, c.arguments);
        // The program's own message is printed beside a wrong status, so a failure explains
        // itself.
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        if (c.err) {
            EXPECT_EQ(r.err, c.err) << c.arguments;
        }
    }
    // The version goes to standard output as a single line.
    EXPECT_EQ(RunCli(dir, "--version").out, "bitloom-cli 4.02\n");
    // The column order named here is the one DetectListsPlacesBestFirstInItsFormat parses.
    EXPECT_NE(RunCli(dir, "detect --help").out.find("OFFSET WIDTH FORMAT SCORE HEIGHT COUNT"), std::string::npos);
}

// Each case renders a window of a pseudo-random file and compares every output pixel with the
// in-process decoding of the same bytes.
TEST_F(CliTest, RenderDrawsEveryPixelAsThePreviewWould)
{
    // Multiplying the index and shifting scatters the bytes, so the file has no counting runs that
    // could hide a bit taken from the wrong place. At 70000 bytes it also holds the largest case,
    // which starts at 0x1000.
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
    // A layout is {mode, width, picture width, height}, in the order of the options. Without
    // --picture-width the picture width equals --width, and without --mode the mode is 1: "--width
    // 8 --height 2" gives {1, 8, 8, 2}.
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
    // The runs overwrite one out.png in turn, and PictureByteCount tells how many bytes each
    // layout reads from its offset.
    for (const Case& c : cases) {
        const CliResult r = RunCli(dir, std::string("render big.bin ") + c.options + " -o out.png");
        ASSERT_EQ(r.status, 0) << c.options << r.err;
        ExpectDrawnAs(Png(dir / "out.png"), c.layout, Slice(dump, c.offset, PictureByteCount(c.layout)), c.scale,
                      c.options);
    }
}

// Width, WidthImage, Height, Offs and Bppc of a description file become the width, picture width,
// height, offset and mode.
TEST_F(CliTest, RenderTakesTheGeometryFromADescriptionFile)
{
    // The description uses CR LF line ends and an extra Hint key, so the reader must accept both.
    WriteRawText(dir / "pic.txt",
                 "[values]\r\nHint=x\r\nWidth=16\r\nWidthImage=10\r\nHeight=4\r\nOffs=0x20\r\nBppc=2\r\n");
    ASSERT_EQ(RunCli(dir, "render dump.bin --from pic.txt -o a.png").status, 0);
    // At 2 bpp, a row of 16 pixels takes 4 bytes, so 4 rows read the 16 bytes from 0x20.
    ExpectDrawnAs(Png(dir / "a.png"), {2, 16, 10, 4}, Slice(Dump(), 0x20, 16), 1, "from the file");
    // Options given as well replace the file's values.
    ASSERT_EQ(RunCli(dir, "render dump.bin --from pic.txt --mode 1 --offset 40 -o b.png").status, 0);
    // Mode 1 halves the row to 2 bytes, so 4 rows read 8 bytes, from 0x40 rather than the file's
    // 0x20.
    ExpectDrawnAs(Png(dir / "b.png"), {1, 16, 10, 4}, Slice(Dump(), 0x40, 8), 1, "with options");
    // A value that is not a number is a refusal with status 2, and the message starts with the
    // description's name.
    WriteRawText(dir / "bad.txt", "[values]\r\nWidth=wide\r\nHeight=4\r\n");
    const CliResult bad = RunCli(dir, "render dump.bin --from bad.txt -o c.png");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "bitloom-cli: bad.txt: 'wide' is not a valid integer value\n");
}

// Import must write the same bits the in-process packer makes, only inside the picture's bytes,
// and must report how many bytes changed.
TEST_F(CliTest, ImportPacksAsPasteAndWritesOnlyInsideTheDump)
{
    // Black, white, the margin colour and colours of every class, in a PNG of
    // the geometry's size, as render makes it at scale 1.
    Canvas picture(7, 4, White);
    // These colours cover each class the packer tells apart, so each mode must map every one of
    // them.
    const ColourValue colours[] = {Black,
                                   White,
                                   MarginColour,
                                   MakeColour(200, 10, 10),
                                   MakeColour(10, 200, 10),
                                   MakeColour(10, 10, 200),
                                   0x808080,
                                   0xC0C0C0,
                                   MakeColour(32, 32, 32)};
    // Fills the first 15 pixels of the top three rows, five columns wide, cycling through the nine
    // colours: i = 7 lands at (2, 1) in 0xC0C0C0. The rest stay white.
    for (std::int32_t i = 0; i < 15; ++i)
        picture.View().Set(i % 5, i / 5, colours[i % 9]);
    // The picture is read back, so the expected packing starts from exactly the pixels the program
    // will read.
    WriteRawText(dir / "in.png", EncodePng(picture, 1));
    const PngPicture png = Png(dir / "in.png");

    // Each mode starts from an untouched dump, so one mode's writes do not carry into the next.
    for (const int mode : {1, 2, 3}) {
        WriteBytes(dir / "dump.bin", CountingBytes(DumpSize));
        const PictureLayout layout{mode, 7, 7, 4};
        // 7 x 4 pixels in the mode's packing; the mask that follows keeps the dump's own bits
        // where no pixel lies.
        std::vector<std::uint8_t> packed = PackPictureBytes(layout, png.Grid());
        // The bits after the last pixel keep what the dump holds.
        const std::vector<std::uint8_t> written = WrittenBitsMask(*FormatOfColourMode(mode), {7, 4, 7});
        // Merges as import must: written bits from the packer, other bits from the dump byte at
        // 0x100 + i, whose value is the low byte of 0x100 + i.
        for (std::size_t i = 0; i < packed.size(); ++i)
            packed[i] = static_cast<std::uint8_t>((packed[i] & written[i]) |
                                                  (static_cast<std::uint8_t>(0x100 + i) & ~written[i]));
        // The whole dump as it must be afterwards: unchanged except for the packed bytes at 0x100.
        std::vector<std::uint8_t> expected = CountingBytes(DumpSize);
        std::copy(packed.begin(), packed.end(), expected.begin() + 0x100);
        // Counts the bytes that actually differ, which is the number the program must print.
        std::int64_t changes = 0;
        for (std::size_t i = 0; i < packed.size(); ++i)
            changes += packed[i] != static_cast<std::uint8_t>(0x100 + i) ? 1 : 0;
        // Offset 100 is read as hexadecimal, which is 0x100.
        const std::string geometry = " --offset 100 --width 7 --height 4 --mode " + std::to_string(mode);

        // A dry run must report the same count as a real one, while leaving the file as it was.
        const CliResult dry = RunCli(dir, "import dump.bin in.png" + geometry + " --dry-run");
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(dry.out, std::to_string(changes) + " bytes changed\n");
        EXPECT_EQ(Dump(), CountingBytes(DumpSize)) << "a dry run writes nothing";

        const CliResult wet = RunCli(dir, "import dump.bin in.png" + geometry);
        EXPECT_EQ(wet.status, 0) << wet.err;
        EXPECT_EQ(wet.out, std::to_string(changes) + " bytes changed\n");
        EXPECT_EQ(Dump(), expected) << "mode " << mode;
        // A second import finds every bit already in place and reports 0, so the count is of real
        // changes, not of bytes visited.
        EXPECT_EQ(RunCli(dir, "import dump.bin in.png" + geometry).out, "0 bytes changed\n");
    }

    // A window that runs past the end: nothing written, the dump not lengthened.
    WriteBytes(dir / "dump.bin", CountingBytes(DumpSize));
    // An 8 x 3 picture at 1 bpp takes 3 bytes, and 0x3FE + 3 = 0x401 runs one byte past the end,
    // so nothing may be written.
    WriteRawText(dir / "in.png", EncodePng(Canvas(8, 3, Black), 1));
    const CliResult past = RunCli(dir, "import dump.bin in.png --offset 3FE --width 8 --height 3");
    EXPECT_EQ(past.status, 3);
    EXPECT_EQ(past.err, "bitloom-cli: Read beyond end of file\n");
    // Equal to the original also proves that the file was not lengthened.
    EXPECT_EQ(Dump(), CountingBytes(DumpSize));
}

TEST_F(CliTest, FindPrintsEveryOffsetOfThePackedBitsAscending)
{
    // A 12 x 3 picture in 1 bpp: 36 bits, so the last 4 bits of its fifth byte
    // are not compared.
    Canvas picture(12, 3, White);
    // Draws one black pixel per column on row x mod 3, a diagonal that makes each packed byte
    // differ from its neighbours.
    for (std::int32_t x = 0; x < 12; ++x)
        picture.View().Set(x, x % 3, Black);
    WriteRawText(dir / "pic.png", EncodePng(picture, 1));
    const PictureLayout layout{1, 12, 12, 3};
    const PngPicture png = Png(dir / "pic.png");
    const std::vector<std::uint8_t> packed = PackPictureBytes(layout, png.Grid());
    // 36 bits round up to 5 bytes.
    ASSERT_EQ(packed.size(), 5u);

    // The 0x55 background cannot hold a copy. The three places include the odd offset 0xB05, so
    // find must check every byte and not only aligned ones.
    std::vector<std::uint8_t> dump(3000, 0x55);
    for (const std::size_t at : {0x10u, 0x400u, 0xB05u}) {
        std::copy(packed.begin(), packed.end(), dump.begin() + static_cast<std::ptrdiff_t>(at));
        dump[at + 4] = static_cast<std::uint8_t>(dump[at + 4] | (at & 0x0F)); // the free bits differ
    }
    WriteBytes(dir / "find.bin", dump);
    // Offsets are printed as six uppercase hexadecimal digits, one per line, lowest first.
    const CliResult r = RunCli(dir, "find find.bin pic.png --mode 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "000010\n000400\n000B05\n");

    // The same bits read as a picture 6 pixels wide in four colours.
    const CliResult two = RunCli(dir, "find find.bin pic.png --mode 2 --width 6");
    // Status 1 with empty output is how find reports no match.
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.out, "");

    // The counting dump holds no copy. Having none is no error, so standard error stays empty too.
    const CliResult none = RunCli(dir, "find dump.bin pic.png --mode 1");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
}

// A sheet lays count pictures in a grid; the step decides how far apart in the dump they start.
TEST_F(CliTest, SheetTilesPicturesOneStepApart)
{
    struct Case {
        const char* step;
        std::int64_t bytes;
    };
    // 12 x 5 in 1 bpp: a picture is 60 bits (7 bytes as the buttons step), a row 12 bits (1 byte).
    for (const Case& c : {Case{"picture", 7}, Case{"row", 1}, Case{"byte", 1}}) {
        // Five pictures in two columns make three rows, the last with one picture.
        const CliResult r = RunCli(dir, std::string("sheet dump.bin --offset 40 --width 12 --height 5 --count 5 "
                                                    "--columns 2 --step ") +
                                            c.step + " -o sheet.png");
        ASSERT_EQ(r.status, 0) << r.err;
        const PngPicture sheet = Png(dir / "sheet.png");
        // 26 = 12 + 2 + 12: a 2-pixel gap between columns and none after the last.
        ASSERT_EQ(sheet.width, 2 * 12 + 2);
        // 19 = 5 + 2 + 5 + 2 + 5, so rows are 7 pixels apart and columns 14. Picture 3, for
        // example, occupies rows 7 to 11 and columns 14 to 25.
        ASSERT_EQ(sheet.height, 3 * 5 + 2 * 2);
        const PictureLayout layout{1, 12, 12, 5};
        for (int k = 0; k < 5; ++k) {
            // Picture k starts k steps past 0x40; 8 bytes cover the 60 bits a picture reads.
            const Canvas expected = DecodePicture(layout, Slice(Dump(), 0x40 + k * c.bytes, 8));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 12; ++x)
                    ASSERT_EQ(sheet.pixels[static_cast<std::size_t>((k / 2 * 7 + y) * sheet.width + k % 2 * 14 + x)],
                              expected.At(x, y))
                        << c.step << " picture " << k;
        }
        // The gap between two pictures is not picture.
        EXPECT_NE(sheet.pixels[12], Black);
        // Two gap pixels side by side must match, so the gap is one plain colour.
        EXPECT_EQ(sheet.pixels[12], sheet.pixels[13]);
    }
    // The first 8 x 8 picture at 0x3F0 ends at 0x3F8, within the file, so the refusal must come
    // from the later pictures.
    EXPECT_EQ(RunCli(dir, "sheet dump.bin --offset 3F0 --width 8 --height 8 --count 3 -o s.png").err,
              "bitloom-cli: Read beyond end of file\n");
}

// Parses detect's table, checks its order and format names, and checks that the JSON form names
// the same places.
TEST_F(CliTest, DetectListsPlacesBestFirstInItsFormat)
{
    std::vector<synthetic::Planted> planted;
    // A synthetic dump of 120000 bytes with pictures planted in it; planted receives where they
    // lie, though only the output's form is checked.
    WriteBytes(dir / "synthetic.bin", synthetic::MakeDump(120000, 1, planted, 7));
    const CliResult r = RunCli(dir, "detect synthetic.bin --top 8");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    // The columns are offset (at least six hex digits), width, format, score (one digit, a point
    // and three decimals), height and count, in the order the help names.
    const std::regex format("([0-9A-F]{6,}) ([0-9]+) ([a-z0-9-]+) ([01]\\.[0-9]{3}) ([0-9]+) ([0-9]+)");
    std::vector<std::vector<std::string>> plain; // each line's columns, from 1 on

    std::string line;
    int count = 0;
    // Any score is below 2, so the first line passes; after that, a rising score means the list is
    // not best first.
    double previous = 2;
    while (std::getline(lines, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, format)) << line;
        // The printed name must be a format the library knows, so a listed place can be passed
        // back as --format.
        EXPECT_TRUE(bitloom::FindPixelFormat(m[3].str()).has_value()) << line;
        const double score = std::stod(m[4]);
        EXPECT_LE(score, previous);
        previous = score;
        // m[0] is the whole line, so plain[k][1] is the offset and plain[k][6] the count.
        plain.push_back({m[0].str(), m[1].str(), m[2].str(), m[3].str(), m[4].str(), m[5].str(), m[6].str()});
        ++count;
    }
    EXPECT_EQ(count, 8);

    // The same places as JSON, one object a line, the offset twice.
    const CliResult json = RunCli(dir, "detect synthetic.bin --top 8 --json");
    ASSERT_EQ(json.status, 0) << json.err;
    std::istringstream objects(json.out);
    // One object per line, its fields in a fixed order; the offset appears in decimal and again in
    // hexadecimal.
    const std::regex object("\\{\"offset\":([0-9]+),\"offset_hex\":\"([0-9A-F]+)\",\"width\":([0-9]+),"
                            "\"height\":([0-9]+),\"format\":\"([a-z0-9-]+)\",\"count\":([0-9]+),"
                            "\"score\":([01]\\.[0-9]{3})\\}");
    std::size_t k = 0;
    while (std::getline(objects, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, object)) << line;
        ASSERT_LT(k, plain.size());
        // The decimal offset must equal the table's hexadecimal one, so 0x1A0 must appear as 416.
        EXPECT_EQ(std::stoll(m[1].str()), std::stoll(plain[k][1], nullptr, 16)) << line;
        EXPECT_EQ(m[2].str(), plain[k][1]);
        // The object's fields are matched against the table's columns: width to width, height to
        // the fifth column, format to the third, count to the sixth and score to the fourth.
        EXPECT_EQ(m[3].str(), plain[k][2]);
        EXPECT_EQ(m[4].str(), plain[k][5]);
        EXPECT_EQ(m[5].str(), plain[k][3]);
        EXPECT_EQ(m[6].str(), plain[k][6]);
        EXPECT_EQ(m[7].str(), plain[k][4]);
        ++k;
    }
    // Neither form may list a place the other lacks.
    EXPECT_EQ(k, plain.size());

    // A range without the pictures, and a file of nothing but fill.
    WriteBytes(dir / "fill.bin", std::vector<std::uint8_t>(100000, 0xFF));
    // A file of only 0xFF holds no picture, so detect ends with status 1 and prints nothing.
    const CliResult fill = RunCli(dir, "detect fill.bin");
    EXPECT_EQ(fill.status, 1);
    EXPECT_EQ(fill.out, "");
}

// Export draws each description of a catalogue folder as a PNG under the output folder and writes
// an index page in the menus' order.
TEST_F(CliTest, ExportWritesWhatTheMenusListInTheirOrder)
{
    const auto menu = dir / "menu";
    // Each description is 8 x 4 at 1 bpp, so it reads 4 bytes from its Offs.
    auto describe = [](const std::filesystem::path& file, const std::string& hint, const std::string& offs) {
        std::filesystem::create_directories(file.parent_path());
        WriteRawText(file, "[values]\r\nHint=" + hint + "\r\nWidth=8\r\nWidthImage=8\r\nHeight=4\r\nOffs=" + offs +
                               "\r\nBppc=1\r\n");
    };
    // Two names that sort differently as text and as numbers.
    describe(menu / "b" / "2.txt", "two", "0x10");
    describe(menu / "b" / "10.txt", "ten", "0x20");
    describe(menu / "A" / "x.txt", "in A", "0x30");
    describe(menu / "root.txt", "at the root", "0x40");
    // 0x1000 lies past the 1024-byte dump, so this entry fails and the others must still be drawn.
    describe(menu / "far.txt", "too far", "0x1000");
    // A folder starting with a dash, a dot folder and a dot file are all passed over without a
    // message.
    describe(menu / "-old" / "gone.txt", "not listed", "0x50");
    describe(menu / ".svn" / "gone.txt", "not listed", "0x50");
    describe(menu / ".hidden.txt", "not listed", "0x50");
#ifdef _WIN32
    // There a leading dot hides nothing (though Wine hides it anyway): the attribute does.
    SetFileAttributesW((menu / ".hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
#endif
    // A Hint of "-" makes the entry draw nothing.
    describe(menu / "line.txt", "-", "0x50");

    // Status 4 reports that export finished but at least one entry failed.
    const CliResult r = RunCli(dir, "export menu dump.bin -o out --scale 2");
    EXPECT_EQ(r.status, 4);
    // Only the entry that failed is named; the skipped ones are silent.
    EXPECT_EQ(r.err, std::string("bitloom-cli: menu") + Separator + "far.txt: Read beyond end of file\n");
    // At scale 2, each 8 x 4 picture becomes 16 x 8.
    ExpectDrawnAs(Png(dir / "out" / "b" / "2.png"), {1, 8, 8, 4}, Slice(Dump(), 0x10, 4), 2, "b/2");
    ExpectDrawnAs(Png(dir / "out" / "root.png"), {1, 8, 8, 4}, Slice(Dump(), 0x40, 4), 2, "root");
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "A" / "x.png"));
    // The output mirrors the catalogue's subfolders, and the skipped folder leaves no trace.
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "-old"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "line.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "far.png"));

    // The page: every picture in the menus' order (sections, then pictures;
    // names compared as texts, so 10 before 2), with its Hint, offset, sizes and mode.
    const std::string page = FileText(dir / "out" / "index.html");
    std::vector<std::size_t> at;
    // Texts that must appear in this order: section A, section b with "ten" before "two", then the
    // catalogue's own root section, named after its folder.
    for (const char* text : {"<h2>A</h2>", "in A", "<h2>b</h2>", "ten", "two", "<h2>menu</h2>", "at the root"})
        at.push_back(page.find(text));
    // Each text must be found and must lie after the one before it.
    for (std::size_t k = 0; k < at.size(); ++k) {
        ASSERT_NE(at[k], std::string::npos) << k;
        if (k > 0) {
            EXPECT_LT(at[k - 1], at[k]) << k;
        }
    }
    // The image is linked relative to the page, by its path in the output folder.
    EXPECT_NE(page.find("src=\"b/2.png\""), std::string::npos);
    // The caption shows the offset in six hex digits, the size with &times; and the bits per
    // pixel.
    EXPECT_NE(page.find("000010, 8 &times; 4, 1 bpp"), std::string::npos);
    EXPECT_EQ(page.find("not listed"), std::string::npos);
    EXPECT_EQ(page.find("too far"), std::string::npos);
}

// Names outside ASCII must reach files, messages and the export page intact on every system.
TEST_F(CliTest, NamesBeyondAsciiReachTheirFilesAndMessages)
{
    // Windows hands a program its arguments in the system's code page, which
    // holds no Cyrillic unless it is 1251; the program takes them as UTF-16.
    WriteBytes(dir / "дамп ё.bin", CountingBytes(DumpSize));
    // The quotes keep the space in the dump's name as one argument.
    const CliResult render = RunCli(dir, "render \"дамп ё.bin\" --offset 10 --width 8 --height 2 -o картинка.png");
    ASSERT_EQ(render.status, 0) << render.err;
    // Offset 10 is 0x10, and 8 x 2 at 1 bpp reads 2 bytes.
    ExpectDrawnAs(Png(dir / "картинка.png"), {1, 8, 8, 2}, Slice(Dump(), 0x10, 2), 1, "Cyrillic names");

    // A missing description is named exactly as typed.
    const CliResult missing = RunCli(dir, "render \"дамп ё.bin\" --from нет.txt -o картинка.png");
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err, "bitloom-cli: нет.txt: File not found\n");

    const auto folder = dir / "меню/Логотипы";
    std::filesystem::create_directories(folder);
    // Built through Utf8Path, so the Cyrillic names are taken as UTF-8 text.
    WriteRawText(folder / Utf8Path("старт.txt"),
                 "[values]\r\nHint=x\r\nWidth=8\r\nWidthImage=8\r\nHeight=2\r\nOffs=0x20\r\nBppc=1\r\n");
    WriteRawText(folder / Utf8Path("конец.txt"),
                 "[values]\r\nHint=x\r\nWidth=8\r\nWidthImage=8\r\nHeight=2\r\nOffs=0x400\r\nBppc=1\r\n");
    // конец reads 2 bytes from 0x400, which is the end of the file itself, so it fails and export
    // ends with status 4.
    const CliResult exported = RunCli(dir, "export меню \"дамп ё.bin\" -o выход");
    EXPECT_EQ(exported.status, 4);
    // The failed entry's path is joined with the system's separator at each level.
    EXPECT_EQ(exported.err, std::string("bitloom-cli: меню") + Separator + "Логотипы" + Separator +
                                "конец.txt: Read beyond end of file\n");
    ExpectDrawnAs(Png(dir / "выход/Логотипы/старт.png"), {1, 8, 8, 2}, Slice(Dump(), 0x20, 2), 1, "export");
    const std::string page = FileText(dir / "выход/index.html");
    EXPECT_NE(page.find("<h2>Логотипы</h2>"), std::string::npos) << page;
    // The heading keeps the section name as text, while the image link uses the percent-encoded
    // UTF-8 bytes of the section and file names.
    EXPECT_NE(page.find("src=\"%D0%9B%D0%BE%D0%B3%D0%BE%D1%82%D0%B8%D0%BF%D1%8B/%D1%81%D1%82%D0%B0%D1%80%D1%82.png\""),
              std::string::npos)
        << page;
}

namespace {

// A description file with the given Offs line (none when empty).
void Describe(const std::filesystem::path& file, const std::string& offsLine)
{
    // Each description is 8 x 2 at 1 bpp (2 bytes), and its Hint is the file's stem.
    std::filesystem::create_directories(file.parent_path());
    // An empty offsLine leaves the Offs key out entirely, which is a different case from "Offs="
    // with no value.
    WriteRawText(file, "[values]\r\nHint=" + file.stem().string() + "\r\nWidth=8\r\nWidthImage=8\r\nHeight=2\r\n" +
                           (offsLine.empty() ? "" : offsLine + "\r\n") + "Bppc=1\r\n");
}

// Every file below folder, by its path there.
std::set<std::string> FilesBelow(const std::filesystem::path& folder)
{
    // A set sorts the names and drops duplicates. generic_string writes '/' on every system, so
    // the expected sets are the same everywhere.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            names.insert(entry.path().lexically_relative(folder).generic_string());
    }
    return names;
}

// CRC-32 as PNG chunks need it, computed one bit at a time with the reflected polynomial
// 0xEDB88320.
std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian32(std::uint32_t v)
{
    // PNG stores lengths and checksums most significant byte first.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data)
{
    // The length counts the data alone, while the CRC covers the type and the data together.
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian32(Crc32(type + data));
}

// A PNG file of grey pixels, 8 bits each, around the zlib stream given.
std::string GreyPng(std::uint32_t width, std::uint32_t height, bool interlaced, const std::string& zlib,
                    const std::string& extraChunk = "")
{
    // IHDR holds width, height, then bit depth 8, colour type 0 (grey), compression 0, filter 0
    // and the interlace flag.
    std::string header = BigEndian32(width) + BigEndian32(height);
    header += std::string{8, 0, 0, 0, static_cast<char>(interlaced ? 1 : 0)};
    // The signature's length is given because the literal is not read up to a NUL. An extra chunk
    // goes between IHDR and IDAT.
    return std::string("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", header) + extraChunk + Chunk("IDAT", zlib) +
           Chunk("IEND", "");
}

// Adler-32 packs b into the high 16 bits and a into the low ones. For 1056 zeros, a is 1 and b is
// 1056.
std::uint32_t Adler32Of(std::uint64_t zeros)
{
    // Every byte 0: a stays 1 and b gains a once per byte.
    return static_cast<std::uint32_t>((zeros % 65521) << 16) | 1u;
}

// A zlib stream of stored blocks holding count zero bytes.
std::string StoredZeros(std::size_t count)
{
    // 0x78 0x01 is a valid zlib header: deflate with a 32 KiB window, and 0x7801 = 30721 = 31 x
    // 991, as the check requires.
    std::string out("\x78\x01", 2);
    std::size_t left = count;
    // A do loop, so a count of 0 still writes one empty final block.
    do {
        // A stored block holds at most 65535 bytes, so 70000 zeros take two blocks.
        const std::size_t n = std::min<std::size_t>(left, 65535);
        left -= n;
        // The header byte sets the final flag only on the last block and gives type 00, stored. A
        // whole byte also supplies the padding to the byte boundary that a stored block needs.
        out += static_cast<char>(left == 0 ? 1 : 0);
        // LEN is written low byte first, followed by NLEN, its ones' complement, which the
        // inflater checks against it.
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out += std::string(n, '\0');
    } while (left > 0);
    // The checksum of the inflated bytes, most significant byte first.
    return out + BigEndian32(Adler32Of(count));
}

// A zlib stream that inflates to 1 + 258 x repeats zero bytes from a few
// bytes: one literal 0, then copies of the byte before, 258 at a time.
std::string ZeroBomb(std::uint64_t repeats)
{
    std::string out("\x78\x01", 2);
    std::uint32_t bits = 0;
    int used = 0;
    // Gathers bits into bytes from the lowest bit up, as deflate reads them, and emits each byte
    // once 8 bits are in.
    auto put = [&](std::uint32_t value, int count, bool huffman) {
        // Huffman codes go most significant bit first, everything else least first.
        for (int k = 0; k < count; ++k) {
            const std::uint32_t bit = huffman ? (value >> (count - 1 - k)) & 1u : (value >> k) & 1u;
            bits |= bit << used;
            if (++used == 8) {
                out += static_cast<char>(bits);
                bits = 0;
                used = 0;
            }
        }
    };
    put(1, 1, false);   // the last block
    put(1, 2, false);   // fixed codes
    put(0x30, 8, true); // the literal 0
    for (std::uint64_t k = 0; k < repeats; ++k) {
        // Length 258 is symbol 285, which has no extra bits. With the 5-bit distance, each repeat
        // costs 13 bits for 258 output bytes.
        put(0xC5, 8, true); // length 258
        put(0, 5, true);    // distance 1
    }
    put(0, 7, true); // end of block
    // Writes the last, partly filled byte; its unused high bits stay 0.
    if (used > 0)
        out += static_cast<char>(bits);
    // Every inflated byte is 0, so the checksum needs only their count.
    return out + BigEndian32(Adler32Of(1 + 258 * repeats));
}

#ifndef _WIN32
// Runs a line of shell in the folder, the program there as "$CLI"; its exit status.
int RunShell(const TempDir& dir, const std::string& line)
{
    // CLI is set for this one line, so a case can write "$CLI" and redirect its streams in the
    // shell's own syntax.
    const std::string command = "cd \"" + dir.Path().string() + "\" && CLI=\"" BITLOOM_CLI "\" && " + line;
    const int raw = std::system(command.c_str());
    // -1 when the shell did not exit normally, for example when it was killed by a signal.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

} // namespace

// Offs values that are absent, not plain numbers, or out of range must stop every command that
// reads a description, before it writes anything.
TEST_F(CliTest, DescriptionOffsetsThatCannotBeReadAreRefused)
{
    // A picture for import to read, so its case fails on the description alone.
    WriteRawText(dir / "in.png", EncodePng(Canvas(8, 2, Black), 1));
    struct Case {
        const char* offs; // the Offs line; empty for none
        const char* why;
    };
    // 0xFFFFFFF0 read as a signed 32-bit number is -16, so it is refused as the negative -16 is.
    // 0x100000000 needs 33 bits and is no file offset at all.
    const Case cases[] = {
        {"", "Missing Offs"},
        {"Offs=", "Missing Offs"},
        {"Offs=010000h", "Offs 010000h is not a file offset"},
        {"Offs=0x20 ; the logo", "Offs 0x20 ; the logo is not a file offset"},
        {"Offs=0x100000000", "Offs 0x100000000 is not a file offset"},
        {"Offs=0xFFFFFFF0", "Offs 0xFFFFFFF0 is a negative offset"},
        {"Offs=-16", "Offs -16 is a negative offset"},
    };
    for (const Case& c : cases) {
        Describe(dir / "bad.txt", c.offs);
        const std::string expected = std::string("bitloom-cli: bad.txt: ") + c.why + "\n";
        // The three commands that take --from must refuse the same way, with status 2 and the same
        // message.
        for (const char* command : {"render dump.bin --from bad.txt -o o.png", "import dump.bin in.png --from bad.txt",
                                    "sheet dump.bin --from bad.txt --count 2 -o s.png"}) {
            const CliResult r = RunCli(dir, command);
            EXPECT_EQ(r.status, 2) << c.offs << ": " << command;
            EXPECT_EQ(r.err, expected) << command;
        }
        // The import runs must not have touched the dump, and render must not have left a picture.
        EXPECT_EQ(Dump(), CountingBytes(DumpSize)) << c.offs;
        EXPECT_FALSE(std::filesystem::exists(dir / "o.png")) << c.offs;

        // Export skips the entry and names it; the others are drawn.
        std::filesystem::remove_all(dir / "menu");
        std::filesystem::remove_all(dir / "out");
        Describe(dir / "menu" / "good.txt", "Offs=0x20");
        Describe(dir / "menu" / "bad.txt", c.offs);
        const CliResult exported = RunCli(dir, "export menu dump.bin -o out");
        EXPECT_EQ(exported.status, 4) << c.offs;
        EXPECT_EQ(exported.err, std::string("bitloom-cli: menu") + Separator + "bad.txt: " + c.why + "\n");
        // Only the good entry's picture and the page are written; the bad entry leaves no file.
        EXPECT_EQ(FilesBelow(dir / "out"), (std::set<std::string>{"good.png", "index.html"})) << c.offs;
    }
    // What the window reads the same way still works: decimal, and hexadecimal with a prefix.
    Describe(dir / "dec.txt", "Offs=32");
    ASSERT_EQ(RunCli(dir, "render dump.bin --from dec.txt -o d.png").status, 0);
    ExpectDrawnAs(Png(dir / "d.png"), {1, 8, 8, 2}, Slice(Dump(), 0x20, 2), 1, "decimal Offs");
}

// An output that would overwrite an input, or land inside the catalogue being read, is refused
// before anything is written.
TEST_F(CliTest, AnOutputThatIsAnInputIsRefused)
{
    Describe(dir / "menu" / "sub" / "a.txt", "Offs=0x10");
    struct Case {
        const char* arguments;
        const char* err;
    };
    // Both the catalogue folder itself and a folder below it that does not yet exist count as
    // inside.
    const Case cases[] = {
        {"render dump.bin --width 8 --height 2 -o dump.bin",
         "bitloom-cli: dump.bin: The output would replace an input file\n"},
        {"sheet dump.bin --width 8 --height 2 --count 2 -o dump.bin",
         "bitloom-cli: dump.bin: The output would replace an input file\n"},
        {"export menu dump.bin -o menu", "bitloom-cli: menu: The output folder lies inside the catalogue\n"},
        {"export menu dump.bin -o menu/sub/new",
         "bitloom-cli: menu/sub/new: The output folder lies inside the catalogue\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.err, c.err);
    }
    // The refused runs changed neither the dump nor the catalogue.
    EXPECT_EQ(Dump(), CountingBytes(DumpSize));
    EXPECT_EQ(FilesBelow(dir / "menu"), (std::set<std::string>{"sub/a.txt"}));
    // A folder beside the catalogue whose name merely begins like it is no part of it.
    EXPECT_EQ(RunCli(dir, "export menu dump.bin -o menu2").status, 0);
}

TEST_F(CliTest, PngFilesAreBoundedByThePictureTheyDeclare)
{
    // Every row carries a filter byte, hence 32 x 33 zeros for 32 x 32. For the interlaced 13 x 11
    // file, the seven passes need 6 + 6 + 5 + 12 + 24 + 42 + 70 = 165 bytes.
    WriteRawText(dir / "good.png", GreyPng(32, 32, false, StoredZeros(32 * 33)));
    // Interlaced: seven passes, each row of each with its filter byte.
    WriteRawText(dir / "interlaced.png", GreyPng(13, 11, true, StoredZeros(165)));
    // 64 MiB of zeros from a few hundred kilobytes, declaring 32 x 32.
    WriteRawText(dir / "bomb.png", GreyPng(32, 32, false, ZeroBomb((std::uint64_t{64} << 20) / 258)));
    // A picture of 16 bytes with 2 MiB beside it.
    WriteRawText(dir / "padded.png",
                 GreyPng(4, 4, false, StoredZeros(4 * 5), Chunk("bLOb", std::string(std::size_t{2} << 20, 'x'))));
    // Bytes after the end chunk that look like the frame of a large chunk.
    WriteRawText(dir / "trailing.png",
                 GreyPng(32, 32, false, StoredZeros(32 * 33)) + std::string("\0\x10\0\0IDATtail", 12));
    // Gigabytes of file behind a small picture: refused before it is read.
    WriteRawText(dir / "huge.png", GreyPng(8, 2, false, StoredZeros(2 * 9)));
    // Lengthens the file to 3 GiB past its IEND chunk, so the picture inside stays valid and only
    // the file's size can refuse it.
    std::filesystem::resize_file(dir / "huge.png", std::uintmax_t{3} << 30);

    // Each at its own geometry, so that only the file's bounds can refuse it.
    struct Case {
        const char* png;
        const char* geometry;
        int status;
        const char* err;
    };
    // The bomb repeats (64 << 20) / 258 = 260111 times, so it inflates to 67,108,639 bytes from
    // about 423 KB of bits, where 32 x 33 = 1056 were declared. Bytes after IEND are ignored, so
    // trailing.png is read.
    const Case cases[] = {
        {"good.png", "--width 32 --height 32", 0, ""},
        {"interlaced.png", "--width 13 --height 11", 0, ""},
        {"trailing.png", "--width 32 --height 32", 0, ""},
        {"bomb.png", "--width 32 --height 32", 3, "bitloom-cli: Not a readable PNG file\n"},
        {"padded.png", "--width 4 --height 4", 3, "bitloom-cli: PNG file far larger than its picture\n"},
        {"huge.png", "--width 8 --height 2", 3, "bitloom-cli: PNG file far larger than its picture\n"},
    };
    for (const Case& c : cases) {
        // Dry runs, so even the cases that are accepted write nothing.
        const CliResult r = RunCli(dir, std::string("import dump.bin ") + c.png + " " + c.geometry + " --dry-run");
        EXPECT_EQ(r.status, c.status) << c.png;
        EXPECT_EQ(r.err, c.err) << c.png;
    }
    EXPECT_EQ(Dump(), CountingBytes(DumpSize));
}

TEST_F(CliTest, DetectOnAnEmptyDumpFindsNothing)
{
    // A file of zero bytes, which is not the same as a missing one.
    WriteBytes(dir / "empty.bin", {});
    const CliResult r = RunCli(dir, "detect empty.bin");
    // An empty dump is no error: there is simply nothing found, so the status is 1.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    // An explicit range from 0 to 0 holds no bytes and is a usage error, as the 10 to 10 range was
    // in the first test.
    EXPECT_EQ(RunCli(dir, "detect empty.bin --from-offset 0 --to-offset 0").status, 2);
}

// Failures of the system are reported in the user's words, each with status 3.
TEST_F(CliTest, FailuresAreWordedForTheUser)
{
    struct Case {
        const char* arguments;
        const char* err;
    };
    // The largest 64-bit offset gets its own message rather than the read-past-the-end one, and a
    // missing folder in the output path is reported as an invalid filename.
    const Case cases[] = {
        {"render dump.bin --offset 7FFFFFFFFFFFFFFF --width 8 --height 8 -o o.png",
         "bitloom-cli: The offset lies beyond the end of the file\n"},
        {"render dump.bin --width 8 --height 8 -o nofolder/o.png",
         "bitloom-cli: Unable to write to nofolder/o.png: Invalid filename\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.status, 3) << c.arguments;
        EXPECT_EQ(r.err, c.err);
    }
}

// Export must leave only its finished files, even when some writes fail.
TEST_F(CliTest, ExportLeavesNoTemporaryFiles)
{
    // The Offs values are "0x" followed by 10k in decimal, so p29 reads from 0x290, and every
    // picture (2 bytes each) lies inside the dump. k mod 3 spreads them over f0, f1 and f2.
    for (int k = 0; k < 30; ++k)
        Describe(dir / "menu" / ("f" + std::to_string(k % 3)) / ("p" + std::to_string(k) + ".txt"),
                 "Offs=0x" + std::to_string(10 * k));
    // Fails because it reads past the end.
    Describe(dir / "menu" / "far.txt", "Offs=0x1000");
    // A folder where a picture must go.
    std::filesystem::create_directories(dir / "out" / "f0" / "p0.png");
    // A folder stands where p0.png must go, so that one write fails with access denied.
    const CliResult r = RunCli(dir, "export menu dump.bin -o out");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("far.txt: Read beyond end of file\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("p0.png: File access denied\n"), std::string::npos) << r.err;
    const std::set<std::string> files = FilesBelow(dir / "out");
    // 31 descriptions, minus p0 and far, give 29 pictures, plus index.html. The folder named
    // p0.png is no regular file and is not counted.
    EXPECT_EQ(files.size(), 30u); // 29 pictures and the page
    // No leftover may start with a dot, which is how a half-written hidden file would show.
    for (const std::string& name : files)
        EXPECT_NE(std::filesystem::path(name).filename().string()[0], '.') << name;
    // p29 lies in f2 (29 mod 3 = 2) and reads 2 bytes from 0x290.
    ExpectDrawnAs(Png(dir / "out" / "f2" / "p29.png"), {1, 8, 8, 2}, Slice(Dump(), 0x290, 2), 1, "p29");
}

#ifndef _WIN32

TEST_F(CliTest, ClosedStandardStreamsNeverReachTheDump)
{
    // pic.png is the picture at 0x10, so the find cases below have a match to print.
    ASSERT_EQ(RunCli(dir, "render dump.bin --offset 10 --width 8 --height 2 -o pic.png").status, 0);
    Describe(dir / "menu" / "far.txt", "Offs=0x1000");
    struct Case {
        const char* line;
        int status;
    };
    // With descriptors 0 to 2 closed, the next file opened takes the lowest free number, so the
    // dump could be opened there. The checks make sure the dump stays unchanged in every case.
    const Case cases[] = {
        {"\"$CLI\" find dump.bin pic.png --mode 1 >&-", 0},
        {"\"$CLI\" find dump.bin pic.png --mode 1 >&- 2>&- <&-", 0},
        {"\"$CLI\" export menu dump.bin -o out 2>&-", 4},
        {"\"$CLI\" render dump.bin --from nothing.txt -o o.png >&- 2>&-", 3},
    };
    for (const Case& c : cases) {
        // The status still follows the command, not the closed streams: find succeeds and export
        // still reports its failed entry with 4.
        EXPECT_EQ(RunShell(dir, c.line), c.status) << c.line;
        EXPECT_EQ(Dump(), CountingBytes(DumpSize)) << c.line;
    }
}

// /dev/full accepts the open but fails every write, so a command must notice the failed output and
// exit with 3.
TEST_F(CliTest, ResultsThatCannotBeWrittenFail)
{
    std::vector<synthetic::Planted> planted;
    // A dump in which detect finds places, so that it has output to write.
    WriteBytes(dir / "synthetic.bin", synthetic::MakeDump(120000, 1, planted, 7));
    ASSERT_EQ(RunCli(dir, "render dump.bin --offset 10 --width 8 --height 2 -o pic.png").status, 0);
    // find has its match and detect its places, so each writes lines to standard output.
    for (const char* command : {"find dump.bin pic.png --mode 1", "detect synthetic.bin --top 8"}) {
        EXPECT_EQ(RunShell(dir, std::string("\"$CLI\" ") + command + " >/dev/full 2>err.txt"), 3) << command;
        EXPECT_EQ(FileText(dir / "err.txt"), "bitloom-cli: Unable to write to standard output: Disk full\n") << command;
    }
}

TEST_F(CliTest, ReadOnlyDumpsAreReadAndDevicesRefused)
{
    Describe(dir / "menu" / "a.txt", "Offs=0x10");
    ASSERT_EQ(RunCli(dir, "render dump.bin --offset 10 --width 8 --height 2 -o pic.png").status, 0);
    // Read permission only: every command that just reads must work, and only import is refused.
    std::filesystem::permissions(dir / "dump.bin", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
    struct Case {
        const char* arguments;
        int status;
        const char* err;
    };
    // A named pipe, which like /dev/zero is not a regular file and must be refused with status 3.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const Case cases[] = {
        {"render dump.bin --offset 10 --width 8 --height 2 -o r.png", 0, ""},
        {"sheet dump.bin --offset 10 --width 8 --height 2 --count 3 -o s.png", 0, ""},
        {"find dump.bin pic.png --mode 1", 0, ""},
        {"export menu dump.bin -o out", 0, ""},
        {"detect dump.bin", 1, ""},
        {"import dump.bin pic.png --offset 20 --width 8 --height 2", 3, "bitloom-cli: File access denied\n"},
        {"render /dev/zero --width 8 --height 2 -o r.png", 3, "bitloom-cli: Not a regular file\n"},
        {"detect pipe", 3, "bitloom-cli: Not a regular file\n"},
        {"find pipe pic.png --mode 1", 3, "bitloom-cli: Not a regular file\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.arguments;
    }
    // The refused import left the dump as it was.
    EXPECT_EQ(Dump(), CountingBytes(DumpSize));
}

// A catalogue whose links loop back must still be walked once per folder and end.
TEST_F(CliTest, CatalogueLinksAreWalkedOnceEach)
{
    const auto menu = dir / "menu";
    Describe(menu / "root.txt", "Offs=0x10");
    Describe(menu / "sub" / "a.txt", "Offs=0x20");
    Describe(dir / "far" / "x.txt", "Offs=0x30");
    // "again" and "once more" lead back to the catalogue itself, "up" leads from sub back to it,
    // and "proc" leads into a system folder.
    std::filesystem::create_directory_symlink(".", menu / "again");
    std::filesystem::create_directory_symlink(".", menu / "once more");
    std::filesystem::create_directory_symlink("..", menu / "sub" / "up");
    std::filesystem::create_directory_symlink("/proc/self", menu / "proc");
    // Out of the catalogue: followed, the same folder once.
    std::filesystem::create_directory_symlink(dir / "far", menu / "far1");
    std::filesystem::create_directory_symlink("../far", menu / "far2");
    // timeout ends a walk that never finishes, with a status other than 0, so the test fails
    // rather than hangs.
    EXPECT_EQ(RunShell(dir, "timeout 60 \"$CLI\" export menu dump.bin -o out >/dev/null 2>err.txt"), 0)
        << FileText(dir / "err.txt");
    // far is drawn once, under the first link's name; the loops and the proc link add nothing.
    EXPECT_EQ(FilesBelow(dir / "out"), (std::set<std::string>{"root.png", "sub/a.png", "far1/x.png", "index.html"}));
}

// Repeats, for a single output file, the Linux rule for protected links: in a sticky,
// world-writable folder, a link is followed only when its owner is the follower or the folder's
// owner.
TEST_F(CliTest, OutputsThroughPlantedLinksAreRefusedAsTheKernelRefusesThem)
{
    // Giving a link another owner with lchown needs root, and the follower is then root, uid 0.
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of another owner need root";
    constexpr uid_t Other = 4242;
    const std::string precious = "precious";
    struct Case {
        std::filesystem::perms folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool refused;
    };
    using std::filesystem::perms;
    // Like /tmp: writable by all, with the sticky bit.
    const perms shared = perms::all | perms::sticky_bit;
    // Only the first case breaks the rule. Owner 4242 is neither the folder's owner (0) nor the
    // follower (0), and the folder is sticky and world-writable. Each other case changes exactly
    // one of these conditions.
    const Case cases[] = {
        {shared, 0, Other, true},      // planted in /tmp by somebody else
        {shared, Other, Other, false}, // the folder's owner's own link
        {shared, 0, 0, false},         // the user's own link
        {perms::all, 0, Other, false}, // not sticky
        {shared & ~perms::others_write, 0, Other, false},
    };
    for (const Case& c : cases) {
        const auto folder = dir / "shared";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        WriteRawText(dir / "victim.png", precious);
        // out.png is a link to victim.png, so following it overwrites the victim.
        ASSERT_EQ(::symlink((dir / "victim.png").c_str(), (folder / "out.png").c_str()), 0);
        ASSERT_EQ(::lchown((folder / "out.png").c_str(), c.linkOwner, 0), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
        std::filesystem::permissions(folder, c.folderMode);
        for (const char* command : {"render dump.bin --width 8 --height 2 -o shared/out.png",
                                    "sheet dump.bin --width 8 --height 2 --count 2 -o shared/out.png"}) {
            // Restored before each command, so each command's effect shows on its own.
            WriteRawText(dir / "victim.png", precious);
            const CliResult r = RunCli(dir, command);
            if (c.refused) {
                EXPECT_EQ(r.status, 3) << command;
                EXPECT_EQ(r.err, "bitloom-cli: Unable to write to shared/out.png: A link in a shared folder that "
                                 "another user owns is not followed\n");
                EXPECT_EQ(FileText(dir / "victim.png"), precious);
            } else {
                EXPECT_EQ(r.status, 0) << command << r.err;
                // A followed link writes through to its target and stays a link; it is not
                // replaced by a new file.
                EXPECT_NE(FileText(dir / "victim.png"), precious) << command;
                EXPECT_TRUE(std::filesystem::is_symlink(folder / "out.png"));
            }
        }
    }
}

// The POSIX errors are worded for the user, each with status 3.
TEST_F(CliTest, PosixFailuresAreWordedForTheUser)
{
    // A link to itself, so opening it fails with too many levels of links.
    std::filesystem::create_symlink("loop.bin", dir / "loop.bin");
    WriteRawText(dir / "locked.png", "old");
    // The owner may read it but not write it, so render must report access denied.
    std::filesystem::permissions(dir / "locked.png", std::filesystem::perms::owner_read);
    struct Case {
        const char* arguments;
        const char* err;
    };
    const Case cases[] = {
        {"render loop.bin --width 8 --height 8 -o o.png", "bitloom-cli: Too many levels of symbolic links\n"},
        {"render dump.bin --width 8 --height 8 -o locked.png",
         "bitloom-cli: Unable to write to locked.png: File access denied\n"},
        {"render dump.bin --width 8 --height 8 -o dump.bin/o.png",
         "bitloom-cli: Unable to write to dump.bin/o.png: Invalid filename\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.status, 3) << c.arguments;
        EXPECT_EQ(r.err, c.err);
    }
    // The refused write left the old contents.
    EXPECT_EQ(FileText(dir / "locked.png"), "old");
}

#endif

// The width of pictures laid in after code, at their first byte: each is
// suggested first (or with its half or double on its line), in the format
// asked for; fill has no width; the offset must be given and inside.
TEST_F(CliTest, WidthSuggestsTheRowWidthOfAPictureAtAPlace)
{
    // Fixed seed, so the code placed around the pictures is the same on every run.
    std::mt19937 rng(5);
    synthetic::Bytes dump;
    synthetic::AppendCode(dump, 3000, rng);
    // The mono shapes start here, right after the first run of code.
    const auto mono = static_cast<std::int64_t>(dump.size());
    const synthetic::Bytes shapes = synthetic::MonoShapes(64, 48, 2).Pack();
    dump.insert(dump.end(), shapes.begin(), shapes.end());
    synthetic::AppendCode(dump, 3000, rng);
    const auto grey = static_cast<std::int64_t>(dump.size());
    // Read in the i2 case below, 40 pixels a row.
    const synthetic::Bytes shading = synthetic::GreyShading(40, 40).Pack();
    dump.insert(dump.end(), shading.begin(), shading.end());
    synthetic::AppendCode(dump, 3000, rng);
    // 5000 zero bytes follow, a place that has no width.
    const auto fill = static_cast<std::int64_t>(dump.size());
    synthetic::AppendFill(dump, 5000, 0);
    WriteBytes(dir / "pictures.bin", dump);

    // Only the best suggestion, the first line, is checked.
    auto firstLine = [](const std::string& out) { return out.substr(0, out.find('\n')); };
    // Width, format and score, then any further widths on the same line, each preceded by a space.
    const std::regex line("([0-9]+) ([a-z0-9-]+) ([01]\\.[0-9]{3})((?: [0-9]+)*)");
    const struct {
        std::int64_t offset;
        const char* format;
        int width;
    } cases[] = {{mono, "", 64}, {mono, "mono", 64}, {grey, "i2", 40}};
    for (const auto& c : cases) {
        char command[128];
        // The offset is printed as uppercase hexadecimal without a prefix, as the program reads
        // it.
        std::snprintf(command, sizeof command, "width pictures.bin --offset %llX%s%s",
                      static_cast<unsigned long long>(c.offset), *c.format ? " --format " : "", c.format);
        const CliResult r = RunCli(dir, command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
        std::smatch m;
        const std::string first = firstLine(r.out);
        ASSERT_TRUE(std::regex_match(first, m, line)) << first;
        // Spaces at both ends make " 64 " match only the whole number, never the 64 inside 640.
        const std::string widths = " " + m[1].str() + m[4].str() + " ";
        EXPECT_NE(widths.find(" " + std::to_string(c.width) + " "), std::string::npos) << command << "\n" << r.out;
        // The format is checked only where one was asked for.
        if (*c.format) {
            EXPECT_EQ(m[2].str(), c.format);
        }
    }
    // A single place: its height is 0 and its count 1, with the offset written by the same
    // formatter the program uses.
    const CliResult json = RunCli(dir, "width pictures.bin --offset " + bitloom::FormatFileOffset(mono) + " --json");
    EXPECT_TRUE(
        std::regex_match(firstLine(json.out), std::regex("\\{\"offset\":" + std::to_string(mono) +
                                                         ",\"offset_hex\":\"" + bitloom::FormatFileOffset(mono) +
                                                         "\",\"width\":[0-9]+,\"height\":0,\"format\":\"[a-z0-9-]+\","
                                                         "\"count\":1,\"score\":[01]\\.[0-9]{3}\\}")))
        << json.out;

    // Zero fill gives no suggestion: status 1 and no output.
    const CliResult blank = RunCli(dir, "width pictures.bin --offset " + bitloom::FormatFileOffset(fill));
    EXPECT_EQ(blank.status, 1);
    EXPECT_EQ(blank.out, "");
    EXPECT_EQ(RunCli(dir, "width pictures.bin").err, "bitloom-cli: Missing --offset\n");
    EXPECT_EQ(RunCli(dir, "width pictures.bin --offset 10 --format bogus").err,
              "bitloom-cli: Invalid value 'bogus' for --format\n");
    // An offset past the end is a refusal of the command line (2), where render reports it as a
    // failed read (3).
    EXPECT_EQ(RunCli(dir, "width pictures.bin --offset FFFFFF").status, 2);
}

// A sparse file of 5 GiB with pictures laid in above 4 GiB: only its data is
// read, and the places are those of the same bytes in a file of their own,
// moved by where they lie. Where the file system keeps no holes, the search
// would read every zero: the test says so and is skipped.
TEST_F(CliTest, DetectPassesOverTheHolesOfASparseFile)
{
    // The same pictures, both in a file of their own and placed inside a large sparse file.
    std::vector<synthetic::Planted> planted;
    const synthetic::Bytes pictures = synthetic::MakeDump(120000, 1, planted, 7);
    WriteBytes(dir / "pictures.bin", pictures);
    const auto sparse = dir / "sparse.bin";
    // 9 << 29 is 4,831,838,208 bytes.
    constexpr std::int64_t At = std::int64_t{9} << 29; // 4.5 GiB
    {
        std::ofstream out(sparse, std::ios::binary);
        // Seeking past the end and writing leaves a hole before the pictures.
        out.seekp(At);
        out.write(reinterpret_cast<const char*>(pictures.data()), static_cast<std::streamsize>(pictures.size()));
    }
    // Lengthening to 5 GiB leaves a second hole after the pictures.
    std::filesystem::resize_file(sparse, std::uintmax_t{5} << 30);
    const auto ranges = bitloom::FlashFile::OpenForReading(sparse).DataRanges(0, std::int64_t{5} << 30);
    // With no data ranges, or data from offset 0, the file system reports no holes.
    if (ranges.empty() || ranges.front().first == 0)
        GTEST_SKIP() << "the file system here does not tell a sparse file's holes";

    // Detect on the standalone file gives the reference list.
    const CliResult alone = RunCli(dir, "detect pictures.bin --top 5");
    const CliResult laidIn = RunCli(dir, "detect sparse.bin --top 5");
    ASSERT_EQ(laidIn.status, 0) << laidIn.err;
    std::istringstream expected(alone.out);
    std::istringstream got(laidIn.out);
    std::string want;
    std::string line;
    int lines = 0;
    // Each line of the sparse file's list must be the reference line with its offset moved by At
    // and the rest of the line unchanged.
    while (std::getline(expected, want)) {
        ASSERT_TRUE(std::getline(got, line));
        const std::size_t space = want.find(' ');
        // The reference offset is hexadecimal, for example 1A0 becomes 0x1A0 + At.
        const std::int64_t offset = std::stoll(want.substr(0, space), nullptr, 16) + At;
        EXPECT_EQ(line, bitloom::FormatFileOffset(offset) + want.substr(space));
        ++lines;
    }
    // The --top limit of 5 is reached, so the comparison covered five places.
    EXPECT_EQ(lines, 5);
}
