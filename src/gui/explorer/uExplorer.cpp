/*
 * Shows a dump as pixels under one current view: format, width, height, place (byte and bit), zoom
 * and palette offset. Every change of view goes through SetView, which sanitizes the view against
 * the dump's size and calls Redraw. Redraw then brings the canvas, the form fields, the scroll
 * bars, the command buttons and the strip's frame in line with view_. Load and CheckDump start a
 * background job on ExplorerWorker with copies of what it needs. The job classifies and scores the
 * strip's lines and detects candidate pictures, and posts each result back to LineDone,
 * ShowCatalogueMarks or CandidatesFound on the window's thread. The worker is always stopped
 * before reader_ or lines_ are replaced, so no job outlives the bytes it was started on.
 */
#include "gui/explorer/uExplorer.h"

#include "catalogue/PictureDescription.h"
#include "explorer/Finds.h"
#include "gui/explorer/ExplorerCanvas.h"
#include "gui/explorer/ExplorerStrip.h"
#include "gui/explorer/ExplorerWorker.h"
#include "gui/platform/FormFont.h"
#include "gui/platform/PathText.h"
#include "gui/platform/Services.h"
#include "platform/Error.h"
#include "platform/Messages.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace bitloom;

namespace {

// Lines of the strip: enough for a tall screen, few enough to classify a large
// dump in seconds.
constexpr std::int32_t StripLines = 1024;
// The places detect lists, best first.
constexpr std::size_t MostCandidates = 40;
// Detection runs over pieces this long (and a little more, so that a picture
// across the cut is whole in one of them): short enough that a stop is seen
// well within 100 ms.
constexpr std::int64_t DetectPiece = 128 * 1024;
// Each piece is read 16 KiB past its 128 KiB step; with the step at 128K a piece at 0 covers [0,
// 144K) and the next starts at 128K, so the two share 16 KiB.
constexpr std::int64_t DetectOverlap = 16 * 1024;
// The candidates' small pictures.
constexpr int ThumbnailSize = 48;
// The vertical scroll bar holds an int: a dump's rows are mapped onto at most this many steps.
constexpr std::int64_t MostScrollSteps = 1 << 20;
// The largest picture copied or saved: as large as the main window's buffer at its largest.
constexpr std::int64_t MostPicturePixels = 64LL * 1024 * 1024;
// How often the window looks whether the dump changed on disk.
constexpr int DumpCheckMs = 1000;

// Upper-case hex with a prefix: 255 gives "0xFF", 7936 gives "0x1F00".
QString Hex(std::int64_t value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// Maps a block kind to the strip's first colour; an unknown kind falls through to a default
// QColor, which is invalid, so the strip treats that line as not yet classified.
QColor KindColour(BlockKind kind)
{
    switch (kind) {
    case BlockKind::zeros: return {96, 96, 96};
    case BlockKind::ones: return {250, 250, 250};
    case BlockKind::text: return {60, 170, 60};
    case BlockKind::highEntropy: return {200, 50, 50};
    case BlockKind::data: return {60, 90, 200};
    case BlockKind::unknown: break;
    }
    return {};
}

// From dark (nothing like a picture) to bright yellow (surely one).
QColor ScoreColour(double score)
{
    // A negative score marks a line not scored yet and gets the invalid colour, like an unknown
    // kind.
    if (score < 0)
        return {};
    // Scores outside [0, 1] are clamped first; then score 0 gives (0.15, 0.12, 0.10), score 0.5
    // gives (0.575, 0.51, 0.05) and score 1 gives (1.0, 0.9, 0.0).
    const double s = std::clamp(score, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(0.15 + 0.85 * s), static_cast<float>(0.12 + 0.78 * s),
                            static_cast<float>(0.1 * (1 - s)));
}

// Pairs the two colours of one classified line in the order ExplorerStrip::Line expects: kind
// first, score second.
ExplorerStrip::Line LineColours(const StripLine& line)
{
    return {KindColour(line.kind), ScoreColour(line.score)};
}

// The help overlay: the keys of the core's table, one line each.
QString KeyHelp()
{
    // Builds rich text for the help label; each key string is turned into the platform's native
    // key name, and both columns are HTML-escaped because the label interprets its text as HTML.
    QString text = QStringLiteral("<b>Клавиши обзора дампа</b> (F1 или ? — закрыть)<table>");
    for (const ExplorerKey& key : ExplorerKeyTable())
        text +=
            QStringLiteral("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>")
                .arg(QKeySequence::fromString(QString::fromUtf8(key.key.data(), static_cast<qsizetype>(key.key.size())))
                         .toString(QKeySequence::NativeText)
                         .toHtmlEscaped(),
                     QString::fromUtf8(key.help.data(), static_cast<qsizetype>(key.help.size())).toHtmlEscaped());
    return text + QStringLiteral("</table>");
}

// Expects pixels in rows of width, at least width × height of them; the alpha channel is dropped
// because the image is RGB32.
QImage ImageOf(const std::vector<Rgba>& pixels, int width, int height)
{
    // The index below is computed in size_t so that y × width cannot overflow int on large
    // pictures.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const Rgba c =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            line[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return image;
}

} // namespace

// CreateControls must come before CreateKeys, which installs its event filter on the text and spin
// boxes the controls create. The closing Unload puts the window into its empty state: worker
// stopped, timer off, notice on the canvas.
TfExplorer::TfExplorer(MainWindow mainWindow, Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), main_(std::move(mainWindow)), services_(services)
{
    setObjectName(QStringLiteral("fExplorer"));
    UseFormFont(*this);
    setWindowTitle(QStringLiteral("Обзор дампа"));
    worker_ = new ExplorerWorker(this);
    CreateControls();
    CreateKeys();
    resize(1000, 700);
    dumpTimer_.setInterval(DumpCheckMs);
    connect(&dumpTimer_, &QTimer::timeout, this, [this] { CheckDump(); });
    Unload(QString());
}

// Stops and joins the job's thread while this window's members still exist; the worker is a child
// object and is only deleted later by QWidget's destructor, and the job's posted calls use this.
TfExplorer::~TfExplorer()
{
    worker_->Stop();
}

// Every handler below reaches its command through here, handing RunCommand the errors service
// together with the command; the commands throw Error for bad input or failed reads and writes.
void TfExplorer::Run(const std::function<void()>& command)
{
    RunCommand(services_.errors, command);
}

// ---- Building the window -----------------------------------------------------

void TfExplorer::CreateControls()
{
    // First row: a caption and its box for each view field, left to right, then a stretch.
    auto* controls = new QHBoxLayout;
    // The caption is the box's buddy, so the caption's mnemonic moves focus to the box.
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* caption = new QLabel(text, this);
        caption->setBuddy(buddy);
        controls->addWidget(caption);
        controls->addWidget(buddy);
    };
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("Format"));
    // Each format's name is both the item's text and its user data; ShowFields finds the item by
    // that data and ReadFields reads it back.
    for (const NamedPixelFormat& row : PixelFormatTable()) {
        const QString name = QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size()));
        format_->addItem(name, name);
        format_->setItemData(format_->count() - 1,
                             QString::fromUtf8(row.summary.data(), static_cast<qsizetype>(row.summary.size())),
                             Qt::ToolTipRole);
    }
    format_->setToolTip(QStringLiteral("Формат пикселей"));
    label(QStringLiteral("Формат:"), format_);
    width_ = new QSpinBox(this);
    width_->setObjectName(QStringLiteral("Width"));
    width_->setRange(1, MaxExplorerWidth);
    width_->setToolTip(QStringLiteral("Ширина строки в пикселях"));
    label(QStringLiteral("Ширина:"), width_);
    height_ = new QSpinBox(this);
    height_->setObjectName(QStringLiteral("Height"));
    height_->setRange(1, MaxExplorerHeight);
    height_->setToolTip(QStringLiteral("Высота картинки в строках: шаг по картинкам, копирование, передача"));
    label(QStringLiteral("Высота:"), height_);
    offset_ = new QLineEdit(this);
    offset_->setObjectName(QStringLiteral("Offset"));
    offset_->setToolTip(QStringLiteral("Смещение в байтах, шестнадцатеричное; Enter — перейти"));
    offset_->setMaximumWidth(110);
    label(QStringLiteral("Смещение:"), offset_);
    bit_ = new QSpinBox(this);
    bit_->setObjectName(QStringLiteral("Bit"));
    // The bit within the byte where the view starts; 0 to 7.
    bit_->setRange(0, 7);
    bit_->setToolTip(QStringLiteral("Бит внутри байта, в порядке чтения формата"));
    label(QStringLiteral("бит"), bit_);
    zoom_ = new QSpinBox(this);
    zoom_->setObjectName(QStringLiteral("Zoom"));
    zoom_->setRange(MinZoom, MaxZoom);
    zoom_->setSuffix(QStringLiteral("×"));
    label(QStringLiteral("Масштаб:"), zoom_);
    palette_ = new QLineEdit(this);
    palette_->setObjectName(QStringLiteral("Palette"));
    palette_->setPlaceholderText(QStringLiteral("своя"));
    palette_->setToolTip(QStringLiteral("Смещение палитры в дампе (xrgb8888le), шестнадцатеричное; пусто — палитра "
                                        "формата"));
    palette_->setMaximumWidth(90);
    label(QStringLiteral("Палитра:"), palette_);
    controls->addStretch(1);

    auto* commands = new QHBoxLayout;
    // TabFocus keeps a mouse click on a button from taking the focus, so the keys keep reaching
    // the canvas's window shortcuts after a click.
    auto button = [&](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::TabFocus);
        commands->addWidget(b);
        return b;
    };
    openDump_ = button(QStringLiteral("OpenDump"), QStringLiteral("Открыть дамп…"),
                       QStringLiteral("Открыть дамп в главном окне и здесь"));
    handOver_ = button(QStringLiteral("HandOver"), QStringLiteral("Открыть в главном окне"), QString());
    // Push buttons with menus rather than tool buttons: their width makes room
    // for the menu's arrow beside the caption, where a tool button's arrow
    // covers the caption's last letter.
    addToCatalogue_ = button(QStringLiteral("AddToCatalogue"), QStringLiteral("Добавить в каталог"), QString());
    // The menu is owned by its button and shown from it.
    auto* catalogueMenu = new QMenu(addToCatalogue_);
    addToQuick_ = catalogueMenu->addAction(QStringLiteral("В папку быстрого меню"));
    addToQuick_->setObjectName(QStringLiteral("AddToQuick"));
    addToChosen_ = catalogueMenu->addAction(QStringLiteral("В папку…"));
    addToChosen_->setObjectName(QStringLiteral("AddToChosen"));
    addToCatalogue_->setMenu(catalogueMenu);
    // The quick menu's folder is the main window's, chosen there at any time.
    connect(catalogueMenu, &QMenu::aboutToShow, this,
            [this] { addToQuick_->setEnabled(main_.dumpOnShow && !main_.dumpOnShow().quickFolder.empty()); });
    copy_ = button(QStringLiteral("Copy"), QStringLiteral("Копировать"),
                   QStringLiteral("Картинку ширина × высота от текущего места — в буфер обмена"));
    savePng_ = button(QStringLiteral("SavePng"), QStringLiteral("Сохранить PNG…"),
                      QStringLiteral("Картинку ширина × высота от текущего места — в файл PNG"));
    whichWidth_ = button(QStringLiteral("WhichWidth"), QStringLiteral("Какая ширина?"),
                         QStringLiteral("Ширины, при которых строки от текущего места похожи друг на друга"));
    bookmarksButton_ = button(QStringLiteral("Bookmarks"), QStringLiteral("Закладки"), QString());
    // Its entries are rebuilt by ShowBookmarksMenu each time the menu is about to show.
    bookmarksMenu_ = new QMenu(bookmarksButton_);
    bookmarksMenu_->setObjectName(QStringLiteral("BookmarksMenu"));
    bookmarksButton_->setMenu(bookmarksMenu_);
    bookmarkName_ = new QLineEdit(this);
    bookmarkName_->setObjectName(QStringLiteral("BookmarkName"));
    bookmarkName_->setPlaceholderText(QStringLiteral("имя закладки"));
    bookmarkName_->setMaximumWidth(150);
    commands->addWidget(bookmarkName_);
    addBookmark_ = button(QStringLiteral("AddBookmark"), QStringLiteral("В закладки"),
                          QStringLiteral("Запомнить весь вид под этим именем (Ctrl+D)"));
    commands->addStretch(1);
    helpButton_ = button(QStringLiteral("HelpButton"), QStringLiteral("Клавиши"), QStringLiteral("Клавиши (F1)"));

    strip_ = new ExplorerStrip(this);
    canvas_ = new ExplorerCanvas(this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    vertical_->setObjectName(QStringLiteral("VerticalScroll"));
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    horizontal_->setObjectName(QStringLiteral("HorizontalScroll"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    progress_->setFixedWidth(strip_->width());
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(8);
    progress_->setToolTip(QStringLiteral("Разбор дампа в фоне"));

    auto* stripColumn = new QVBoxLayout;
    stripColumn->addWidget(strip_, 1);
    stripColumn->addWidget(progress_);
    // Canvas top-left, vertical bar to its right, horizontal bar below it; zero spacing keeps the
    // bars flush with the picture.
    auto* canvasGrid = new QGridLayout;
    canvasGrid->setSpacing(0);
    canvasGrid->addWidget(canvas_, 0, 0);
    canvasGrid->addWidget(vertical_, 0, 1);
    canvasGrid->addWidget(horizontal_, 1, 0);

    candidatesLabel_ = new QLabel(QStringLiteral("Похоже на картинки:"), this);
    candidatesList_ = new QListWidget(this);
    candidatesList_->setObjectName(QStringLiteral("Candidates"));
    candidatesList_->setIconSize(QSize(ThumbnailSize, ThumbnailSize));
    // Neither list takes the focus, so clicking a candidate or a width leaves the keys with the
    // canvas.
    candidatesList_->setFocusPolicy(Qt::NoFocus);
    auto* widthsLabel = new QLabel(QStringLiteral("Ширины («Какая ширина?»):"), this);
    widths_ = new QListWidget(this);
    widths_->setObjectName(QStringLiteral("Widths"));
    widths_->setFocusPolicy(Qt::NoFocus);
    auto* side = new QVBoxLayout;
    side->addWidget(candidatesLabel_);
    // The candidates get three parts of the side column's height, the widths one.
    side->addWidget(candidatesList_, 3);
    side->addWidget(widthsLabel);
    side->addWidget(widths_, 1);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setMinimumWidth(200);
    sideBox->setMaximumWidth(280);

    auto* middle = new QHBoxLayout;
    middle->addLayout(stripColumn);
    middle->addLayout(canvasGrid, 1);
    middle->addWidget(sideBox);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    // Plain text so that texts built from dump bytes, file names or error messages are never read
    // as markup.
    status_->setTextFormat(Qt::PlainText);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("Message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setStyleSheet(QStringLiteral("color: #a00000"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(message_);

    auto* all = new QVBoxLayout(this);
    all->addLayout(controls);
    all->addLayout(commands);
    all->addLayout(middle, 1);
    all->addLayout(bottom);

    // An overlay child of the canvas, placed at its top-left corner and hidden until ToggleHelp
    // shows it.
    help_ = new QLabel(canvas_);
    help_->setObjectName(QStringLiteral("Help"));
    help_->setTextFormat(Qt::RichText);
    help_->setText(KeyHelp());
    help_->setAutoFillBackground(true);
    help_->setStyleSheet(QStringLiteral("background: #fffff0; border: 1px solid #808080; padding: 8px"));
    help_->adjustSize();
    help_->move(8, 8);
    help_->hide();

    // Chosen with the mouse or by typing the name's first letters.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] {
        // ShowFields sets these boxes itself while showingFields_ is true; without this test each
        // redraw would read the fields back and call SetView again.
        if (!showingFields_)
            Run([this] { ReadFields(); });
    });
    for (QSpinBox* box : {width_, height_, bit_, zoom_})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!showingFields_)
                Run([this] { ReadFields(); });
        });
    // The two text boxes apply only on Enter, and then hand the focus back to the canvas so the
    // shortcuts work again.
    for (QLineEdit* edit : {offset_, palette_})
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            Run([this] { ReadFields(); });
            canvas_->setFocus();
        });
    connect(openDump_, &QPushButton::clicked, this, [this] { Run([this] { OpenDump(); }); });
    connect(handOver_, &QPushButton::clicked, this, [this] { Run([this] { HandOver(); }); });
    connect(addToQuick_, &QAction::triggered, this, [this] { Run([this] { AddToQuickFolder(); }); });
    connect(addToChosen_, &QAction::triggered, this, [this] { Run([this] { AddToChosenFolder(); }); });
    connect(copy_, &QPushButton::clicked, this, [this] { Run([this] { CopyPicture(); }); });
    connect(savePng_, &QPushButton::clicked, this, [this] { Run([this] { SavePng(); }); });
    connect(whichWidth_, &QPushButton::clicked, this, [this] { Run([this] { SuggestWidths(); }); });
    connect(addBookmark_, &QPushButton::clicked, this, [this] { Run([this] { AddBookmark(); }); });
    connect(bookmarkName_, &QLineEdit::returnPressed, this, [this] { Run([this] { AddBookmark(); }); });
    connect(bookmarksMenu_, &QMenu::aboutToShow, this, [this] { ShowBookmarksMenu(); });
    connect(helpButton_, &QPushButton::clicked, this, [this] { ToggleHelp(); });
    connect(candidatesList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Run([this, item] { ChooseCandidate(item); }); });
    connect(widths_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Run([this, item] { ChooseWidth(item); }); });
    connect(strip_, &ExplorerStrip::Chosen, this,
            [this](double fraction) { Run([this, fraction] { GoToFraction(fraction); }); });
    // ScrollTo itself ignores values that ShowScrollBars sets while scrolling_ is true.
    connect(vertical_, &QScrollBar::valueChanged, this, [this](int value) { Run([this, value] { ScrollTo(value); }); });
    // Only the column shifts here, not the view, so firstColumn_ is set directly and Redraw is
    // called without going through SetView.
    connect(horizontal_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!scrolling_) {
            firstColumn_ = value;
            Redraw();
        }
    });
    connect(canvas_, &ExplorerCanvas::PointerAt, this, [this](int column, int row) { ShowPointer(column, row); });
    connect(canvas_, &ExplorerCanvas::PointerLeft, this, [this] { status_->clear(); });
    connect(canvas_, &ExplorerCanvas::Clicked, this,
            [this](int column, int row) { Run([this, column, row] { ClickCanvas(column, row); }); });
    // One row step per wheel notch; the sign of notches gives the direction, e.g. −3 makes three
    // backward steps.
    connect(canvas_, &ExplorerCanvas::Scrolled, this, [this](int notches) {
        Run([this, notches] {
            for (int i = 0; i < std::abs(notches); ++i)
                SetView(StepBy(view_, ExplorerStep::row, notches > 0, DumpSize(), ScreenRows()));
        });
    });
    // Columns, rows and the scroll bars' ranges all depend on the canvas's size.
    connect(canvas_, &ExplorerCanvas::Resized, this, [this] { Redraw(); });
}

