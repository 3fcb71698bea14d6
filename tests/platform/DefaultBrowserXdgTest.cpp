/*
 * Tests how the default web browser's command is found on freedesktop systems. CommandLineFromExec
 * is checked on its own: it drops field codes from an Exec line and closes up the blanks.
 * XdgDefaultBrowserCommand runs against a desktop built in a temporary folder. Mime lists and
 * desktop entries are written there to show which list ranks highest, how ids without an entry are
 * skipped, and how a user entry hides a system one. XdgDirsFromEnvironment is checked against the
 * XDG variables, and ScopedEnvironment puts the process environment back afterwards.
 */
#include "platform/DefaultBrowserXdg.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bitloom;

namespace {

struct ExecCase {
    const char* exec;
    const char* commandLine;
};

class CommandLineFromExecTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(CommandLineFromExecTest, DropsTheFieldCodes)
{
    EXPECT_EQ(CommandLineFromExec(GetParam().exec), GetParam().commandLine);
}

// %% becomes one %, an unknown code such as %z stays, quoted paths keep their quotes and backslash
// escapes, and runs of blanks become one space.
INSTANTIATE_TEST_SUITE_P(ExecLines, CommandLineFromExecTest,
                         ::testing::Values(ExecCase{"/usr/bin/web %u", "/usr/bin/web"},
                                           ExecCase{"/usr/bin/web --new-window %U", "/usr/bin/web --new-window"},
                                           ExecCase{"web %F --private", "web --private"},
                                           ExecCase{"env A=1 web %i %c %k", "env A=1 web"},
                                           // A field code inside an argument leaves the rest of it.
                                           ExecCase{"web --url=%u", "web --url="},
                                           ExecCase{R"("/opt/My Web/run" "%u")", R"("/opt/My Web/run")"},
                                           ExecCase{R"("/opt/a \"b\"/run" %u)", R"("/opt/a \"b\"/run")"},
                                           ExecCase{"web --zoom=100%%", "web --zoom=100%"},
                                           // Not a field code: kept as written.
                                           ExecCase{"web %z", "web %z"},
                                           ExecCase{"  web \t --a   --b  ", "web --a --b"}, ExecCase{"%u", ""},
                                           ExecCase{"", ""}));

// A desktop laid out in a temporary folder: settings, user and system entries.
class XdgDefaultBrowserTest : public ::testing::Test {
protected:
    // Every folder lies under the temporary folder, so no real configuration is read; the desktop
    // name is lower case, as XdgDirsFromEnvironment gives it.
    XdgDefaultBrowserTest()
    {
        xdg.configHome = dir / "config";
        xdg.configDirs = {dir / "etc"};
        xdg.dataHome = dir / "data";
        xdg.dataDirs = {dir / "share1", dir / "share2"};
        xdg.desktops = {"mate"};
    }

    void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void List(const std::filesystem::path& path, const std::string& handlers)
    {
        Write(path, "[Added Associations]\nx-scheme-handler/http=other.desktop;\n\n[Default Applications]\n"
                    "text/html=other.desktop\nx-scheme-handler/http=" +
                        handlers + "\n");
    }
    void Entry(const std::filesystem::path& root, const std::string& id, const std::string& exec)
    {
        // The Exec[de] key and the action's Exec both say wrong, so the expected commands show
        // that only the plain Exec of the Desktop Entry group is read.
        Write(root / "applications" / id, "[Desktop Entry]\nType=Application\nName=Web\nExec[de]=wrong\nExec=" + exec +
                                              "\n\n[Desktop Action new]\nExec=wrong --new\n");
    }

    TempDir dir;
    XdgDirs xdg;
};

TEST_F(XdgDefaultBrowserTest, NothingRegisteredGivesNothing)
{
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), std::nullopt);
    Entry(dir / "share1", "web.desktop", "web %u");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), std::nullopt);
}

TEST_F(XdgDefaultBrowserTest, TheUsersChoiceGivesItsEntrysCommand)
{
    // The \s in the file is the desktop-entry escape for a space, so the command comes out with a
    // plain blank.
    Entry(dir / "share2", "web.desktop", "/usr/bin/web\\s--private %u");
    List(dir / "config" / "mimeapps.list", "web.desktop;");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), "/usr/bin/web --private");
}

