/*
 * Tests how bookmarks are stored. BookmarkFile reads text made of `[dump]` sections, keyed by
 * `path=` and `size=`, and `mark=` lines whose fields are split by '|'. `Set` replaces one dump's
 * list, `Of` returns it, and `Bytes`/`Save`/`Load` write and read the whole file. The tests check
 * that names, views and 64-bit places survive a round trip, that each dump's marks stay apart,
 * that damaged input loses only its bad lines, and that `WithBookmark` replaces by name.
 */
#include "explorer/Bookmarks.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace bitloom;

namespace {

// Every view field gets a non-default value, so a round trip that drops or swaps any field breaks
// equality; only name, byte and format vary between marks.
Bookmark Mark(std::string name, std::int64_t byte, std::string format = "mono")
{
    Bookmark mark;
    mark.name = std::move(name);
    // The place is a byte and a bit within it; the parser rejects bit 9 as out of range.
    mark.view.place = {byte, 3};
    mark.view.format = std::move(format);
    mark.view.width = 33;
    mark.view.height = 17;
    mark.view.zoom = 4;
    mark.view.paletteOffset = 0x1234;
    mark.view.paletteFormat = "rgb565le";
    return mark;
}

// The key has a non-ASCII path containing '=', a space and brackets, and a size of 5 GiB (5 ×
// 1024³), so both the path text and a size past 32 bits must survive.
const DumpKey Dump{"/home/user/дампы/phone=1 [a].bin", 5'368'709'120};

} // namespace

TEST(Bookmarks, NamesOfAnyTextComeBackAsTheyWere)
{
    // These names hold the characters the format itself uses ('=', '[', ';', '|', '%', CR, LF and
    // an embedded NUL), so each must be escaped and unescaped exactly.
    const std::string names[] = {
        "plain",
        "",
        "a=b",
        "[dump]",
        "; not a comment",
        "two\nlines",
        "cr\rlf\r\n",
        "100% | pipe",
        "Заставка при включении",
        "emoji 🖼",
        "%41 stays %41",
        "path=/etc/passwd",
        std::string("nul\0inside", 10),
    };
    std::vector<Bookmark> marks;
    // From i = 2 on, the byte (8'000'000'000 and up) no longer fits 32 bits; the two multi-part
    // format names alternate.
    for (std::size_t i = 0; i < std::size(names); ++i)
        marks.push_back(Mark(names[i], static_cast<std::int64_t>(i) * 4'000'000'000LL,
                             i % 2 == 0 ? "rgb565le-pad32" : "mono-pages"));
    BookmarkFile file;
    file.Set(Dump, marks);
    const std::string bytes = file.Bytes();
    // One line a bookmark, whatever its name holds, and the Cyrillic as UTF-8.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), static_cast<std::ptrdiff_t>(5 + std::size(names)));
    EXPECT_NE(bytes.find("Заставка при включении"), std::string::npos);
    // Parsing the bytes again must give the same list in the same order.
    EXPECT_EQ(BookmarkFile(bytes).Of(Dump), marks);
}

TEST(Bookmarks, EachDumpKeepsItsOwnByPathAndSize)
{
    BookmarkFile file;
    // Same path but one byte larger: a key that matches neither stored dump.
    const DumpKey sameNameOtherSize{Dump.path, Dump.size + 1};
    const DumpKey other{"/tmp/other.bin", 10};
    file.Set(Dump, {Mark("first", 1)});
    file.Set(other, {Mark("second", 2), Mark("third", 3)});
    const BookmarkFile read(file.Bytes());
    EXPECT_EQ(read.Of(Dump), std::vector<Bookmark>{Mark("first", 1)});
    EXPECT_EQ(read.Of(other).size(), 2u);
    EXPECT_TRUE(read.Of(sameNameOtherSize).empty());

    BookmarkFile changed = read;
    // Setting an empty list clears only that dump; Dump's single mark stays.
    changed.Set(other, {});
    EXPECT_TRUE(BookmarkFile(changed.Bytes()).Of(other).empty());
    EXPECT_EQ(BookmarkFile(changed.Bytes()).Of(Dump).size(), 1u);
}

TEST(Bookmarks, ANameAddedAgainReplacesItsBookmark)
{
    // Adding "a" a second time replaces it where it stands instead of appending, so it stays at
    // index 0 with byte 3 and "b" stays second.
    std::vector<Bookmark> marks = WithBookmark({}, Mark("a", 1));
    marks = WithBookmark(std::move(marks), Mark("b", 2));
    marks = WithBookmark(std::move(marks), Mark("a", 3));
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].view.place.byte, 3);
    EXPECT_EQ(marks[1].name, "b");
}

