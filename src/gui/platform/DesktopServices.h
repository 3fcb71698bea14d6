/*
 * Binds each abstract service of Services.h to a desktop implementation: Qt message boxes for
 * errors and Yes/No questions, Qt's file dialogs, and the system's URL opener.
 */
#pragma once

#include "gui/platform/Services.h"

namespace bitloom {

// The real desktop behind the seams of Services.

class MessageBoxErrorReporter final : public ErrorReporter {
public:
    void ShowError(const QString& text) override;
};

class QtFileDialogs final : public FileDialogs {
public:
    // Both return nothing when the dialog is cancelled or no file was picked.
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) override;
};

class DesktopUrlLauncher final : public UrlLauncher {
public:
    void Open(const QString& address) override;
};

class MessageBoxConfirmer final : public Confirmer {
public:
    bool Confirm(const QString& text) override;
};

} // namespace bitloom
