// The program's figures beside their floors, and the table of their ratios.

#include "Floors.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench {

namespace {

// A function-local static, so rows that other files add while their namespace-scope constants
// initialise find the vector already built, whatever order the files load in.
std::vector<Figure>& Figures()
{
    static std::vector<Figure> figures;
    return figures;
}

// Keeps what each benchmark measured, the median where runs were repeated.
class TableReporter final : public benchmark::ConsoleReporter {
public:
    // Each run is keyed as function/args; errored runs and aggregates other than the median are
    // dropped. Plain runs overwrite one another until a median for the name arrives. After that
    // the median stays, and later plain runs are ignored.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            if (median || !medians_.contains(name))
                runs_[name] = run;
            if (median)
                medians_[name] = true;
        }
        // Passing the runs on keeps the usual console lines.
        ConsoleReporter::ReportRuns(runs);
    }

    // Null when the benchmark was filtered out, errored or not registered.
    const Run* Find(const std::string& name) const
    {
        const auto found = runs_.find(name);
        return found == runs_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, Run> runs_;
    std::map<std::string, bool> medians_;
};

// The figure a run gives: a counter, or the real time of an iteration in milliseconds.
double ValueOf(const benchmark::BenchmarkReporter::Run& run, const std::string& counter)
{
    // A counter the run lacks reads as 0.0.
    if (!counter.empty()) {
        const auto found = run.counters.find(counter);
        return found == run.counters.end() ? 0.0 : found->second.value;
    }
    // For example, 0.6 s accumulated over 3 iterations gives 200 ms.
    return run.real_accumulated_time / static_cast<double>(run.iterations) * 1e3;
}

// Three significant digits, never in exponent form.
std::string Figure3(double value)
{
    char text[32];
    // At 100 or more no decimals are shown, so 1234.6 prints as 1235. Below that, 42.567 prints as
    // 42.6.
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : "%.3g", value);
    return text;
}

// Rows follow the order they were added; a row whose benchmarks left no run is skipped.
void PrintTable(const TableReporter& reporter)
{
    std::printf("\n| figure | Bitloom | floor | ratio | goal | met |\n|---|---|---|---|---|---|\n");
    for (const Figure& figure : Figures()) {
        const auto* program = reporter.Find(figure.bitloom);
        const auto* floor = figure.floor.empty() ? nullptr : reporter.Find(figure.floor);
        if (program == nullptr || (!figure.floor.empty() && floor == nullptr))
            continue;
        const double value = ValueOf(*program, figure.counter);
        const char* sign = figure.atLeast ? ">=" : "<=";
        // With no floor the goal is an absolute limit on the figure itself.
        if (floor == nullptr) {
            const bool met = figure.atLeast ? value >= figure.goal : value <= figure.goal;
            std::printf("| %s | %s %s | | | %s %s %s | %s |\n", figure.title.c_str(), Figure3(value).c_str(),
                        figure.unit.c_str(), sign, Figure3(figure.goal).c_str(), figure.unit.c_str(),
                        met ? "yes" : "no");
            continue;
        }
        const double base = ValueOf(*floor, figure.counter);
        // A floor of zero gives a ratio of 0 rather than a division. For example, 210 ms against
        // 200 ms is 1.050, which meets a goal of at most 1.05.
        const double ratio = base > 0 ? value / base : 0.0;
        const bool met = figure.atLeast ? ratio >= figure.goal : ratio <= figure.goal;
        std::printf("| %s | %s %s | %s %s | %.3f | %s %.2f | %s |\n", figure.title.c_str(), Figure3(value).c_str(),
                    figure.unit.c_str(), Figure3(base).c_str(), figure.unit.c_str(), ratio, sign, figure.goal,
                    met ? "yes" : "no");
    }
}

} // namespace

// Returning true lets a file register its rows by initialising a namespace-scope const bool.
bool AddFigure(Figure figure)
{
    Figures().push_back(std::move(figure));
    return true;
}

} // namespace bench

namespace {

// The offscreen platform says at every window that it cannot raise it or grab
// the keyboard: nothing a benchmark needs to read.
QtMessageHandler standardHandler = nullptr;

void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Messages with this prefix are dropped. Others go to the handler that was installed before,
    // or to stderr formatted by Qt when there was none.
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (standardHandler != nullptr)
        standardHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before anything starts the platform, so its messages are filtered too.
    standardHandler = qInstallMessageHandler(QuietOffscreen);
    // An offscreen platform is set only when the environment names none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A copy of this program started again as a start-up child runs only the child side. It gets
    // the report descriptor from argv[2] and skips the benchmarks.
    if (argc > 2 && std::string_view(argv[1]).starts_with(bench::StartChildArgument))
        return bench::RunStartChild(std::string_view(argv[1]).substr(bench::StartChildArgument.size()),
                                    std::atoi(argv[2]), argc, argv);

    // Made before any benchmark runs, since their timers, event loops and windows need it.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed only after every benchmark has reported, so each row can pair its two runs.
    bench::PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
