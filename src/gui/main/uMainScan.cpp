#include "gui/main/uMain.h"

#include "scanner/ScanRun.h"
#include "ui_uMain.h"

#include <QAction>

// The scan run: the main window's pop-up menu and timer. A run has no state
// of its own; it is whether Timer1 runs and whether "Пауза" is offered.

using namespace bitloom;

namespace {

const QString PauseCaption = QStringLiteral("Пауза");
const QString ContinueCaption = QStringLiteral("Дальше");
const QString StartCaption = QStringLiteral("Старт");
const QString StopCaption = QStringLiteral("Стоп");

} // namespace

void TForm1::StopRun()
{
    n5aa_->setText(PauseCaption);
    n5aa_->setEnabled(false);
    n6_->setText(StartCaption);
    timer1_.SetEnabled(false);
}

void TForm1::StartRun()
{
    n5aa_->setEnabled(true);
    n5aa_->setText(PauseCaption);
    n6_->setText(StopCaption);
    if (const auto base = ScanStartOffset(scan_))
        state_.BaseOffset = *base;
    state_.StepOffset = 0;
    // Setting the same text again would not signal a change; the picture
    // width follows the run's width either way.
    const QString width = QString::fromStdString(scan_.ScanWidthText);
    if (ui->Edit1->text() == width)
        Edit1Change();
    else
        ui->Edit1->setText(width);
    ui->Edit2->setText(QStringLiteral("185"));
    ApplySizes();
    state_.ColorMode = scan_.ScanColorMode;
    ShowColorMode();
    ApplySizes();
    LoadWindow(0);
    timer1_.SetInterval(scan_.ScanInterval);
    timer1_.SetEnabled(true);
}

void TForm1::N6Click()
{
    if (timer1_.Enabled() || n5aa_->isEnabled())
        StopRun();
    else
        StartRun();
}

void TForm1::N5aaClick()
{
    if (timer1_.Enabled()) {
        n5aa_->setText(ContinueCaption);
        timer1_.SetEnabled(false);
    } else {
        n5aa_->setText(PauseCaption);
        timer1_.SetEnabled(true);
    }
}

void TForm1::N4Click()
{
    ShowModal(windows_.scan);
}

void TForm1::Timer1Timer()
{
    try {
        if (ScanMayContinue()) {
            if (const std::optional<Step> step = ScanStepFor(scan_.ScanDirection, scan_.ScanMethod))
                StepBy(*step);
        } else {
            N6Click();
        }
    } catch (...) {
        // A failed step would fail again at every tick, each time with its own
        // error box: the run ends here and the error is shown once.
        StopRun();
        throw;
    }
}

bool TForm1::ScanMayContinue() const
{
    const std::int32_t scanAddress = ScanAddressFromLabel(ui->Label2->text().toStdString());
    return bitloom::ScanMayContinue(scanAddress, scan_);
}
