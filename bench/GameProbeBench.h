#pragma once
// The game's benchmarks measure static methods without arguments of a probe class of
// GameTestScripts (namespace GameTests) in the runtime as the player starts it: the methods found
// by name, a preparing call's answer checked, each measured body invoked. A goal compares two
// probe methods side by side (bench/SideBySide.h): in alternating rounds, each side a block of
// calls of about 20 ms of the thread's CPU time, its figure the CPU time per call.
#include "bench/SideBySide.h"
#include "tests/Game/GameTestModule.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

// Stores each named method of GameTests.<probe>; false, each missing one reported, when any is
// missing.
inline bool FindGameProbeMethods(const char* probe, std::initializer_list<std::pair<const char*, MonoMethod**>> methods)
{
    EnsureGameTestRuntime();
    MonoClass* klass = ProbeClass(probe);
    bool all = true;
    for (const auto& [name, method] : methods)
    {
        *method = klass != nullptr ? mono_class_get_method_from_name(klass, name, 0) : nullptr;
        if (*method == nullptr)
        {
            std::fprintf(stderr, "GameTests.%s.%s is missing\n", probe, name);
            all = false;
        }
    }
    return all;
}

// The int a method answers; -1 when it raised or answered nothing.
inline int32_t InvokeGameProbeInt(MonoMethod* method)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
    return exception == nullptr && result != nullptr ? *static_cast<int32_t*>(mono_object_unbox(result)) : -1;
}

// A measured body.
inline void InvokeGameProbe(MonoMethod* method)
{
    MonoObject* exception = nullptr;
    benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, nullptr, &exception));
}

// The body of a benchmark of one probe method: items processed per call.
inline void RunGameProbe(benchmark::State& state, MonoMethod* method, int64_t items)
{
    for (auto _ : state)
        InvokeGameProbe(method);
    state.SetItemsProcessed(state.iterations() * items);
}

// Finds GameTests.<probe>'s methods (see FindGameProbeMethods) and its "Prepare", runs it and
// answers what it answered; -1 when a method is missing or Prepare raised.
inline int32_t PrepareGameProbe(const char* probe, std::initializer_list<std::pair<const char*, MonoMethod**>> methods)
{
    MonoMethod* prepare = nullptr;
    if (!FindGameProbeMethods(probe, {{"Prepare", &prepare}}) || !FindGameProbeMethods(probe, methods))
        return -1;
    return InvokeGameProbeInt(prepare);
}

// The thread's CPU nanoseconds of calls calls of a probe method.
inline double TimeGameProbeCalls(MonoMethod* method, int calls)
{
    const double start = SideBySide::ThreadCPUNanoseconds();
    for (int i = 0; i < calls; ++i)
        InvokeGameProbe(method);
    return SideBySide::ThreadCPUNanoseconds() - start;
}

// A side of a side-by-side measurement: the number of calls that take at least 20 ms of the
// thread's CPU time, found once by doubling (which also warms the method up), then per
// measurement a block of that many calls, its figure the CPU nanoseconds per call.
inline std::function<double()> GameProbeSide(MonoMethod* method)
{
    const double blockNanoseconds = 20e6;
    int calls = 1;
    while (TimeGameProbeCalls(method, calls) < blockNanoseconds && calls < (1 << 24))
        calls *= 2;
    return [method, calls] { return TimeGameProbeCalls(method, calls) / calls; };
}

// The rounds of a game benchmark's goal.
constexpr int kGameProbeRounds = 21;

// Measures path against baseline in alternating rounds (GameProbeSide) and prints the medians
// per call in unit (CPU microseconds unless given), the median ratio with its interval and the
// verdict; returns whether the median meets the goal.
inline bool CompareGameProbes(const char* what, MonoMethod* path, MonoMethod* baseline, SideBySide::Goal goal, double target,
                              const char* pathLabel, const char* baselineLabel, const char* unit = "us CPU", double unitScale = 1e3)
{
    const std::function<double()> pathSide = GameProbeSide(path), baselineSide = GameProbeSide(baseline);
    return SideBySide::Print(what, SideBySide::Measure(kGameProbeRounds, pathSide, baselineSide), goal, target, pathLabel, baselineLabel, unit,
                             unitScale);
}
