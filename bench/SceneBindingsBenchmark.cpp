// Scene-graph bindings from compiled managed code, against empty internal calls made the same
// way in the same run: MirelTests.SceneProbe.GetPositions / SetPositions (transform.position read
// and written kCalls times on a child transform, goal at most 1.5x the empty call each; the same
// on a root transform) and FindPaths
// (GameObject.Find of a path in a scene of 1,000 game objects: 10 roots of 99 children each).
// Two baselines: MirelTests.EmptyPoseProbe's loops, the same managed property and loop over an
// empty internal call of the same shape (self, out / ref Vector3), which the goal is measured
// against; and EngineApiProbe.CallEmpty, an empty call without arguments. A last pair times
// reads that each follow a pose write on another transform (so no kept world position answers
// them) against the same loop over the empty calls.
// Every case runs in kRounds rounds side by side and keeps its best round, so that a busy moment
// of the machine slows one round of every case rather than one case; the goals are then decided
// by the loops and their baselines in alternating rounds (bench/SideBySide.h), the median of the
// rounds' ratios with its interval, and the verdict printed.
// Prints ns per call and the ratios.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/RatioReporter.h"
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
const int kCalls = 10000;
const int kFinds = 100;
const int kRounds = 10;

std::unique_ptr<MonoManager> g_Manager;
MonoMethod* g_CallEmpty = nullptr;
MonoMethod* g_GetPositions = nullptr;
MonoMethod* g_SetPositions = nullptr;
MonoMethod* g_FindPaths = nullptr;
MonoObject* g_Transform = nullptr;
MonoObject* g_RootTransform = nullptr;
MonoObject* g_OtherTransform = nullptr;   // a leaf under another root, written between reads
MonoMethod* g_GetAfterWrites = nullptr;
MonoMethod* g_EmptyGetAfterWrites = nullptr;
MonoMethod* g_EmptyGetPositions = nullptr;
MonoMethod* g_EmptySetPositions = nullptr;
uint32_t g_EmptyPoseProbe = 0;   // pinned GC handle of the EmptyPoseProbe object

void EngineApiProbe_EmptyCall()
{
}

void EmptyPoseProbe_GetPosition(MonoObject*, Vector3f*)
{
}

void EmptyPoseProbe_SetPosition(MonoObject*, const Vector3f*)
{
}

// 10 roots "Root<r>", each with 99 children "Child<c>"; the mover is a child of the last root.
void BuildScene()
{
    for (int r = 0; r < 10; ++r)
    {
        GameObject& root = CreateGameObject("Root" + std::to_string(r), "Transform", nullptr);
        Transform* parent = root.QueryComponent<Transform>();
        if (r == 0)
            g_RootTransform = GetScriptingWrapper(parent);
        for (int c = 0; c < 99; ++c)
        {
            GameObject& child = CreateGameObject("Child" + std::to_string(c), "Transform", nullptr);
            child.QueryComponent<Transform>()->SetParent(parent);
            if (r == 0 && c == 0)
                g_OtherTransform = GetScriptingWrapper(child.QueryComponent<Transform>());
            if (r == 9 && c == 98)
                g_Transform = GetScriptingWrapper(child.QueryComponent<Transform>());
        }
    }
}

