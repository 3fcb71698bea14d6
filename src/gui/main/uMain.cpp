/*
 * Drives the main window of the dump viewer. Opening a dump recovers and measures it, then resets
 * the offsets, sizes and colour mode and loads the window of bytes at the current offset. That
 * window is drawn as a preview in PaintBox1 and, three times larger, in Image1. All dump path,
 * size, offsets, sizes, colour mode and buffer live in the shared ViewState. The navigation
 * handlers change its offsets and reload the window. The first activation loads the scan settings
 * and applies the sizes from the edit boxes.
 */
#include "gui/main/uMain.h"

#include "gui/main/PreviewImage.h"
#include "gui/main/uAddr.h"
#include "gui/main/uMainGlyphs.h"
#include "gui/main/uMainInput.h"
#include "gui/platform/FormFont.h"
#include "gui/platform/LengthLimit.h"
#include "gui/platform/ModalLoop.h"
#include "gui/platform/PathText.h"
#include "platform/AddressFormat.h"
#include "platform/DumpJournal.h"
#include "platform/IntConv.h"
#include "platform/Messages.h"
#include "ui_uMain.h"
#include "viewer/FlashWindow.h"
#include "viewer/Geometry.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>

using namespace bitloom;

namespace {

const QString FileFilter = QStringLiteral("Binary full flash (*.bin);;Binary I-file (*.bif)");
const QString NoFileTitle = QStringLiteral("Bitloom v" BITLOOM_VERSION " - [no file]");

// On X11 a context menu opens on the right button's press. When that press
// follows the previous one within the double-click time, Qt sends its
// double-click to the menu that just opened, and QMenu takes it for a press at
// its own corner: it closes, or it keeps a half-made click that swallows the
// next choice. A pop-up has no use for double-clicks, so it ignores them.
class PopupMenu final : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

} // namespace

// The flags leave out a maximise button. With the central widget fixed at 724 by 563 and the
// layout's SetFixedSize constraint, the window cannot be resized.
TForm1::TForm1(Services& services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm1>()), services_(services), timer1_(this)
{
    ui->setupUi(this);
    UseFormFont(*this);
    setWindowTitle(NoFileTitle);
    setWindowIcon(ProgramIcon());
    centralWidget()->setFixedSize(724, 563);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Label2 shows the window's address in a bold monospaced font. Its translucent background lets
    // the group box beneath show through.
    QFont fixed(QStringLiteral("DejaVu Sans Mono"), 12);
    fixed.setStyleHint(QFont::Monospace);
    fixed.setBold(true);
    ui->Label2->setFont(fixed);
    ui->Label2->setAttribute(Qt::WA_TranslucentBackground);

    // Labels take the size of their text, as the layout places only their corner.
    for (QLabel* label :
         {ui->Label1, ui->Label8, ui->Label7, ui->Label6, ui->Label10, ui->Label9, ui->Label4, ui->Label11, ui->Label5})
        label->adjustSize();

    // Image1 shows the preview stretched by pixel replication, and RedrawPreview sizes it to three
    // times the preview.
    ui->Image1->SetStretch(true);
    ui->SpeedButton1->setIcon(ColourModeGlyph(1));
    ui->SpeedButton2->setIcon(ColourModeGlyph(2));
    ui->SpeedButton3->setIcon(ColourModeGlyph(3));
    ui->Image3->setPixmap(BentArrowPicture());
    for (QLineEdit* edit : {ui->Edit1, ui->Edit3, ui->Edit2})
        edit->setValidator(new LengthLimit(3, edit));

    // Each action and button is connected through Run, so its handler executes inside RunCommand
    // with the error service.
    Connect(ui->MenuItem2, &TForm1::N11Click);
    Connect(ui->N3, &TForm1::N3aClick);
    Connect(ui->N2, &TForm1::N2aClick);
    Connect(ui->MenuItem7, &TForm1::MenuItem7Click);
    Connect(ui->MenuItem238, &TForm1::N00000001Click);
    Connect(ui->MenuItem240, &TForm1::N13Click);
    Connect(ui->MenuItem245, &TForm1::N102Click);
    Connect(ui->N105, &TForm1::N105Click);
    Connect(ui->MenuItem246, &TForm1::About1Click);
    ConnectButton(ui->Button1, &TForm1::Button1Click);
    ConnectButton(ui->Button2, &TForm1::Button2Click);
    ConnectButton(ui->Button3, &TForm1::Button3Click);
    ConnectButton(ui->Button4, &TForm1::Button4Click);
    ConnectButton(ui->Button5, &TForm1::Button5Click);
    ConnectButton(ui->Button6, &TForm1::Button6Click);
    ConnectButton(ui->Button7, &TForm1::Button7Click);
    ConnectButton(ui->Button10, &TForm1::Button10Click);
    ConnectButton(ui->Button11, &TForm1::Button11Click);
    ConnectButton(ui->Button8, &TForm1::Button8Click);
    ConnectButton(ui->Button9, &TForm1::Button9Click);
    ConnectButton(ui->SpeedButton1, &TForm1::SpeedButton1Click);
    ConnectButton(ui->SpeedButton2, &TForm1::SpeedButton2Click);
    ConnectButton(ui->SpeedButton3, &TForm1::SpeedButton3Click);
    // While CheckBox1 is checked, Edit1Change copies the width into the picture width as the user
    // types.
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this] { Run(&TForm1::Edit1Change); });

    // These submenus stay disabled until a dump is opened. OpenFlash enables N8 and N13 but leaves
    // NLast as it is.
    for (QMenu* menu : {ui->N8, ui->NLast, ui->N13})
        menu->menuAction()->setEnabled(false);

    CreatePopupMenu();
    CreateFavoritesMenus();
    CreateExplorerEntry();
    timer1_.SetOnTimer([this] { Run(&TForm1::Timer1Timer); });
    input_ = new MainWindowInput(*this, services_.errors);

    // FormCreate sets colour mode 1 and step offset 0 before the first preview is drawn.
    FormCreate();
    RedrawPreview();
}

