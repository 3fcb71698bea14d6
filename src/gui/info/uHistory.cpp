/*
 * Builds the change history as a fixed-size tool window in the form font. Its text box loads the
 * history resource when it is first shown.
 */
#include "gui/info/uHistory.h"

#include "gui/info/InfoWindow.h"
#include "gui/platform/FormFont.h"
#include "ui_uHistory.h"

TForm3::TForm3(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm3>())
{
    ui->setupUi(this);
    bitloom::UseFormFont(*this);
    setFixedSize(370, 250);
    ShowInfoText(*ui->RichEdit1, QStringLiteral(":/info/history.txt"));
}

TForm3::~TForm3() = default;
