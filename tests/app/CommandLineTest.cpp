/*
 * Checks how ReadCommandLine turns the arguments into a StartRequest: a file made absolute against
 * the current folder or decoded from a file URL, or text to print with an exit code for help,
 * version and mistakes. AsksForTextOnly is checked apart on raw argc and argv, so help and version
 * can be told apart before the window system starts.
 */
#include "app/CommandLine.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// ReadCommandLine takes the whole list with the program name first, so each test passes only what
// follows it.
StartRequest Read(QStringList arguments)
{
    arguments.prepend(QStringLiteral("bitloom"));
    return ReadCommandLine(arguments);
}

} // namespace

TEST(CommandLine, NoArgumentStartsAsAlways)
{
    const StartRequest r = Read({});
    EXPECT_FALSE(r.file);
    EXPECT_FALSE(r.exitCode);
}

TEST(CommandLine, AFileIsTakenFromTheFolderTheProgramStartedIn)
{
    EXPECT_EQ(Read({"sample.bin"}).file, QDir::current().absoluteFilePath("sample.bin"));
#ifdef _WIN32
    // A Windows path is absolute with its drive; "/data" alone would be on the current one.
    EXPECT_EQ(Read({"C:/data/ff.bif"}).file, "C:/data/ff.bif");
    EXPECT_EQ(Read({"file:///C:/data/my%20ff.bin"}).file, "C:/data/my ff.bin");
#else
    EXPECT_EQ(Read({"/data/ff.bif"}).file, "/data/ff.bif");
    EXPECT_EQ(Read({"file:///data/my%20ff.bin"}).file, "/data/my ff.bin");
#endif
    // A name that looks like an option, after "--".
    EXPECT_EQ(Read({"--", "-odd.bin"}).file, QDir::current().absoluteFilePath("-odd.bin"));
}

TEST(CommandLine, HelpVersionAndMistakesOnlyPrint)
{
    const StartRequest version = Read({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.text, "bitloom 4.02\n");
    const StartRequest help = Read({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.text.contains("[file]")) << help.text.toStdString();
    // Two file names and an unknown option both end with exit code 2, a message and no file.
    for (const QStringList& wrong : {QStringList{"a.bin", "b.bin"}, QStringList{"--frobnicate"}}) {
        const StartRequest r = Read(wrong);
        EXPECT_EQ(r.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_FALSE(r.file);
        EXPECT_FALSE(r.text.isEmpty());
    }
}

TEST(CommandLine, HelpAndVersionAreToldApartBeforeTheWindowSystemStarts)
{
    const char* version[] = {"bitloom", "--version"};
    const char* help[] = {"bitloom", "dump.bin", "-h"};
    const char* file[] = {"bitloom", "dump.bin"};
    // After "--" every argument is a name, so "--help" there is a file and asks for no text.
    const char* named[] = {"bitloom", "--", "--help"};
    EXPECT_TRUE(AsksForTextOnly(2, version));
    EXPECT_TRUE(AsksForTextOnly(3, help));
    EXPECT_FALSE(AsksForTextOnly(2, file));
    EXPECT_FALSE(AsksForTextOnly(3, named));
    // With a count of 1 only the program name is looked at, so "dump.bin" beyond it is never read.
    EXPECT_FALSE(AsksForTextOnly(1, file));
}
