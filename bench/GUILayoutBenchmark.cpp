// The automatic layout's passes from compiled managed code: MirelTests.GUILayoutProbe.LayoutPasses
// runs the width pass, the horizontal placement, the height pass and the vertical placement over
// a tree of 200 entries (a root group stacking 10 side-by-side groups of 19 entries each, built
// directly by GUILayoutProbe.Tree). Every margin, padding and style flag the passes read is an
// internal call, so the same run measures an empty internal call made the same way as the unit
// the pass is reported in. Prints µs per pass and the pass in empty internal calls.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <memory>

namespace
{
const int kPasses = 100;
const int kCalls = 10000;
const int kRows = 10;
const int kPerRow = 19;

std::unique_ptr<MonoManager> g_Manager;
MonoMethod* g_CallEmpty = nullptr;
MonoMethod* g_LayoutPasses = nullptr;
uint32_t g_Tree = 0;   // pinned GC handle of the tree

void LayoutBench_EmptyCall()
{
}

bool Start()
{
    if (!StartBenchmarkRuntime())
        return false;
    RegisterInternalCall("MirelTests.EngineApiProbe::EmptyCall", reinterpret_cast<const void*>(&LayoutBench_EmptyCall));
    g_Manager = StartBenchmarkEngine();
    if (!g_Manager)
        return false;
    MonoClass* empty = FindTestScriptClass("EngineApiProbe");
    MonoClass* layout = FindTestScriptClass("GUILayoutProbe");
    if (empty == nullptr || layout == nullptr)
        return false;
    g_CallEmpty = mono_class_get_method_from_name(empty, "CallEmpty", 1);
    g_LayoutPasses = mono_class_get_method_from_name(layout, "LayoutPasses", 4);
    MonoMethod* tree = mono_class_get_method_from_name(layout, "Tree", 2);
    if (g_CallEmpty == nullptr || g_LayoutPasses == nullptr || tree == nullptr)
        return false;
    int rows = kRows, perRow = kPerRow;
    void* arguments[] = {&rows, &perRow};
    MonoObject* exception = nullptr;
    MonoObject* built = mono_runtime_invoke(tree, nullptr, arguments, &exception);
    if (built == nullptr || exception != nullptr)
        return false;
    g_Tree = mono_gchandle_new(built, 1);
    return true;
}

void Run(benchmark::State& state, MonoMethod* method, void** arguments, int items)
{
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
            state.SkipWithError("the managed loop raised");
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_EmptyInternalCall(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[] = {&count};
    Run(state, g_CallEmpty, arguments, kCalls);
}

void BM_LayoutPass200Entries(benchmark::State& state)
{
    int passes = kPasses;
    float width = 320, height = 480;
    void* arguments[] = {mono_gchandle_get_target(g_Tree), &passes, &width, &height};
    Run(state, g_LayoutPasses, arguments, kPasses);
}
}

BENCHMARK(BM_EmptyInternalCall);
BENCHMARK(BM_LayoutPass200Entries);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAndRunBenchmarks(argc, argv, &Start, reporter))
        return 1;
    // Google Benchmark reports in ns here.
    const double empty = reporter.cpuTime["BM_EmptyInternalCall"] / kCalls;
    const double pass = reporter.cpuTime["BM_LayoutPass200Entries"] / kPasses;
    std::printf("\nempty internal call:          %.2f ns per call\n", empty);
    std::printf("layout pass over 200 entries: %.2f us per pass, %.0f empty internal calls\n", pass / 1000.0, empty > 0.0 ? pass / empty : 0.0);
    return 0;
}
