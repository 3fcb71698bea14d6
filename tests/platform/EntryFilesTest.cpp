// Renames and new files that never take the place of an entry already there.

#include "platform/EntryFiles.h"
#include "catalogue/CatalogueFiles.h"
#include "platform/Error.h"
#include "support/Links.h"

#include <gtest/gtest.h>

#include <set>

using namespace bitloom;
namespace fs = std::filesystem;

TEST(RenameEntry, NeverReplacesAFileOrAFolder)
{
    TempDir dir;
    WriteText(dir / "a.txt", "A");
    WriteText(dir / "b.txt", "B");
    fs::create_directory(dir / "empty"); // rename(2) alone would replace an empty folder
    fs::create_directory(dir / "full");
    // The targets include the source's own name, so renaming a.txt onto itself must also give
    // false rather than pass as a no-op.
    for (const char* taken : {"b.txt", "empty", "a.txt"})
        EXPECT_FALSE(RenameEntry(dir / "a.txt", dir / taken)) << taken;
#ifdef _WIN32
    // Windows only: there the upper-case spelling must hit b.txt, so the check for a taken name
    // ignores case.
    EXPECT_FALSE(RenameEntry(dir / "a.txt", dir / "B.TXT")) << "one name there, whatever its case";
#endif
    // A folder onto an empty folder is refused too, not only a file onto one.
    EXPECT_FALSE(RenameEntry(dir / "full", dir / "empty"));
    // After all the refusals both files keep their contents and the full folder stays, so a
    // refused rename changes nothing.
    EXPECT_EQ(FileText(dir / "a.txt"), "A");
    EXPECT_EQ(FileText(dir / "b.txt"), "B");
    EXPECT_TRUE(fs::is_directory(dir / "full"));
}

TEST(RenameEntry, MovesFilesAndFolders)
{
    TempDir dir;
    WriteText(dir / "a.txt", "A");
    fs::create_directories(dir / "f/inner");
    // A non-ASCII target name must show up in the listing below with the same UTF-8 spelling.
    EXPECT_TRUE(RenameEntry(dir / "a.txt", dir / "Логотип.txt"));
    EXPECT_TRUE(RenameEntry(dir / "f", dir / "g"));
    // A missing source gives false rather than an error.
    EXPECT_FALSE(RenameEntry(dir / "missing", dir / "x"));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"Логотип.txt", "g"}));
    // The folder moved with its contents, so inner is now under g.
    EXPECT_TRUE(fs::is_directory(dir / "g/inner"));
}

TEST(RenameEntry, MovesALinkItselfAndNeverReplacesOne)
{
    TempDir dir;
    WriteText(dir / "a.txt", "A");
    fs::create_directory(dir / "target");
    // The third argument is passed only for the link to a folder; the second link points at a path
    // that does not exist, so it dangles.
    if (!MakeLink(dir / "target", dir / "link", true) || !MakeLink(dir / "nowhere", dir / "dangling"))
        GTEST_SKIP() << NoLinks;
    // A dangling link still occupies its name, so a rename onto it is refused even though nothing
    // exists behind it.
    EXPECT_FALSE(RenameEntry(dir / "a.txt", dir / "dangling"));
    EXPECT_TRUE(RenameEntry(dir / "link", dir / "link2"));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"a.txt", "dangling", "link2", "target"}));
    // The link itself moved: link2 is still a link, and target stays where it was.
    EXPECT_TRUE(IsLink(dir / "link2"));
    EXPECT_TRUE(IsLink(dir / "dangling"));
    EXPECT_EQ(FileText(dir / "a.txt"), "A");
}

