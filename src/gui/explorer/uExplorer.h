#pragma once

#include "explorer/Bookmarks.h"
#include "explorer/Canvas.h"
#include "explorer/DumpReader.h"
#include "explorer/ExplorerView.h"
#include "explorer/HandOver.h"
#include "explorer/Strip.h"
#include "search/PictureDetection.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QProgressBar;

namespace bitloom {
struct Services;
class ExplorerCanvas;
class ExplorerStrip;
class ExplorerWorker;
} // namespace bitloom

// The dump explorer: the whole dump as a strip to click into, the bytes from
// the current place drawn as one long picture in any format of the table, the
// places detect finds, bookmarks, and the way back into the main window. A
// shell over the explorer core; it reads the dump and never writes it.
class TfExplorer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfExplorer)

public:
    // What the main window shows, as the explorer takes it.
    struct MainDump {
        std::filesystem::path dump; // empty: none open
        std::int64_t offset = 0;
        std::filesystem::path quickFolder; // empty: none chosen
        std::filesystem::path startDir;    // where the settings live
    };
    // What the explorer takes from the main window, which is made before it.
    struct MainWindow {
        std::function<MainDump()> dumpOnShow;
        // Takes a picture through the main window's own boxes and commands.
        std::function<void(const bitloom::HandOverSizes&)> takePicture;
        // Opens a dump in the main window, as its open command does.
        std::function<void(const QString&)> openDump;
    };

    TfExplorer(MainWindow mainWindow, bitloom::Services& services, QWidget* parent = nullptr);
    ~TfExplorer() override;

    // Shows the window on the dump and at the offset the main window shows.
    void ShowFromMain();
    // The main window's dump has changed: followed at once when on show,
    // else when next shown.
    void MainDumpChanged();

    const bitloom::ExplorerView& View() const { return view_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ExplorerTest;

    // Building the window.
    void CreateControls();
    void CreateKeys();

    // The dump.
    void Follow(const MainDump& main);
    void Load(const std::filesystem::path& path, std::int64_t offset);
    void Unload(const QString& notice);
    void CheckDump();
    void ClearCandidates();
    void StartBackground();
    std::int64_t DumpSize() const;

    // The view.
    void SetView(bitloom::ExplorerView view);
    void Redraw();
    void ShowFields();
    void ShowScrollBars();
    void ShowCommandStates();
    void ReadFields();
    void Command(bitloom::ExplorerCommand command);
    void GoToFraction(double fraction);
    void ScrollTo(int value);
    void ShowPointer(int column, int row);
    void ClickCanvas(int column, int row);
    std::int32_t ScreenRows() const;

    // Background results.
    void LineDone(std::size_t index, const bitloom::StripLine& line);
    void ShowStrip();
    void ShowCatalogueMarks(const std::vector<std::pair<std::int64_t, std::int64_t>>& pictures);
    void CandidatesFound(std::vector<bitloom::DetectedPicture> candidates, std::int64_t done, std::int64_t total);
    void ChooseCandidate(QListWidgetItem* item);
    QImage Thumbnail(const bitloom::DetectedPicture& candidate) const;

    // Commands.
    void SuggestWidths();
    void ChooseWidth(QListWidgetItem* item);
    void HandOver();
    void AddToQuickFolder();
    void AddToChosenFolder();
    void AddToCatalogue(const std::filesystem::path& file, const std::string& hint);
    void CopyPicture();
    void SavePng();
    QImage CurrentPicture() const;
    void AddBookmark();
    void RemoveBookmark(std::size_t index);
    void ShowBookmarksMenu();
    void LoadBookmarks();
    void SaveBookmarks();
    void ToggleHelp();
    void OpenDump();

    void Run(const std::function<void()>& command);

    MainWindow main_;
    bitloom::Services& services_;
    bitloom::ExplorerView view_;
    std::int32_t firstColumn_ = 0;
    std::optional<bitloom::DumpReader> reader_;
    std::filesystem::path startDir_;
    bool pending_ = false; // the main window's dump changed while hidden
    bitloom::CanvasRenderer renderer_;
    std::vector<bitloom::StripLine> lines_;
    std::vector<bitloom::DetectedPicture> candidates_;
    std::vector<bitloom::Bookmark> bookmarks_;
    bool showingFields_ = false;
    bool scrolling_ = false;
    std::int64_t scrollRows_ = 0; // the rows the vertical scroll bar stands for
    std::int64_t scrollScale_ = 1;

    bitloom::ExplorerCanvas* canvas_ = nullptr;
    bitloom::ExplorerStrip* strip_ = nullptr;
    bitloom::ExplorerWorker* worker_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    QComboBox* format_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QLineEdit* offset_ = nullptr;
    QSpinBox* bit_ = nullptr;
    QSpinBox* zoom_ = nullptr;
    QLineEdit* palette_ = nullptr;
    QPushButton* handOver_ = nullptr;
    QPushButton* addToCatalogue_ = nullptr;
    QAction* addToQuick_ = nullptr;
    QAction* addToChosen_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* savePng_ = nullptr;
    QPushButton* bookmarksButton_ = nullptr;
    QMenu* bookmarksMenu_ = nullptr;
    QLineEdit* bookmarkName_ = nullptr;
    QPushButton* addBookmark_ = nullptr;
    QPushButton* openDump_ = nullptr;
    QPushButton* whichWidth_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QListWidget* candidatesList_ = nullptr;
    QListWidget* widths_ = nullptr;
    QLabel* candidatesLabel_ = nullptr;
    QLabel* help_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer dumpTimer_;
};
