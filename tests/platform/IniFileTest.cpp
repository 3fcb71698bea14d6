/*
 * Tests IniFile, an INI text held in memory, and the helpers that load and rewrite INI files on
 * disk. Reading takes the bytes as Windows-1251 and answers section and key lookups with UTF-8
 * text, ignoring case; ReadInteger parses the found value and falls back to a default. WriteString
 * changes only the key's line, or appends a line to the section or a new section to the file, and
 * Bytes gives the whole text so cases compare it byte for byte. WriteIniFile and WriteIniString
 * put the result on disk through a temporary file, and each of their failures surfaces as one text
 * read through ErrorOf.
 */
#include "platform/IniFile.h"
#include "platform/Error.h"
#include "support/ErrorOf.h"
#include "support/Links.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using bitloom::IniEntry;
using bitloom::IniFile;

// ---- Reading ---------------------------------------------------------------

namespace {

// One lookup: the raw file bytes, the names asked for, and the expected value, where nullopt means
// absent; what labels the case in failure output.
struct IniReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

} // namespace

class IniRead : public ::testing::TestWithParam<IniReadCase> {};

TEST_P(IniRead, FindsTheValueAsAProfileReaderDoes)
{
    const IniReadCase& c = GetParam();
    // ReadString gives an optional, so an empty value and an absent key are told apart.
    EXPECT_EQ(IniFile(c.file).ReadString(c.section, c.key), c.value) << c.what;
}

