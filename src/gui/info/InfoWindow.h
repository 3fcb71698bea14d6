#pragma once

class QString;
class QTextEdit;

// What the information windows have in common.

// Fills a window's text box with its text, kept among the program's
// resources, on the orange of the picture margin. The text arrives when the
// box is first shown.
void ShowInfoText(QTextEdit& box, const QString& resource);
