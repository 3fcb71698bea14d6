// What every write of the program must survive, on its real code paths: a full
// disk, a read-only medium, a process killed in the middle, names as long as
// the file system allows. The old content stays, or the whole new one; the
// error is the user's text; nothing half-written is left beside the file.

#include "catalogue/PictureDescription.h"
#include "platform/DumpJournal.h"
#include "platform/EntryFiles.h"
#include "platform/FlashFile.h"
#include "scanner/ScanSettingsFile.h"
#include "support/ErrorOf.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "viewer/FlashWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

using namespace bitloom;
using ::testing::ElementsAreArray;

namespace {

// A tmpfs with mount options of our own (a size and a number of inodes), that
// can be made read-only after it has been filled.
class Medium final {
public:
    explicit Medium(const std::string& options)
    {
        mounted_ = ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Medium()
    {
        if (mounted_)
            ::umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Path() const { return dir_.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

    bool MakeReadOnly() const
    {
        return ::mount(nullptr, dir_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Takes every free block and inode, so the next thing that needs one fails.
    void Fill() const
    {
        {
            const int fd = ::open((dir_ / ".filler").c_str(), O_WRONLY | O_CREAT, 0600);
            const std::vector<char> block(4096, 'f');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            ::close(fd);
        }
        for (int n = 0;; ++n) {
            const int fd = ::open((dir_ / (".inode" + std::to_string(n))).c_str(), O_WRONLY | O_CREAT, 0600);
            if (fd < 0)
                break;
            ::close(fd);
        }
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

constexpr const char* MountRefused = "mounting a tmpfs was refused (the test needs root)";

const std::string OldIni = "[setup]\r\nWidth=024\r\n; kept\r\n";

ScanSettings SomeScan()
{
    ScanSettings s;
    s.ScanStart = 0x1000;
    s.ScanStop = 0x2000;
    return s;
}

DescriptionTexts SomeValues()
{
    return {"Логотип", "128", "128", "64", "0x010000", "1"};
}

// A view of a dump: a window of `bytes` bytes at offset 0, read from it and
// then pasted over with other bytes, which Save writes.
ViewState ViewOf(const std::filesystem::path& dump, std::int32_t bytes)
{
    ViewState s;
    s.FlashPath = dump;
    s.RowBits = bytes;
    s.RowCount = 1;
    s.ReadPath = dump;
    s.ReadLength = bytes;
    std::vector<std::uint8_t> read = ReadBytes(dump);
    read.resize(std::max<std::size_t>(read.size(), static_cast<std::size_t>(bytes)), 0);
    std::copy(read.begin(), read.begin() + bytes, s.WindowBuffer.begin());
    NotePaste(s, bytes);
    std::fill(s.WindowBuffer.begin(), s.WindowBuffer.begin() + bytes, 0xEE);
    return s;
}

// Every file of the medium with its bytes: what a failed write must leave as it was.
std::map<std::string, std::string> Contents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        all[entry.path().lexically_relative(folder).string()] =
            entry.is_regular_file() ? FileText(entry.path()) : std::string("<folder>");
    return all;
}

struct WriteCase {
    const char* what;
    std::function<void(const std::filesystem::path&)> prepare; // the old state on the medium
    std::function<void(const std::filesystem::path&)> write;
    std::function<std::string(const std::filesystem::path&)> error; // the text the user reads
};

// source is a dump elsewhere, for Save as.
std::vector<WriteCase> EveryWrite(const std::filesystem::path& source)
{
    return {
        {"Save of the window into a sparse dump",
         [](const std::filesystem::path& m) {
             // A dump with holes: writing into them needs blocks the disk no longer has.
             const int fd = ::open((m / "dump.bin").c_str(), O_WRONLY | O_CREAT, 0644);
             (void)!::ftruncate(fd, 1 << 20);
             ::close(fd);
         },
         [](const std::filesystem::path& m) {
             ViewState s = ViewOf(m / "dump.bin", 64 << 10);
             WriteWindow(s);
         },
         [](const std::filesystem::path&) { return std::string("Disk full"); }},
        {"Save as onto the medium",
         [](const std::filesystem::path& m) { WriteRawText(m / "old.bin", std::string(100, 'o')); },
         [source](const std::filesystem::path& m) {
             ViewState s = ViewOf(source, 16);
             SaveWindowAs(s, m / "old.bin");
         },
         [](const std::filesystem::path&) { return std::string("Disk full"); }},
        {"FFscan.ini, Save + Close", [](const std::filesystem::path& m) { WriteRawText(ScanSettingsPath(m), OldIni); },
         [](const std::filesystem::path& m) { WriteScanFile(ScanSettingsPath(m), SomeScan()); },
         [](const std::filesystem::path& m) { return "Unable to write to " + ScanSettingsPath(m).string(); }},
        {"a picture's values, the editor's Save",
         [](const std::filesystem::path& m) { WriteRawText(m / "p.txt", "[values]\r\nHint=old\r\n"); },
         [](const std::filesystem::path& m) { WriteDescription(m / "p.txt", SomeValues()); },
         [](const std::filesystem::path& m) { return "Unable to write to " + (m / "p.txt").string(); }},
        {"a new picture file, the editor's Add", [](const std::filesystem::path&) {},
         [](const std::filesystem::path& m) { CreatePictureFile(m, SomeValues()); },
         [](const std::filesystem::path&) { return std::string("Disk full"); }},
        {"a new folder, the editor's Add folder", [](const std::filesystem::path&) {},
         [](const std::filesystem::path& m) { CreateNewFolder(m); },
         [](const std::filesystem::path&) { return std::string("Disk full"); }},
    };
}

} // namespace

TEST(WriteFaults, OnAFullDiskEveryWriteFailsWithItsErrorAndChangesNothing)
{
    TempDir elsewhere;
    WriteBytes(elsewhere / "dump.bin", CountingBytes(256 << 10));
    for (const WriteCase& c : EveryWrite(elsewhere / "dump.bin")) {
        SCOPED_TRACE(c.what);
        const Medium disk("size=512k,nr_inodes=64");
        if (!disk.Mounted())
            GTEST_SKIP() << MountRefused;
        c.prepare(disk.Path());
        disk.Fill();
        const auto before = Contents(disk.Path());

        EXPECT_EQ(ErrorOf([&] { c.write(disk.Path()); }), c.error(disk.Path()));
        EXPECT_EQ(Contents(disk.Path()), before);
    }
}

TEST(WriteFaults, OnAReadOnlyMediumEveryWriteIsRefusedAndChangesNothing)
{
    const std::vector<std::pair<const char*, std::string>> refusals = {
        {"Save of the window into a sparse dump", "File access denied"},
        {"Save as onto the medium", "File access denied"},
        {"FFscan.ini, Save + Close", ""}, // "Unable to write to", as on a full disk
        {"a picture's values, the editor's Save", ""},
        {"a new picture file, the editor's Add", "File access denied"},
        {"a new folder, the editor's Add folder", "File access denied"},
    };
    TempDir elsewhere;
    WriteBytes(elsewhere / "dump.bin", CountingBytes(256 << 10));
    const std::vector<WriteCase> writes = EveryWrite(elsewhere / "dump.bin");
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const WriteCase& c = writes[i];
        SCOPED_TRACE(c.what);
        const Medium medium("size=4m");
        if (!medium.Mounted())
            GTEST_SKIP() << MountRefused;
        c.prepare(medium.Path());
        ASSERT_TRUE(medium.MakeReadOnly());
        const auto before = Contents(medium.Path());

        const std::string expected = refusals[i].second.empty() ? c.error(medium.Path()) : refusals[i].second;
        EXPECT_EQ(ErrorOf([&] { c.write(medium.Path()); }), expected);
        EXPECT_EQ(Contents(medium.Path()), before);
    }
}

TEST(WriteFaults, ReadOnlyMediumStillReadsTheSettingsAndDescriptions)
{
    const Medium medium("size=1m");
    if (!medium.Mounted())
        GTEST_SKIP() << MountRefused;
    WriteRawText(ScanSettingsPath(medium.Path()), "[setup]\r\nWidth=032\r\n");
    WriteRawText(medium / "p.txt", "[values]\r\nHint=Logo\r\n");
    ASSERT_TRUE(medium.MakeReadOnly());
    EXPECT_EQ(ReadScanFile(ScanSettingsPath(medium.Path())).Width, "032");
    EXPECT_EQ(ReadPictureDescription(medium / "p.txt").Hint, "Logo");
}

namespace {

// Runs write in a child process and kills it at several moments after it began
// (after its temporary file appeared, for a write that makes one), checking
// after each kill that the file holds the old or the new content.
void KillDuringWrites(const std::filesystem::path& file, const std::string& old, const std::string& whole,
                      const std::function<void()>& write, bool inPlace = false,
                      const std::function<void()>& nextOpen = {})
{
    int killedMidway = 0;
    const std::vector<int> delays = inPlace ? std::vector<int>{20000, 40000, 60000, 80000, 100000, 150000, 200000}
                                            : std::vector<int>{0, 100, 500, 2000, 10000, 50000};
    for (int delayUs : delays) {
        SCOPED_TRACE(delayUs);
        WriteRawText(file, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                write();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        // Wait for the temporary file, which shows that the writing has begun.
        for (int i = 0; !inPlace && i < 50000 && FolderNames(file.parent_path()).size() < 2; ++i) {
            int done = 0;
            if (::waitpid(child, &done, WNOHANG) == child)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFSIGNALED(status))
            ++killedMidway;
        if (nextOpen)
            nextOpen();

        const std::string now = FileText(file);
        EXPECT_TRUE(now == old || now == whole) << "a part of " << now.size() << " bytes";
        // A kill may leave the hidden temporary file; it never shows in a listing.
        for (const auto& name : FolderNames(file.parent_path()))
            if (name != file.filename().string()) {
                EXPECT_TRUE(name.starts_with("." + file.filename().string() + ".")) << name;
                std::filesystem::remove(file.parent_path() / name);
            }
    }
    EXPECT_GT(killedMidway, 0) << "no kill landed during a write";
}

// A settings or description file long enough that writing it takes a while:
// every line a reader keeps is carried into the new file.
std::string LongIniFile(const std::string& section)
{
    std::string text = "[" + section + "]\r\n";
    for (int i = 0; text.size() < (8u << 20); ++i)
        text += "; line " + std::to_string(i) + " of a long comment that every write carries along\r\n";
    return text;
}

} // namespace

TEST(WriteFaults, AKilledWriteOfFFscanIniLeavesTheOldOrTheWholeNewFile)
{
    TempDir dir;
    const auto file = ScanSettingsPath(dir.Path());
    const std::string old = LongIniFile("setup");
    WriteRawText(file, old);
    WriteScanFile(file, SomeScan());
    const std::string whole = FileText(file);
    KillDuringWrites(file, old, whole, [&] { WriteScanFile(file, SomeScan()); });
}

TEST(WriteFaults, AKilledWriteOfADescriptionLeavesTheOldOrTheWholeNewFile)
{
    TempDir dir;
    const auto file = dir / "p.txt";
    const std::string old = LongIniFile("values");
    WriteRawText(file, old);
    WriteDescription(file, SomeValues());
    const std::string whole = FileText(file);
    KillDuringWrites(file, old, whole, [&] { WriteDescription(file, SomeValues()); });
}

TEST(WriteFaults, NamesOfTheLongestLengthAreWrittenWhole)
{
    TempDir dir;
    // 127 Cyrillic letters of two bytes and ".txt" would be 258 bytes: 125 letters
    // and ".txt" are 254, and one more letter of one byte makes 255.
    std::string name = "x";
    for (int i = 0; i < 125; ++i)
        name += "ж";
    name += ".txt";
    ASSERT_EQ(name.size(), 255u);

    WriteRawText(dir / name, "[values]\r\nHint=old\r\n");
    WriteDescription(dir / name, SomeValues());
    EXPECT_EQ(ReadDescriptionTexts(dir / name).Hint, "Логотип");

    WriteRawText(ScanSettingsPath(dir.Path()), OldIni);
    WriteBytes(dir / "dump.bin", CountingBytes(64));
    ViewState s = ViewOf(dir / "dump.bin", 4);
    std::string dumpName = std::string(251, 'd') + ".bin";
    SaveWindowAs(s, dir / dumpName);
    EXPECT_EQ(ReadBytes(dir / dumpName).size(), 64u);
    EXPECT_EQ(s.FlashPath, dir / dumpName);

    // A new file of the longest name is made whole, and one byte more is an error.
    EXPECT_TRUE(CreateNewFile(dir / (std::string(255, 'n')), "abc"));
    EXPECT_EQ(FileText(dir / std::string(255, 'n')), "abc");
    EXPECT_EQ(ErrorOf([&] { CreateNewFile(dir / std::string(256, 'n'), "abc"); }), "Invalid filename");
    EXPECT_FALSE(RenameEntry(dir / name, dir / (name + "x")));
    EXPECT_TRUE(std::filesystem::exists(dir / name));
}

// Save writes the window in place, and the kernel may end a write between two
// pages when the process is killed: a large window is then left in part until
// the next opening rolls the journal back.
TEST(WriteFaults, AKilledSaveLeavesTheOldOrTheWholeNewWindowAtTheNextOpening)
{
    TempDir dir;
    const auto file = dir / "d.bin";
    const std::string old(64 << 20, 'o');
    std::string whole = old;
    whole.replace(0, whole.size(), whole.size(), 'n');
    // The largest window the program writes: 64 MiB, all of the dump.
    KillDuringWrites(
        file, old, whole,
        [&] {
            ViewState s = ViewOf(file, 0);
            s.RowBits = 8192;
            s.RowCount = 8192;
            ReadWindow(s, 0);
            NotePaste(s, 64 << 20);
            s.WindowBuffer.assign(64 << 20, 'n');
            WriteWindow(s);
        },
        true, [&] { RecoverDump(file); });
}