TForm1::~TForm1() = default;

// Every connected action, button, edit change and timer tick comes through here, and so does
// FormActivate.
void TForm1::Run(void (TForm1::*handler)())
{
    RunCommand(services_.errors, [this, handler] { (this->*handler)(); });
}

void TForm1::Connect(QAction* action, void (TForm1::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] { Run(handler); });
}

void TForm1::ConnectButton(QAbstractButton* button, void (TForm1::*handler)())
{
    connect(button, &QAbstractButton::clicked, this, [this, handler] { Run(handler); });
}

// The pop-up menu has a pause item that starts disabled, a start item, a separator and a settings
// item. It is attached to the preview only when a dump is opened.
void TForm1::CreatePopupMenu()
{
    popupMenu1_ = new PopupMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    n5aa_ = popupMenu1_->addAction(QStringLiteral("Пауза"));
    n5aa_->setObjectName(QStringLiteral("N5aa"));
    n5aa_->setEnabled(false);
    n6_ = popupMenu1_->addAction(QStringLiteral("Старт"));
    n6_->setObjectName(QStringLiteral("N6"));
    popupMenu1_->addSeparator()->setObjectName(QStringLiteral("N1"));
    n4_ = popupMenu1_->addAction(QStringLiteral("Настройки"));
    n4_->setObjectName(QStringLiteral("N4"));
    Connect(n5aa_, &TForm1::N5aaClick);
    Connect(n6_, &TForm1::N6Click);
    Connect(n4_, &TForm1::N4Click);
}

void TForm1::AttachPopupMenu()
{
    // The policy check lets this run at every opened dump while connecting each target only once.
    // Without it, each dump would add one more connection and open the menu once more per right
    // click.
    for (QWidget* target : {static_cast<QWidget*>(ui->Image1), static_cast<QWidget*>(ui->Panel2)}) {
        if (target->contextMenuPolicy() == Qt::CustomContextMenu)
            continue;
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this,
                [this, target](const QPoint& at) { popupMenu1_->popup(target->mapToGlobal(at)); });
    }
}