// Name matching: case and blanks around names do not matter. In the Cyrillic case the file holds
// Windows-1251 bytes while the names are given in UTF-8 and in another case. Of two equal keys in
// one section the first wins, but a key missing from the first section is still found in a later
// section of the same name. Only the text before the first '=' names the key, so the value keeps
// any later '='.
INSTANTIATE_TEST_SUITE_P(
    Names, IniRead,
    ::testing::Values(IniReadCase{"plain", "[setup]\r\nWidth=024\r\n", "setup", "Width", "024"},
                      IniReadCase{"names in other case", "[SETUP]\r\nwidth=1\r\n", "Setup", "WIDTH", "1"},
                      IniReadCase{"Cyrillic names in other case",
                                  "[\xD0\xE0\xE7\xE4\xE5\xEB]\r\n\xCA\xEB\xFE\xF7=2\r\n", "РАЗДЕЛ", "ключ", "2"},
                      IniReadCase{"blanks around names", " [ setup ] \r\n\t Width \t= 5\r\n", "setup", "Width", "5"},
                      IniReadCase{"first of two equal keys", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
                      IniReadCase{"key in a later section of the same name",
                                  "[s]\r\na=1\r\n[t]\r\nk=0\r\n[S]\r\nk=3\r\n", "s", "k", "3"},
                      IniReadCase{"only the part before the first '=' names the key", "[s]\r\nk=a=b\r\n", "s", "k",
                                  "a=b"}));

// Lookups that give nullopt: a key before any section belongs to none, a line starting with ';' is
// a comment, a line without '=' is no key, and a section line without ']' opens no section. The
// garbage text holds a zero byte, so it is built with an explicit length of 9.
INSTANTIATE_TEST_SUITE_P(
    Absent, IniRead,
    ::testing::Values(IniReadCase{"empty file", "", "setup", "Width", std::nullopt},
                      IniReadCase{"no such key", "[setup]\r\nBppc=1\r\n", "setup", "Width", std::nullopt},
                      IniReadCase{"no such section", "[actions]\r\nWidth=1\r\n", "setup", "Width", std::nullopt},
                      IniReadCase{"key of another section", "[setup]\r\n[actions]\r\nWidth=1\r\n", "setup", "Width",
                                  std::nullopt},
                      IniReadCase{"key before any section", "Width=1\r\n[setup]\r\n", "setup", "Width", std::nullopt},
                      IniReadCase{"commented out", "[setup]\r\n;Width=1\r\n", "setup", "Width", std::nullopt},
                      IniReadCase{"no '='", "[setup]\r\nWidth\r\n", "setup", "Width", std::nullopt},
                      IniReadCase{"unclosed section line", "[setup\r\nWidth=1\r\n", "setup", "Width", std::nullopt},
                      IniReadCase{"garbage", std::string("\0\xFF[\x01]=\n\n=", 9), "setup", "Width", std::nullopt}));

// Value trimming: blanks around the value go, and one matching pair of single or double quotes is
// removed, keeping the blanks inside; mismatched or lone quotes stay. Lines may end in CRLF, LF, a
// lone CR or nothing. Example: a 3000-character value comes back as its first 2047 characters, and
// a 100000-character comment line before the key does not stop the search.
INSTANTIATE_TEST_SUITE_P(
    Values, IniRead,
    ::testing::Values(
        IniReadCase{"empty, not absent", "[setup]\r\nWidth=\r\n", "setup", "Width", ""},
        IniReadCase{"only blanks", "[setup]\r\nWidth=  \t\r\n", "setup", "Width", ""},
        IniReadCase{"blanks around", "[setup]\r\nWidth=  0x1F 4  \r\n", "setup", "Width", "0x1F 4"},
        IniReadCase{"double quotes", "[s]\r\nk=\"  a b  \"\r\n", "s", "k", "  a b  "},
        IniReadCase{"single quotes", "[s]\r\nk= 'x' \r\n", "s", "k", "x"},
        IniReadCase{"one pair only", "[s]\r\nk=\"\"x\"\"\r\n", "s", "k", "\"x\""},
        IniReadCase{"quotes that do not match", "[s]\r\nk=\"x'\r\n", "s", "k", "\"x'"},
        IniReadCase{"a lone quote", "[s]\r\nk=\"\r\n", "s", "k", "\""},
        IniReadCase{"empty quotes", "[s]\r\nk=\"\"\r\n", "s", "k", ""},
        IniReadCase{"Windows-1251 text",
                    "[s]\r\nName=\xCB\xEE\xE3\xEE \xB9"
                    "1\r\n",
                    "s", "Name", "Лого №1"},
        IniReadCase{"LF lines", "[s]\nk=1\nj=2\n", "s", "j", "2"},
        IniReadCase{"last line without a line end", "[s]\r\nk=1", "s", "k", "1"},
        IniReadCase{"last line ending in CR alone", "[s]\r\nk=1\r", "s", "k", "1"},
        IniReadCase{"long value cut at 2047 characters", "[s]\r\nk=" + std::string(3000, 'a') + "\r\nj=2\r\n", "s", "k",
                    std::string(2047, 'a')},
        IniReadCase{"long line before the key", "[s]\r\n;" + std::string(100000, 'x') + "\r\nk=1\r\n", "s", "k", "1"}));

namespace {

// A value text and the number ReadInteger should give for it; 77 is the default every case passes.
struct IniIntegerCase {
    const char* text;
    std::int32_t value;
};

} // namespace

class IniInteger : public ::testing::TestWithParam<IniIntegerCase> {};

TEST_P(IniInteger, ReadsTheZeroXRuleElseTheIntegerConversionElseTheDefault)
{
    // The text goes in as the value of a one-key file, so it is trimmed and unquoted as in
    // ReadString before being parsed.
    const IniFile ini("[s]\r\nk=" + std::string(GetParam().text) + "\r\n");
    EXPECT_EQ(ini.ReadInteger("s", "k", 77), GetParam().value) << GetParam().text;
}

// Example: 0x1F4, 0X1f4, $10 and x10 are read as hexadecimal, giving 500, 16 and 16. 0xFFFFFFFF
// fits 32 bits and comes back as -1, while 0x100000000 does not fit and gives 77. The decimal
// 2147483648, past the int32 range, an empty value, a bare 0x, a bad digit, letters and an inner
// blank also give 77.
INSTANTIATE_TEST_SUITE_P(Texts, IniInteger,
                         ::testing::Values(IniIntegerCase{"0x1F4", 500}, IniIntegerCase{"0X1f4", 500},
                                           IniIntegerCase{"500", 500}, IniIntegerCase{"-1", -1},
                                           IniIntegerCase{"0xFFFFFFFF", -1}, IniIntegerCase{"$10", 16},
                                           IniIntegerCase{"x10", 16}, IniIntegerCase{" 7 ", 7},
                                           IniIntegerCase{"\"8\"", 8}, IniIntegerCase{"0x", 77}, IniIntegerCase{"", 77},
                                           IniIntegerCase{"abc", 77}, IniIntegerCase{"0x100000000", 77},
                                           IniIntegerCase{"0xG", 77}, IniIntegerCase{"1 2", 77},
                                           IniIntegerCase{"2147483648", 77}));

TEST(IniInteger, AbsentKeyGivesTheDefault)
{
    // A missing key gives the default, here 500.
    EXPECT_EQ(IniFile("[s]\r\n").ReadInteger("s", "k", 500), 500);
}

// ---- Writing in memory ------------------------------------------------------

namespace {

// The text before a write, the section, key and value to write, and the exact bytes expected after
// it.
struct IniWriteCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

} // namespace

class IniWrite : public ::testing::TestWithParam<IniWriteCase> {};

TEST_P(IniWrite, ChangesOnlyTheKeysLine)
{
    const IniWriteCase& c = GetParam();
    IniFile ini(c.before);
    ini.WriteString(c.section, c.key, c.value);
    // The whole text is compared, so any stray change outside the key's line fails the case.
    EXPECT_EQ(ini.Bytes(), c.after) << c.what;
}

// Writes to an existing key: the line is rebuilt as key=value with its blanks dropped, the key
// keeps its spelling from the file, and the line end is kept, whether CRLF, LF or none. Only the
// first of two equal keys changes. Each CR and each LF in a value becomes a blank, so a value
// cannot open a new section; a character Windows-1251 lacks becomes '?'.
INSTANTIATE_TEST_SUITE_P(
    InPlace, IniWrite,
    ::testing::Values(IniWriteCase{"replaced where it stands", "[setup]\r\nWidth=024\r\nBppc=1\r\n", "setup", "Width",
                                   "32", "[setup]\r\nWidth=32\r\nBppc=1\r\n"},
                      IniWriteCase{"found in other case, keeps its spelling", "[Setup]\r\n  WIDTH = 024 \r\nx=1\r\n",
                                   "setup", "Width", "32", "[Setup]\r\nWIDTH=32\r\nx=1\r\n"},
                      IniWriteCase{"keeps an LF line end", "[s]\nk=1\nz=2\n", "s", "k", "9", "[s]\nk=9\nz=2\n"},
                      IniWriteCase{"last line keeps having no line end", "[s]\r\nk=1", "s", "k", "22", "[s]\r\nk=22"},
                      IniWriteCase{"only the first of two equal keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3",
                                   "[s]\r\nk=3\r\nk=2\r\n"},
                      IniWriteCase{"empty value", "[s]\r\nk=1\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
                      IniWriteCase{"line breaks in a value become blanks", "[s]\r\nk=1\r\n", "s", "k", "a\r\n[x]\nb",
                                   "[s]\r\nk=a  [x] b\r\n"},
                      IniWriteCase{"Windows-1251 bytes, ? for what it lacks", "[s]\r\nk=1\r\n", "s", "k", "Лого 日",
                                   "[s]\r\nk=\xCB\xEE\xE3\xEE ?\r\n"}));

// Writes of a missing key: it goes after the section's last non-blank line, so blank lines stay
// between sections, and a comment line counts as content. A missing section is added at the end
// with CRLF ends. A last line without a line end, or ending in a lone CR, first gets CRLF. A line
// ';[setup]' is a comment and opens no section.
INSTANTIATE_TEST_SUITE_P(
    Appended, IniWrite,
    ::testing::Values(IniWriteCase{"at the end of its section, before the blank lines",
                                   "[setup]\r\nWidth=1\r\n\r\n[actions]\r\nspeed=5\r\n", "setup", "Bppc", "2",
                                   "[setup]\r\nWidth=1\r\nBppc=2\r\n\r\n[actions]\r\nspeed=5\r\n"},
                      IniWriteCase{"into an empty section", "[setup]\r\n[actions]\r\n", "setup", "Width", "1",
                                   "[setup]\r\nWidth=1\r\n[actions]\r\n"},
                      IniWriteCase{"after a comment at the end of its section", "[setup]\r\n;Bppc=5\r\n", "setup",
                                   "Bppc", "2", "[setup]\r\n;Bppc=5\r\nBppc=2\r\n"},
                      IniWriteCase{"into the first of two sections of that name", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", "s",
                                   "c", "3", "[s]\r\na=1\r\nc=3\r\n[S]\r\nb=2\r\n"},
                      IniWriteCase{"a missing section at the end of the file", "; comment\r\n[other]\r\nx=1\r\n",
                                   "setup", "Width", "1", "; comment\r\n[other]\r\nx=1\r\n[setup]\r\nWidth=1\r\n"},
                      IniWriteCase{"to a file without a final line end", "[other]\r\nx=1", "setup", "Width", "1",
                                   "[other]\r\nx=1\r\n[setup]\r\nWidth=1\r\n"},
                      IniWriteCase{"to a section whose last line has no line end", "[setup]\r\nWidth=1", "setup",
                                   "Bppc", "2", "[setup]\r\nWidth=1\r\nBppc=2\r\n"},
                      IniWriteCase{"after a last line ending in CR alone", "[setup]\r\nWidth=1\r", "setup", "Bppc", "2",
                                   "[setup]\r\nWidth=1\r\nBppc=2\r\n"},
                      IniWriteCase{"to an empty file", "", "setup", "Width", "024", "[setup]\r\nWidth=024\r\n"},
                      IniWriteCase{"not into a commented-out section", ";[setup]\r\nx=1\r\n", "setup", "Width", "1",
                                   ";[setup]\r\nx=1\r\n[setup]\r\nWidth=1\r\n"}));

TEST(IniWrite, EveryOtherByteSurvives)
{
    // LF and CRLF lines, a line without '=', a commented key, raw Windows-1251 bytes, blank lines
    // and a last line with no end are mixed, so that one load and three writes must leave every
    // other byte as it was.
    const std::string before = "; Bitloom scan settings\r\n"
                               "\r\n"
                               "[Other]\n"
                               "Width=99\n"
                               "  odd line without equals\r\n"
                               "[setup]\r\n"
                               "  width =  \"024\"  \r\n"
                               ";StartAddress=0x123\r\n"
                               "Zz=\xC0\xE1\xE2\r\n"
                               "\r\n"
                               "\t\r\n"
                               "[actions]\r\n"
                               "speed=0x1F4\r\n"
                               "trailing";
    IniFile ini(before);
    // Before any write, Bytes gives back the loaded text unchanged.
    EXPECT_EQ(ini.Bytes(), before);
    ini.WriteString("setup", "Width", "16");
    // The commented StartAddress does not count as the key, so a new line goes after Zz, the
    // section's last non-blank line, ahead of the empty and tab-only lines.
    ini.WriteString("setup", "StartAddress", "0x000010");
    // Speed matches the file's speed key in another case, and the expected text keeps the file's
    // spelling.
    ini.WriteString("actions", "Speed", "250");
    EXPECT_EQ(ini.Bytes(), "; Bitloom scan settings\r\n"
                           "\r\n"
                           "[Other]\n"
                           "Width=99\n"
                           "  odd line without equals\r\n"
                           "[setup]\r\n"
                           "width=16\r\n"
                           ";StartAddress=0x123\r\n"
                           "Zz=\xC0\xE1\xE2\r\n"
                           "StartAddress=0x000010\r\n"
                           "\r\n"
                           "\t\r\n"
                           "[actions]\r\n"
                           "speed=250\r\n"
                           "trailing");
}

TEST(IniWrite, WhatIsWrittenReadsBack)
{
    // A default-constructed IniFile starts empty, so the first write creates the section.
    IniFile ini;
    ini.WriteString("setup", "Width", "abc");
    ini.WriteString("setup", "Name", "Заставка");
    ini.WriteString("setup", "Empty", "");
    // Reading back from Bytes shows the UTF-8 name survives the trip to Windows-1251 and back, and
    // that an empty value reads as an empty string, not as absent.
    const IniFile again(ini.Bytes());
    EXPECT_EQ(again.ReadString("SETUP", "width"), "abc");
    EXPECT_EQ(again.ReadString("setup", "Name"), "Заставка");
    EXPECT_EQ(again.ReadString("setup", "Empty"), "");
    EXPECT_EQ(again.ReadString("setup", "Other"), std::nullopt);
}

// ---- Files ------------------------------------------------------------------

TEST(IniFileOnDisk, CreatesAMissingFileWithTheKeysInOrder)
{
    TempDir dir;
    const std::vector<IniEntry> entries = {
        {"setup", "Width", "024"}, {"setup", "Bppc", "1"}, {"actions", "direction", "0"}, {"actions", "speed", "500"}};
    bitloom::WriteIniFile(dir / "FFscan.ini", entries);
    EXPECT_EQ(FileText(dir / "FFscan.ini"),
              "[setup]\r\nWidth=024\r\nBppc=1\r\n[actions]\r\ndirection=0\r\nspeed=500\r\n");
    // The temporary file has taken the file's place: nothing else is left.
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::string>{"FFscan.ini"});
    // Load reads the written file back.
    EXPECT_EQ(IniFile::Load(dir / "FFscan.ini").ReadInteger("actions", "speed", 0), 500);
}

TEST(IniFileOnDisk, RewritesAnExistingFileKeepingItsOtherLinesAndPermissions)
{
    TempDir dir;
    const auto path = dir / "desc.ini";
    // The file has LF line ends and a comment; the rewrite must keep both.
    WriteRawText(path, "; keep me\n[setup]\nWidth=1\n");
    // Owner read-write plus group read is a mask the rewrite has to carry over to the file that
    // takes this one's place.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    bitloom::WriteIniString(path, "setup", "Width", "2");
    EXPECT_EQ(FileText(path), "; keep me\n[setup]\nWidth=2\n");
#ifndef _WIN32 // Windows keeps no permission bits; its files take their folder's rights
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
#endif
}

TEST(IniFileOnDisk, WritesThroughASymbolicLink)
{
    TempDir dir;
    WriteRawText(dir / "real.ini", "[s]\r\nk=1\r\n");
    if (!MakeLink(dir / "real.ini", dir / "link.ini"))
        GTEST_SKIP() << NoLinks;
    bitloom::WriteIniString(dir / "link.ini", "s", "k", "2");
    // The link must stay a link while the change lands in real.ini, so the write never replaces
    // the link with a plain file.
    EXPECT_TRUE(IsLink(dir / "link.ini"));
    EXPECT_EQ(FileText(dir / "real.ini"), "[s]\r\nk=2\r\n");
}

TEST(IniFileOnDisk, RefusedWritesSayUnableToWriteAndChangeNothing)
{
    TempDir dir;
    namespace fs = std::filesystem;
    const auto readOnlyFile = dir / "ro.ini";
    WriteRawText(readOnlyFile, "[s]\r\nk=1\r\n");
    // Read bits for everyone and no write bit at all.
    fs::permissions(readOnlyFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto readOnlyFolder = dir / "locked";
    fs::create_directory(readOnlyFolder);
    WriteRawText(readOnlyFolder / "in.ini", "[s]\r\nk=1\r\n");
    // The folder keeps read and search rights but loses write, so in.ini can be read yet no new
    // file can be made inside it.
    fs::permissions(readOnlyFolder, fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory(dir / "folder.ini");

    // Refused also when running as root, who could write anyway.
    std::vector<fs::path> refused{readOnlyFile, dir / "no-such-folder" / "x.ini", dir / "folder.ini"};
#ifndef _WIN32
    // A read-only mark on a Windows folder does not protect what is in it.
    refused.insert(refused.end(), {readOnlyFolder / "in.ini", readOnlyFolder / "new.ini"});
#endif
    // Each refusal throws one text naming the path: a read-only file, a missing folder, a folder
    // under the name and, outside Windows, both names in the locked folder.
    for (const fs::path& path : refused)
        EXPECT_EQ(ErrorOf([&] { bitloom::WriteIniString(path, "s", "k", "2"); }),
                  "Unable to write to " + path.string());
    EXPECT_EQ(FileText(readOnlyFile), "[s]\r\nk=1\r\n");
#ifndef _WIN32
    EXPECT_EQ(FileText(readOnlyFolder / "in.ini"), "[s]\r\nk=1\r\n");
    EXPECT_EQ(FolderNames(readOnlyFolder), std::set<std::string>{"in.ini"});
#endif
    // Nothing changed, and no temporary file is left in either folder.
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"folder.ini", "locked", "ro.ini"}));
}

