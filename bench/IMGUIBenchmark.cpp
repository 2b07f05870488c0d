// One frame's GUI repaint over 100 OnGUI script components (MirelTests.GUIDispatchProbe, each
// asking for two control IDs), in the player's runtime configuration, against the same 200
// OnGUI calls (each script's layout call and its repaint call, in the dispatch's order) made
// directly through MonoBehaviour::DoGUI, measured side by side in the same run. The difference
// is the delivery's own work: the collection, the ordered list, the window pass and moving the
// persistent state. Prints ns per OnGUI call and the ratio.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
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
const int kScripts = 100;

struct GUISetup
{
    std::unique_ptr<MonoManager> manager;
    std::vector<MonoBehaviour*> scripts;
};
GUISetup g_GUI;

bool StartGUIScripts()
{
    if (!StartBenchmarkRuntime())
        return false;
    g_GUI.manager = StartBenchmarkEngine();
    if (!g_GUI.manager || GetGUIEventManagerPtr() == nullptr)
        return false;
    MonoClass* probe = FindTestScriptClass("GUIDispatchProbe");
    MonoScript* script = probe != nullptr ? MonoScript::CreateForClass(probe) : nullptr;
    if (script == nullptr)
        return false;
    MonoClassField* controls = mono_class_get_field_from_name(probe, "focusableControls");
    GameObject& gameObject = CreateGameObject("GUI", "Transform", nullptr);
    std::string error;
    for (int i = 0; i < kScripts; ++i)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponentChecked(gameObject, ClassID(MonoBehaviour), script, &error));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            return false;
        int32_t two = 2;
        mono_field_set_value(behaviour->GetInstance(), controls, &two);
        g_GUI.scripts.push_back(behaviour);
    }
    // The first repaint runs the start rule of every script and gives the controls their IDs.
    GetGUIEventManager().Repaint();
    return GetGUIEventManager().GetScriptCount() == kScripts;
}

void BM_GUIRepaint(benchmark::State& state)
{
    GUIEventManager& gui = GetGUIEventManager();
    for (auto _ : state)
        gui.Repaint();
    state.SetItemsProcessed(state.iterations() * kScripts * 2);
}

void BM_DirectOnGUICallsOfTheSameScripts(benchmark::State& state)
{
    InputEvent& event = GetGUIState().GetEvent();
    for (auto _ : state)
    {
        event.type = InputEvent::kLayout;
        for (MonoBehaviour* script : g_GUI.scripts)
            benchmark::DoNotOptimize(script->DoGUI(1, 0));
        event.type = InputEvent::kRepaint;
        for (size_t i = g_GUI.scripts.size(); i-- > 0;)
            benchmark::DoNotOptimize(g_GUI.scripts[i]->DoGUI(1, 0));
    }
    state.SetItemsProcessed(state.iterations() * kScripts * 2);
}
}

BENCHMARK(BM_GUIRepaint);
BENCHMARK(BM_DirectOnGUICallsOfTheSameScripts);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAndRunBenchmarks(argc, argv, &StartGUIScripts, reporter))
        return 1;

    const double dispatch = reporter.cpuTime["BM_GUIRepaint"] / (kScripts * 2);
    const double direct = reporter.cpuTime["BM_DirectOnGUICallsOfTheSameScripts"] / (kScripts * 2);
    if (dispatch > 0 && direct > 0)
    {
        std::printf("\n%d OnGUI scripts, one frame's repaint (a layout and a repaint call each):\n", kScripts);
        std::printf("  the GUI event manager's repaint   %8.1f ns per OnGUI call\n", dispatch);
        std::printf("  the same DoGUI calls, direct      %8.1f ns per OnGUI call\n", direct);
        std::printf("  ratio                             %8.2fx\n", dispatch / direct);
    }
    benchmark::Shutdown();
    return 0;
}
