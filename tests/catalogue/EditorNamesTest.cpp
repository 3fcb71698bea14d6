// The names and texts the editor saves: what a typed name becomes on disk,
// which names it refuses, how a Hint is stored so that it reads back as typed.

#include "catalogue/CatalogueFiles.h"
#include "catalogue/Collation.h"
#include "catalogue/EditorOperations.h"
#include "catalogue/EditorRows.h"
#include "platform/Cp1251.h"
#include "platform/FolderListing.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace bitloom;

TEST(SavedName, AddsTheHiddenExtensionAndKeepsAnUnchangedNameAsItIsOnDisk)
{
    struct Case {
        RowKind kind;
        std::string onDisk;
        std::string typed;
        std::string saved;
    };
    const std::string cp1251 = Utf8ToCp1251("старт.txt");
    const Case cases[] = {
        {RowKind::Picture, "new image 00.txt", "logo", "logo.txt"},
        {RowKind::Picture, "a.b.txt", "a.b", "a.b.txt"},
        {RowKind::Picture, "noext", "other", "other"},
        {RowKind::Folder, "Old.Logos", "New", "New.Logos"},
        {RowKind::Picture, cp1251, "старт", cp1251},      // a Windows catalogue's name stays as it is
        {RowKind::Picture, cp1251, "финиш", "финиш.txt"}, // a new name is the system's own
        {RowKind::Picture, "p.txt", "", ".txt"},
    };
    for (const Case& c : cases) {
        EditorRow row;
        row.kind = c.kind;
        row.name = c.onDisk;
        EXPECT_EQ(SavedName(row, c.typed), c.saved) << c.typed;
    }
}

TEST(IsEntryName, RefusesEmptyHiddenAndPathNames)
{
    for (const char* good : {"logo.txt", "Новая папка 00", "a b", "a..b", "x."})
        EXPECT_TRUE(IsEntryName(good)) << good;
    for (const char* bad : {"", ".", "..", ".txt", "...txt", "a/b", "a\\b", "/abs", "../up"})
        EXPECT_FALSE(IsEntryName(bad)) << bad;
    EXPECT_FALSE(IsEntryName(std::string("a\0b", 3)));
}

TEST(StoredHint, QuotesOnlyWhatTheReaderWouldTakeOff)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"Logo", "Logo"},
        {"a=b", "a=b"},
        {"", ""},
        {"\"", "\""},
        {"say \"hi\"", "say \"hi\""},
        {"\"hi\"", "\"\"hi\"\""},
        {"'hi'", "\"'hi'\""},
        {" lead", "\" lead\""},
        {"trail\t", "\"trail\t\""},
        {"two\r\nlines", "two  lines"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredHint(c.typed), c.stored) << c.typed;
}

TEST(BppcListItem, StoredColourModeToTheColourBoxAndBack)
{
    struct Case {
        std::string_view bppc;
        int item;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"1", 0, std::nullopt},
        {"2", 1, std::nullopt},
        {"3", 2, std::nullopt},
        {"0", -1, std::nullopt},
        {"4", -1, std::nullopt},
        {"-1", -1, std::nullopt},
        {"$3", 2, std::nullopt},
        {NotAvailable, -1, std::nullopt},
        {"", -1, "'' is not a valid integer value"},
        {"two", -1, "'two' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        const BppcItem chosen = BppcListItem(c.bppc);
        EXPECT_EQ(chosen.item, c.item) << c.bppc;
        EXPECT_EQ(chosen.error, c.error) << c.bppc;
    }
    EXPECT_EQ(BppcText(0), "1");
    EXPECT_EQ(BppcText(2), "3");
    EXPECT_EQ(BppcText(-1), "0");
}

namespace {

// The editor's rows as a walk row by row places them: each before the first
// row, from where its group starts, whose name does not sort before its own
// (for a picture, its name less the extension).
std::vector<std::string> WalkedRows(const std::filesystem::path& folder, const bitloom::Collation& collation)
{
    std::vector<std::string> names;
    std::vector<std::u16string> keys;
    const auto place = [&](std::size_t first, const std::string& name, const std::u16string& probe) {
        std::size_t at = first;
        while (at < keys.size() && collation.Compare(keys[at], probe) < 0)
            ++at;
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(at), name);
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), bitloom::Utf16(bitloom::DisplayName(name)));
    };
    for (const bitloom::FolderEntry& entry : bitloom::ListFolder(folder))
        if (entry.IsFolder && !entry.Name.starts_with('.'))
            place(0, entry.Name, bitloom::Utf16(bitloom::DisplayName(entry.Name)));
    const std::size_t folders = names.size();
    for (const bitloom::FolderEntry& entry : bitloom::ListFolder(folder))
        if (!entry.IsFolder && entry.Archive)
            place(folders, entry.Name, bitloom::Utf16(bitloom::WithoutExtension(bitloom::DisplayName(entry.Name))));
    return names;
}

} // namespace

// Names whose order changes with the extension ("a-b.txt" sorts before
// "a.txt", "a" before "a-b") leave the rows out of order by their full names;
// the editor must still place every row where the walk places it, in a folder
// large enough for many blocks of rows.
TEST(EditorRows, StandWhereAWalkRowByRowPutsThem)
{
    TempDir dir;
    std::mt19937 random(11);
    std::set<std::string> made;
    while (made.size() < 700) {
        std::string base = "a";
        for (std::size_t length = 1 + random() % 7; base.size() < length;)
            base += "ab-.Я"[random() % 4];
        if (!made.insert(base).second)
            continue;
        if (random() % 5 == 0)
            std::filesystem::create_directories(dir / base);
        else
            WritePicture(dir / (base + ".txt"), "h");
    }
    for (const char* locale : {"", "ru_RU"}) {
        SCOPED_TRACE(locale);
        const bitloom::Collation collation(locale);
        bitloom::RowTable table;
        bitloom::ListFolders(table, dir.Path(), collation);
        bitloom::ListPictures(table, dir.Path(), collation);
        std::vector<std::string> rows;
        for (const bitloom::EditorRow& row : table.rows)
            rows.push_back(row.name);
        EXPECT_EQ(rows, WalkedRows(dir.Path(), collation));
    }
}
