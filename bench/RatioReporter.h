#pragma once
// A console reporter that also keeps each benchmark's time per iteration by its function name
// (the name given to BENCHMARK, without arguments or options), so that a program can print
// ratios of benchmarks run in the same pass, for reference (goals are decided in alternating
// rounds: bench/SideBySideCases.h). A benchmark run more than once
// (in rounds, or repetitions) keeps its best time: the one least disturbed by the machine.
#include <benchmark/benchmark.h>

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

    // In the benchmark's time unit.
    std::map<std::string, double> cpuTime;
    std::map<std::string, double> realTime;
};
