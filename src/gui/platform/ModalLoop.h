#pragma once

class QDialog;

namespace bitloom {

// Shows the dialog modally and waits in its own event loop until it is
// closed, as QDialog::exec does, with one difference: a close that arrives
// while the dialog is still being shown, before its loop runs, is held and
// given to the dialog as soon as the loop runs, instead of being lost.
int RunModal(QDialog& dialog);

} // namespace bitloom
