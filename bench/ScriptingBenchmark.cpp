// Script calls and coroutine steps in the player's runtime configuration (AOT-only, preemptive
// suspension), each against a baseline measured in the same run:
//   - an empty script method (MirelTests.RegistryProbe.Empty) called through the engine's fast
//     path (ScriptingInvocation over the method record, which enters its direct entry) against
//     the raw direct entry called by hand; the runtime's invoke for scale. The runtime's own
//     unmanaged thunk cannot be made in AOT-only mode (its wrapper is not compiled ahead of
//     time), so the raw compiled entry is the baseline.
//   - one coroutine step per frame (a coroutine that yields null forever, 1000 of them) against
//     one native delayed call per frame that queues itself again (the delayed-call manager's own
//     cost).
// Prints ns per call / per step and the ratios, measured in alternating rounds.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingDirectInvoke.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/SideBySideCases.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kCoroutines = 1000;

struct Setup
{
    std::unique_ptr<MonoManager> manager;
    MonoClass* probeClass = nullptr;
    MonoClass* coroutineClass = nullptr;
    ScriptingMethod* empty = nullptr;
    ScriptingGCHandle target = 0;
    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
};
Setup g_Setup;

bool Start()
{
    if (!StartBenchmarkRuntime())
        return false;
    g_Setup.manager = StartBenchmarkEngine();
    if (!g_Setup.manager)
        return false;
    g_Setup.probeClass = FindTestScriptClass("RegistryProbe");
    g_Setup.coroutineClass = FindTestScriptClass("CoroutineProbe");
    if (g_Setup.probeClass == nullptr || g_Setup.coroutineClass == nullptr)
        return false;
    g_Setup.empty = g_Setup.manager->GetScriptingMethodRegistry().GetMethod(g_Setup.probeClass, "Empty");
    if (g_Setup.empty == nullptr || g_Setup.empty->directEntry == nullptr)
        return false;
    g_Setup.target = ScriptingGCHandleNewPinned(ScriptingObjectNew(g_Setup.probeClass));

    g_Setup.time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kTimeManagerSlot, g_Setup.time);
    g_Setup.calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kDelayedCallManagerSlot, g_Setup.calls);
    g_Setup.time->Update();
    return true;
}

void NextFrame()
{
    g_Setup.time->SetFirstFrameAfterPause();
    g_Setup.time->Update();
    g_Setup.calls->Update(kRunDynamicFrameRate);
}

void BM_RawDirectEntry(benchmark::State& state)
{
    MonoObject* target = ScriptingGCHandleGetTarget(g_Setup.target);   // pinned: it does not move
    void* entry = g_Setup.empty->directEntry;
    for (auto _ : state)
        benchmark::DoNotOptimize(InvokeScriptingDirectEntry(entry, target));
}

void BM_InvocationFastPath(benchmark::State& state)
{
    MonoObject* target = ScriptingGCHandleGetTarget(g_Setup.target);
    for (auto _ : state)
    {
        ScriptingInvocation invocation(g_Setup.empty);
        invocation.object = target;
        benchmark::DoNotOptimize(invocation.Invoke());
    }
}

void BM_RuntimeInvoke(benchmark::State& state)
{
    MonoObject* target = ScriptingGCHandleGetTarget(g_Setup.target);
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(g_Setup.empty->monoMethod, target, nullptr, &exception));
    }
}

// A native call that queues itself again for the next frame, like a coroutine that yields null.
void RequeueNextFrame(Object* owner, void* userData)
{
    benchmark::DoNotOptimize(userData);
    g_Setup.calls->ScheduleCall(&RequeueNextFrame, owner, 0.0f, userData, 0.0f, nullptr, kRunDynamicFrameRate | kWaitForNextFrame);
}

MonoBehaviour* NewBehaviour()
{
    void* memory = MallocAlignedWithLabel(sizeof(MonoBehaviour), static_cast<int>(alignof(MonoBehaviour)), kMemBaseObject, 0, __FILE__, __LINE__);
    MonoBehaviour* behaviour = new (memory) MonoBehaviour(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(behaviour);
    AttachScriptingWrapper(ScriptingObjectNew(g_Setup.coroutineClass), behaviour);
    return behaviour;
}

void BM_NativeDelayedCallStep(benchmark::State& state)
{
    MonoBehaviour* owner = NewBehaviour();
    for (int i = 0; i < kCoroutines; ++i)
        RequeueNextFrame(owner, nullptr);
    for (auto _ : state)
        NextFrame();
    state.SetItemsProcessed(state.iterations() * kCoroutines);
    g_Setup.calls->CancelAllCalls(owner);
    DeleteObjectWithLabel(owner);
}

void BM_CoroutineStep(benchmark::State& state)
{
    MonoBehaviour* owner = NewBehaviour();
    ScriptingMethod* forever = g_Setup.manager->GetScriptingMethodRegistry().GetMethod(g_Setup.coroutineClass, "Forever");
    for (int i = 0; i < kCoroutines; ++i)
    {
        ScriptingInvocation invocation(forever);
        invocation.object = owner->GetInstance();
        owner->StartCoroutine(invocation.Invoke(), forever);
    }
    for (auto _ : state)
        NextFrame();
    state.SetItemsProcessed(state.iterations() * kCoroutines);
    owner->StopAllCoroutines();
    DeleteObjectWithLabel(owner);
}
}

BENCHMARK(BM_RawDirectEntry);
BENCHMARK(BM_InvocationFastPath);
BENCHMARK(BM_RuntimeInvoke);
BENCHMARK(BM_NativeDelayedCallStep);
BENCHMARK(BM_CoroutineStep);

int main(int argc, char** argv)
{
    // The reference table, then the goal's sides in alternating rounds (bench/SideBySideCases.h).
    benchmark::ConsoleReporter table;
    if (!StartAndRunBenchmarks(argc, argv, &Start, table))
        return 1;

    using SideBySide::Case;
    const std::vector<Case> calls = {{"raw direct entry", &BM_RawDirectEntry}, {"engine fast path", &BM_InvocationFastPath},
                                     {"runtime invoke", &BM_RuntimeInvoke}};
    const SideBySide::Rounds rounds = SideBySide::MeasureSides(
        SideBySide::kCaseRounds, {SideBySide::CaseSide(calls[0]), SideBySide::CaseSide(calls[1]), SideBySide::CaseSide(calls[2])});
    std::printf("\nempty script method, AOT-only, preemptive suspension, side by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::Print("engine fast path against the raw entry", SideBySide::Compare(rounds, 1, 0), SideBySide::Goal::kAtMost, 1.3,
                      calls[1].label.c_str(), calls[0].label.c_str(), "ns CPU");
    SideBySide::Print("runtime invoke against the raw entry", SideBySide::Compare(rounds, 2, 0), SideBySide::Goal::kNone, 0.0,
                      calls[2].label.c_str(), calls[0].label.c_str(), "ns CPU");
    std::printf("runtime's unmanaged thunk: %s\n",
                mono_method_get_unmanaged_thunk(g_Setup.empty->monoMethod) != nullptr ? "available" : "not available in AOT-only mode");
    std::printf("one step per frame, %d at a time:\n", kCoroutines);
    SideBySide::CompareCases("coroutine (yield null) against the native delayed call", {"coroutine", &BM_CoroutineStep},
                             {"native delayed call", &BM_NativeDelayedCallStep}, SideBySide::Goal::kNone, 0.0, SideBySide::kCaseCPU,
                             "ns CPU per step", kCoroutines);
    benchmark::Shutdown();
    return 0;
}
