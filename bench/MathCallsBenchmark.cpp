// The cost of a math internal call against the same operation written in managed code, and both
// against the engine's native function, side by side in one run: AngleAxis (trigonometry on the
// engine side) and Inverse (a sign flip, so the call itself is the whole cost). kSteps steps per
// call of the managed loop (MirelTests.MathCallLoops). Prints ns per step and the ratios.
#include "Runtime/ExportGenerated/MathBindings.h"
#include "Runtime/Math/Quaternion.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <memory>

namespace
{
// The same count goes into each loop as its argument and divides the measured times in main, so
// the printed figures stay per step if it is changed.
const int kSteps = 10000;

// Held at namespace scope so that it outlives Start and lasts through the benchmark runs.
std::unique_ptr<MonoManager> g_Manager;
MonoClass* g_Loops = nullptr;

float NativeAngleAxis(int count)
{
    // Each result goes into the sum, and RunNative hands the sum to DoNotOptimize, so the compiler
    // can't drop the calls as unused work.
    float sum = 0.0F;
    const Vector3f axis(0.3F, 0.5F, 0.8F);
    for (int i = 0; i < count; ++i)
        sum += AngleAxisDegrees(static_cast<float>(i) * 0.01F, axis).w;
    return sum;
}

float NativeInverse(int count)
{
    float sum = 0.0F;
    for (int i = 0; i < count; ++i)
        sum += Conjugate(Quaternionf(static_cast<float>(i), 0.5F, 0.25F, 1.0F)).x;
    return sum;
}

bool Start()
{
    // The order matters: the runtime comes first, then the engine, then the class lookup that
    // relies on both. A failure at any step leaves g_Loops null and returns false.
    if (!StartBenchmarkRuntime())
        return false;
    g_Manager = StartBenchmarkEngine();
    g_Loops = g_Manager ? FindTestScriptClass("MathCallLoops") : nullptr;
    return g_Loops != nullptr;
}

void RunNative(benchmark::State& state, float (*loop)(int))
{
    for (auto _ : state)
    {
        // Passing the count through DoNotOptimize hides its value, so the loop can't be
        // specialised or precomputed for a constant 10,000.
        int count = kSteps;
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(loop(count));
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void RunManaged(benchmark::State& state, const char* method)
{
    // The lookup matches the name and one parameter. A method that was renamed or takes another
    // number of parameters gives null, and the case is reported as skipped.
    MonoMethod* loop = mono_class_get_method_from_name(g_Loops, method, 1);
    if (loop == nullptr)
    {
        state.SkipWithError("no such managed loop");
        return;
    }
    int count = kSteps;
    // The invoke takes value-type arguments by address, so count has to stay alive for the whole
    // timed loop. The null instance below means the loops are static methods.
    void* arguments[] = {&count};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(loop, nullptr, arguments, &exception));
        if (exception != nullptr)
            state.SkipWithError("the managed loop raised");
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_NativeAngleAxis(benchmark::State& state) { RunNative(state, &NativeAngleAxis); }
void BM_ManagedAngleAxis(benchmark::State& state) { RunManaged(state, "AngleAxisManaged"); }
void BM_InternalCallAngleAxis(benchmark::State& state) { RunManaged(state, "AngleAxisInternalCall"); }
void BM_NativeInverse(benchmark::State& state) { RunNative(state, &NativeInverse); }
void BM_ManagedInverse(benchmark::State& state) { RunManaged(state, "InverseManaged"); }
void BM_InternalCallInverse(benchmark::State& state) { RunManaged(state, "InverseInternalCall"); }
}

BENCHMARK(BM_NativeAngleAxis);
BENCHMARK(BM_ManagedAngleAxis);
BENCHMARK(BM_InternalCallAngleAxis);
BENCHMARK(BM_NativeInverse);
BENCHMARK(BM_ManagedInverse);
BENCHMARK(BM_InternalCallInverse);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAndRunBenchmarks(argc, argv, &Start, reporter))
        return 1;

    for (const char* operation : {"AngleAxis", "Inverse"})
    {
        const std::string name(operation);
        // The keys are built from the function names, so a new operation needs BM_Native,
        // BM_Managed and BM_InternalCall functions with the same suffix. One iteration is kSteps
        // steps: 20,000 ns per iteration becomes 2.00 ns per step.
        const double native = reporter.cpuTime["BM_Native" + name] / kSteps;
        const double managed = reporter.cpuTime["BM_Managed" + name] / kSteps;
        const double call = reporter.cpuTime["BM_InternalCall" + name] / kSteps;
        // The two ratios have different bases: managed is divided by native, but the internal call
        // by managed. With 2, 3 and 6 ns they print 1.50x and 2.00x. A zero base prints 0.00
        // instead of dividing by zero.
        std::printf("\n%s: native %.2f ns, managed %.2f ns (%.2fx native), internal call %.2f ns (%.2fx managed)\n", operation, native,
                    managed, native > 0.0 ? managed / native : 0.0, call, managed > 0.0 ? call / managed : 0.0);
    }
    return 0;
}
