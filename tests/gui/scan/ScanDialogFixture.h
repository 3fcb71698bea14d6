#pragma once

#include "gui/main/MainWindowFixture.h"
#include "gui/scan/uScan.h"
#include "ui_uScan.h"

#include <QTimer>

#include <functional>
#include <string>

// The whole program with the scan settings dialog at hand. The dialog is
// opened as the user opens it, through "Настройки", and is modal: the checks
// run inside its event loop.
class ScanTest : public MainWindowTest {
protected:
    TForm5& dialog() { return program->Form5(); }
    Ui::TForm5& dlg() { return program->Form5().Form(); }
    std::filesystem::path IniPath() { return dir / "FFscan.ini"; }

    // Triggers "Настройки" and runs inside while the dialog waits; a dialog
    // that inside left open is closed by its close box.
    void WithDialog(const std::function<void()>& inside)
    {
        bool ran = false;
        QTimer::singleShot(0, &dialog(), [&] {
            EXPECT_TRUE(dialog().isVisible());
            inside();
            ran = true;
            if (dialog().isVisible())
                dialog().close();
        });
        n4().trigger();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dialog().isVisible());
    }

    void WriteIni(const std::string& text) { WriteRawText(IniPath(), text); }
    std::string IniText() { return FileText(IniPath()); }

    // Ends this run of the program and starts it again in the same folder,
    // for what the main window does at its first activation.
    void Restart()
    {
        program.reset();
        program = std::make_unique<Program>(rec.services);
        program->ShowMainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
    }
};

inline auto Fields(const bitloom::ScanSettings& s)
{
    return std::tie(s.ScanStart, s.ScanStop, s.ScanWidthText, s.ScanColorMode, s.ScanDirection, s.ScanInterval,
                    s.ScanMethod);
}