bool Start()
{
    if (!StartBenchmarkRuntime())
        return false;
    RegisterInternalCall("MirelTests.EngineApiProbe::EmptyCall", reinterpret_cast<const void*>(&EngineApiProbe_EmptyCall));
    RegisterInternalCall("MirelTests.EmptyPoseProbe::INTERNAL_get_position", reinterpret_cast<const void*>(&EmptyPoseProbe_GetPosition));
    RegisterInternalCall("MirelTests.EmptyPoseProbe::INTERNAL_set_position", reinterpret_cast<const void*>(&EmptyPoseProbe_SetPosition));
    g_Manager = StartBenchmarkEngine();
    if (!g_Manager)
        return false;
    MonoClass* empty = FindTestScriptClass("EngineApiProbe");
    MonoClass* scene = FindTestScriptClass("SceneProbe");
    MonoClass* emptyPose = FindTestScriptClass("EmptyPoseProbe");
    if (empty == nullptr || scene == nullptr || emptyPose == nullptr)
        return false;
    MonoObject* probe = mono_object_new(mono_domain_get(), emptyPose);
    if (probe == nullptr)
        return false;
    mono_runtime_object_init(probe);
    g_EmptyPoseProbe = mono_gchandle_new(probe, true);
    g_EmptyGetPositions = mono_class_get_method_from_name(emptyPose, "GetPositions", 2);
    g_EmptySetPositions = mono_class_get_method_from_name(emptyPose, "SetPositions", 2);
    g_EmptyGetAfterWrites = mono_class_get_method_from_name(emptyPose, "GetPositionsAfterWrites", 3);
    g_GetAfterWrites = mono_class_get_method_from_name(scene, "GetPositionsAfterWrites", 3);
    g_CallEmpty = mono_class_get_method_from_name(empty, "CallEmpty", 1);
    g_GetPositions = mono_class_get_method_from_name(scene, "GetPositions", 2);
    g_SetPositions = mono_class_get_method_from_name(scene, "SetPositions", 2);
    g_FindPaths = mono_class_get_method_from_name(scene, "FindPaths", 2);
    BuildScene();
    if (g_EmptyGetAfterWrites == nullptr || g_GetAfterWrites == nullptr || g_OtherTransform == nullptr)
        return false;
    return g_CallEmpty != nullptr && g_EmptyGetPositions != nullptr && g_EmptySetPositions != nullptr && g_GetPositions != nullptr && g_SetPositions != nullptr && g_FindPaths != nullptr && g_Transform != nullptr;
}

void Run(benchmark::State& state, MonoMethod* method, void** arguments, int calls)
{
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
            state.SkipWithError("the managed loop raised");
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

void BM_EmptyInternalCall(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[] = {&count};
    Run(state, g_CallEmpty, arguments, kCalls);
}

void BM_EmptyPoseGet(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[] = {mono_gchandle_get_target(g_EmptyPoseProbe), &count};
    Run(state, g_EmptyGetPositions, arguments, kCalls);
}

void BM_EmptyPoseSet(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[] = {mono_gchandle_get_target(g_EmptyPoseProbe), &count};
    Run(state, g_EmptySetPositions, arguments, kCalls);
}

void BM_TransformPositionGet(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[] = {g_Transform, &count};
    Run(state, g_GetPositions, arguments, kCalls);
}

void BM_TransformPositionSet(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[] = {g_Transform, &count};
    Run(state, g_SetPositions, arguments, kCalls);
}

void BM_RootPositionGet(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[] = {g_RootTransform, &count};
    Run(state, g_GetPositions, arguments, kCalls);
}

void BM_RootPositionSet(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[] = {g_RootTransform, &count};
    Run(state, g_SetPositions, arguments, kCalls);
}

void BM_FindByPath1000(benchmark::State& state)
{
    int count = kFinds;
    void* arguments[] = {ScriptingStringNew("/Root9/Child98"), &count};
    Run(state, g_FindPaths, arguments, kFinds);
}
}

BENCHMARK(BM_EmptyInternalCall);
BENCHMARK(BM_EmptyPoseGet);
BENCHMARK(BM_EmptyPoseSet);
BENCHMARK(BM_TransformPositionGet);
BENCHMARK(BM_TransformPositionSet);
BENCHMARK(BM_RootPositionGet);
BENCHMARK(BM_RootPositionSet);
BENCHMARK(BM_FindByPath1000);