TEST(IniFileOnDisk, AMissingOrUnreadableFileReadsAsEmpty)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.ini");
    // Loading never throws: a missing file, a folder and a missing parent all give empty bytes.
    for (const auto& path : {dir / "missing.ini", dir / "folder.ini", dir / "no-such-folder" / "x.ini"})
        EXPECT_EQ(IniFile::Load(path).Bytes(), "") << path;
#ifndef _WIN32
    // A pipe under the name must not hang the reader.
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0666), 0);
    // The pipe reads as empty, and a write to it is refused with the usual text.
    EXPECT_EQ(IniFile::Load(dir / "pipe.ini").Bytes(), "");
    EXPECT_EQ(ErrorOf([&] { bitloom::WriteIniString(dir / "pipe.ini", "s", "k", "2"); }),
              "Unable to write to " + (dir / "pipe.ini").string());
#endif
}

TEST(IniFileOnDisk, AWindows1251FileRoundTripsThroughUtf8)
{
    TempDir dir;
    // Raw Windows-1251 bytes with CRLF ends; the section and value are then asked for and written
    // in UTF-8, with the section name in another case.
    const std::string bytes = "[\xCF\xE0\xEF\xEA\xE0]\r\nName=\xC7\xE0\xF1\xF2\xE0\xE2\xEA\xE0 \xA8\r\n";
    WriteRawText(dir / "d.ini", bytes);
    const IniFile ini = IniFile::Load(dir / "d.ini");
    EXPECT_EQ(ini.ReadString("папка", "name"), "Заставка Ё");
    bitloom::WriteIniString(dir / "d.ini", "Папка", "Name", "Заставка Ё");
    // Writing the same value back under the other spelling of the section reproduces the file byte
    // for byte, so the conversion loses nothing either way and the file's spelling of the section
    // is kept.
    EXPECT_EQ(FileText(dir / "d.ini"), bytes);
}
