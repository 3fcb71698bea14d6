/*
 * Tests the component that fills a Qt menu from a catalogue folder with a special quick entry, a
 * line, sections for subfolders and entries for pictures, by opening menus and reading what they
 * show. The fixture points it at a top-level QMenu over a temporary folder and records what each
 * handler receives. Opening the top menu rebuilds it from the folder. Opening a section calls the
 * refresh handler, which points the component at that section and its Hint path before rebuilding.
 * Every handler sets the item and the folder before RebuildMenu, so the rebuild lists the folder
 * that belongs to that item.
 */
#include "gui/catalogue/FavoritesMenu.h"
#include "catalogue/CatalogueFiles.h"
#include "gui/catalogue/CatalogueIcons.h"
#include "gui/catalogue/MenuProbe.h"
#include "gui/platform/PathText.h"
#include "support/Links.h"

#include <gtest/gtest.h>

#include <memory>

#include <QTest>

using namespace bitloom;

namespace {

// One recorded handler call: the action that was triggered and the path the component passed with
// it.
struct Click {
    QAction* sender;
    std::filesystem::path url;
};

// One component over a menu of its own, with handlers that record what they are told.
class FavoritesMenuTest : public ::testing::Test {
protected:
    FavoritesMenuTest()
    {
        // Rebuilds keep this separator as the item's last child, so a level of six entries counts
        // seven.
        top->addSeparator(); // the placeholder every item holds
        menu.SetImages(CatalogueImageList());
        menu.SetMenuItem(TMenuItem::Of(top.get()));
        menu.SetInitialDir(dir.Path());
        // Picture entries report here; the special entry reports to the quick handler below, as
        // the click test shows.
        menu.SetOnUrlClick([this](TMenuItem sender, const std::filesystem::path& url) {
            clicks.push_back({sender.Action(), url});
        });
        menu.SetOnUrlClickQuick([this](TMenuItem sender, const std::filesystem::path& url) {
            quickClicks.push_back({sender.Action(), url});
        });
        // What the host does: point the component at the opening item, then rebuild.
        menu.SetOnRefresh([this](TMenuItem sender) {
            refreshed.push_back(sender.Action());
            // Without these two settings the rebuild would refill the previous item from the
            // previous folder; the section's Hint carries its own folder.
            menu.SetMenuItem(sender);
            menu.SetInitialDir(sender.Hint());
            menu.RebuildMenu();
        });
        // Rebuilding at each opening is what lets OpenAndRead see the folder as it is at that
        // moment rather than as it was first listed.
        QObject::connect(top.get(), &QMenu::aboutToShow, [this] {
            menu.SetMenuItem(TMenuItem::Of(top.get()));
            menu.SetInitialDir(dir.Path());
            menu.RebuildMenu();
        });
    }

    void Folder(const std::string& name) { std::filesystem::create_directories(dir / name); }

    TempDir dir;
    std::unique_ptr<QMenu> top = std::make_unique<QMenu>();
    // Declared after top and dir, so it is destroyed before the menu and the folder it points at.
    TFavoritesMenu menu{nullptr};
    std::vector<Click> clicks;
    std::vector<Click> quickClicks;
    std::vector<QAction*> refreshed;
};

} // namespace

TEST_F(FavoritesMenuTest, ALevelShowsSpecialEntrySectionsThenPictures)
{
    Folder("b");
    Folder("A");
    WritePicture(dir / "2.txt", "two");
    WritePicture(dir / "10.txt", "ten");
    // Sections come before pictures and are ordered without regard to case, so "A" precedes "b";
    // captions are the pictures' Hints.
    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "A", "b", "ten", "two"}));

    // Kind, path and image of each entry, the placeholder last.
    const TMenuItem item = TMenuItem::Of(top.get());
    ASSERT_EQ(item.Count(), 7);
    struct Expected {
        int tag;
        std::filesystem::path hint;
        int image;
    };
    // Tag 0 is the special entry and its line, 1 a section, 2 a picture; image 3 marks the special
    // entry, 0 a section and 1 a picture or the line.
    const Expected expected[] = {{0, dir.Path(), 3},     {0, {}, 1},           {1, dir / "A", 0}, {1, dir / "b", 0},
                                 {2, dir / "10.txt", 1}, {2, dir / "2.txt", 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(item.Items(i).Tag(), expected[i].tag) << i;
        EXPECT_EQ(item.Items(i).Hint(), expected[i].hint) << i;
        EXPECT_EQ(item.Items(i).ImageIndex(), expected[i].image) << i;
    }
    EXPECT_TRUE(item.Items(6).Action()->isSeparator());
    // A section holds its placeholder until it opens.
    EXPECT_EQ(item.Items(2).Count(), 1);
    EXPECT_TRUE(item.Items(2).Items(0).Action()->isSeparator());
}

