#pragma once

class QString;
class QTextEdit;

// What the information windows have in common.

// Fills a window's text box with its text, kept among the program's
// resources, on the orange of the picture margin.
void ShowInfoText(QTextEdit& box, const QString& resource);