TEST(CreateNewFile, WritesTheWholeContentUnderAFreeNameOnly)
{
    TempDir dir;
    // The exact bytes, CR LF included, must come back.
    EXPECT_TRUE(CreateNewFile(dir / "n.txt", "[values]\r\nHint=x\r\n"));
    EXPECT_EQ(FileText(dir / "n.txt"), "[values]\r\nHint=x\r\n");

    WriteText(dir / "taken.txt", "mine");
    fs::create_directory(dir / "folder.txt");
    // A file, a folder and the file just created all block the name, each giving false rather than
    // an error.
    EXPECT_FALSE(CreateNewFile(dir / "taken.txt", "other"));
    EXPECT_FALSE(CreateNewFile(dir / "folder.txt", "other"));
    EXPECT_FALSE(CreateNewFile(dir / "n.txt", "other"));
    EXPECT_EQ(FileText(dir / "taken.txt"), "mine");
    // A refused create leaves no temporary file behind.
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"n.txt", "taken.txt", "folder.txt"})) << "no leftovers";
}

TEST(CreateNewFile, ADanglingLinkTakesTheName)
{
    TempDir dir;
    if (!MakeLink(dir / "nowhere", dir / "dangling.txt"))
        GTEST_SKIP() << NoLinks;
    EXPECT_FALSE(CreateNewFile(dir / "dangling.txt", "other"));
    // Creation must not follow the dangling link and make its target.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"dangling.txt"})) << "no leftovers";
}

TEST(CreateNewFile, AFolderThatIsMissingGivesItsFileError)
{
    TempDir dir;
    try {
        // A missing parent folder throws an Error instead of giving false; its text is checked
        // below.
        CreateNewFile(dir / "missing/n.txt", "x");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
}

TEST(CreateFolderEntry, MakesAFolderUnderAFreeNameOnly)
{
    TempDir dir;
    EXPECT_TRUE(CreateFolderEntry(dir / "Новая папка 00"));
    EXPECT_TRUE(fs::is_directory(dir / "Новая папка 00"));
    WriteText(dir / "file", "x");
    // An existing folder and a file under the name both give false, and the file keeps its
    // content.
    EXPECT_FALSE(CreateFolderEntry(dir / "Новая папка 00"));
    EXPECT_FALSE(CreateFolderEntry(dir / "file"));
    EXPECT_EQ(FileText(dir / "file"), "x");
    try {
        // As with CreateNewFile, a missing parent throws rather than giving false.
        CreateFolderEntry(dir / "missing/new");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
}

TEST(RemoveEntry, TakesFilesAndEmptyFoldersOnly)
{
    TempDir dir;
    WriteText(dir / "f.txt", "x");
    fs::create_directory(dir / "empty");
    fs::create_directories(dir / "full/inner");
    EXPECT_EQ(EntryKindOf(dir / "f.txt"), EntryKind::File);
    EXPECT_EQ(EntryKindOf(dir / "empty"), EntryKind::Folder);
    // A missing path gives None rather than an error.
    EXPECT_EQ(EntryKindOf(dir / "missing"), EntryKind::None);
    EXPECT_TRUE(RemoveEntry(dir / "f.txt"));
    EXPECT_TRUE(RemoveEntry(dir / "empty"));
    // A non-empty folder is refused, so removal never recurses into its contents.
    EXPECT_FALSE(RemoveEntry(dir / "full"));
    EXPECT_FALSE(RemoveEntry(dir / "missing"));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"full"}));
    EXPECT_TRUE(fs::is_directory(dir / "full/inner"));
}

TEST(RemoveEntry, TakesALinkAndNeverWhatItLeadsTo)
{
    TempDir dir;
    fs::create_directories(dir / "target/inner");
    WriteText(dir / "target/kept.txt", "x");
    if (!MakeLink(dir / "target", dir / "folder-link", true) || !MakeLink(dir / "target/kept.txt", dir / "file-link"))
        GTEST_SKIP() << NoLinks;
    // Both links report as Link whatever they point to, so the kind comes from the link itself,
    // not its target.
    EXPECT_EQ(EntryKindOf(dir / "folder-link"), EntryKind::Link);
    EXPECT_EQ(EntryKindOf(dir / "file-link"), EntryKind::Link);
    EXPECT_TRUE(RemoveEntry(dir / "folder-link"));
    EXPECT_TRUE(RemoveEntry(dir / "file-link"));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"target"}));
    // Removing the links left the target's file and inner folder intact.
    EXPECT_EQ(FileText(dir / "target/kept.txt"), "x");
    EXPECT_TRUE(fs::is_directory(dir / "target/inner"));
}
