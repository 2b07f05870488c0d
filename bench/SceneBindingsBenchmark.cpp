// Scene-graph bindings from compiled managed code, against an empty internal call made the same
// way in the same run: MirelTests.SceneProbe.GetPositions / SetPositions (transform.position read
// and written kCalls times on a child transform, goal at most 1.5x the empty call each; the same
// on a root transform) and FindPaths
// (GameObject.Find of a path in a scene of 1,000 game objects: 10 roots of 99 children each).
// Prints ns per call and the ratios.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
const int kCalls = 10000;
const int kFinds = 100;

std::unique_ptr<MonoManager> g_Manager;
MonoMethod* g_CallEmpty = nullptr;
MonoMethod* g_GetPositions = nullptr;
MonoMethod* g_SetPositions = nullptr;
MonoMethod* g_FindPaths = nullptr;
MonoObject* g_Transform = nullptr;
MonoObject* g_RootTransform = nullptr;

void EngineApiProbe_EmptyCall()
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
    g_Manager = StartBenchmarkEngine();
    if (!g_Manager)
        return false;
    MonoClass* empty = FindTestScriptClass("EngineApiProbe");
    MonoClass* scene = FindTestScriptClass("SceneProbe");
    if (empty == nullptr || scene == nullptr)
        return false;
    g_CallEmpty = mono_class_get_method_from_name(empty, "CallEmpty", 1);
    g_GetPositions = mono_class_get_method_from_name(scene, "GetPositions", 2);
    g_SetPositions = mono_class_get_method_from_name(scene, "SetPositions", 2);
    g_FindPaths = mono_class_get_method_from_name(scene, "FindPaths", 2);
    BuildScene();
    return g_CallEmpty != nullptr && g_GetPositions != nullptr && g_SetPositions != nullptr && g_FindPaths != nullptr && g_Transform != nullptr;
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
BENCHMARK(BM_TransformPositionGet);
BENCHMARK(BM_TransformPositionSet);
BENCHMARK(BM_RootPositionGet);
BENCHMARK(BM_RootPositionSet);
BENCHMARK(BM_FindByPath1000);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAndRunBenchmarks(argc, argv, &Start, reporter))
        return 1;

    const double empty = reporter.cpuTime["BM_EmptyInternalCall"] / kCalls;
    const double get = reporter.cpuTime["BM_TransformPositionGet"] / kCalls;
    const double set = reporter.cpuTime["BM_TransformPositionSet"] / kCalls;
    const double rootGet = reporter.cpuTime["BM_RootPositionGet"] / kCalls;
    const double rootSet = reporter.cpuTime["BM_RootPositionSet"] / kCalls;
    const double find = reporter.cpuTime["BM_FindByPath1000"] / kFinds;
    std::printf("\nempty internal call:     %.2f ns per call\n", empty);
    std::printf("transform.position get:  %.2f ns per call, %.2fx the empty internal call (goal <= 1.5x)\n", get, empty > 0.0 ? get / empty : 0.0);
    std::printf("transform.position set:  %.2f ns per call, %.2fx the empty internal call (goal <= 1.5x)\n", set, empty > 0.0 ? set / empty : 0.0);
    std::printf("root position get:       %.2f ns per call, %.2fx the empty internal call\n", rootGet, empty > 0.0 ? rootGet / empty : 0.0);
    std::printf("root position set:       %.2f ns per call, %.2fx the empty internal call\n", rootSet, empty > 0.0 ? rootSet / empty : 0.0);
    std::printf("Find by path, 1,000 objects: %.2f ns per call, %.2fx the empty internal call\n", find, empty > 0.0 ? find / empty : 0.0);
    return 0;
}
