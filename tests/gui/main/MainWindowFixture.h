#pragma once

#include "app/Program.h"
#include "gui/catalogue/FavoritesMenu.h"
#include "gui/main/uMain.h"
#include "gui/main/uMainInput.h"
#include "gui/platform/PathText.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui_uMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

// The whole program on the offscreen platform, started in a fresh folder, as a
// user would find it after start-up: the main window shown and activated.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : savedDir_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir.Path());
        program = std::make_unique<Program>(rec.services);
        program->ShowMainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
    }
    ~MainWindowTest() override
    {
        program.reset();
        std::filesystem::current_path(savedDir_);
    }

    TForm1& form() { return program->Form1(); }
    Ui::TForm1& ui() { return *form().ui; }
    bitloom::ViewState& state() { return form().state_; }
    bitloom::ScanSettings& scan() { return form().scan_; }
    bitloom::Timer& timer1() { return form().timer1_; }
    QMenu& popupMenu1() { return *form().popupMenu1_; }
    QAction& n5aa() { return *form().n5aa_; }
    QAction& n6() { return *form().n6_; }
    QAction& n4() { return *form().n4_; }
    TFavoritesMenu& favoritesMenu2() { return *form().favoritesMenu2_; }
    MainWindowInput& input() { return *form().input_; }

    // Takes a picture of the catalogue as a click on its menu entry does.
    void ChoosePicture(const std::filesystem::path& file) { form().FavoritesMenu1UrlClick(TMenuItem(), file); }

    // Opens path through "Выбрать файл с fullFlash" with the dialog answering path.
    void OpenDump(const std::filesystem::path& path)
    {
        rec.fileAnswers.push_back(bitloom::ToQString(path));
        ui().MenuItem2->trigger();
    }

    void SetSizes(const QString& width, const QString& pictureWidth, const QString& height)
    {
        ui().Edit1->setText(width);
        ui().Edit3->setText(pictureWidth);
        ui().Edit2->setText(height);
    }

    // Clicks the menu's title in the menu bar, as the user opens it.
    void OpenFromMenuBar(QMenu* menu)
    {
        QMenuBar* bar = ui().MainMenu3;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        QApplication::processEvents();
    }

    // Replaces a box's text key by key, as the user types it, any letters included.
    static void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    QRgb PreviewPixel(int x, int y) { return ui().PaintBox1->Picture().pixel(x, y); }

    TempDir dir;
    RecordingServices rec;
    std::unique_ptr<Program> program;

private:
    std::filesystem::path savedDir_;
};
