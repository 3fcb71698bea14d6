// What the main window offers the dump explorer: its menu entry and key, the
// dump on show, and the pictures the explorer hands over.

#include "gui/catalogue/MenuItem.h"
#include "gui/main/uMain.h"
#include "ui_uMain.h"
#include "viewer/Geometry.h"

#include <QMenuBar>
#include <QShortcut>

using namespace bitloom;

void TForm1::CreateExplorerEntry()
{
    // Last in the menu bar, so that every entry before it keeps its place.
    QAction* entry = ui->MainMenu3->addAction(QStringLiteral("Обзор дампа"));
    entry->setObjectName(QStringLiteral("NExplorer"));
    entry->setToolTip(QStringLiteral("Обзор дампа (F3)"));
    // F3 means nothing to the main window's boxes, unlike the letters and the
    // arrows they take, so it works wherever the focus is.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F3), this);
    key->setObjectName(QStringLiteral("ExplorerKey"));
    key->setContext(Qt::WindowShortcut);
    auto show = [this] {
        if (showExplorer_)
            showExplorer_();
    };
    connect(entry, &QAction::triggered, this, show);
    connect(key, &QShortcut::activated, this, show);
}

TForm1::DumpOnShow TForm1::ForExplorer() const
{
    DumpOnShow view;
    view.dump = state_.FlashPath;
    // The address the label shows, as an unsigned 32-bit number: the main
    // window's addresses wrap there.
    view.offset = static_cast<std::uint32_t>(WindowAddress(state_, state_.StepOffset));
    if (ui->NLast->menuAction()->isEnabled())
        view.quickFolder = TMenuItem::Of(ui->NLast).Hint();
    return view;
}

void TForm1::SetExplorer(std::function<void()> show, std::function<void()> dumpChanged)
{
    showExplorer_ = std::move(show);
    dumpChanged_ = std::move(dumpChanged);
}

void TForm1::ShowHandedPicture(const HandedPicture& picture)
{
    // The steps a user takes: the sizes typed, a colour button pressed (which
    // applies the sizes), the address chosen, as a catalogue entry does.
    ClearHint();
    state_.BaseOffset = picture.offset;
    ui->Edit1->setText(QString::number(picture.width)); // Edit1Change may copy it into Edit3 ...
    ui->Edit2->setText(QString::number(picture.height));
    ui->Edit3->setText(QString::number(picture.pictureWidth)); // ... which the picture's own width replaces
    SetColorMode(picture.colorMode);
    state_.StepOffset = 0;
    LoadWindow(0);
    SyncPictureWidth();
}
