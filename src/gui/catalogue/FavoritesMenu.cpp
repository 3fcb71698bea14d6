#include "gui/catalogue/FavoritesMenu.h"

#include "catalogue/CatalogueLevel.h"

#include <cstdint>
#include <optional>

using bitloom::LevelEntry;

namespace {

// Kinds of entry, kept in the entry's tag.
constexpr int KindSpecial = 0;
constexpr int KindFolder = 1;
constexpr int KindPicture = 2;

const QString Placeholder = QStringLiteral("-");

// The entries of one rebuild, other than sections, belong to one holder
// object, so that a level of thousands goes at once when it is rebuilt: an
// object removed by itself would search its parent's list of children. The
// holder keeps the digest of the folder the entries were built from.
class LevelHolder final : public QObject {
public:
    LevelHolder(QMenu* menu, std::optional<std::uint64_t> digest, std::uint64_t settings)
        : QObject(menu), digest_(digest), settings_(settings)
    {
        setObjectName(Name);
    }
    // Whether the entries were made with the images and handlers given now.
    bool MadeWith(std::uint64_t settings) const { return settings == settings_; }
    std::optional<std::uint64_t> Digest() const { return digest_; }
    void SetDigest(std::optional<std::uint64_t> digest) { digest_ = digest; }

    static constexpr QLatin1String Name{"FavoritesMenuLevel"};

private:
    std::optional<std::uint64_t> digest_;
    std::uint64_t settings_;
};

bool IsLevelHolderOf(const QObject* holder, const QMenu* menu)
{
    return holder != nullptr && holder->parent() == menu && holder->objectName() == LevelHolder::Name;
}

// The holder of the entries the menu shows now, if any.
LevelHolder* HolderIn(const QMenu* menu)
{
    for (QObject* child : menu->children())
        if (IsLevelHolderOf(child, menu))
            return static_cast<LevelHolder*>(child);
    return nullptr;
}

// The image and the kind each role of entry is made with.
int ImageOf(LevelEntry::Role role)
{
    switch (role) {
    case LevelEntry::Role::Quick: return TFavoritesMenu::ImageQuick;
    case LevelEntry::Role::Edit: return TFavoritesMenu::ImageAdd;
    case LevelEntry::Role::Folder: return TFavoritesMenu::ImageFolder;
    case LevelEntry::Role::Separator:
    case LevelEntry::Role::Picture: break;
    }
    return TFavoritesMenu::ImageUrl;
}

int KindOf(LevelEntry::Role role)
{
    switch (role) {
    case LevelEntry::Role::Folder: return KindFolder;
    case LevelEntry::Role::Picture: return KindPicture;
    case LevelEntry::Role::Quick:
    case LevelEntry::Role::Edit:
    case LevelEntry::Role::Separator: break;
    }
    return KindSpecial;
}

// Whether the entries on show stand one by one for those of the level: the
// same kinds of entry for the same paths, in the same places. Then only the
// pictures' captions may differ.
bool SameShape(const QList<QAction*>& shown, const std::vector<LevelEntry>& level)
{
    if (shown.size() != static_cast<qsizetype>(level.size()))
        return false;
    for (std::size_t i = 0; i < level.size(); ++i) {
        const TMenuItem item(shown[static_cast<qsizetype>(i)]);
        const LevelEntry& entry = level[i];
        if (item.Tag() != KindOf(entry.role) || item.Hint() != entry.path)
            return false;
        if (entry.role != LevelEntry::Role::Picture &&
            (item.ImageIndex() != ImageOf(entry.role) ||
             item.Action()->isSeparator() != (entry.role == LevelEntry::Role::Separator)))
            return false;
    }
    return true;
}

// Takes the entries out of the menu for good, sections with their sub-menus.
void RemoveEntries(QMenu* menu, const QList<QAction*>& entries)
{
    QList<QObject*> holders;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        QAction* entry = entries[i];
        if (QMenu* sub = entry->menu<QMenu*>(); sub != nullptr && sub->parent() == menu) {
            delete sub; // its menuAction() goes with it
        } else if (IsLevelHolderOf(entry->parent(), menu)) {
            if (!holders.contains(entry->parent()))
                holders.append(entry->parent());
        } else if (entry->parent() == menu) {
            delete entry;
        } else {
            menu->removeAction(entry);
        }
    }
    qDeleteAll(holders);
}

} // namespace

TFavoritesMenu::TFavoritesMenu(QObject* owner)
    : QObject(owner), collation_(bitloom::Collation::ForUserLocale()), levels_(collation_)
{
}