void TfExplorer::CreateKeys()
{
    // One window-wide shortcut per entry of the core's key table; the command is copied into the
    // lambda so each shortcut keeps its own.
    for (const ExplorerKey& key : ExplorerKeyTable()) {
        const QKeySequence sequence =
            QKeySequence::fromString(QString::fromUtf8(key.key.data(), static_cast<qsizetype>(key.key.size())));
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        const ExplorerCommand command = key.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { Run([this, command] { Command(command); }); });
    }
    // The text boxes keep their own keys (the arrows move the cursor there);
    // Escape hands the keys back to the canvas.
    for (QWidget* box : {static_cast<QWidget*>(offset_), static_cast<QWidget*>(palette_),
                         static_cast<QWidget*>(bookmarkName_), static_cast<QWidget*>(width_),
                         static_cast<QWidget*>(height_), static_cast<QWidget*>(bit_), static_cast<QWidget*>(zoom_)})
        box->installEventFilter(this);
}

bool TfExplorer::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in any filtered box refreshes all fields from view_ and moves the focus to the
    // canvas; returning true consumes the key so the box does not act on it too.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        watched != canvas_) {
        ShowFields();
        canvas_->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The dump ------------------------------------------------------------------

void TfExplorer::ShowFromMain()
{
    // The main window's state is read once, before the window shows; with no callback the window
    // follows an empty dump and unloads.
    const MainDump main = main_.dumpOnShow ? main_.dumpOnShow() : MainDump{};
    show();
    raise();
    activateWindow();
    canvas_->setFocus();
    // This window now follows the main one, so nothing remains pending.
    pending_ = false;
    Run([this, &main] { Follow(main); });
}