bool TForm1::event(QEvent* e)
{
    // Activation runs once, at the first display; dialogs and message boxes
    // hand the focus back without running it again.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        // The flag is set before FormActivate runs, so an activation that arises during it, such
        // as one from an error box, is not handled again.
        activated_ = true;
        // The base class handles the activation first, so FormActivate runs on an already active
        // window, and the input object is told only afterwards.
        const bool handled = QMainWindow::event(e);
        Run(&TForm1::FormActivate);
        input_->FirstActivationDone();
        return handled;
    }
    return QMainWindow::event(e);
}

// ---- Start and file access -------------------------------------------------

void TForm1::FormCreate()
{
    // The open dialog starts in the process's working folder.
    state_.ColorMode = 1;
    state_.StepOffset = 0;
    openDialogFolder_ = QDir::currentPath();
}

void TForm1::FormActivate()
{
    // StartDir is the working folder at first activation. After it come the scan settings, if a
    // loader was given, and the sizes from the edit boxes.
    state_.StartDir = std::filesystem::current_path();
    LoadScanSettings();
    ShowColorMode();
    ApplySizes();
}

void TForm1::LoadScanSettings()
{
    // The loader is optional; without one, the settings stay as they are.
    if (windows_.loadScanSettings)
        windows_.loadScanSettings();
}

void TForm1::UpdateTitle()
{
    // 24 bytes hold any 64-bit value in hex. %06llX pads to at least six digits, so a size of
    // 0x1234 shows as "size=001234h", next to the file name without its folder.
    char size[24];
    std::snprintf(size, sizeof size, "%06llX", static_cast<unsigned long long>(state_.FlashSize));
    setWindowTitle(QStringLiteral("Bitloom v" BITLOOM_VERSION " - [%1  size=%2h]")
                       .arg(QFileInfo(ToQString(state_.FlashPath)).fileName(), QString::fromLatin1(size)));
    // The title changes with the dump, and so does what the explorer shows.
    if (dumpChanged_)
        dumpChanged_();
}

void TForm1::N11Click()
{
    const auto chosen =
        services_.dialogs.OpenFileName(this, {QString(), openDialogFolder_, FileFilter, QStringLiteral("bin")});
    // A cancelled dialog leaves the open dump as it is.
    if (chosen)
        OpenFlash(*chosen);
}

void TForm1::OpenFlash(const QString& chosen)
{
    // The pop-up menu becomes available with the first dump.
    AttachPopupMenu();
    // The earlier dump stays the open one until the new one has opened.
    const std::filesystem::path path = ToPath(chosen);
    // FlashPath and FlashSize are not touched until recovery and measuring have both returned.
    RecoverFlash(path);
    const std::int64_t size = MeasureFlash(path);
    state_.FlashPath = path;
    state_.FlashSize = size;
    UpdateTitle();

    // Write, save-as and the two submenus become usable, along with the eight step buttons.
    for (QAction* action : {ui->N3, ui->N2, ui->N8->menuAction(), ui->N13->menuAction()})
        action->setEnabled(true);
    for (QWidget* button :
         {ui->Button10, ui->Button11, ui->Button2, ui->Button3, ui->Button4, ui->Button5, ui->Button6, ui->Button7})
        button->setEnabled(true);

    // Each new dump starts at base offset 0 with sizes 000 and colour mode 1. Setting Edit1 fires
    // Edit1Change, which may copy it into Edit3 before Edit3 is set anyway. The sizes are applied
    // before LoadWindow reads.
    state_.BaseOffset = 0;
    ClearHint();
    ui->Edit1->setText(QStringLiteral("000"));
    ui->Edit2->setText(QStringLiteral("000"));
    ui->Edit3->setText(QStringLiteral("000"));
    state_.ColorMode = 1;
    ShowColorMode();
    ApplySizes();
    state_.StepOffset = 0;
    LoadWindow(0);
}