void TFavoritesMenu::SetMenuItem(TMenuItem item)
{
    disconnect(menuItemWatch_);
    menuItem_ = item;
    if (QAction* action = item.Action())
        menuItemWatch_ = connect(action, &QObject::destroyed, this,
                                 [this](QObject* gone) { Notification(gone, TOperation::opRemove); });
}

void TFavoritesMenu::Notification(QObject* component, TOperation operation)
{
    if (operation == TOperation::opRemove && component == menuItem_.Action()) {
        disconnect(menuItemWatch_);
        menuItem_ = TMenuItem();
    }
}

void TFavoritesMenu::RebuildMenu()
{
    QMenu* menu = menuItem_.SubMenu();
    if (menu == nullptr || menu->actions().isEmpty())
        return; // nothing to keep the entries in: never asked for by the program
    // A folder as it was when the entries on show were made, with the same
    // images and handlers, needs them made no more.
    LevelHolder* shown = HolderIn(menu);
    if (shown != nullptr && !shown->MadeWith(settings_))
        shown = nullptr;
    const std::optional<std::uint64_t> shownDigest = shown != nullptr ? shown->Digest() : std::nullopt;
    bitloom::LevelCache::Level level = levels_.Build(initialDir_, simple_, shownDigest);
    if (level.digest && level.digest == shownDigest)
        return;

    QList<QAction*> old = menu->actions();
    QAction* placeholder = old.takeLast();
    // A Hint changed in a level of thousands: those entries are given their
    // new captions, and nothing else is made again.
    if (shown != nullptr && !level.entries.empty() && SameShape(old, level.entries)) {
        for (std::size_t i = 0; i < level.entries.size(); ++i) {
            const LevelEntry& entry = level.entries[i];
            TMenuItem item(old[static_cast<qsizetype>(i)]);
            const QString caption = QString::fromStdString(entry.caption);
            if (entry.role == LevelEntry::Role::Picture && item.Caption() != caption)
                item.Set(caption, entry.path, KindOf(entry.role), ImageOf(entry.role), Image(ImageOf(entry.role)));
        }
        shown->SetDigest(level.digest);
        return;
    }
    RemoveEntries(menu, old);
    if (level.entries.empty())
        return;
    auto* holder = new LevelHolder(menu, level.digest, settings_);
    QList<QAction*> made;
    made.reserve(static_cast<qsizetype>(level.entries.size()));
    for (const LevelEntry& entry : level.entries)
        made.append(MakeEntry(menu, holder, entry));
    menu->insertActions(placeholder, made);
}

QIcon TFavoritesMenu::Image(int index) const
{
    return index >= 0 && index < images_.size() ? images_[index] : QIcon();
}

QAction* TFavoritesMenu::MakeAction(QObject* owner, const QString& caption, const std::filesystem::path& path, int tag,
                                    int image)
{
    auto* action = new QAction(owner);
    TMenuItem(action).Set(caption, path, tag, image, Image(image));
    return action;
}

QAction* TFavoritesMenu::MakeEntry(QMenu* menu, QObject* holder, const LevelEntry& entry)
{
    const QString caption = QString::fromStdString(entry.caption);
    const int kind = KindOf(entry.role);
    const int image = ImageOf(entry.role);
    switch (entry.role) {
    case LevelEntry::Role::Quick:
    case LevelEntry::Role::Edit: {
        QAction* action = MakeAction(holder, caption, entry.path, kind, image);
        connect(action, &QAction::triggered, this, [this, action] { RaiseUrlClickQuick(action); });
        return action;
    }
    case LevelEntry::Role::Separator: return MakeAction(holder, Placeholder, {}, kind, image);
    case LevelEntry::Role::Folder: {
        auto* sub = new QMenu(menu);
        TMenuItem::Of(sub).Set(caption, entry.path, kind, image, Image(image));
        sub->addAction(MakeAction(sub, Placeholder, {}, KindSpecial, ImageUrl));
        // The handler is the one set now; a section made without one stays as it is.
        if (onRefresh_)
            connect(sub, &QMenu::aboutToShow, this, [handler = onRefresh_, sub] { handler(TMenuItem::Of(sub)); });
        return sub->menuAction();
    }
    case LevelEntry::Role::Picture: {
        QAction* action = MakeAction(holder, caption, entry.path, kind, image);
        connect(action, &QAction::triggered, this, [this, action] { RaiseUrlClick(action); });
        return action;
    }
    }
    return nullptr;
}

void TFavoritesMenu::RaiseUrlClick(QAction* entry)
{
    if (onUrlClick_)
        onUrlClick_(TMenuItem(entry), TMenuItem(entry).Hint());
}

void TFavoritesMenu::RaiseUrlClickQuick(QAction* entry)
{
    if (onUrlClickQuick_)
        onUrlClickQuick_(TMenuItem(entry), TMenuItem(entry).Hint());
}