void TfExplorer::MainDumpChanged()
{
    // A hidden window does not reload; pending_ records that the main window's dump changed
    // meanwhile.
    if (!isVisible()) {
        pending_ = true;
        return;
    }
    // After the main window's command has ended, when its offset is set too.
    QTimer::singleShot(0, this, [this] {
        // dumpOnShow is read inside the deferred call, so it gives the main window's state as it
        // is when the event loop gets there.
        const MainDump main = main_.dumpOnShow ? main_.dumpOnShow() : MainDump{};
        Run([this, &main] { Follow(main); });
    });
}

void TfExplorer::Follow(const MainDump& main)
{
    // startDir_ is where the catalogue and the bookmark file are looked for; it falls back to the
    // process's current directory.
    startDir_ = main.startDir.empty() ? std::filesystem::current_path() : main.startDir;
    // An empty path means the main window has no dump: the window unloads with its default notice.
    if (main.dump.empty()) {
        Unload(QString());
        return;
    }
    Load(main.dump, main.offset);
}

void TfExplorer::Load(const std::filesystem::path& path, std::int64_t offset)
{
    // The job is stopped before reader_ goes, and reader_ is reset before the new one is opened,
    // so a failed open leaves no reader of the old file behind.
    worker_->Stop();
    reader_.reset();
    message_->clear();
    try {
        reader_.emplace(path);
    } catch (const Error&) {
        Unload(QStringLiteral("Дамп «%1» не открывается.").arg(ToQString(path.filename())));
        // The window is already unloaded with a notice naming the file; rethrowing lets Run report
        // the error itself.
        throw;
    }
    setWindowTitle(QStringLiteral("Обзор дампа - [%1]").arg(ToQString(path.filename())));
    canvas_->SetNotice(QString());
    openDump_->hide();
    // Fresh strip lines for the new size; their colours are filled in later by the background job
    // through LineDone.
    lines_ = StripLayout(reader_->Size(), StripLines);
    ClearCandidates();
    widths_->clear();
    firstColumn_ = 0;
    // Bookmarks are keyed by the dump, so they are loaded again here, before the view is set.
    LoadBookmarks();
    // The previous view's format, width, height and zoom carry over; only the place moves to the
    // main window's offset, and SetView then sanitizes everything against the new size.
    ExplorerView view = view_;
    view.place = {offset, 0};
    SetView(view);
    ShowStrip();
    StartBackground();
    dumpTimer_.start();
}

