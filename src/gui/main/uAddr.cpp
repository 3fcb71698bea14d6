/*
 * Runs the address dialog. The edit box's text goes through HexToDecText, and any answer other
 * than "error" is written into BaseOffset while the caption switches to AcceptedCaption. The
 * caller reads that caption once the modal loop ends. Both buttons close the dialog with reject(),
 * so the result code says nothing, and only the caption reports acceptance. In the edit box,
 * Return and Enter act as the first button and Escape as the second.
 */
#include "gui/main/uAddr.h"

#include "gui/platform/FormFont.h"
#include "ui_uAddr.h"
#include "viewer/HexToDec.h"
#include "viewer/ViewState.h"

#include <QKeyEvent>

#include <charconv>

TForm2::TForm2(bitloom::ViewState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TForm2>()),
      state_(state)
{
    ui->setupUi(this);
    bitloom::UseFormFont(*this);
    setFixedSize(153, 66);
    move(244, 131);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    ui->Edit1->installEventFilter(this);
}

TForm2::~TForm2() = default;

QString TForm2::EntryText() const
{
    return ui->Edit1->text();
}

void TForm2::SetEntryText(const QString& text)
{
    ui->Edit1->setText(text);
}

void TForm2::Button1Click()
{
    const std::string answer = bitloom::HexToDecText(ui->Edit1->text().toStdString());
    // BaseOffset is written only while the caption still asks for an address, and the caller sets
    // RequestCaption before each showing.
    if (answer != "error" && windowTitle() == RequestCaption) {
        setWindowTitle(AcceptedCaption);
        // The answer is a 32-bit decimal number; reading it cannot fail.
        std::from_chars(answer.data(), answer.data() + answer.size(), state_.BaseOffset);
    }
    reject();
}

void TForm2::Button2Click()
{
    reject();
}

void TForm2::FormActivate()
{
    ui->Edit1->setFocus();
    ui->Button1->setDefault(true);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog moves back to the same place at every showing, then takes the focus into the edit
    // box and makes the first button the default.
    move(244, 131);
    FormActivate();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Button1Click();
            // Returning true keeps the key from the edit box and from the dialog, so Return does
            // not also press the default button.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Button2Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels only from the edit box; on a button it does nothing.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