TEST_F(FavoritesMenuTest, EmptyFolderShowsOnlyTheSpecialEntryAndMissingOneNothing)
{
    // An empty folder still gets the special entry; its line is not shown because nothing follows
    // it.
    EXPECT_EQ(OpenAndRead(top.get()), QStringList{">> В Быстрое"});
    std::filesystem::remove_all(dir.Path());
    // A folder that no longer exists yields no entries at all, yet the placeholder remains.
    EXPECT_EQ(OpenAndRead(top.get()), QStringList{});
    EXPECT_EQ(TMenuItem::Of(top.get()).Count(), 1) << "only the placeholder";
}

TEST_F(FavoritesMenuTest, SectionsFillWhenTheyOpenAndAgainAtEveryOpening)
{
    Folder("Logos/Start");
    WritePicture(dir / "Logos/one.txt", "one");
    OpenMenu(top.get());
    QMenu* logos = Section(top.get(), "Logos");
    ASSERT_NE(logos, nullptr);
    // Sections are filled lazily, so listing the top level must not call the refresh handler.
    EXPECT_TRUE(refreshed.empty()) << "nothing below is listed before it opens";

    OpenMenu(logos);
    // The handler receives the section's own menu action, which the fixture then uses as the item
    // to rebuild.
    EXPECT_EQ(refreshed, std::vector<QAction*>{logos->menuAction()});
    EXPECT_EQ(Shown(logos), (QStringList{">> В Быстрое", "-", "Start", "one"}));
    CloseMenu(logos);

    WritePicture(dir / "Logos/two.txt", "two");
    EXPECT_EQ(OpenAndRead(logos), (QStringList{">> В Быстрое", "-", "Start", "one", "two"}));
    // Five entries and the placeholder: the rebuild replaced the old entries instead of adding to
    // them.
    EXPECT_EQ(TMenuItem::Of(logos).Count(), 6) << "the old entries went, the placeholder stayed";
    CloseMenu(top.get());
}

TEST_F(FavoritesMenuTest, ALevelOpenedAgainShowsTheFolderAsItIsNow)
{
    Folder("Logos");
    WritePicture(dir / "a.txt", "Ay");
    WritePicture(dir / "b.txt", "Bee");
    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "Logos", "Ay", "Bee"}));
    // Compared below only where the system keeps change times.
    [[maybe_unused]] QAction* const bee = Entry(top.get(), "Bee");
    [[maybe_unused]] QMenu* const logos = Section(top.get(), "Logos");

    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "Logos", "Ay", "Bee"}));
    WritePicture(dir / "a.txt", "Az");
    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "Logos", "Az", "Bee"}));
#ifndef _WIN32
    // Where the system keeps change times, what did not change stays as it was.
    EXPECT_EQ(Entry(top.get(), "Bee"), bee);
    EXPECT_EQ(Section(top.get(), "Logos"), logos);
#endif
    // Rewriting a picture's Hint to a dash turns its entry into a separator line.
    WritePicture(dir / "a.txt", "-");
    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "Logos", "-", "Bee"})) << "a Hint of a dash";
    WritePicture(dir / "a.txt", "Ay");
    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "Logos", "Ay", "Bee"}));
    // Writing a normal Hint back makes the entry an ordinary action again, not a separator with a
    // caption.
    EXPECT_FALSE(Entry(top.get(), "Ay")->isSeparator());

    WritePicture(dir / "c.txt", "Cee");
    std::filesystem::remove(dir / "b.txt");
    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "Logos", "Ay", "Cee"}));
    std::filesystem::rename(dir / "Logos", dir / "Icons");
    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "Icons", "Ay", "Cee"}));
    // An empty image list counts as new images, so the rebuild remakes every entry with no icon.
    menu.SetImages({});
    OpenMenu(top.get());
    EXPECT_TRUE(Entry(top.get(), "Ay")->icon().isNull()) << "new images make the entries anew";
    CloseMenu(top.get());
    // Five entries (the special one, its line, Icons, Ay and Cee) plus the placeholder.
    EXPECT_EQ(TMenuItem::Of(top.get()).Count(), 6) << "the placeholder stayed";
}

TEST_F(FavoritesMenuTest, SimpleMenusStartEveryLevelWithEdit)
{
    Folder("Logos");
    menu.SetSimple(true);
    OpenMenu(top.get());
    EXPECT_EQ(Shown(top.get()), (QStringList{"Изменить", "-", "Logos"}));
    // In simple mode the first entry is "Изменить" with image index 2 instead of the special
    // entry.
    EXPECT_EQ(TMenuItem(Entry(top.get(), "Изменить")).ImageIndex(), 2);
    QMenu* logos = Section(top.get(), "Logos");
    // The empty subsection shows only "Изменить": its line is hidden because nothing follows it.
    EXPECT_EQ(OpenAndRead(logos), QStringList{"Изменить"});
    EXPECT_EQ(TMenuItem(Entry(logos, "Изменить")).ImageIndex(), 2);
    CloseMenu(top.get());
}