void TfExplorer::Unload(const QString& notice)
{
    // Stops the job first so that no posted result refills what is cleared below.
    worker_->Stop();
    dumpTimer_.stop();
    reader_.reset();
    lines_.clear();
    ClearCandidates();
    widths_->clear();
    bookmarks_.clear();
    strip_->SetMarks({});
    setWindowTitle(QStringLiteral("Обзор дампа"));
    canvas_->SetNotice(notice.isEmpty() ? QStringLiteral("Дамп не открыт.\nОткройте его в главном окне или кнопкой "
                                                         "«Открыть дамп…».")
                                        : notice);
    openDump_->show();
    // The progress bar's range is left as it is and only its value reset; StartBackground sets a
    // new range.
    progress_->setValue(0);
    ShowStrip();
    Redraw();
}

std::int64_t TfExplorer::DumpSize() const
{
    // Zero when no dump is open; SetView then sanitizes views against an empty dump.
    return reader_ ? reader_->Size() : 0;
}

// Runs once a second from dumpTimer_ while a dump is loaded.
void TfExplorer::CheckDump()
{
    if (!reader_)
        return;
    DumpChange change = DumpChange::none;
    try {
        // A failed refresh only shows the message; the strip, the finds and the view stay as they
        // were.
        change = reader_->Refresh();
    } catch (const Error& e) {
        message_->setText(QStringLiteral("Дамп не читается: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    const QString size = QString::number(reader_->Size());
    switch (change) {
    case DumpChange::none: return;
    case DumpChange::grew: message_->setText(QStringLiteral("Дамп вырос: теперь %1 байт").arg(size)); break;
    case DumpChange::shrank: message_->setText(QStringLiteral("Дамп укоротился: теперь %1 байт").arg(size)); break;
    case DumpChange::replaced: message_->setText(QStringLiteral("Дамп заменён другим файлом")); break;
    case DumpChange::vanished:
        message_->setText(QStringLiteral("Дамп исчез с диска"));
        canvas_->SetNotice(QStringLiteral("Дамп «%1» исчез с диска.").arg(ToQString(reader_->Path().filename())));
        break;
    }
    // The notice on the canvas is cleared for any change but a vanished file, which keeps the
    // notice set just above.
    if (change != DumpChange::vanished)
        canvas_->SetNotice(QString());
    // The strip and the finds were of the old bytes.
    worker_->Stop();
    // The whole strip is laid out again for the new size, and SetView(view_) sanitizes the current
    // view against it, so a place past a shrunken end is brought back inside.
    lines_ = StripLayout(reader_->Size(), StripLines);
    ClearCandidates();
    SetView(view_);
    ShowStrip();
    // A vanished file is not analysed again; the background job starts anew only for a dump that
    // is still there.
    if (change != DumpChange::vanished)
        StartBackground();
}

// The finds and their count were of bytes no longer shown.
void TfExplorer::ClearCandidates()
{
    // Both the data and the list are emptied, so a list row's index never refers to a find of
    // other bytes.
    candidates_.clear();
    candidatesList_->clear();
    candidatesLabel_->setText(QStringLiteral("Похоже на картинки:"));
}

// Progress counts one step per line reported in each of the two strip passes, then 100 for
// detection; with 1024 lines the range is 0 to 2148. The path, start directory and lines are
// copied so the job reads no window member from its own thread; this is used only inside calls
// posted back.
void TfExplorer::StartBackground()
{
    if (!reader_)
        return;
    progress_->setRange(0, static_cast<int>(2 * lines_.size() + 100));
    progress_->setValue(0);
    candidatesLabel_->setText(QStringLiteral("Похоже на картинки: ищу…"));
    const std::filesystem::path path = reader_->Path();
    const std::filesystem::path startDir = startDir_;
    std::vector<StripLine> lines = lines_;
    worker_->Start([this, path, startDir, lines = std::move(lines)](std::stop_token stop,
                                                                    const ExplorerWorker::Outbox& outbox) mutable {
        // The catalogue's pictures are looked up on the job's thread and posted as a single call,
        // before any strip line.
        outbox.Post([this, pictures = CataloguePictureSpans(startDir, stop)] { ShowCatalogueMarks(pictures); });
        // A reader of its own: the window's may change its file on a refresh.
        const DumpReader reader(path);
        std::size_t done = 0;
        // done counts reports over both passes, so after classifying 1024 lines it is 1024 and the
        // scoring pass carries it on to 2048; each posted call gets its own copy.
        const StripReport report = [&](std::size_t index, const StripLine& line) {
            ++done;
            outbox.Post([this, index, line, done] {
                LineDone(index, line);
                progress_->setValue(static_cast<int>(done));
            });
        };
        // A false from either pass ends the job before detection; the worker still posts its end
        // and emits Finished.
        if (!ClassifyStrip(reader, lines, stop, report) || !ScoreStrip(reader, lines, stop, report))
            return;
        std::vector<DetectedPicture> best;
        const std::int64_t size = reader.Size();
        std::int64_t looked = 0;
        // Detection looks only at the ranges DataRanges returns, each split into pieces.
        for (const auto& [from, to] : reader.DataRanges(0, size)) {
            for (std::int64_t at = from; at < to; at += DetectPiece) {
                if (stop.stop_requested())
                    return;
                // Each piece ends its step plus the overlap past its start, clipped at the range's
                // end: in a range [0, 300K) the pieces are [0, 144K), [128K, 272K) and [256K,
                // 300K).
                const std::int64_t end = std::min(to, at + DetectPiece + DetectOverlap);
                MergeFinds(best,
                           DetectPicturesIn(
                               at, end, MostCandidates,
                               [&reader](std::int64_t position, std::span<std::uint8_t> out) {
                                   // Bytes the reader did not return are zeroed, so detection
                                   // always sees a full buffer even at the end of the file.
                                   const std::size_t got = reader.Read(position, out);
                                   std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0);
                               },
                               nullptr),
                           MostCandidates);
                // Counts the step, not the overlap, so the pieces of a range add up to its size:
                // 128K + 128K + 44K for the 300K range.
                looked += std::min(DetectPiece, to - at);
                // A copy of the best so far is posted after every piece so the list fills in while
                // detection runs; CandidatesFound skips the rebuild when nothing changed.
                outbox.Post([this, best, looked, size] { CandidatesFound(best, looked, size); });
            }
        }
        // The last post passes done equal to total, which switches the label from a percentage to
        // the final count.
        outbox.Post([this, best, size] { CandidatesFound(best, size, size); });
    });
}

// ---- Background results --------------------------------------------------------

void TfExplorer::LineDone(std::size_t index, const StripLine& line)
{
    // An index past the window's lines is ignored.
    if (index >= lines_.size())
        return;
    lines_[index] = line;
    // Repainted in groups: a line at a time would repaint the strip thousands of times.
    if (index % 32 == 31 || index + 1 == lines_.size() || line.score >= 0)
        ShowStrip();
}

void TfExplorer::ShowCatalogueMarks(const std::vector<std::pair<std::int64_t, std::int64_t>>& pictures)
{
    // Converts byte spans to fractions of the dump; a span starting at or past the end is dropped
    // and an end past it is clipped, e.g. with size 1000 the span [900, 1200) becomes [0.9, 1.0).
    // With an empty dump there are no marks.
    const auto size = static_cast<double>(DumpSize());
    std::vector<ExplorerStrip::Span> marks;
    for (const auto& [from, to] : pictures)
        if (size > 0 && static_cast<double>(from) < size)
            marks.push_back({static_cast<double>(from) / size, std::min(1.0, static_cast<double>(to) / size)});
    strip_->SetMarks(std::move(marks));
}

void TfExplorer::ShowStrip()
{
    // Rebuilds the colour of every line from lines_; the strip keeps no colours of its own between
    // calls.
    std::vector<ExplorerStrip::Line> colours;
    colours.reserve(lines_.size());
    for (const StripLine& line : lines_)
        colours.push_back(LineColours(line));
    strip_->SetLines(std::move(colours));
}

void TfExplorer::CandidatesFound(std::vector<DetectedPicture> candidates, std::int64_t done, std::int64_t total)
{
    // The strip passes take the first 2 × lines of the progress range, detection the last 100:
    // with 1024 lines and half the dump looked at, the value is 2048 + 50 = 2098.
    const int base = static_cast<int>(2 * lines_.size());
    progress_->setValue(base + (total > 0 ? static_cast<int>(done * 100 / total) : 100));
    candidatesLabel_->setText(
        done >= total ? QStringLiteral("Похоже на картинки (%1):").arg(candidates.size())
                      : QStringLiteral("Похоже на картинки: ищу… %1%").arg(total > 0 ? done * 100 / total : 100));
    const auto same = [](const DetectedPicture& a, const DetectedPicture& b) {
        return a.offset == b.offset && a.width == b.width && a.height == b.height && a.format == b.format &&
               a.score == b.score;
    };
    // The label and progress are updated first; an unchanged list keeps its items, so no thumbnail
    // is rendered again and the selection stays.
    if (std::equal(candidates.begin(), candidates.end(), candidates_.begin(), candidates_.end(), same))
        return;
    // The selected row is kept by position across the rebuild, when the new list still has that
    // many rows.
    const int row = candidatesList_->currentRow();
    candidates_ = std::move(candidates);
    candidatesList_->clear();
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const DetectedPicture& c = candidates_[i];
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(Thumbnail(c))),
                                         QStringLiteral("%1  %2\n%3 × %4  (%5%)")
                                             .arg(Hex(c.offset), QString::fromStdString(c.format))
                                             .arg(c.width)
                                             .arg(c.height)
                                             .arg(static_cast<int>(std::lround(c.score * 100))),
                                         candidatesList_);
        // The item stores its index into candidates_, which ChooseCandidate reads back and checks.
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    }
    if (row >= 0 && row < candidatesList_->count())
        candidatesList_->setCurrentRow(row);
}

