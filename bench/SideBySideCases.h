#pragma once
// Goals on benchmark functions written for Google Benchmark (a void(benchmark::State&) with its
// loop), decided side by side (bench/SideBySide.h). A side is the function registered once more
// under a name of its own: first run for about 50 ms to find its iteration count (which also warms
// it up), then, per measurement, run once for exactly that many iterations, its figures the CPU
// and the real time per iteration in nanoseconds. The same body as the reference table's, so a goal
// measures exactly what the table shows, but in alternating rounds with its baseline instead of
// separate passes.
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace SideBySide
{
// The figures of a case's measurement.
enum CaseFigure : size_t
{
    kCaseCPU = 0,    // CPU nanoseconds per iteration (the library's CPU time of the running thread)
    kCaseReal = 1,   // real nanoseconds per iteration
};

// A registered case: the function, the arguments it reads with state.range(i), and whether its
// iteration count is to be found on real time (UseRealTime in the reference table).
struct Case
{
    std::string label;   // what the side is, as printed
    void (*function)(benchmark::State&) = nullptr;
    std::vector<int64_t> arguments;
    bool realTime = false;

    Case(std::string label_, void (*function_)(benchmark::State&), std::vector<int64_t> arguments_ = {}, bool realTime_ = false)
        : label(std::move(label_)), function(function_), arguments(std::move(arguments_)), realTime(realTime_)
    {
    }
};

// Keeps the figures of the runs it is given and prints nothing.
class CaseReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration)
                continue;
            if (run.error_occurred)
            {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed = true;
                continue;
            }
            const double toNanoseconds = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            figures = {run.GetAdjustedCPUTime() * toNanoseconds, run.GetAdjustedRealTime() * toNanoseconds};
            iterations = run.iterations;
        }
    }

    Figures figures;
    benchmark::IterationCount iterations = 0;
    bool failed = false;
};

// Registers the case under name, configured (arguments, real time, one repetition, then configure).
inline void RegisterCase(const Case& side, const std::string& name, const std::function<void(benchmark::internal::Benchmark*)>& configure)
{
    benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(name.c_str(), side.function);
    if (!side.arguments.empty())
        registered->Args(side.arguments);
    if (side.realTime)
        registered->UseRealTime();
    registered->Repetitions(1);
    configure(registered);
}

// Runs the case registered under name alone: the figures of its run (zeros when it failed) and
// its iteration count.
inline Figures RunRegisteredCase(const std::string& name, benchmark::IterationCount* iterations = nullptr)
{
    // The name as a whole, its characters taken literally, the arguments' suffix after it.
    std::string pattern = "^";
    for (char c : name)
    {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    CaseReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, pattern + "(/.*)?$");
    if (iterations != nullptr)
        *iterations = reporter.iterations;
    return reporter.failed || reporter.figures.empty() ? Figures{0.0, 0.0} : reporter.figures;
}

// A side of MeasureSides: the case's iteration count found once over about blockSeconds, then a
// run of that many iterations per measurement.
inline std::function<Figures()> CaseSide(const Case& side, double blockSeconds = 0.05)
{
    static int registrations = 0;
    const std::string prefix = "side-by-side/" + std::to_string(registrations++);
    benchmark::IterationCount iterations = 0;
    RegisterCase(side, prefix + "/calibration", [blockSeconds](benchmark::internal::Benchmark* b) { b->MinTime(blockSeconds); });
    RunRegisteredCase(prefix + "/calibration", &iterations);
    if (iterations < 1)
        iterations = 1;
    const std::string name = prefix + "/rounds";
    RegisterCase(side, name, [iterations](benchmark::internal::Benchmark* b) { b->Iterations(iterations); });
    return [name] { return RunRegisteredCase(name); };
}

// Runs the registered cases whose names match the pattern (all when empty) with the console's table, for
// reference. A reporter of its own each time: the library's default one does not outlive a run.
inline void RunReferenceTable(const std::string& pattern = std::string())
{
    benchmark::ConsoleReporter table(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
    if (pattern.empty())
        benchmark::RunSpecifiedBenchmarks(&table);
    else
        benchmark::RunSpecifiedBenchmarks(&table, pattern);
}

// The rounds of a goal on cases.
constexpr int kCaseRounds = 21;

// Measures path against baseline in alternating rounds (CaseSide) and prints the figure's medians
// in unit (nanoseconds per iteration divided by unitScale: 1e3 for microseconds, or the items an
// iteration processes for a time per item), the median ratio with its interval and the verdict;
// returns whether the median meets the goal.
inline bool CompareCases(const char* what, const Case& path, const Case& baseline, Goal goal, double target, CaseFigure figure = kCaseCPU,
                         const char* unit = "ns CPU", double unitScale = 1.0, int rounds = kCaseRounds)
{
    const std::function<Figures()> pathSide = CaseSide(path), baselineSide = CaseSide(baseline);
    const Result result = Compare(MeasureSides(rounds, {pathSide, baselineSide}), 0, 1, figure);
    return Print(what, result, goal, target, path.label.c_str(), baseline.label.c_str(), unit, unitScale);
}
}
