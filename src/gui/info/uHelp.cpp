/*
 * Builds the help note as a fixed-size tool window in the form font. Its text box is filled from
 * the help resource when it is first shown.
 */
#include "gui/info/uHelp.h"

#include "gui/info/InfoWindow.h"
#include "gui/platform/FormFont.h"
#include "ui_uHelp.h"

TfHelp::TfHelp(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfHelp>())
{
    ui->setupUi(this);
    bitloom::UseFormFont(*this);
    setFixedSize(441, 249);
    ShowInfoText(*ui->RichEdit1, QStringLiteral(":/info/help.txt"));
}

TfHelp::~TfHelp() = default;