void TForm1::LoadWindow(std::int32_t offset)
{
    CheckedWindowBytes(state_);
    // The address label changes first. The dump is then recovered before it is read, so an
    // interrupted save is undone before any bytes are taken from it. The preview is redrawn from
    // the new buffer.
    ui->Label2->setText(QString::fromStdString(FormatAddress(WindowAddress(state_, offset))));
    RecoverFlash(state_.FlashPath);
    ReadWindow(state_, offset);
    RedrawPreview();
}

QString TForm1::AddressText() const
{
    return ui->Label2->text();
}

void TForm1::RecoverFlash(const std::filesystem::path& path)
{
    // Only an undone interrupted save is reported; any other recovery result passes silently.
    if (RecoverDump(path) == Recovery::Undone)
        services_.errors.ShowError(QString::fromStdString(WithFullStop(std::string(msg::InterruptedSaveUndone))));
}

void TForm1::N3aClick()
{
    // Recovery runs before writing, so the window goes into a dump whose interrupted save has
    // already been undone.
    RecoverFlash(state_.FlashPath);
    WriteWindow(state_);
}

void TForm1::N2aClick()
{
    const auto chosen =
        services_.dialogs.SaveFileName(this, {QString(), QDir::currentPath(), FileFilter, QStringLiteral("bin")});
    // A cancelled dialog saves nothing.
    if (!chosen)
        return;
    RecoverFlash(state_.FlashPath);
    SaveWindowAs(state_, ToPath(*chosen));
    // The title is rebuilt from FlashPath and FlashSize, and that also tells dumpChanged_, when
    // set.
    UpdateTitle();
}

// ---- Geometry and drawing --------------------------------------------------

void TForm1::Button1Click()
{
    ApplySizes();
}

void TForm1::ApplySizes()
{
    // The three texts reach ApplySizesTo in the order width, picture width, height, which is
    // Edit1, Edit3, Edit2.
    const std::string width = ui->Edit1->text().toStdString();
    const std::string pictureWidth = ui->Edit3->text().toStdString();
    const std::string height = ui->Edit2->text().toStdString();
    ApplySizesTo(state_, {width, pictureWidth, height});
    // Negative sizes in the state are clamped to 0 so that resize always gets a valid size.
    ui->Image2->resize(std::max(0, state_.RowBits), std::max(0, state_.RowCount));
    RedrawPreview();
}

void TForm1::RedrawPreview()
{
    // The preview's background is the window's button colour, turned into the 0x00BBGGRR form the
    // decoder uses.
    const ColourValue background = FromQRgb(palette().color(QPalette::Button).rgb());
    const QImage image = PreviewImage(
        {state_.ColorMode, state_.RowBits, state_.PictureBits, state_.RowCount, state_.WindowBuffer}, background);
    ui->PaintBox1->SetPicture(image);
    ui->Image1->SetPicture(image);
    // Three times the preview each way makes ImageView enlarge by a whole factor of 3 and take its
    // fastest path; a 128-pixel-wide preview becomes 384.
    ui->Image1->resize(3 * PreviewWidth, 3 * PreviewHeight);
}

// ---- Navigation ------------------------------------------------------------

void TForm1::ShowColorMode()
{
    // One speed button is checked for modes 1 to 3, and any other mode checks none.
    ui->SpeedButton1->setChecked(state_.ColorMode == 1);
    ui->SpeedButton2->setChecked(state_.ColorMode == 2);
    ui->SpeedButton3->setChecked(state_.ColorMode == 3);
}

void TForm1::SyncPictureWidth()
{
    // Comparing the texts first spares a reapply and redraw at every step when the picture width
    // already matches.
    if (ui->CheckBox1->isChecked() && ui->Edit3->text() != ui->Edit1->text()) {
        ui->Edit3->setText(ui->Edit1->text());
        ApplySizes();
    }
}

