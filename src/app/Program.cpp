/*
 * Builds every window of the program and wires them together through lambdas that capture the main
 * window. The construction order matters: form1_ comes first because the later windows take its
 * State, Scan or links in their constructors. Once all the windows exist, the main window receives
 * pointers to the others and two callbacks into the explorer. PrepareApplication sets the
 * application-wide names and icon. ShowMainWindow sizes, centres and shows the main window.
 */
#include "app/Program.h"

#include "gui/catalogue/uChange2.h"
#include "gui/explorer/uExplorer.h"
#include "gui/info/uAbout.h"
#include "gui/info/uHelp.h"
#include "gui/info/uHistory.h"
#include "gui/main/uAddr.h"
#include "gui/main/uMain.h"
#include "gui/main/uMainGlyphs.h"
#include "gui/platform/WindowPlacement.h"
#include "gui/scan/uScan.h"

#include <QApplication>

namespace {

// What the catalogue editor takes from the main window.
TfChange2::MainWindow EditorLinks(TForm1& form1)
{
    // These lambdas hold form1 by reference. Members are destroyed in reverse order, so form1_
    // outlives every window that keeps these links.
    return {form1.State(), [&form1] { return form1.AddressText(); },
            // "Close + Set Quick" does what ">> В Быстрое" does.
            [&form1](const std::filesystem::path& folder) { form1.SetQuickFolder(folder); }, form1.ImageList1()};
}

// What the dump explorer takes from the main window.
TfExplorer::MainWindow ExplorerLinks(TForm1& form1)
{
    // Each call asks the main window afresh for its dump, offset and quick folder, so the explorer
    // sees whatever dump is open at that moment.
    return {[&form1] {
                const TForm1::DumpOnShow view = form1.ForExplorer();
                return TfExplorer::MainDump{view.dump, view.offset, view.quickFolder, form1.State().StartDir};
            },
            [&form1](const bitloom::HandOverSizes& sizes) {
                // The hand-over rule keeps the offset within the main window's 32 bits.
                form1.ShowHandedPicture({static_cast<std::int32_t>(sizes.offset), sizes.width, sizes.height,
                                         sizes.pictureWidth, sizes.colorMode});
                // Brings the main window to the front so the handed-over picture is seen at once.
                form1.raise();
                form1.activateWindow();
            },
            [&form1](const QString& path) { form1.OpenWhenActivated(path); }};
}

} // namespace

Program::Program(bitloom::Services& services)
    : form1_(std::make_unique<TForm1>(services)), form2_(std::make_unique<TForm2>(form1_->State())),
      form3_(std::make_unique<TForm3>()), form4_(std::make_unique<TForm4>(services.launcher)),
      fChange2_(std::make_unique<TfChange2>(EditorLinks(*form1_), services)), fHelp_(std::make_unique<TfHelp>()),
      form5_(std::make_unique<TForm5>(form1_->Scan(), form1_->State(), services)),
      fExplorer_(std::make_unique<TfExplorer>(ExplorerLinks(*form1_), services))
{
    // The raw pointer is captured by value, so loadScanSettings reaches the scan window without
    // going through Program.
    TForm5* scan = form5_.get();
    form1_->SetWindows({.addr = form2_.get(),
                        .history = form3_.get(),
                        .about = form4_.get(),
                        .editor = fChange2_.get(),
                        .help = fHelp_.get(),
                        .scan = scan,
                        .loadScanSettings = [scan] { scan->FormActivate(); }});
    // Capturing this works because fExplorer_ is the last member initialised and exists by now.
    form1_->SetExplorer([this] { fExplorer_->ShowFromMain(); }, [this] { fExplorer_->MainDumpChanged(); });
}

// Defined here, where every form type is complete, because the header only forward-declares the
// types its unique_ptrs delete.
Program::~Program() = default;

void Program::PrepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("Bitloom"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationVersion(QStringLiteral(BITLOOM_VERSION));
    // Ties the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(BITLOOM_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
}

void Program::ShowMainWindow()
{
    // The window is sized before centring, so CentreOnScreen works from the final size.
    form1_->adjustSize();
    bitloom::CentreOnScreen(*form1_);
    form1_->show();
    form1_->activateWindow();
}
