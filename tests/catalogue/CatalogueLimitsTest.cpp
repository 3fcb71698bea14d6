// The catalogue at the limits of what a folder holds: twenty thousand entries,
// and names of the longest length a folder takes (255 bytes), in the menu, in
// the editor's rows, and through the editor's renames and writes.

#include "catalogue/CatalogueFiles.h"
#include "catalogue/CatalogueLevel.h"
#include "catalogue/EditorOperations.h"
#include "catalogue/EditorRows.h"
#include "catalogue/PictureDescription.h"
#include "platform/Collation.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace bitloom;
using Role = LevelEntry::Role;

namespace {

std::string Numbered(char letter, int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%c%05d", letter, n);
    return text;
}

// A Cyrillic name of exactly `bytes` bytes: a Latin letter to make up an odd
// count, then two-byte letters, then the extension.
std::string CyrillicName(std::size_t bytes, const std::string& extension)
{
    std::string name = (bytes - extension.size()) % 2 ? "x" : "";
    while (name.size() + extension.size() < bytes)
        name += "ж";
    return name + extension;
}

} // namespace

TEST(CatalogueLimits, TwentyThousandEntriesAllShowInOrderInTheMenuAndTheEditor)
{
    // In memory where a tmpfs may be mounted: twenty thousand files on a busy
    // disk take long to make, and the making is not what is tested.
    const SmallDisk disk(256 << 20);
    const TempDir plain;
    const std::filesystem::path dir = disk.Mounted() ? disk.Path() : plain.Path();
    constexpr int Half = 10000;
    // Made in a scattered order, so that the listing's order is no help.
    for (int i = 0; i < Half; ++i) {
        const int n = (i * 7919) % Half;
        std::filesystem::create_directory(dir / Numbered('f', n));
        WritePicture(dir / (Numbered('p', n) + ".txt"), Numbered('h', n));
    }
    const Collation collation("ru_RU");

    const std::vector<LevelEntry> level = BuildLevel(dir, false, collation);
    ASSERT_EQ(level.size(), 2u + 2 * Half);
    for (int n = 0; n < Half; ++n) {
        ASSERT_EQ(level[2 + n].role, Role::Folder);
        ASSERT_EQ(level[2 + n].caption, Numbered('f', n));
        ASSERT_EQ(level[2 + Half + n].role, Role::Picture);
        ASSERT_EQ(level[2 + Half + n].caption, Numbered('h', n));
    }

    RowTable table;
    ListFolders(table, dir, collation);
    ListPictures(table, dir, collation);
    ASSERT_EQ(table.rows.size(), 2u * Half);
    ASSERT_EQ(table.folderCount, static_cast<std::size_t>(Half));
    for (int n = 0; n < Half; ++n) {
        ASSERT_EQ(table.rows[n].name, Numbered('f', n));
        ASSERT_EQ(table.rows[Half + n].name, Numbered('p', n) + ".txt");
        ASSERT_EQ(table.rows[Half + n].hint, Numbered('h', n));
    }
}

TEST(CatalogueLimits, NamesOfTheLongestLengthShowAndTheEditorRenamesAndWritesThem)
{
    TempDir dir;
    const std::string folderName = CyrillicName(255, "");
    const std::string pictureName = CyrillicName(255, ".txt");
    ASSERT_EQ(folderName.size(), 255u);
    ASSERT_EQ(pictureName.size(), 255u);
    std::filesystem::create_directory(dir / folderName);
    WritePicture(dir / pictureName, "Длинное");
    const Collation collation("ru_RU");

    const std::vector<LevelEntry> level = BuildLevel(dir.Path(), false, collation);
    ASSERT_EQ(level.size(), 4u);
    EXPECT_EQ(level[2].caption, folderName);
    EXPECT_EQ(level[3].caption, "Длинное");

    RowTable table;
    ListFolders(table, dir.Path(), collation);
    ListPictures(table, dir.Path(), collation);
    ASSERT_EQ(table.rows.size(), 2u);

    // Save of the picture row with its name unchanged writes the values into it.
    const DescriptionTexts values{"Новое", "8", "8", "8", "0x000100", "1"};
    const EditorRow picture = table.rows[1];
    EXPECT_EQ(WriteEntry(dir.Path(), picture, SavedName(picture, NameBoxText(picture)), values), pictureName);
    EXPECT_EQ(ReadDescriptionTexts(dir / pictureName).Hint, "Новое");
    // A name one byte too long cannot be given: the values go in under the old name.
    const DescriptionTexts again{"Снова", "8", "8", "8", "0x000100", "1"};
    EXPECT_EQ(WriteEntry(dir.Path(), picture, "y" + pictureName, again), pictureName);
    EXPECT_EQ(ReadDescriptionTexts(dir / pictureName).Hint, "Снова");

    // A rename to another name of the longest length works; one byte more fails
    // silently and leaves the entry where it is.
    const EditorRow folder = table.rows[0];
    const std::string shorter = "y" + folderName.substr(3); // 253 bytes
    EXPECT_EQ(RenameFolderRow(dir.Path(), folder, shorter + "zz"), shorter + "zz");
    EXPECT_TRUE(std::filesystem::is_directory(dir / (shorter + "zz")));
    EditorRow renamed = folder;
    renamed.name = shorter + "zz";
    EXPECT_EQ(RenameFolderRow(dir.Path(), renamed, shorter + "zzz"), shorter + "zz");
    EXPECT_TRUE(std::filesystem::is_directory(dir / (shorter + "zz")));
}
