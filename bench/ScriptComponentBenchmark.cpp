// One frame's Update pass over 10,000 script components whose Update is empty
// (MirelTests.EmptyUpdate), in the player's runtime configuration (AOT-only, preemptive
// suspension), against a C# loop that calls the same Update on the same 10,000 instances,
// measured side by side in the same run. Prints ns per call and the ratio.
#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kComponents = 10000;
// With 10,000 components this gives 100 game objects, each holding 100 of the scripts.
const int kComponentsPerGameObject = 100;

// Filled once by StartComponents and then read by the benchmarks; it sits at namespace scope
// because benchmark functions receive nothing but their State.
struct ComponentSetup
{
    std::unique_ptr<MonoManager> manager;
    MonoMethod* managedLoop = nullptr;
    ScriptingGCHandle targets = 0;   // pinned: the EmptyUpdate[] the C# loop walks
};
ComponentSetup g_Components;

// Builds the scene and the managed array together, so that both benchmarks reach the same
// instances. The runtime has to start before the engine, and both before the class lookup; the
// first step that fails ends the setup with false.
bool StartComponents()
{
    if (!StartBenchmarkRuntime())
        return false;
    g_Components.manager = StartBenchmarkEngine();
    if (!g_Components.manager)
        return false;
    MonoClass* emptyUpdate = FindTestScriptClass("EmptyUpdate");
    if (emptyUpdate == nullptr)
        return false;
    // The 2 is the parameter count used to pick the method: the array and the number of rounds.
    g_Components.managedLoop = mono_class_get_method_from_name(emptyUpdate, "CallUpdates", 2);
    MonoScript* script = MonoScript::CreateForClass(emptyUpdate);
    if (g_Components.managedLoop == nullptr || script == nullptr)
        return false;

    MonoArray* targets = ScriptingArrayNew(emptyUpdate, kComponents);
    // The handle keeps the array alive and in place while the loop below allocates managed
    // instances, which may start a collection.
    g_Components.targets = ScriptingGCHandleNewPinned(reinterpret_cast<MonoObject*>(targets));
    GameObject* gameObject = nullptr;
    std::string error;
    for (int i = 0; i < kComponents; ++i)
    {
        // Starts a new game object at i = 0, 100, 200 and so on; the components between go on the
        // latest one.
        if (i % kComponentsPerGameObject == 0)
            gameObject = &CreateGameObject("Scripts", "Transform", nullptr);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponentChecked(*gameObject, ClassID(MonoBehaviour), script, &error));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            return false;
        // Stores through Mono's reference setter, which tells the collector about the new
        // reference; slot i holds the instance of the i-th component added.
        mono_array_setref(reinterpret_cast<MonoArray*>(ScriptingGCHandleGetTarget(g_Components.targets)), i, behaviour->GetInstance());
    }
    // The first pass runs the start rule of every component.
    GetBehaviourManager().Update();
    return true;
}

void BM_ScriptComponentUpdatePass(benchmark::State& state)
{
    BaseBehaviourManager& updates = GetBehaviourManager();
    for (auto _ : state)
        updates.Update();
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_ManagedLoopOverTheSameInstances(benchmark::State& state)
{
    // One round per invocation, so an iteration stands for kComponents calls, as one Update pass
    // does in the other benchmark.
    int32_t rounds = 1;
    for (auto _ : state)
    {
        // Mono takes a reference argument as the object pointer itself and a value argument as a
        // pointer to the value.
        void* arguments[] = {ScriptingGCHandleGetTarget(g_Components.targets), &rounds};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(g_Components.managedLoop, nullptr, arguments, &exception);
        benchmark::DoNotOptimize(exception);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
}

BENCHMARK(BM_ScriptComponentUpdatePass);
BENCHMARK(BM_ManagedLoopOverTheSameInstances);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAndRunBenchmarks(argc, argv, &StartComponents, reporter))
        return 1;

    // The key must match the function name given to BENCHMARK. An iteration of 50,000 ns comes out
    // as 5 ns per call.
    const double engine = reporter.cpuTime["BM_ScriptComponentUpdatePass"] / kComponents;
    const double managed = reporter.cpuTime["BM_ManagedLoopOverTheSameInstances"] / kComponents;
    // A benchmark that did not run, for example one left out by a filter, reads as 0 from the map,
    // and then no ratio is printed.
    if (engine > 0 && managed > 0)
    {
        std::printf("\n%d script components with an empty Update, one frame's Update pass:\n", kComponents);
        std::printf("  engine's Update pass   %7.2f ns per call\n", engine);
        std::printf("  C# loop, same method   %7.2f ns per call\n", managed);
        std::printf("  ratio                  %7.2fx\n", engine / managed);
    }
    benchmark::Shutdown();
    return 0;
}