namespace
{
// The measured loop and its baseline loop side by side (bench/SideBySide.h): each round times
// kInvokesPerRound calls of each managed loop (kCalls accesses a call), in alternating order,
// and gives one ratio; the median of the rounds' ratios with its interval is the figure.
constexpr int kSideRounds = 101;
constexpr int kInvokesPerRound = 4;

SideBySide::Result RunSideBySide(MonoMethod* baseline, void** baselineArguments, MonoMethod* measured, void** measuredArguments)
{
    return SideBySide::Measure(kSideRounds, [&] { return TimeManagedLoop(measured, measuredArguments, kInvokesPerRound, kCalls); },
                               [&] { return TimeManagedLoop(baseline, baselineArguments, kInvokesPerRound, kCalls); });
}

bool PrintSideBySide(const char* what, const SideBySide::Result& result, SideBySide::Goal goal, double target, const char* baselineLabel)
{
    return SideBySide::Print(what, result, goal, target, "path", baselineLabel, "ns/call");
}

bool PrintSideBySide(const char* what, MonoMethod* baseline, MonoMethod* measured, MonoObject* transform, SideBySide::Goal goal, double target)
{
    int count = kCalls;
    void* baselineArguments[] = {mono_gchandle_get_target(g_EmptyPoseProbe), &count};
    void* measuredArguments[] = {transform, &count};
    return PrintSideBySide(what, RunSideBySide(baseline, baselineArguments, measured, measuredArguments), goal, target,
                           "same-shape empty call");
}
}

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
    {
        std::fprintf(stderr, "the runtime, the engine module or the test scripts did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < kRounds; ++round)
        benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto perCall = [&](const char* name, int calls) { return reporter.cpuTime[name] / calls; };
    const double empty = perCall("BM_EmptyInternalCall", kCalls);
    const double emptyGet = perCall("BM_EmptyPoseGet", kCalls);
    const double emptySet = perCall("BM_EmptyPoseSet", kCalls);
    const auto ratio = [](double time, double baseline) { return baseline > 0.0 ? time / baseline : 0.0; };
    const auto print = [&](const char* what, double time, double sameShape, const char* goal) {
        std::printf("%-28s %8.2f ns per call, %5.2fx the same-shape empty call%s, %5.2fx the empty call without arguments\n", what, time,
                    ratio(time, sameShape), goal, ratio(time, empty));
    };
    std::printf("\nbest of %d rounds\n", kRounds);
    std::printf("%-28s %8.2f ns per call\n", "empty internal call:", empty);
    std::printf("%-28s %8.2f ns per call\n", "empty call (self, out v):", emptyGet);
    std::printf("%-28s %8.2f ns per call\n", "empty call (self, ref v):", emptySet);
    print("transform.position get:", perCall("BM_TransformPositionGet", kCalls), emptyGet, " (goal <= 1.5x)");
    print("transform.position set:", perCall("BM_TransformPositionSet", kCalls), emptySet, " (goal <= 1.5x)");
    print("root position get:", perCall("BM_RootPositionGet", kCalls), emptyGet, "");
    print("root position set:", perCall("BM_RootPositionSet", kCalls), emptySet, "");
    const double find = perCall("BM_FindByPath1000", kFinds);
    std::printf("%-28s %8.2f ns per call, %.2fx the empty internal call\n", "Find by path, 1,000 objects:", find, ratio(find, empty));

    std::printf("\nside by side, median of the rounds' ratios [97%% interval]:\n");
    using SideBySide::Goal;
    PrintSideBySide("transform.position get", g_EmptyGetPositions, g_GetPositions, g_Transform, Goal::kAtMost, 1.5);
    PrintSideBySide("transform.position set", g_EmptySetPositions, g_SetPositions, g_Transform, Goal::kAtMost, 1.5);
    PrintSideBySide("root position get", g_EmptyGetPositions, g_GetPositions, g_RootTransform, Goal::kNone, 0.0);
    PrintSideBySide("root position set", g_EmptySetPositions, g_SetPositions, g_RootTransform, Goal::kNone, 0.0);
    // The read that no kept world position answers: each follows a localPosition write on another
    // transform; the baseline makes an empty set and an empty get per step.
    int count = kCalls;
    MonoObject* probe = mono_gchandle_get_target(g_EmptyPoseProbe);
    void* baselineArguments[] = {probe, probe, &count};
    void* measuredArguments[] = {g_Transform, g_OtherTransform, &count};
    PrintSideBySide("write elsewhere, then get", RunSideBySide(g_EmptyGetAfterWrites, baselineArguments, g_GetAfterWrites, measuredArguments),
                    Goal::kNone, 0.0, "same-shape empty calls");

    // The same against the empty call without arguments (what the figures before the same-shape
    // baseline were measured against).
    void* emptyArguments[] = {&count};
    const auto againstEmpty = [&](const char* what, MonoMethod* measured, MonoObject* transform) {
        void* arguments[] = {transform, &count};
        PrintSideBySide(what, RunSideBySide(g_CallEmpty, emptyArguments, measured, arguments), Goal::kNone, 0.0,
                        "empty call without arguments");
    };
    againstEmpty("transform.position get", g_GetPositions, g_Transform);
    againstEmpty("transform.position set", g_SetPositions, g_Transform);
    return 0;
}
