#pragma once

// What the benchmarks that drive the real program share: quiet desktop
// services, a scratch folder, a dump of noise, the program started as a user
// starts it, and the process's own clocks.

#include "app/Program.h"
#include "gui/main/uMain.h"
#include "gui/platform/Services.h"
#include "platform/Cp1251.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// What the program asks of the desktop: a dump to open, and nowhere to show
// an error but a count.
class QuietServices final : public bitloom::ErrorReporter,
                            public bitloom::FileDialogs,
                            public bitloom::UrlLauncher,
                            public bitloom::Confirmer {
public:
    explicit QuietServices(QString dump = {}) : dump_(std::move(dump)) {}
    void ShowError(const QString&) override { ++errors; }
    std::optional<QString> OpenFileName(QWidget*, const bitloom::FileDialogRequest&) override { return dump_; }
    std::optional<QString> SaveFileName(QWidget*, const bitloom::FileDialogRequest&) override { return {}; }
    void Open(const QString&) override {}
    bool Confirm(const QString&) override { return false; }

    int errors = 0;
    bitloom::Services services{*this, *this, *this, *this};

private:
    QString dump_;
};

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchFolder final {
public:
    explicit ScratchFolder(const std::string& stem)
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("bitloom-" + stem + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes size bytes of repeatable noise: pictures of noise cost the decoder
// as much as any.
inline void WriteNoise(const std::filesystem::path& file, std::size_t size)
{
    std::mt19937_64 random(3);
    std::vector<std::uint64_t> chunk(1 << 17);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < size; written += chunk.size() * sizeof chunk[0]) {
        for (std::uint64_t& word : chunk)
            word = random();
        out.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(std::min(chunk.size() * sizeof chunk[0], size - written)));
    }
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

// Picture n of a catalogue folder, with its Hint.
inline void WriteCatalogueFile(const std::filesystem::path& folder, int n, const std::string& hint)
{
    const std::string name = (n % 3 == 0 ? "Логотип " : n % 3 == 1 ? "icon " : "Заставка ") + std::to_string(n);
    std::ofstream out(folder / (name + ".txt"), std::ios::binary | std::ios::trunc);
    out << bitloom::Utf8ToCp1251("[values]\r\nHint=" + hint +
                                 "\r\nWidth=64\r\nWidthImage=60\r\nHeight=32\r\nOffs=0x0B5626\r\nBppc=2\r\n");
}

// A catalogue folder of n description files as users keep them: names and
// Hints in Russian, in no particular order on disk, ten sections beside.
inline void WriteCatalogue(const std::filesystem::path& folder, int pictures)
{
    std::filesystem::create_directories(folder);
    for (int s = 0; s < 10; ++s)
        std::filesystem::create_directory(folder / ("Раздел " + std::to_string(s)));
    std::mt19937 random(1);
    std::vector<int> numbers(static_cast<std::size_t>(pictures));
    for (int i = 0; i < pictures; ++i)
        numbers[static_cast<std::size_t>(i)] = i;
    std::shuffle(numbers.begin(), numbers.end(), random);
    for (int n : numbers)
        WriteCatalogueFile(folder, n, "Картинка " + std::to_string(n));
}

// Runs the event loop until done() holds; false after timeoutMs without it.
template <typename Done>
bool ProcessUntil(Done done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Runs the event loop until the widget has painted once more.
inline void UntilPainted(PaintCounter& painted)
{
    const int before = painted.count;
    bench::ProcessUntil([&] { return painted.count > before; });
}

// The size of the program's main window, which the floors' windows take too.
inline constexpr QSize MainWindowSize{724, 585};

// A floor's window: a main window of the program's size showing one label,
// shown and active.
class LabelWindow final {
public:
    LabelWindow() : label_(new QLabel(&window_))
    {
        window_.setCentralWidget(label_);
        window_.resize(MainWindowSize);
        window_.show();
        ProcessUntil([this] { return window_.isActiveWindow(); });
    }

    QLabel& Label() { return *label_; }

private:
    QMainWindow window_;
    QLabel* label_;
};

// CPU time of the whole process, user and system, in seconds.
inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename T>
T& Find(QObject& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        throw std::runtime_error(std::string("no ") + name + " in the window");
    return *found;
}

// The whole program started in a folder as its user starts it: every window
// made, the main window shown and activated, a dump opened through its menu
// when one is given.
class RunningProgram final {
public:
    explicit RunningProgram(const std::filesystem::path& folder, const std::filesystem::path& dump = {})
        : savedDir_(std::filesystem::current_path()), quiet_(QString::fromStdString(dump.string()))
    {
        std::filesystem::current_path(folder);
        program_.emplace(quiet_.services);
        program_->ShowMainWindow();
        if (!ProcessUntil([this] { return Form().isActiveWindow(); }))
            throw std::runtime_error("the main window was never activated");
        if (!dump.empty())
            Find<QAction>(Form(), "MenuItem2").trigger();
    }
    ~RunningProgram()
    {
        program_.reset();
        std::filesystem::current_path(savedDir_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    TForm1& Form() { return program_->Form1(); }
    int Errors() const { return quiet_.errors; }

private:
    std::filesystem::path savedDir_;
    QuietServices quiet_;
    std::optional<Program> program_;
};

} // namespace bench