TEST_F(FavoritesMenuTest, ClicksHandTheEntryAndItsPathToTheHandlers)
{
    Folder("Logos");
    WritePicture(dir / "Logos/p.txt", "P");
    OpenMenu(top.get());
    QMenu* logos = Section(top.get(), "Logos");
    OpenMenu(logos);
    menu.SetInitialDir(dir.Path().string() + "/Logos/"); // a trailing separator never reaches the path
    menu.RebuildMenu();

    QAction* picture = Entry(logos, "P");
    picture->trigger();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].sender, picture);
    EXPECT_EQ(clicks[0].url, dir / "Logos/p.txt");

    QAction* quick = Entry(logos, ">> В Быстрое");
    quick->trigger();
    ASSERT_EQ(quickClicks.size(), 1u);
    EXPECT_EQ(quickClicks[0].sender, quick);
    // native() compares the exact text, so any stray or doubled separator in the passed path would
    // fail here.
    EXPECT_EQ(quickClicks[0].url.native(), (dir / "Logos").native());
    CloseMenu(logos);
    CloseMenu(top.get());
}

TEST_F(FavoritesMenuTest, EventsWithoutHandlersAreNotRaised)
{
    Folder("Logos");
    WritePicture(dir / "p.txt", "P");
    // Empty functions clear the handlers; the triggers below must then record nothing and raise no
    // call.
    menu.SetOnUrlClick({});
    menu.SetOnUrlClickQuick({});
    menu.SetOnRefresh({});
    OpenMenu(top.get());
    Entry(top.get(), "P")->trigger();
    Entry(top.get(), ">> В Быстрое")->trigger();
    QMenu* logos = Section(top.get(), "Logos");
    // Made while no refresh handler was set: the section has nothing to fill it.
    menu.SetOnRefresh([this](TMenuItem sender) { refreshed.push_back(sender.Action()); });
    // The section stays empty, because setting the handler afterwards does not reach a section
    // made earlier.
    EXPECT_EQ(OpenAndRead(logos), QStringList{});
    EXPECT_TRUE(refreshed.empty());
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(quickClicks.empty());
    CloseMenu(top.get());
}

TEST_F(FavoritesMenuTest, AHintOfADashIsALineThatCannotBeClicked)
{
    WritePicture(dir / "a.txt", "A");
    WritePicture(dir / "b.txt", "-");
    WritePicture(dir / "c.txt", "C");
    WritePicture(dir / "d.txt", "");
    // An empty Hint gives an entry with an empty caption, not a line; only a dash Hint turns into
    // a line.
    EXPECT_EQ(OpenAndRead(top.get()), (QStringList{">> В Быстрое", "-", "A", "-", "C", ""}));
    const TMenuItem line = TMenuItem::Of(top.get()).Items(3);
    EXPECT_TRUE(line.Action()->isSeparator());
    // The line keeps the picture tag and the dash as its caption, so it can still be told apart
    // from the item's other separators.
    EXPECT_EQ(line.Tag(), 2);
    EXPECT_EQ(line.Caption(), "-");
}

TEST_F(FavoritesMenuTest, SeparatorsThatMeetShowAsOneLine)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> pictures; // file name, Hint
        bool marker;
        QStringList shown;
    };
    // Shown() leaves out the separators the menu hides, so each case checks the lines a user
    // actually sees.
    const QString quick = QStringLiteral(">> В Быстрое");
    const std::vector<Case> cases = {
        {"the marker below the special entry", {{"a.txt", "A"}}, true, {quick, "-", "A"}},
        {"the marker in an otherwise empty level", {}, true, {quick}},
        {"two dash Hints side by side",
         {{"a.txt", "A"}, {"b.txt", "-"}, {"c.txt", "-"}, {"d.txt", "D"}},
         false,
         {quick, "-", "A", "-", "D"}},
        {"a dash Hint first, under the top line", {{"b.txt", "-"}, {"c.txt", "C"}}, false, {quick, "-", "C"}},
        {"the marker and a dash Hint first", {{"b.txt", "-"}, {"c.txt", "C"}}, true, {quick, "-", "C"}},
        {"a dash Hint last", {{"a.txt", "A"}, {"z.txt", "-"}}, false, {quick, "-", "A"}},
        {"nothing but dash Hints", {{"a.txt", "-"}, {"b.txt", "-"}}, true, {quick}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one folder, so it is emptied before each one is written.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            std::filesystem::remove_all(entry.path());
        for (const auto& [name, hint] : c.pictures)
            WritePicture(dir / name, hint);
        // The marker is written as raw text with no content, not as a picture description.
        if (c.marker)
            WriteRawText(dir / "FFF--------FFF", "");
        EXPECT_EQ(OpenAndRead(top.get()), c.shown);
    }
}