// A damaged file is read as far as it is sound: every bad line is passed
// over, the good ones around it kept.
TEST(Bookmarks, ADamagedFileIsReadAsFarAsItIsSound)
{
    // Field order, as the wild line below confirms: name, byte, bit, format, width, height, zoom,
    // palette offset, palette format.
    const std::string good = "mark=ok|16|0|mono|8|8|1|-1|xrgb8888le";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names; // of /d.bin, size 100
    };
    const Case cases[] = {
        {"sound", "[dump]\npath=/d.bin\nsize=100\n" + good + "\n", {"ok"}},
        {"CR LF lines", "[dump]\r\npath=/d.bin\r\nsize=100\r\n" + good + "\r\n", {"ok"}},
        {"cut off in a line", "[dump]\npath=/d.bin\nsize=100\n" + good + "\nmark=half|16|0|mo", {"ok"}},
        {"a field no number", "[dump]\npath=/d.bin\nsize=100\nmark=x|sixteen|0|mono|8|8|1|-1|x\n" + good, {"ok"}},
        {"a bit out of range", "[dump]\npath=/d.bin\nsize=100\nmark=x|16|9|mono|8|8|1|-1|x\n" + good, {"ok"}},
        {"a broken escape", "[dump]\npath=/d.bin\nsize=100\nmark=%G1|16|0|mono|8|8|1|-1|x\n" + good, {"ok"}},
        {"a field too many", "[dump]\npath=/d.bin\nsize=100\nmark=x|16|0|mono|8|8|1|-1|x|y\n" + good, {"ok"}},
        {"marks before any dump", good + "\n[dump]\npath=/d.bin\nsize=100\n", {}},
        {"another section", "[other]\n" + good + "\n[dump]\npath=/d.bin\nsize=100\n" + good, {"ok"}},
        {"no size", "[dump]\npath=/d.bin\n" + good + "\n", {}},
        {"a bad size", "[dump]\npath=/d.bin\nsize=-4\n" + good + "\n", {}},
        {"garbage", std::string("\0\xFF\xFE[[[=\n==\n[dump\n", 17) + "[dump]\npath=/d.bin\nsize=100\n" + good, {"ok"}},
        {"one dump twice",
         "[dump]\npath=/d.bin\nsize=100\n" + good + "\n[dump]\npath=/d.bin\nsize=100\n" +
             "mark=more|1|0|mono|8|8|1|-1|x\n",
         {"ok", "more"}},
        {"empty", "", {}},
    };
    // Each case is parsed on its own; `c.what` names the failing one. Marks before any `[dump]`,
    // or in a dump with no valid size, are lost, while a dump seen twice keeps the marks of both
    // sections in order.
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const Bookmark& mark : BookmarkFile(c.text).Of({"/d.bin", 100}))
            names.push_back(mark.name);
        EXPECT_EQ(names, c.names) << c.what;
    }
    // Wild values come back inside their bounds.
    const auto wild =
        BookmarkFile("[dump]\npath=/d.bin\nsize=100\nmark=w|5|2|nonsense|0|999999|77|-9|x\n").Of({"/d.bin", 100});
    ASSERT_EQ(wild.size(), 1u);
    EXPECT_EQ(wild[0].view.format, "mono");
    EXPECT_EQ(wild[0].view.width, 1);
    EXPECT_EQ(wild[0].view.height, MaxExplorerHeight);
    EXPECT_EQ(wild[0].view.zoom, MaxZoom);
    EXPECT_EQ(wild[0].view.paletteOffset, -1);
    EXPECT_EQ(wild[0].view.place, (DumpPlace{5, 2}));
}

TEST(Bookmarks, TheFileIsSavedWholeAndReadBack)
{
    TempDir dir;
    const auto path = dir / std::string(BookmarkFileName);
    // Loading a file that does not exist yields an empty list rather than failing.
    EXPECT_TRUE(BookmarkFile::Load(path).Of(Dump).empty()); // none yet
    BookmarkFile file;
    file.Set(Dump, {Mark("Логотип", 0x44000)});
    file.Save(path);
    EXPECT_EQ(BookmarkFile::Load(path).Of(Dump), file.Of(Dump));
    // The saved file holds exactly what `Bytes` returns.
    EXPECT_EQ(FileText(path), file.Bytes());
    // Nothing left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(Bookmarks, ADumpIsKeyedByItsAbsolutePath)
{
    // `DumpKeyOf` makes the path absolute against the current directory and resolves "..", so it
    // matches `current_path()/dump.bin`.
    const DumpKey key = DumpKeyOf("relative/../dump.bin", 7);
    EXPECT_EQ(key.size, 7);
    EXPECT_TRUE(std::filesystem::path(key.path).is_absolute()) << key.path;
    EXPECT_EQ(key, DumpKeyOf(std::filesystem::current_path() / "dump.bin", 7));
}
