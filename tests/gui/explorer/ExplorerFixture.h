#pragma once

#include "gui/explorer/ExplorerCanvas.h"
#include "gui/explorer/ExplorerStrip.h"
#include "gui/explorer/ExplorerWorker.h"
#include "gui/explorer/uExplorer.h"
#include "gui/main/MainWindowFixture.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

// The whole program with the explorer reachable: its parts as a user's hands
// and eyes reach them.
class ExplorerTest : public MainWindowTest {
protected:
    TfExplorer& explorer() { return program->FExplorer(); }
    const bitloom::ExplorerView& view() { return explorer().view_; }
    bitloom::ExplorerCanvas& canvas() { return *explorer().canvas_; }
    bitloom::ExplorerStrip& strip() { return *explorer().strip_; }
    bitloom::ExplorerWorker& worker() { return *explorer().worker_; }
    QListWidget& candidates() { return *explorer().candidatesList_; }
    QLabel& candidatesHeading() { return *explorer().candidatesLabel_; }
    QListWidget& widths() { return *explorer().widths_; }
    QPushButton& handOver() { return *explorer().handOver_; }
    QPushButton& openDump() { return *explorer().openDump_; }
    QPushButton& whichWidth() { return *explorer().whichWidth_; }
    QAction& addToQuick() { return *explorer().addToQuick_; }
    QAction& addToChosen() { return *explorer().addToChosen_; }
    QPushButton& addToCatalogue() { return *explorer().addToCatalogue_; }
    QLineEdit& bookmarkName() { return *explorer().bookmarkName_; }
    QPushButton& addBookmark() { return *explorer().addBookmark_; }
    QMenu& bookmarksMenu() { return *explorer().bookmarksMenu_; }
    QLineEdit& offsetBox() { return *explorer().offset_; }
    QSpinBox& widthBox() { return *explorer().width_; }
    QLabel& status() { return *explorer().status_; }
    QLabel& message() { return *explorer().message_; }
    QLabel& help() { return *explorer().help_; }
    std::int64_t dumpSize() { return explorer().DumpSize(); }
    std::int32_t screenRows() { return explorer().ScreenRows(); }
    void checkDump() { explorer().CheckDump(); }
    void setView(const bitloom::ExplorerView& v) { explorer().SetView(v); }

    // Opens the explorer from the main window's menu bar entry, as a user does.
    void OpenExplorer()
    {
        QAction* entry = form().findChild<QAction*>(QStringLiteral("NExplorer"));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        ASSERT_TRUE(explorer().isVisible());
        QApplication::processEvents();
    }

    // Waits, answering events, until condition holds or the time is up.
    static bool Until(const std::function<bool()>& condition, int milliseconds = 20000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!condition() && !deadline.hasExpired())
            QTest::qWait(5);
        return condition();
    }

    // A key pressed in the explorer as the keyboard sends it.
    void Key(const QKeySequence& key)
    {
        QApplication::processEvents();
        const QKeyCombination combination = key[0];
        QTest::keyClick(&canvas(), combination.key(), combination.keyboardModifiers());
    }

    // The canvas pixel (at zoom 1) the explorer shows at column, row.
    QRgb CanvasPixel(int column, int row) { return canvas().Picture().pixel(column, row); }
};
