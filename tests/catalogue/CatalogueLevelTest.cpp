#include "catalogue/CatalogueLevel.h"
#include "catalogue/CatalogueFiles.h"
#include "catalogue/Collation.h"
#include "platform/FolderListing.h"
#include "support/Links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace bitloom;
using Role = LevelEntry::Role;

namespace {

// A level as a line of text: "Q" the quick entry, "E" the edit entry, "|" a
// separator, "[name]" a section, "name" a picture's caption.
std::string Layout(const std::vector<LevelEntry>& level)
{
    std::string text;
    for (const LevelEntry& e : level) {
        if (!text.empty())
            text += ' ';
        switch (e.role) {
        case Role::Quick: text += "Q"; break;
        case Role::Edit: text += "E"; break;
        case Role::Separator: text += "|"; break;
        case Role::Folder: text += "[" + e.caption + "]"; break;
        case Role::Picture: text += e.caption; break;
        }
    }
    return text;
}

// Waits out the file system clock's tick, so that a change made next gives
// new times.
void NextTick()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class Level : public ::testing::Test {
protected:
    std::vector<LevelEntry> Build(const std::filesystem::path& folder, bool simple = false)
    {
        return BuildLevel(folder, simple, root);
    }
    std::string LayoutOf(const std::filesystem::path& folder, bool simple = false)
    {
        return Layout(Build(folder, simple));
    }
    void Folder(const std::string& name) { std::filesystem::create_directories(dir / name); }

    TempDir dir;
    Collation root{""};
};

} // namespace

TEST_F(Level, FoldersFirstThenPicturesEachInNameOrder)
{
    Folder("b");
    Folder("A");
    WritePicture(dir / "2.txt", "two");
    WritePicture(dir / "10.txt", "ten");
    EXPECT_EQ(LayoutOf(dir.Path()), "Q | [A] [b] ten two");
    EXPECT_EQ(LayoutOf(dir.Path(), true), "E | [A] [b] ten two");
}

TEST_F(Level, EntriesHoldTheirPaths)
{
    Folder("Logos");
    WritePicture(dir / "p.txt", "P");
    for (const auto& folder : {dir.Path(), std::filesystem::path(dir.Path().string() + "/")}) {
        const auto level = Build(folder);
        ASSERT_EQ(level.size(), 4u);
        EXPECT_EQ(level[0].path, dir.Path()) << "no trailing separator";
        EXPECT_EQ(level[0].caption, ">> В Быстрое");
        EXPECT_EQ(level[1].path, std::filesystem::path());
        EXPECT_EQ(level[2].path, dir / "Logos");
        EXPECT_EQ(level[2].caption, "Logos");
        EXPECT_EQ(level[3].path, dir / "p.txt");
    }
    EXPECT_EQ(Build(dir.Path(), true)[0].caption, "Изменить");
}

TEST_F(Level, EmptyFolderHasOnlyTheSpecialEntryAndMissingOneNothing)
{
    Folder("empty");
    EXPECT_EQ(LayoutOf(dir / "empty"), "Q |");
    EXPECT_TRUE(Build(dir / "missing").empty());
    WriteText(dir / "file", "");
    EXPECT_TRUE(Build(dir / "file").empty()) << "a file is no folder";
}

