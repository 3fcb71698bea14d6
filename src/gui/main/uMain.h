#pragma once

#include "gui/platform/Services.h"
#include "gui/platform/Timer.h"
#include "scanner/ScanSettings.h"
#include "viewer/Decoder.h"
#include "viewer/Geometry.h"
#include "viewer/ViewState.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>

class QMenu;
class QAction;
class QDialog;
class TForm2;
class TfChange2;
class TFavoritesMenu;
class MainWindowInput;
class TMenuItem;

namespace Ui {
class TForm1;
}

// The main window: owner of the viewing state and the scan settings, and of
// every command that moves, draws, copies or saves the picture.
class TForm1 final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    // The other windows, created after this one and handed over by the program.
    // The information windows and the scan settings are only shown, as modal
    // dialogs: the main window knows them as dialogs and nothing more.
    struct Windows {
        TForm2* addr = nullptr;
        QDialog* history = nullptr;
        QDialog* about = nullptr;
        TfChange2* editor = nullptr;
        QDialog* help = nullptr;
        QDialog* scan = nullptr;
        // Reads the scan settings file into the scan dialog and the settings;
        // run once, at the main window's first activation.
        std::function<void()> loadScanSettings;
    };

    explicit TForm1(bitloom::Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    void SetWindows(const Windows& windows) { windows_ = windows; }

    // The state the program hands to the dialogs that share it.
    bitloom::ViewState& State() { return state_; }
    bitloom::ScanSettings& Scan() { return scan_; }

    // What the catalogue editor takes: the address of the picture on show, as
    // its label shows it; the quick menu's folder, set as ">> В Быстрое" sets
    // it; the catalogue menus' icons.
    QString AddressText() const;
    void SetQuickFolder(const std::filesystem::path& folder);
    const QList<QIcon>& ImageList1() const { return imageList1_; }

    // What the program takes for a dump named on its command line: opened as
    // if chosen in the open dialog, once the window's first activation has run.
    void OpenWhenActivated(const QString& path);

    // What the dump explorer takes: the dump on show (empty path: none), the
    // address of its picture, and the quick menu's folder (empty: none chosen);
    // a call after every change of the dump; the menu entry and key that show
    // it; and a picture handed over, taken through this window's own fields
    // and commands as if typed there and applied (uMainExplorer.cpp).
    struct DumpOnShow {
        std::filesystem::path dump;
        std::int64_t offset = 0;
        std::filesystem::path quickFolder;
    };
    struct HandedPicture {
        std::int32_t offset = 0;
        std::int32_t width = 0;        // X, pixels
        std::int32_t height = 0;       // Y, rows
        std::int32_t pictureWidth = 0; // W, pixels
        std::int32_t colorMode = bitloom::Mono;
    };
    DumpOnShow ForExplorer() const;
    void SetExplorer(std::function<void()> show, std::function<void()> dumpChanged);
    void ShowHandedPicture(const HandedPicture& picture);

protected:
    bool event(QEvent* event) override;

private:
    // The window tests reach the form, its timer and its pop-up as a user's
    // hands would, and nothing else does.
    friend class MainWindowTest;
    // Keys, wheel, drops and the tool tip press the window's own buttons and
    // open through its own command: the input class is a part of this window.
    friend class MainWindowInput;

    // Start and file access.
    void FormCreate();
    void FormActivate();
    void N11Click();
    // The open command past its dialog, with path as the choice made there.
    void OpenFlash(const QString& path);
    void LoadWindow(std::int32_t offset);
    // Rolls back what an interrupted save left in the dump before it is
    // touched, and tells the user once when it did.
    void RecoverFlash(const std::filesystem::path& path);
    void N3aClick();
    void N2aClick();

    // Geometry and drawing.
    void Button1Click();
    void ApplySizes();
    void RedrawPreview();

    // Navigation.
    void ShowColorMode();
    void SyncPictureWidth();
    void ClearHint();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button10Click();
    void Button11Click();
    void N00000001Click();
    void N13Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Edit1Change();
    void N102Click();
    void N105Click();
    void About1Click();
    void MenuItem7Click();

    // Copy and paste (uMainClipboard.cpp).
    void Button9Click();
    void Button8Click();

    // The scan run (uMainScan.cpp).
    void N6Click();
    void N5aaClick();
    void N4Click();
    void Timer1Timer();
    bool ScanMayContinue() const;
    void StartRun();
    void StopRun();

    // The catalogue menus (uMainCatalogue.cpp).
    void FavoritesMenu1Refresh(TMenuItem Sender);
    void FavoritesMenu2Refresh(TMenuItem Sender);
    void FavoritesMenu1UrlClick(TMenuItem Sender, const std::filesystem::path& Url);
    void FavoritesMenu1UrlClickQuick(TMenuItem Sender, const std::filesystem::path& Url);
    void FavoritesMenu2UrlClickQuick(TMenuItem Sender, const std::filesystem::path& Url);

    // Wraps a handler so that an error ends it in the standard error box.
    void Run(void (TForm1::*handler)());
    void Connect(QAction* action, void (TForm1::*handler)());
    void ConnectButton(class QAbstractButton* button, void (TForm1::*handler)());
    void StepBy(bitloom::Step step);
    void SetColorMode(std::int32_t mode);
    void UpdateTitle();
    void CreatePopupMenu();
    void AttachPopupMenu();
    void LoadScanSettings();
    void ShowModal(QDialog* dialog);
    void CreateFavoritesMenus();
    void CreateExplorerEntry();
    QString RelativeCataloguePath(const std::filesystem::path& folder) const;

    std::unique_ptr<Ui::TForm1> ui;
    bitloom::Services& services_;
    Windows windows_;
    bitloom::ViewState state_;
    bitloom::ScanSettings scan_;
    bitloom::Timer timer1_;
    QMenu* popupMenu1_ = nullptr;
    QAction* n5aa_ = nullptr;
    QAction* n6_ = nullptr;
    QAction* n4_ = nullptr;
    QString openDialogFolder_;
    bool activated_ = false;
    QList<QIcon> imageList1_;
    TFavoritesMenu* favoritesMenu1_ = nullptr;
    TFavoritesMenu* favoritesMenu2_ = nullptr;
    MainWindowInput* input_ = nullptr;
    std::function<void()> showExplorer_;
    std::function<void()> dumpChanged_;
};