// Renders a candidate with its own place, format and size, each side capped at 256 pixels and with
// the format's own palette; the rest of the view is copied from view_. A read that yields fewer
// than width × height pixels gives a null image.
QImage TfExplorer::Thumbnail(const DetectedPicture& candidate) const
{
    if (!reader_)
        return {};
    ExplorerView view = view_;
    view.place = {candidate.offset, 0};
    view.format = candidate.format;
    view.width = std::clamp(candidate.width, 1, 256);
    view.height = std::clamp(candidate.height, 1, 256);
    view.paletteOffset = -1;
    view = Sanitized(view, reader_->Size());
    const std::vector<Rgba> pixels = PictureAt(view, *reader_);
    if (pixels.size() < static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height))
        return {};
    QImage image = ImageOf(pixels, view.width, view.height);
    // Small pictures are enlarged by whole pixels, large ones shrunk.
    const int factor = std::max(1, ThumbnailSize / std::max(view.width, view.height));
    if (factor > 1)
        return image.scaled(view.width * factor, view.height * factor);
    return image.scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio, Qt::FastTransformation);
}

void TfExplorer::ChooseCandidate(QListWidgetItem* item)
{
    // The index comes from the item's data and is checked against the list, which may have been
    // replaced since the item was made.
    const auto index = static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong());
    if (index >= candidates_.size())
        return;
    const DetectedPicture& c = candidates_[index];
    ExplorerView view = view_;
    view.place = {c.offset, 0};
    view.format = c.format;
    view.width = c.width;
    view.height = c.height;
    // The new picture starts at its left edge, so the horizontal scroll is reset.
    firstColumn_ = 0;
    SetView(view);
}

// ---- The view -----------------------------------------------------------------

void TfExplorer::SetView(ExplorerView view)
{
    // The only place view_ is assigned, so every view shown has been sanitized against the current
    // dump size.
    view_ = Sanitized(std::move(view), DumpSize());
    Redraw();
}

std::int32_t TfExplorer::ScreenRows() const
{
    // How many picture rows fit on the canvas at the current zoom; paging and the strip's frame
    // use it.
    return canvas_->RowsFor(view_.zoom);
}

