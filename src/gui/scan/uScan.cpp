/*
 * Runs the scan settings dialog. Each show made by the program centres it and then loads the
 * settings file into both the controls and the main window's ScanSettings. Both buttons copy the
 * controls back into those settings, one also writing the file, and then accept. Every handler
 * goes through RunCommand, so a bad value or a file error becomes an error box.
 */
#include "gui/scan/uScan.h"

#include "gui/platform/FormFont.h"
#include "gui/platform/Services.h"
#include "gui/platform/WindowPlacement.h"
#include "scanner/ScanSettingsFile.h"
#include "ui_uScan.h"
#include "viewer/ViewState.h"

#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <array>

using namespace bitloom;

namespace {

// The core keeps its texts as UTF-8 std::string; these helpers name the conversion both ways.
QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

TForm5::TForm5(ScanSettings& settings, const ViewState& state, Services& services, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm5>()), settings_(settings), state_(state), errors_(services.errors)
{
    ui->setupUi(this);
    bitloom::UseFormFont(*this);
    setFixedSize(313, 252);
    ui->Panel1->setBackgroundRole(QPalette::Base);
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Run(&TForm5::Button1Click); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Run(&TForm5::Button2Click); });
}

TForm5::~TForm5() = default;

void TForm5::Run(void (TForm5::*handler)())
{
    RunCommand(errors_, [this, handler] { (this->*handler)(); });
}

// The array index is the method's number: MethodButton and CheckedMethod both index into it, so
// reordering it swaps methods.
std::array<QRadioButton*, 4> TForm5::MethodButtons() const
{
    return {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4};
}

std::filesystem::path TForm5::IniPath() const
{
    return ScanSettingsPath(state_.StartDir);
}

void TForm5::FormActivate()
{
    const ScanFileValues values = ReadScanFile(IniPath());
    ui->edStAddr->setText(FromUtf8(values.StartAddress));
    ui->edEnAddr->setText(FromUtf8(values.StopAddress));
    ui->edWidth->setText(FromUtf8(values.Width));
    // Bppc counts from 1 and the list from 0, so a value of 2 selects item 1; in 64 bits a value
    // of 0 becomes -1.
    ui->cbBpp->setCurrentIndex(ListItem(static_cast<std::int64_t>(values.Bppc) - 1, ui->cbBpp->count()));
    ui->cbDir->setCurrentIndex(ListItem(values.Direction, ui->cbDir->count()));
    ui->edSpeed->setText(QString::number(values.Speed));
    // The settings take the file's values as read, also those the controls
    // cannot show. A bad address ends the load here, before the radio buttons.
    TakeScanFileValues(settings_, values);
    // When no button matches, the radio buttons keep their earlier check.
    if (const std::optional<std::size_t> button = MethodButton(values.Method))
        MethodButtons()[*button]->setChecked(true);
}

void TForm5::CollectScanSettings()
{
    ScanDialogValues values;
    values.bppIndex = ui->cbBpp->currentIndex();
    values.speedText = ToUtf8(ui->edSpeed->text());
    values.startText = ToUtf8(ui->edStAddr->text());
    values.stopText = ToUtf8(ui->edEnAddr->text());
    const std::array<QRadioButton*, 4> buttons = MethodButtons();
    std::array<bool, 4> checked{};
    std::transform(buttons.begin(), buttons.end(), checked.begin(),
                   [](const QRadioButton* button) { return button->isChecked(); });
    values.method = CheckedMethod(checked);
    values.directionIndex = ui->cbDir->currentIndex();
    values.widthText = ToUtf8(ui->edWidth->text());
    // Qualified so that it calls the core function of that name rather than this member.
    bitloom::CollectScanSettings(settings_, values);
}

void TForm5::Button1Click()
{
    // If collecting throws, the error box appears before anything is written or accepted, so the
    // dialog stays open with the user's input.
    CollectScanSettings();
    WriteScanFile(IniPath(), settings_);
    accept();
}

void TForm5::Button2Click()
{
    CollectScanSettings();
    accept();
}

void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore by the window system, neither moves the dialog nor
    // reloads over the user's edits.
    if (event->spontaneous())
        return;
    bitloom::CentreOnScreen(*this);
    Run(&TForm5::FormActivate);
}

void TForm5::keyPressEvent(QKeyEvent* event)
{
    if (bitloom::HandleButtonsOnlyKey(*this, *event))
        return;
    QDialog::keyPressEvent(event);
}
