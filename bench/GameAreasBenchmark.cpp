// The table areas in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as the
// player starts it with the game's module and its probe module): one frame (update and paint) of
// a four-seat lobby against one frame of an empty screen, in the same run
// (GameTests.AreaBenchProbe; every seat shows a chat bubble, laid out with the label font);
// goal: at most 3x. Prints the ratio.
#include "bench/GameProbeEngine.h"
#include "bench/RatioReporter.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"

#include <cstdio>

namespace
{
MonoMethod* g_LobbyFrame = nullptr;
MonoMethod* g_EmptyFrame = nullptr;
int g_Bubbles = 0;

bool StartAreas()
{
    if (!StartGameProbeEngine())
        return false;
    // Everything from here runs as inside one OnGUI call (clips are GUI groups).
    static BehaviourGUIState list;
    GetGUIState().BeginOnGUI(list);
    GUIClip::BeginOnGUI(GetGUIState());
    g_Bubbles = PrepareGameProbe("AreaBenchProbe", {{"LobbyFrame", &g_LobbyFrame}, {"EmptyFrame", &g_EmptyFrame}});
    if (g_Bubbles != 4)
    {
        std::fprintf(stderr, "the lobby could not be made (%d bubbles)\n", g_Bubbles);
        return false;
    }
    return true;
}

void BM_LobbyFrame(benchmark::State& state)
{
    RunGameProbe(state, g_LobbyFrame, 1);
}

void BM_EmptyScreenFrame(benchmark::State& state)
{
    RunGameProbe(state, g_EmptyFrame, 1);
}
}

// Three repetitions each; the ratio takes the best of each (RatioReporter).
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_EmptyScreenFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAreas())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPair("A four-seat lobby frame with a chat bubble at every seat", {"BM_LobbyFrame", "update and paint of the lobby"},
                       {"BM_EmptyScreenFrame", "an empty screen's frame"}, "<= 3x");
    benchmark::Shutdown();
    return 0;
}