void TfExplorer::Redraw()
{
    // Keeps the first shown column within the picture, e.g. width 100 and firstColumn_ 150 gives
    // 99.
    firstColumn_ = std::clamp(firstColumn_, 0, std::max(0, view_.width - 1));
    if (!reader_) {
        canvas_->SetPicture({}, view_.zoom, {});
    } else {
        // Columns shown: what is left of the picture from firstColumn_, no more than the canvas
        // holds, at least 1.
        const int columns = std::max(1, std::min(view_.width - firstColumn_, canvas_->ColumnsFor(view_.zoom)));
        const int rows = canvas_->RowsFor(view_.zoom);
        // The canvas draws when it paints, from the dump as it is then.
        canvas_->SetPicture(
            QSize(columns, rows), view_.zoom,
            [this, view = view_, firstColumn = firstColumn_](int first, int count, QImage& band) {
                // QImage keeps 32-bit lines without padding: a band is width x height words.
                const std::span<Argb> words(reinterpret_cast<Argb*>(band.bits()),
                                            static_cast<std::size_t>(band.width()) *
                                                static_cast<std::size_t>(band.height()));
                if (!reader_) {
                    std::fill(words.begin(), words.end(), NoDataColour);
                    return;
                }
                // A paint must not throw: a read that fails leaves the band as
                // "no data" and says why below the canvas once the paint is over.
                try {
                    renderer_.Render(view, *reader_, {firstColumn, band.width(), count, first}, words);
                } catch (const std::exception& e) {
                    std::fill(words.begin(), words.end(), NoDataColour);
                    const QString text = QStringLiteral("Дамп не читается: %1").arg(QString::fromUtf8(e.what()));
                    // Queued, so the label changes after the paint has ended rather than inside
                    // it.
                    QMetaObject::invokeMethod(
                        message_, [label = message_, text] { label->setText(text); }, Qt::QueuedConnection);
                }
            });
    }
    // After the canvas: fields, scroll bars, buttons, then the strip's frame over the shown part.
    ShowFields();
    ShowScrollBars();
    ShowCommandStates();
    const std::int64_t size = DumpSize();
    if (size > 0) {
        const double from = static_cast<double>(view_.place.byte) / static_cast<double>(size);
        // The frame spans the bytes on screen: with rows of 8192 bits, 100 screen rows and a 1 MiB
        // dump viewed from 512 KiB, it runs from 0.5 to about 0.598.
        const double shown = static_cast<double>(RowStepBits(view_)) * ScreenRows() / 8.0 / static_cast<double>(size);
        strip_->SetCurrent({from, std::min(1.0, from + shown)});
    } else {
        strip_->SetCurrent({});
    }
}

void TfExplorer::ShowFields()
{
    // Setting the boxes fires their change signals; the flag tells those handlers to ignore them.
    showingFields_ = true;
    const QString format = QString::fromStdString(view_.format);
    int index = format_->findData(format);
    // A format name not in the combo gets its own item, with the name as both text and data, so
    // ReadFields can read it back.
    if (index < 0) {
        // A padded name from detect or a bookmark: offered from now on.
        format_->addItem(format, format);
        index = format_->count() - 1;
    }
    format_->setCurrentIndex(index);
    width_->setValue(view_.width);
    height_->setValue(view_.height);
    // A box with the focus keeps what the user is typing; the other boxes show the view.
    if (!offset_->hasFocus())
        offset_->setText(Hex(view_.place.byte));
    bit_->setValue(view_.place.bit);
    zoom_->setValue(view_.zoom);
    // Only formats that take a palette enable the box; a negative palette offset shows as an empty
    // box, meaning the format's own palette.
    palette_->setEnabled(TakesPalette(view_));
    if (!palette_->hasFocus())
        palette_->setText(view_.paletteOffset >= 0 ? Hex(view_.paletteOffset) : QString());
    showingFields_ = false;
}

void TfExplorer::ShowScrollBars()
{
    // scrolling_ makes both bars' valueChanged handlers ignore the values set here.
    scrolling_ = true;
    const std::int64_t size = DumpSize();
    const std::int64_t step = std::max<std::int64_t>(1, RowStepBits(view_));
    // Rows in the dump, rounded up, e.g. 1000 bytes in rows of 24 bits gives 8000 / 24 → 334 rows.
    scrollRows_ = (size * 8 + step - 1) / step;
    // Rows per scroll step, so the range fits in an int: a 4 GiB dump in 8-bit rows has 2^32 rows,
    // a scale of 4096 and 2^20 steps.
    scrollScale_ = std::max<std::int64_t>(1, (scrollRows_ + MostScrollSteps - 1) / MostScrollSteps);
    const auto steps = static_cast<int>(scrollRows_ / scrollScale_);
    vertical_->setRange(0, std::max(0, steps));
    vertical_->setPageStep(std::max(1, static_cast<int>(ScreenRows() / scrollScale_)));
    // The bar's value is the place's row divided by the scale.
    vertical_->setValue(static_cast<int>(BitsOf(view_.place) / step / scrollScale_));
    vertical_->setEnabled(size > 0);
    const int columns = canvas_->ColumnsFor(view_.zoom);
    horizontal_->setRange(0, std::max(0, view_.width - columns));
    horizontal_->setPageStep(columns);
    horizontal_->setValue(firstColumn_);
    // The horizontal bar shows only when the picture is wider than the canvas.
    horizontal_->setVisible(view_.width > columns);
    scrolling_ = false;
}

void TfExplorer::ShowCommandStates()
{
    const bool open = reader_.has_value();
    // MainWindowHandOver decides whether the main window can take this view: with sizes it can,
    // without them whyNot says why, shown as the button's tooltip.
    const bitloom::HandOver handOver = MainWindowHandOver(view_);
    handOver_->setEnabled(open && handOver.sizes.has_value());
    handOver_->setToolTip(!open ? QStringLiteral("Дамп не открыт")
                          : handOver.sizes
                              ? QStringLiteral("Показать эту картинку в главном окне: смещение, размеры и цвет — "
                                               "в его поля, как если бы их набрали там")
                              : QString::fromStdString(handOver.whyNot));
    // A catalogue entry needs the picture to start on a whole byte, hence bit 0.
    const bool whole = view_.place.bit == 0;
    addToCatalogue_->setEnabled(open && whole);
    addToCatalogue_->setToolTip(whole ? QStringLiteral("Записать описание этой картинки в каталог")
                                      : QStringLiteral("Описание в каталоге начинается с целого байта: бит должен "
                                                       "быть 0"));
    for (QWidget* w :
         {static_cast<QWidget*>(copy_), static_cast<QWidget*>(savePng_), static_cast<QWidget*>(whichWidth_),
          static_cast<QWidget*>(addBookmark_), static_cast<QWidget*>(bookmarksButton_)})
        w->setEnabled(open);
}