TEST_F(FavoritesMenuTest, CaptionsAreTheHintsAsWrittenWithNoAcceleratorsAdded)
{
    WritePicture(dir / "a.txt", "Логотип «Старт»");
    WritePicture(dir / "b.txt", "Alpha Beta");
    OpenMenu(top.get());
    EXPECT_NE(Entry(top.get(), "Логотип «Старт»"), nullptr);
    EXPECT_NE(Entry(top.get(), "Alpha Beta"), nullptr);
    for (QAction* action : top->actions())
        EXPECT_FALSE(action->text().contains('&')) << action->text().toStdString();
    CloseMenu(top.get());
}

TEST_F(FavoritesMenuTest, ARemovedMenuItemIsForgotten)
{
    Folder("Logos");
    OpenMenu(top.get());
    QMenu* logos = Section(top.get(), "Logos");
    OpenMenu(logos);
    CloseMenu(logos);
    CloseMenu(top.get());
    // After the section opened, the refresh handler left the component pointing at it.
    EXPECT_EQ(menu.MenuItem().Action(), logos->menuAction());
    // Opening the level above again makes its sections afresh: the old one goes.
    menu.SetMenuItem(TMenuItem::Of(logos));
    menu.SetInitialDir(dir.Path());
    {
        // Rebuild the top level while the component still points at the old section.
        TFavoritesMenu other(nullptr);
        other.SetMenuItem(TMenuItem::Of(top.get()));
        other.SetInitialDir(dir.Path());
        // A second component rebuilds the top level, which replaces its sections and removes the
        // old one the first component still points at.
        other.RebuildMenu();
    }
    // The component notices that its item was removed and holds an empty item instead of a
    // dangling one.
    EXPECT_FALSE(menu.MenuItem());
    menu.RebuildMenu(); // no item: nothing happens
    EXPECT_FALSE(menu.MenuItem());
}

TEST_F(FavoritesMenuTest, RecursiveLinksOpenOneLevelAtATime)
{
    Folder("a");
    // Where links cannot be made, the test is skipped rather than failed.
    if (!MakeLink(dir / "a", dir / "a/again", true))
        GTEST_SKIP() << NoLinks;
    OpenMenu(top.get());
    QMenu* level = Section(top.get(), "a");
    // Each level is listed only when it opens, so a loop of links gives one new level per opening
    // and never an endless listing.
    for (int depth = 0; depth < 5; ++depth) {
        ASSERT_NE(level, nullptr) << depth;
        OpenMenu(level);
        EXPECT_EQ(Shown(level), (QStringList{">> В Быстрое", "-", "again"}));
        level = Section(level, "again");
    }
}

TEST(CatalogueImageList, HoldsFourDistinctSixteenPixelIcons)
{
    const QList<QIcon> icons = CatalogueImageList();
    // Image indices 0 to 3 used by the entries above refer to these four icons.
    ASSERT_EQ(icons.size(), 4);
    QList<QImage> images;
    for (const QIcon& icon : icons) {
        const QImage image = icon.pixmap(16, 16).toImage();
        EXPECT_EQ(image.size(), QSize(16, 16));
        // Each icon must differ from every one before it, so no two indices draw the same picture.
        EXPECT_FALSE(images.contains(image));
        images.append(image);
    }
}

TEST_F(FavoritesMenuTest, ASectionHoldingOnlyItsPlaceholderOpensUnderTheMouse)
{
    Folder("Logos");
    WritePicture(dir / "Logos/p.txt", "P");
    OpenMenu(top.get());
    QAction* logosEntry = Entry(top.get(), "Logos");
    const QPoint at = top->actionGeometry(logosEntry).center();
    QTest::mouseMove(top.get(), at);
    // A real click checks that a section still holding only its placeholder gets filled and opens
    // as a submenu under the mouse.
    QTest::mouseClick(top.get(), Qt::LeftButton, {}, at);
    QMenu* logos = logosEntry->menu<QMenu*>();
    // Submenus appear after an event-loop delay, so the test waits for visibility for up to 2000
    // ms instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logos->isVisible(); }, 2000));
    EXPECT_EQ(Shown(logos), (QStringList{">> В Быстрое", "-", "P"}));
    CloseMenu(logos);
    CloseMenu(top.get());
}
