// An internal call made from a managed loop, against an empty internal call made the same way
// in the same run: MirelTests.EngineApiProbe.ReadTime (Time.time, the time manager's frame time)
// and .CallEmpty (an internal call whose native function does nothing), each looping kCalls times
// in compiled managed code. Prints ns per call and the ratio (goal: at most 1.2), the goal
// decided by the two loops in alternating rounds (bench/SideBySide.h).
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/Input/TimeManager.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kCalls = 10000;

std::unique_ptr<MonoManager> g_Manager;
MonoMethod* g_ReadTime = nullptr;
MonoMethod* g_CallEmpty = nullptr;

void EngineApiProbe_EmptyCall()
{
}

bool Start()
{
    if (!StartBenchmarkRuntime())
        return false;
    RegisterInternalCall("MirelTests.EngineApiProbe::EmptyCall", reinterpret_cast<const void*>(&EngineApiProbe_EmptyCall));
    g_Manager = StartBenchmarkEngine();
    if (!g_Manager)
        return false;
    MonoClass* probe = FindTestScriptClass("EngineApiProbe");
    if (probe == nullptr)
        return false;
    g_ReadTime = mono_class_get_method_from_name(probe, "ReadTime", 1);
    g_CallEmpty = mono_class_get_method_from_name(probe, "CallEmpty", 1);

    TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kTimeManagerSlot, time);
    time->Update();
    return g_ReadTime != nullptr && g_CallEmpty != nullptr;
}

void RunLoop(benchmark::State& state, MonoMethod* method)
{
    int count = kCalls;
    void* arguments[] = {&count};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
            state.SkipWithError("the managed loop raised");
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_EmptyInternalCall(benchmark::State& state) { RunLoop(state, g_CallEmpty); }
void BM_TimeTime(benchmark::State& state) { RunLoop(state, g_ReadTime); }
}

BENCHMARK(BM_EmptyInternalCall);
BENCHMARK(BM_TimeTime);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAndRunBenchmarks(argc, argv, &Start, reporter))
        return 1;

    const double empty = reporter.cpuTime["BM_EmptyInternalCall"] / kCalls;
    const double timeCall = reporter.cpuTime["BM_TimeTime"] / kCalls;
    std::printf("\nempty internal call: %.2f ns per call\n", empty);
    std::printf("Time.time:           %.2f ns per call, %.2fx the empty internal call (best of the passes)\n", timeCall,
                empty > 0.0 ? timeCall / empty : 0.0);

    int count = kCalls;
    void* arguments[] = {&count};
    const SideBySide::Result result = SideBySide::Measure(101, [&] { return TimeManagedLoop(g_ReadTime, arguments, 4, kCalls); },
                                                          [&] { return TimeManagedLoop(g_CallEmpty, arguments, 4, kCalls); });
    SideBySide::Print("\nTime.time against the empty internal call", result, SideBySide::Goal::kAtMost, 1.2, "Time.time", "empty call",
                      "ns/call");
    return 0;
}
