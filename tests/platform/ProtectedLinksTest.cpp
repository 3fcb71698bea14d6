// A write through a symbolic link at the target goes where the link leads,
// except where the kernel's protected-symlinks rule would refuse to follow it:
// every writer of the program (Save as, settings, catalogue, bitloom-cli)
// resolves targets alike.

#include "platform/FileReplace.h"
#include "platform/FlashFile.h"
#include "platform/Messages.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace bitloom;

TEST(ProtectedLinks, ALinkPlantedInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of another owner need root";
    TempDir dir;
    const auto shared = dir / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    WriteRawText(dir / "source.bin", "new bytes");
    WriteRawText(dir / "victim", "precious");
    ASSERT_EQ(::symlink((dir / "victim").c_str(), (shared / "planted").c_str()), 0);
    ASSERT_EQ(::lchown((shared / "planted").c_str(), 4242, 4242), 0);
    // A chain: the user's own link leading to the planted one.
    ASSERT_EQ(::symlink((shared / "planted").c_str(), (dir / "mine").c_str()), 0);
    // A planted link to a folder, on the way to the name.
    std::filesystem::create_directory(dir / "elsewhere");
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (shared / "folder").c_str()), 0);
    ASSERT_EQ(::lchown((shared / "folder").c_str(), 4242, 4242), 0);

    const std::pair<const char*, std::function<void()>> writes[] = {
        {"save as", [&] { SaveFlashCopy(dir / "source.bin", shared / "planted", 0, {}); }},
        {"replace", [&] { ReplaceFileContent(shared / "planted", "text"); }},
        {"through a chain", [&] { ReplaceFileContent(dir / "mine", "text"); }},
        {"in a folder on the way", [&] { ReplaceFileContent(shared / "folder" / "victim", "text"); }},
    };
    for (const auto& [what, write] : writes) {
        EXPECT_EQ(ErrorOf(write), std::string(msg::PlantedLink)) << what;
        EXPECT_EQ(FileText(dir / "victim"), "precious") << what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere" / "victim"));
    // The folder's owner may plant what it likes in its own folder.
    ASSERT_EQ(::chown(shared.c_str(), 4242, 4242), 0);
    EXPECT_EQ(ErrorOf([&] { ReplaceFileContent(shared / "planted", "text"); }), "no error");
    EXPECT_EQ(FileText(dir / "victim"), "text");
}
