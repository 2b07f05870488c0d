#pragma once
// A console reporter that also keeps each benchmark's time per iteration by its function name
// (the name given to BENCHMARK, without arguments or options), so that a program can print
// ratios of benchmarks measured side by side in the same run. A benchmark run more than once
// (in rounds, or repetitions) keeps its best time: the one least disturbed by the machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration)
                continue;
            KeepBest(cpuTime, run.run_name.function_name, run.GetAdjustedCPUTime());
            KeepBest(realTime, run.run_name.function_name, run.GetAdjustedRealTime());
        }
    }

    static void KeepBest(std::map<std::string, double>& times, const std::string& name, double time)
    {
        auto [entry, added] = times.emplace(name, time);
        if (!added && time < entry->second)
            entry->second = time;
    }

    // One line of a side-by-side pair: a benchmark's function name and what it measures.
    struct Side
    {
        const char* name;
        const char* label;
    };

    // Prints the heading, the two CPU times (in the benchmark's unit, then unit) and the
    // measured side's ratio to the baseline with its goal, when both ran.
    void PrintPair(const std::string& heading, Side measured, Side baseline, const char* goal, const char* unit = "us CPU")
    {
        const double mine = cpuTime[measured.name], base = cpuTime[baseline.name];
        if (mine <= 0 || base <= 0)
            return;
        std::printf("\n%s:\n", heading.c_str());
        std::printf("  %-40s %10.1f %s\n", measured.label, mine, unit);
        std::printf("  %-40s %10.1f %s\n", baseline.label, base, unit);
        std::printf("  %-40s %10.2fx (goal %s)\n", "ratio", mine / base, goal);
    }

    // In the benchmark's time unit.
    std::map<std::string, double> cpuTime;
    std::map<std::string, double> realTime;
};
