// Calls from native code into an empty managed instance method (MirelTests.Counter.Empty), one
// million times per path, in the player's runtime configuration (AOT-only, preemptive
// suspension):
//   - the runtime's invoke (mono_runtime_invoke),
//   - the bridge's direct entry (the compiled method entered through the catching helper),
//   - a C++ virtual call to an empty function: the baseline.
// Prints nanoseconds per call (best of five rounds) and the ratio to the baseline; then each path
// against the baseline in alternating rounds of 100,000 calls (bench/SideBySide.h), the median of
// the rounds' ratios with its interval.
#include "Runtime/Mono/ScriptingDirectInvoke.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "bench/ManagedBenchmarkHost.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
const int kCalls = 1000000;
const int kRounds = 5;

struct Target
{
    virtual ~Target() {}
    virtual void Empty();
};

__attribute__((noinline)) void Target::Empty()
{
    asm volatile("" ::: "memory");
}

// Keeps the compiler from seeing the object's type, so the call stays virtual.
Target* volatile g_Target = nullptr;

double BestNanosecondsPerCall(const std::function<void()>& body)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, elapsed / kCalls);
    }
    return best;
}
}

int main()
{
    if (!StartBenchmarkRuntime())
    {
        std::fprintf(stderr, "the runtime did not start\n");
        return 1;
    }
    MonoClass* counterClass = FindTestScriptClass("Counter");
    MonoMethod* empty = counterClass != nullptr ? mono_class_get_method_from_name(counterClass, "Empty", 0) : nullptr;
    void* entry = GetScriptingDirectEntry(empty);
    if (empty == nullptr || entry == nullptr)
    {
        std::fprintf(stderr, "MirelTests.Counter.Empty or its direct entry is missing\n");
        return 1;
    }
    const ScriptingGCHandle handle = ScriptingGCHandleNewPinned(ScriptingObjectNew(counterClass));
    MonoObject* target = ScriptingGCHandleGetTarget(handle);

    g_Target = new Target();
    const double virtualCall = BestNanosecondsPerCall([] {
        for (int i = 0; i < kCalls; ++i)
            g_Target->Empty();
    });
    const double runtimeInvoke = BestNanosecondsPerCall([&] {
        for (int i = 0; i < kCalls; ++i)
        {
            MonoObject* exception = nullptr;
            mono_runtime_invoke(empty, target, nullptr, &exception);
        }
    });
    const double directEntry = BestNanosecondsPerCall([&] {
        for (int i = 0; i < kCalls; ++i)
            InvokeScriptingDirectEntry(entry, target);
    });

    std::printf("Managed call from native code, %d calls per path, best of %d rounds (AOT-only, preemptive suspension)\n", kCalls, kRounds);
    std::printf("  %-44s %8.2f ns/call\n", "C++ virtual call (baseline)", virtualCall);
    std::printf("  %-44s %8.2f ns/call  (%.1fx baseline)\n", "runtime invoke (mono_runtime_invoke)", runtimeInvoke, runtimeInvoke / virtualCall);
    std::printf("  %-44s %8.2f ns/call  (%.1fx baseline)  goal < 10 ns: %s\n", "direct entry (fast path)", directEntry,
                directEntry / virtualCall, directEntry < 10.0 ? "met" : "missed");
    std::printf("  %-44s %s\n", "runtime's unmanaged thunk", mono_method_get_unmanaged_thunk(empty) != nullptr ? "available" : "not available in AOT-only mode");


    constexpr int kSideCalls = 100000;
    const auto virtualSide = [] {
        const double start = SideBySide::WallNanoseconds();
        for (int i = 0; i < kSideCalls; ++i)
            g_Target->Empty();
        return (SideBySide::WallNanoseconds() - start) / kSideCalls;
    };
    const auto invokeSide = [&] {
        const double start = SideBySide::WallNanoseconds();
        for (int i = 0; i < kSideCalls; ++i)
        {
            MonoObject* exception = nullptr;
            mono_runtime_invoke(empty, target, nullptr, &exception);
        }
        return (SideBySide::WallNanoseconds() - start) / kSideCalls;
    };
    const auto directSide = [&] {
        const double start = SideBySide::WallNanoseconds();
        for (int i = 0; i < kSideCalls; ++i)
            InvokeScriptingDirectEntry(entry, target);
        return (SideBySide::WallNanoseconds() - start) / kSideCalls;
    };
    const SideBySide::Result invokeResult = SideBySide::Measure(41, invokeSide, virtualSide);
    const SideBySide::Result directResult = SideBySide::Measure(41, directSide, virtualSide);
    std::printf("\nside by side, median of the rounds' ratios [97%% interval]:\n");
    SideBySide::Print("runtime invoke against the C++ virtual call", invokeResult, SideBySide::Goal::kNone, 0.0, "invoke", "virtual", "ns/call");
    SideBySide::Print("direct entry against the C++ virtual call", directResult, SideBySide::Goal::kNone, 0.0, "direct entry", "virtual",
                      "ns/call");

    ScriptingGCHandleFree(handle);
    delete g_Target;
    return 0;
}