TEST_F(Level, HiddenDotAndDashEntriesAreLeftOut)
{
    Folder(".svn");
    Folder("-old");
    Folder("ok");
    WritePicture(dir / ".hidden.txt", "hidden");
#ifdef _WIN32
    // A leading dot hides nothing on Windows (Wine hides it all the same):
    // the attribute does.
    SetFileAttributesW((dir / ".hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
#endif
    WritePicture(dir / "notes.doc", "doc");
    WritePicture(dir / "noext", "noext");
    WriteText(dir / "empty.txt", "");
    WritePicture(dir / "-dash.txt", "dash"); // only folders are held back by a dash
    EXPECT_EQ(LayoutOf(dir.Path()), "Q | [ok] dash  noext doc");
}

#ifdef _WIN32
TEST_F(Level, HiddenAndSystemEntriesAreLeftOut)
{
    Folder("hidden");
    Folder("system");
    Folder("shown");
    for (const char* name : {"hidden.txt", "system.txt", "shown.txt"})
        WritePicture(dir / name, name);
    const struct {
        const char* name;
        DWORD attributes;
    } marks[] = {{"hidden", FILE_ATTRIBUTE_HIDDEN},
                 {"system", FILE_ATTRIBUTE_SYSTEM},
                 {"hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
                 {"system.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE}};
    for (const auto& mark : marks)
        ASSERT_TRUE(SetFileAttributesW((dir / mark.name).c_str(), mark.attributes)) << mark.name;
    EXPECT_EQ(LayoutOf(dir.Path()), "Q | [shown] shown.txt");
    EXPECT_EQ(LayoutOf(dir / "hidden"), "Q |") << "opened by its path, a hidden folder lists as any other";
}

TEST_F(Level, FilesWithoutTheArchiveMarkAreNoPictures)
{
    WritePicture(dir / "unarchived.txt", "unarchived");
    WritePicture(dir / "shown.txt", "shown");
    ASSERT_TRUE(SetFileAttributesW((dir / "unarchived.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    if ((GetFileAttributesW((dir / "unarchived.txt").c_str()) & FILE_ATTRIBUTE_ARCHIVE) != 0)
        GTEST_SKIP() << "this file system keeps the archive mark on every file";
    EXPECT_EQ(LayoutOf(dir.Path()), "Q | shown");
}
#endif

TEST_F(Level, AHintOfADashIsASeparatorLine)
{
    WritePicture(dir / "b.txt", "-");
    WritePicture(dir / "a.txt", "A");
    const auto level = Build(dir.Path());
    ASSERT_EQ(level.size(), 4u);
    EXPECT_EQ(level[3].role, Role::Picture);
    EXPECT_EQ(level[3].caption, "-");
}

TEST_F(Level, MarkerFilesShowAsTheirSpecialEntries)
{
    WritePicture(dir / std::string(QuickMarker), "x");
    WritePicture(dir / std::string(EditMarker), "x");
    WritePicture(dir / std::string(SeparatorMarker), "x");
    WritePicture(dir / "p.txt", "P");
    const auto level = Build(dir.Path(), true);
    std::string top;
    for (std::size_t i = 0; i + 1 < level.size(); ++i)
        top += Layout({level[i]});
    // The two special markers land on top in listing order, the separator below the first line.
    EXPECT_EQ(std::count(top.begin(), top.end(), 'Q'), 1);
    EXPECT_EQ(std::count(top.begin(), top.end(), 'E'), 2);
    EXPECT_EQ(std::count(top.begin(), top.end(), '|'), 2);
    EXPECT_EQ(Layout({level.back()}), "P");
    for (const auto& e : level) {
        if (e.role == Role::Quick || e.role == Role::Edit) {
            EXPECT_EQ(e.path, dir.Path());
        }
    }
}

TEST_F(Level, LinksCountAsWhatTheyPointToAndLoopsDoNotHang)
{
    Folder("a/b");
    WritePicture(dir / "a/p.txt", "P");
    if (!MakeLink(dir / "a", dir / "a/b/up", true)) // a loop through the tree
        GTEST_SKIP() << NoLinks;
    MakeLink(dir / "a/p.txt", dir / "a/link.txt");
    MakeLink(dir / "a/self", dir / "a/self"); // points at itself
    MakeLink(dir / "nowhere", dir / "a/dangling.txt");
    EXPECT_EQ(LayoutOf(dir / "a"), "Q | [b] P P");
    EXPECT_EQ(LayoutOf(dir / "a/b"), "Q | [up]");
    EXPECT_EQ(LayoutOf(dir / "a/b/up/b/up/b/up"), "Q | [b] P P");
}

#ifndef _WIN32
// Windows names are UTF-16: a name of Windows-1251 bytes exists only on
// systems whose names are bytes.
TEST_F(Level, NamesInWindows1251ReadAsCyrillic)
{
    const std::string name = Utf8ToCp1251("Логотипы");
    std::filesystem::create_directory(dir / name);
    WritePicture(dir / name / Utf8ToCp1251("б.txt"), "Бэ");
    WritePicture(dir / name / "а.txt", "А");
    const auto top = Build(dir.Path());
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[2].caption, "Логотипы");
    EXPECT_EQ(top[2].path, dir / name) << "the path keeps the bytes on disk";
    EXPECT_EQ(Layout(Build(top[2].path)), "Q | А Бэ");
}

TEST_F(Level, ThingsThatAreNeitherFileNorFolderAreLeftOut)
{
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    WritePicture(dir / "p.txt", "P");
    EXPECT_EQ(LayoutOf(dir.Path()), "Q | P") << "a pipe would block the reading of its caption";
}
#endif

TEST_F(Level, EqualNamesStandNewestListedFirst)
{
    // The Angstrom sign and the letter Å are different names of one length that collate as equal.
    WritePicture(dir / "\u00C5.txt", "letter");
    WritePicture(dir / "\u212B.txt", "sign");
    std::vector<std::string> listed;
    for (const FolderEntry& e : ListFolder(dir.Path()))
        if (!e.IsFolder)
            listed.push_back(e.Name == "\u00C5.txt" ? "letter" : "sign");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(LayoutOf(dir.Path()), "Q | " + listed[1] + " " + listed[0]);
}

// The order must be the one that walking each group from its start gives.
// Two families where the order test is a true ordering: names of lower-case
// letters and digits of any length (prefixes of one another), and names of
// mixed case all of one length.
TEST_F(Level, HalvingGivesTheOrderOfTheFullWalk)
{
    std::mt19937 random(7);
    auto randomName = [&](const std::string& alphabet, std::size_t minLength, std::size_t maxLength) {
        std::uniform_int_distribution<std::size_t> length(minLength, maxLength);
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::string name;
        for (std::size_t n = length(random); n > 0; --n)
            name += alphabet[pick(random)];
        return name;
    };
    struct Family {
        std::string alphabet;
        std::size_t minLength, maxLength;
    };
    for (const Family& family : {Family{"ab01", 1, 5}, Family{"aAbB-1", 4, 4}}) {
        TempDir folder;
        std::set<std::string> taken;
        for (int i = 0; i < 300; ++i) {
            const std::string name = randomName(family.alphabet, family.minLength, family.maxLength);
            // On Windows names that differ only in case are one file.
            std::string folded = name;
#ifdef _WIN32
            std::transform(folded.begin(), folded.end(), folded.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
#endif
            if (name.front() != '-' && taken.insert(folded).second)
                WritePicture(folder / name, name);
        }
        // The walk: each newcomer goes before the first entry it goes before.
        std::vector<std::string> walked;
        for (const FolderEntry& e : ListFolder(folder.Path())) {
            if (e.IsFolder)
                continue;
            auto at = walked.begin();
            while (at != walked.end() && !GoesBefore(root, Utf16(e.Name), Utf16(*at)))
                ++at;
            walked.insert(at, e.Name);
        }
        std::vector<std::string> built;
        for (const LevelEntry& e : Build(folder.Path()))
            if (e.role == Role::Picture)
                built.push_back(e.caption);
        EXPECT_EQ(built, walked) << family.alphabet;
    }
}

TEST_F(Level, TenThousandPicturesAllAppearInOrder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "p" + std::to_string((i * 7919) % 10000) + ".txt";
        names.push_back(name);
        WriteText(dir / name, "");
    }
    const auto level = Build(dir.Path());
    ASSERT_EQ(level.size(), 10002u);
    std::sort(names.begin(), names.end()); // plain byte order agrees with the collation for these names
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(level[i + 2].path.filename(), names[i]);
}

// A menu opens the same levels again and again: what the cache hands out must
// always be the level as BuildLevel builds it from the folder as it is now.
TEST_F(Level, ACachedLevelIsAlwaysTheLevelOfTheFolderAsItIsNow)
{
    Folder("s");
    WritePicture(dir / "b.txt", "Bee");
    WritePicture(dir / "a.txt", "Ay");
    LevelCache cache(root, std::chrono::nanoseconds(0)); // every stamp trusted at once: each change waits a tick
    const auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        const LevelCache::Level level = cache.Build(dir.Path(), false);
        EXPECT_EQ(Layout(level.entries), LayoutOf(dir.Path()));
        for (std::size_t i = 0; i < level.entries.size(); ++i)
            EXPECT_EQ(level.entries[i].path, Build(dir.Path())[i].path);
        return level.digest;
    };
    const auto first = same("first");
    EXPECT_EQ(same("again"), first);

    NextTick();
    WritePicture(dir / "a.txt", "Az"); // the same size, written over in place
    [[maybe_unused]] const auto edited = same("a Hint edited");
#ifndef _WIN32
    EXPECT_NE(edited, first);

    // Written again with its old time put back: the change time still tells.
    const auto when = std::filesystem::last_write_time(dir / "b.txt");
    NextTick();
    WritePicture(dir / "b.txt", "Bea");
    std::filesystem::last_write_time(dir / "b.txt", when);
    EXPECT_NE(same("a Hint edited, its time put back"), edited);
#endif

    WritePicture(dir / "c.txt", "Aa");
    same("a picture added");
    std::filesystem::rename(dir / "c.txt", dir / "0.txt");
    same("a picture renamed");
    std::filesystem::remove(dir / "b.txt");
    same("a picture removed");
    Folder("r");
    same("a section added");
    WritePicture(dir / std::string(SeparatorMarker), "");
    same("a marker added");
    EXPECT_EQ(Layout(cache.Build(dir.Path(), true).entries), LayoutOf(dir.Path(), true)) << "simple";
    std::filesystem::remove_all(dir.Path());
    EXPECT_TRUE(cache.Build(dir.Path(), false).entries.empty()) << "gone";
}

TEST_F(Level, ALevelStillOnShowIsNotBuiltAgain)
{
    WritePicture(dir / "a.txt", "Ay");
    LevelCache cache(root, std::chrono::nanoseconds(0));
    const LevelCache::Level shown = cache.Build(dir.Path(), false);
#ifdef _WIN32
    EXPECT_FALSE(shown.digest) << "no change times here: every opening reads the folder";
#else
    ASSERT_TRUE(shown.digest);
    const LevelCache::Level again = cache.Build(dir.Path(), false, shown.digest);
    EXPECT_EQ(again.digest, shown.digest);
    EXPECT_TRUE(again.entries.empty());
    EXPECT_NE(cache.Build(dir.Path(), true, shown.digest).digest, shown.digest) << "simple differs";
    NextTick();
    WritePicture(dir / "a.txt", "Az");
    EXPECT_EQ(Layout(cache.Build(dir.Path(), false, shown.digest).entries), "Q | Az");
#endif
}

TEST_F(Level, AFileChangedTwiceWithinATickIsReadAgain)
{
    WritePicture(dir / "a.txt", "Ay");
    LevelCache cache(root);
    EXPECT_FALSE(cache.Build(dir.Path(), false).digest) << "a file this fresh vouches for nothing";
    WritePicture(dir / "a.txt", "Az"); // most likely within the same tick of the file system's clock
    EXPECT_EQ(Layout(cache.Build(dir.Path(), false).entries), "Q | Az");
}

TEST(FolderListing, StartsWithDotAndDotDotForAnExistingFolder)
{
    TempDir dir;
    const auto listed = ListFolder(dir.Path());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].Name, ".");
    EXPECT_EQ(listed[1].Name, "..");
    EXPECT_TRUE(listed[0].IsFolder);
    EXPECT_FALSE(listed[0].Archive);
    EXPECT_TRUE(ListFolder(dir / "missing").empty());

    WriteText(dir / "f", "");
    std::filesystem::create_directory(dir / "d");
    for (const FolderEntry& e : ListFolder(dir.Path())) {
        if (e.Name == "f") {
            EXPECT_TRUE(!e.IsFolder && e.Archive);
        }
        if (e.Name == "d") {
            EXPECT_TRUE(e.IsFolder && !e.Archive);
        }
    }
}

TEST(FolderListing, DisplayNamesDecodeWindows1251OnlyWhereTheNameIsNotUtf8)
{
    EXPECT_EQ(DisplayName("Логотипы"), "Логотипы");
    EXPECT_EQ(DisplayName(Utf8ToCp1251("Логотипы")), "Логотипы");
    EXPECT_EQ(DisplayName("plain"), "plain");
    EXPECT_EQ(DisplayName("\xC0\x80"), Cp1251ToUtf8("\xC0\x80")) << "an overlong form is no UTF-8";
}