// Builds a whole view from every field; if any value is bad it throws before SetView, so view_ is
// left unchanged.
void TfExplorer::ReadFields()
{
    ExplorerView view = view_;
    view.format = format_->currentData().toString().toStdString();
    view.width = width_->value();
    view.height = height_->value();
    view.zoom = zoom_->value();
    bool ok = false;
    QString text = offset_->text().trimmed();
    // The offset is hex with or without a prefix: "0x1F00" and "1f00" both give 7936; anything
    // else, or a negative value, throws.
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    const qlonglong byte = text.toLongLong(&ok, 16);
    if (!ok || byte < 0) {
        offset_->setText(Hex(view_.place.byte));
        throw Error(msg::NotAnInteger(offset_->text().toStdString()));
    }
    view.place = {byte, bit_->value()};
    QString palette = palette_->text().trimmed();
    // An empty palette box means the format's own palette (−1); otherwise it is hex like the
    // offset.
    if (palette.isEmpty()) {
        view.paletteOffset = -1;
    } else {
        if (palette.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
            palette = palette.mid(2);
        const qlonglong at = palette.toLongLong(&ok, 16);
        if (!ok || at < 0)
            throw Error(msg::NotAnInteger(palette_->text().toStdString()));
        view.paletteOffset = at;
    }
    SetView(view);
}

void TfExplorer::Command(ExplorerCommand command)
{
    // The help overlay closes on any command except the one that toggles it.
    if (help_->isVisible() && command != ExplorerCommand::help)
        help_->hide();
    switch (command) {
    case ExplorerCommand::nextData:
    case ExplorerCommand::previousData: {
        if (!reader_)
            return;
        const bool forward = command == ExplorerCommand::nextData;
        // Looks from the current byte for the next or previous data that is not padding; the place
        // then moves to bit 0 there.
        const auto next = NextNonPadding(*reader_, view_.place.byte, forward);
        if (!next) {
            message_->setText(forward ? QStringLiteral("Дальше — только заполнение 00/FF")
                                      : QStringLiteral("Раньше — только заполнение 00/FF"));
            return;
        }
        message_->clear();
        ExplorerView view = view_;
        view.place = {*next, 0};
        SetView(view);
        return;
    }
    case ExplorerCommand::goToAddress:
        offset_->setFocus();
        offset_->selectAll();
        return;
    case ExplorerCommand::addBookmark:
        bookmarkName_->setFocus();
        // A name is proposed only when the box is empty: the offset, format and width, e.g.
        // "0x1F00 name 320".
        if (bookmarkName_->text().isEmpty())
            bookmarkName_->setText(QStringLiteral("%1 %2 %3")
                                       .arg(Hex(view_.place.byte), QString::fromStdString(view_.format))
                                       .arg(view_.width));
        bookmarkName_->selectAll();
        return;
    case ExplorerCommand::bookmarks:
        // The menu opens only while its button is enabled, i.e. with a dump open.
        if (bookmarksButton_->isEnabled())
            bookmarksButton_->showMenu();
        return;
    case ExplorerCommand::help: ToggleHelp(); return;
    default: break;
    }
    // The remaining commands move or reshape the view, which needs a dump.
    if (!reader_)
        return;
    SetView(ApplyCommand(view_, command, DumpSize(), ScreenRows()));
}

void TfExplorer::GoToFraction(double fraction)
{
    if (!reader_)
        return;
    ExplorerView view = view_;
    // The fraction from the strip is truncated to a byte: 0.25 of 1,000,000 gives 250000, at bit
    // 0.
    const auto byte = static_cast<std::int64_t>(fraction * static_cast<double>(DumpSize()));
    view.place = {byte, 0};
    SetView(view);
}

void TfExplorer::ScrollTo(int value)
{
    if (scrolling_ || !reader_)
        return;
    const std::int64_t step = std::max<std::int64_t>(1, RowStepBits(view_));
    // Scrolling keeps the place's position inside its row, so a picture found
    // at an odd bit stays aligned.
    const std::int64_t within = BitsOf(view_.place) % step;
    // The bar's value maps back to a row through the scale, capped at the last row.
    const std::int64_t row = std::min<std::int64_t>(scrollRows_, static_cast<std::int64_t>(value) * scrollScale_);
    ExplorerView view = view_;
    // With rows of 8192 bits, a place 12 bits into its row and value 10 at scale 1, the new place
    // is bit 81932: byte 10241, bit 4.
    view.place = ClampPlace(PlaceOfBits(row * step + within), DumpSize());
    SetView(view);
}

void TfExplorer::ShowPointer(int column, int row)
{
    if (!reader_)
        return;
    // Canvas columns count from the first shown column; a column past the picture's width clears
    // the status.
    const int pictureColumn = firstColumn_ + column;
    if (pictureColumn >= view_.width) {
        status_->clear();
        return;
    }
    const PixelInfo pixel = PixelAt(view_, *reader_, pictureColumn, row);
    if (!pixel.inside) {
        status_->setText(
            QStringLiteral("Смещение %1, бит %2: за концом дампа").arg(Hex(pixel.place.byte)).arg(pixel.place.bit));
        return;
    }
    // Shows the pixel's place, its bit count and its value in hex and decimal, then its column and
    // row in the picture.
    status_->setText(QStringLiteral("Смещение %1, бит %2, %3 бит: значение %4 (%5)   x %6, строка %7")
                         .arg(Hex(pixel.place.byte))
                         .arg(pixel.place.bit)
                         .arg(pixel.bits)
                         .arg(Hex(pixel.value))
                         .arg(pixel.value)
                         .arg(pictureColumn)
                         .arg(row));
}

void TfExplorer::ClickCanvas(int column, int row)
{
    // The focus goes back to the canvas even when the click is ignored below.
    canvas_->setFocus();
    if (!reader_ || firstColumn_ + column >= view_.width)
        return;
    ExplorerView view = view_;
    // The view's place moves to the clicked pixel's place.
    view.place = PlaceOfPixel(view_, firstColumn_ + column, row, DumpSize());
    SetView(view);
}

// ---- Commands -------------------------------------------------------------------

void TfExplorer::SuggestWidths()
{
    if (!reader_)
        return;
    // Reads up to WidthBytes bytes from the place's byte, ignoring the bit; near the end of the
    // dump the vector is cut to what was read.
    std::vector<std::uint8_t> bytes(WidthBytes, 0);
    bytes.resize(reader_->Read(view_.place.byte, bytes));
    widths_->clear();
    const std::vector<WidthSuggestion> suggestions = bitloom::SuggestWidths(bytes, view_.format);
    for (const WidthSuggestion& s : suggestions) {
        QString alike;
        // Alike widths are added after the first with their own leading word, then separated by
        // commas.
        for (std::int32_t w : s.alike)
            alike += (alike.isEmpty() ? QStringLiteral(", также ") : QStringLiteral(", ")) + QString::number(w);
        auto* item = new QListWidgetItem(QStringLiteral("%1 px  %2  (%3%)%4")
                                             .arg(s.width)
                                             .arg(QString::fromStdString(s.format))
                                             .arg(static_cast<int>(std::lround(s.confidence * 100)))
                                             .arg(alike),
                                         widths_);
        // Width and format are stored on the item for ChooseWidth.
        item->setData(Qt::UserRole, s.width);
        item->setData(Qt::UserRole + 1, QString::fromStdString(s.format));
    }
    if (suggestions.empty())
        new QListWidgetItem(QStringLiteral("нет: строки ни при какой ширине не похожи"), widths_);
}

void TfExplorer::ChooseWidth(QListWidgetItem* item)
{
    const int width = item->data(Qt::UserRole).toInt();
    if (width <= 0)
        return;
    ExplorerView view = view_;
    view.width = width;
    const QString format = item->data(Qt::UserRole + 1).toString();
    // An item without a format keeps the view's format and changes only the width.
    if (!format.isEmpty())
        view.format = format.toStdString();
    SetView(view);
}

void TfExplorer::HandOver()
{
    const bitloom::HandOver handOver = MainWindowHandOver(view_);
    // Hands the view to the main window only when a dump is open, the view fits it and the
    // callback is set.
    if (!reader_ || !handOver.sizes || !main_.takePicture)
        return;
    main_.takePicture(*handOver.sizes);
}

void TfExplorer::AddToQuickFolder()
{
    // The folder is read from the main window when the entry is chosen, since it can change there
    // at any time.
    const std::filesystem::path folder = main_.dumpOnShow ? main_.dumpOnShow().quickFolder : std::filesystem::path();
    if (folder.empty())
        return; // the entry is disabled then
    const std::filesystem::path file = NewPictureFileName(folder);
    // NewPictureFileName picks a file in that folder; its stem doubles as the description's hint.
    AddToCatalogue(file, ToQString(file.stem()).toStdString());
}

void TfExplorer::AddToChosenFolder()
{
    const std::filesystem::path root = CatalogueRoot(startDir_);
    // The dialog starts in the catalogue root found from startDir_; cancelling it does nothing.
    const auto chosen =
        services_.dialogs.SaveFileName(this, {QStringLiteral("Добавить в каталог"), ToQString(root),
                                              QStringLiteral("Описание картинки (*.txt)"), QStringLiteral("txt")});
    if (!chosen)
        return;
    const std::filesystem::path file = ToPath(*chosen);
    AddToCatalogue(file, ToQString(file.stem()).toStdString());
}

void TfExplorer::AddToCatalogue(const std::filesystem::path& file, const std::string& hint)
{
    // Writes nothing without a dump, at a bit other than 0, or for a format name FindPixelFormat
    // does not know.
    if (!reader_ || view_.place.bit != 0)
        return;
    const auto format = FindPixelFormat(view_.format);
    if (!format)
        return;
    DescriptionTexts values;
    values.Hint = hint;
    // The picture's width is written as both width fields, with a height, its hex offset and a
    // Bppc of "1".
    values.Width = std::to_string(view_.width);
    values.WidthImage = values.Width;
    values.Height = std::to_string(view_.height);
    values.Offs = Hex(view_.place.byte).toStdString();
    values.Bppc = "1";
    WriteDescriptionWithFormat(file, values, *format);
    // Marked on the strip at once; the rest of the catalogue with the next dump.
    std::vector<ExplorerStrip::Span> marks = strip_->Marks();
    const auto size = static_cast<double>(DumpSize());
    // The new mark covers the picture's bytes as fractions of the dump, its end clipped at 1.
    if (size > 0)
        marks.push_back({static_cast<double>(view_.place.byte) / size,
                         std::min(1.0, static_cast<double>(view_.place.byte + PictureByteCount(view_)) / size)});
    strip_->SetMarks(std::move(marks));
    message_->setText(QStringLiteral("В каталоге: %1").arg(ToQString(file.filename())));
}

QImage TfExplorer::CurrentPicture() const
{
    if (!reader_)
        return {};
    // Width × height is computed in 64 bits; 8192 × 8192 is exactly the limit and passes, 8192 ×
    // 8193 throws.
    if (static_cast<std::int64_t>(view_.width) * view_.height > MostPicturePixels)
        throw Error(msg::WindowTooLarge);
    return ImageOf(PictureAt(view_, *reader_), view_.width, view_.height);
}

void TfExplorer::CopyPicture()
{
    const QImage image = CurrentPicture();
    // Without a dump the picture is null and the clipboard is left alone.
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
}

void TfExplorer::SavePng()
{
    if (!reader_)
        return;
    // The picture is built, and may throw, before the dialog opens.
    const QImage image = CurrentPicture();
    // The proposed name is the hex offset without prefix, the format and the size, e.g.
    // "1F00_name_320x240.png", in the current directory.
    const QString name = QStringLiteral("%1_%2_%3x%4.png")
                             .arg(QString::number(view_.place.byte, 16).toUpper(), QString::fromStdString(view_.format))
                             .arg(view_.width)
                             .arg(view_.height);
    const auto chosen = services_.dialogs.SaveFileName(
        this, {QStringLiteral("Сохранить PNG"), ToQString(std::filesystem::current_path()) + QLatin1Char('/') + name,
               QStringLiteral("PNG (*.png)"), QStringLiteral("png")});
    if (!chosen)
        return;
    // QSaveFile writes a temporary file beside the target and renames it over
    // the target only once everything is written.
    QSaveFile file(*chosen);
    // A failure at any of the three steps throws; commit is reached only when the image was
    // written.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw Error(msg::UnableToWrite(ToPath(*chosen).string()));
}

void TfExplorer::LoadBookmarks()
{
    bookmarks_.clear();
    if (!reader_)
        return;
    // The bookmark file lives under startDir_ and holds bookmarks of several dumps; this dump's
    // are picked by a key made from its path and size.
    const BookmarkFile file = BookmarkFile::Load(startDir_ / BookmarkFileName);
    bookmarks_ = file.Of(DumpKeyOf(reader_->Path(), reader_->Size()));
}

void TfExplorer::SaveBookmarks()
{
    // Uses reader_ for the key, so it needs a dump open.
    const std::filesystem::path path = startDir_ / BookmarkFileName;
    // Read again first: another dump's bookmarks may have been written since.
    BookmarkFile file = BookmarkFile::Load(path);
    file.Set(DumpKeyOf(reader_->Path(), reader_->Size()), bookmarks_);
    file.Save(path);
}

void TfExplorer::AddBookmark()
{
    if (!reader_)
        return;
    QString name = bookmarkName_->text().trimmed();
    // An empty name gets the same proposal as the key command makes.
    if (name.isEmpty())
        name = QStringLiteral("%1 %2 %3")
                   .arg(Hex(view_.place.byte), QString::fromStdString(view_.format))
                   .arg(view_.width);
    // WithBookmark gets the current list and the new entry with the whole view, and its result
    // replaces bookmarks_ before the file is saved.
    bookmarks_ = WithBookmark(std::move(bookmarks_), {name.toStdString(), view_});
    SaveBookmarks();
    bookmarkName_->clear();
    message_->setText(QStringLiteral("Закладка «%1» сохранена").arg(name));
    canvas_->setFocus();
}

void TfExplorer::RemoveBookmark(std::size_t index)
{
    if (index >= bookmarks_.size())
        return;
    // Removes by position and writes the file again at once.
    bookmarks_.erase(bookmarks_.begin() + static_cast<std::ptrdiff_t>(index));
    SaveBookmarks();
}

void TfExplorer::ShowBookmarksMenu()
{
    // Rebuilt at each opening from bookmarks_, so it shows the current list.
    bookmarksMenu_->clear();
    if (bookmarks_.empty()) {
        // With no bookmarks the menu holds only a disabled hint.
        bookmarksMenu_->addAction(QStringLiteral("(нет закладок: имя в поле рядом и «В закладки»)"))->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
        QAction* go = bookmarksMenu_->addAction(QString::fromStdString(bookmarks_[i].name));
        connect(go, &QAction::triggered, this, [this, i] {
            Run([this, i] {
                // The index is checked when chosen, since the list can have shrunk after the menu
                // was built.
                if (i < bookmarks_.size())
                    SetView(bookmarks_[i].view);
            });
        });
    }
    bookmarksMenu_->addSeparator();
    QMenu* remove = bookmarksMenu_->addMenu(QStringLiteral("Удалить"));
    for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
        QAction* drop = remove->addAction(QString::fromStdString(bookmarks_[i].name));
        connect(drop, &QAction::triggered, this, [this, i] { Run([this, i] { RemoveBookmark(i); }); });
    }
}

void TfExplorer::ToggleHelp()
{
    help_->setVisible(!help_->isVisible());
    // Raised above the canvas's other children so nothing covers it.
    if (help_->isVisible())
        help_->raise();
}

void TfExplorer::OpenDump()
{
    // The dialog starts in the current directory; the chosen file goes to the main window's
    // openDump callback, and nothing happens if it is cancelled or no callback is set.
    const auto chosen = services_.dialogs.OpenFileName(
        this,
        {QString(), ToQString(std::filesystem::current_path()),
         QStringLiteral("Binary full flash (*.bin);;Binary I-file (*.bif);;Все файлы (*)"), QStringLiteral("bin")});
    if (chosen && main_.openDump)
        main_.openDump(*chosen);
}

void TfExplorer::closeEvent(QCloseEvent* event)
{
    // Closing stops the background work at once; the dump is read again when
    // the window opens next.
    worker_->Stop();
    // The timer stops too, so a closed window no longer checks the file.
    dumpTimer_.stop();
    QWidget::closeEvent(event);
}