void TForm1::ClearHint()
{
    // Clearing the empty label would still repaint it, and the group box
    // beneath it, at every step of a scan.
    if (!ui->Panel4->text().isEmpty())
        ui->Panel4->clear();
}

void TForm1::StepBy(bitloom::Step step)
{
    ClearHint();
    // The step for the chosen kind is added to the running offset through Wrap32, and the window
    // at the new offset is loaded. After that, the picture width follows the width if CheckBox1 is
    // checked.
    state_.StepOffset = Wrap32(state_.StepOffset + StepAmount(state_, step));
    LoadWindow(state_.StepOffset);
    SyncPictureWidth();
}

// Each step button moves by one Step kind: a pair of pictures, a picture, a row or a byte, forward
// or backward.
void TForm1::Button11Click()
{
    StepBy(Step::PicturePairForward);
}
void TForm1::Button10Click()
{
    StepBy(Step::PicturePairBackward);
}
void TForm1::Button3Click()
{
    StepBy(Step::PictureForward);
}
void TForm1::Button2Click()
{
    StepBy(Step::PictureBackward);
}
void TForm1::Button5Click()
{
    StepBy(Step::RowForward);
}
void TForm1::Button4Click()
{
    StepBy(Step::RowBackward);
}
void TForm1::Button7Click()
{
    StepBy(Step::ByteForward);
}
void TForm1::Button6Click()
{
    StepBy(Step::ByteBackward);
}

void TForm1::N00000001Click()
{
    ClearHint();
    // This goes back to the start by setting BaseOffset from the text "000000" and the step offset
    // to 0, then reloading the window.
    state_.BaseOffset = StrToInt("000000");
    state_.StepOffset = 0;
    LoadWindow(0);
    SyncPictureWidth();
}

void TForm1::N13Click()
{
    ClearHint();
    TForm2& dialog = *windows_.addr;
    // The dialog reports acceptance only through its caption, so the caption is reset before each
    // showing and compared afterwards. An empty entry starts as 000000.
    dialog.setWindowTitle(TForm2::RequestCaption);
    if (dialog.EntryText().isEmpty())
        dialog.SetEntryText(QStringLiteral("000000"));
    ShowModal(&dialog);
    // Only after an accepted entry, which TForm2 has already written into BaseOffset, does the
    // step offset reset and the window reload.
    if (dialog.windowTitle() == TForm2::AcceptedCaption) {
        state_.StepOffset = 0;
        LoadWindow(0);
        SyncPictureWidth();
    }
}

void TForm1::SetColorMode(std::int32_t mode)
{
    // Changing the mode reapplies the sizes, and that redraws the preview in the new mode.
    state_.ColorMode = mode;
    ShowColorMode();
    ApplySizes();
}

void TForm1::SpeedButton1Click()
{
    SetColorMode(1);
}
void TForm1::SpeedButton2Click()
{
    SetColorMode(2);
}
void TForm1::SpeedButton3Click()
{
    SetColorMode(3);
}

void TForm1::Edit1Change()
{
    // Only the text is copied here. The sizes take effect at the next ApplySizes, such as from
    // Button1 or a colour mode change.
    if (ui->CheckBox1->isChecked())
        ui->Edit3->setText(ui->Edit1->text());
}

void TForm1::ShowModal(QDialog* dialog)
{
    // A window that was not supplied is skipped, so its menu item does nothing.
    if (dialog != nullptr)
        bitloom::RunModal(*dialog);
}

void TForm1::N102Click()
{
    ShowModal(windows_.history);
}
void TForm1::N105Click()
{
    ShowModal(windows_.help);
}
void TForm1::About1Click()
{
    ShowModal(windows_.about);
}

void TForm1::MenuItem7Click()
{
    close();
}

void TForm1::OpenWhenActivated(const QString& path)
{
    // The path goes to the input object, which the event handler tells when the first activation
    // is done.
    input_->OpenWhenActivated(path);
}