// Each list written outranks the ones before it: the data folder's list, then the configuration
// folder's, then the user's, then the user's list for the current desktop.
TEST_F(XdgDefaultBrowserTest, ListsAreSearchedInTheirOrderOfPrecedence)
{
    Entry(dir / "share1", "user.desktop", "user-web %u");
    Entry(dir / "share1", "desk.desktop", "desk-web %u");
    Entry(dir / "share1", "sys.desktop", "sys-web %u");
    List(dir / "share1" / "applications" / "mimeapps.list", "sys.desktop");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), "sys-web");
    List(dir / "etc" / "mimeapps.list", "desk.desktop");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), "desk-web");
    List(dir / "config" / "mimeapps.list", "user.desktop");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), "user-web");
    // The current desktop's own list comes before the general one.
    List(dir / "config" / "mate-mimeapps.list", "desk.desktop");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), "desk-web");
}

TEST_F(XdgDefaultBrowserTest, AnEntryThatIsNotInstalledHandsOverToTheNext)
{
    Entry(dir / "share2", "second.desktop", "second %u");
    Entry(dir / "share2", "later.desktop", "later %u");
    // gone.desktop has no entry file, so the lookup moves on to later ids in the same list.
    List(dir / "config" / "mimeapps.list", "gone.desktop; ../share2/applications/second.desktop;second.desktop");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), "second");

    // A list whose only id is missing hands over to the next list in rank.
    List(dir / "config" / "mimeapps.list", "gone.desktop;");
    List(dir / "etc" / "mimeapps.list", "later.desktop;");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), "later");
}

TEST_F(XdgDefaultBrowserTest, TheUsersEntryHidesTheSystemsAndAnEntryWithoutExecIsEmpty)
{
    Entry(dir / "share1", "web.desktop", "system-web %u");
    List(dir / "config" / "mimeapps.list", "web.desktop");
    // The entry in the user's data folder hides the same id in share1, even though it is written
    // after the list.
    Entry(dir / "data", "web.desktop", R"("/home/me/My Web/run" %u)");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), R"("/home/me/My Web/run")");

    // Once the user's entry has no Exec key, the result is an empty command, not nothing and not
    // the system entry's command.
    Write(dir / "data" / "applications" / "web.desktop", "[Desktop Entry]\nName=Web\n");
    EXPECT_EQ(XdgDefaultBrowserCommand(xdg), "");
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    void Set(const char* name, const char* value)
    {
        // The old value, or its absence, is saved before the change; a null value unsets the
        // variable.
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Restores in reverse order, so for a name set twice the value saved first, the one from
        // before the test, is the one left.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(XdgDirsFromEnvironment, FollowsTheVariablesAndTheirDefaults)
{
    ScopedEnvironment env;
    env.Set("HOME", "/home/me");
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_CONFIG_DIRS", nullptr);
    // A relative XDG_DATA_HOME is ignored and the default under HOME is used.
    env.Set("XDG_DATA_HOME", "relative/is/ignored");
    // The relative entry rel is dropped, while /b/ keeps its trailing slash.
    env.Set("XDG_DATA_DIRS", "/a:rel:/b/");
    // The desktop names are split at colons and lower-cased.
    env.Set("XDG_CURRENT_DESKTOP", "Ubuntu:GNOME");
    const XdgDirs dirs = XdgDirsFromEnvironment();
    EXPECT_EQ(dirs.configHome, "/home/me/.config");
    EXPECT_EQ(dirs.configDirs, std::vector<std::filesystem::path>{"/etc/xdg"});
    EXPECT_EQ(dirs.dataHome, "/home/me/.local/share");
    EXPECT_EQ(dirs.dataDirs, (std::vector<std::filesystem::path>{"/a", "/b/"}));
    EXPECT_EQ(dirs.desktops, (std::vector<std::string>{"ubuntu", "gnome"}));

    // With XDG_DATA_DIRS unset, the two standard system folders are used, and an absolute
    // XDG_CONFIG_HOME is taken as given.
    env.Set("XDG_DATA_DIRS", nullptr);
    env.Set("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(XdgDirsFromEnvironment().configHome, "/cfg");
    EXPECT_EQ(XdgDirsFromEnvironment().dataDirs,
              (std::vector<std::filesystem::path>{"/usr/local/share", "/usr/share"}));
}

} // namespace
