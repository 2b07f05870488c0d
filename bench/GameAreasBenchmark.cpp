// The table areas in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as the
// player starts it with the game's module and its probe module): one frame (update and paint) of
// a four-seat lobby against one frame of an empty screen, in the same run
// (GameTests.AreaBenchProbe; every seat shows a chat bubble on the screen, and the texts draw
// with the UI fonts in a repaint pass); goal: at most 3x.
//
// After the benchmark table, the two frames are measured side by side in alternating rounds
// (bench/GameProbeBench.h: each side's block long enough to time on the thread's CPU clock), the
// median of the rounds' ratios printed with its interval and the verdict against the goal; then,
// as a reference, the empty frame with a single 1 x 1 fill against the same baseline: what any
// drawing at all costs beside a frame that draws nothing.
#include "bench/GameProbeEngine.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

#include <cstdio>

namespace
{
MonoMethod* g_LobbyFrame = nullptr;
MonoMethod* g_EmptyFrame = nullptr;
MonoMethod* g_OneFillFrame = nullptr;

bool StartAreas()
{
    if (!StartGameProbeEngine())
        return false;
    // Everything from here runs as inside one OnGUI call (clips are GUI groups) of the repaint
    // event, where labels draw.
    static BehaviourGUIState list;
    GetGUIState().BeginOnGUI(list);
    GUIClip::BeginOnGUI(GetGUIState());
    GetGUIState().GetEvent().type = InputEvent::kRepaint;
    const int bubbles = PrepareGameProbe("AreaBenchProbe", {{"LobbyFrame", &g_LobbyFrame}, {"EmptyFrame", &g_EmptyFrame}, {"OneFillFrame", &g_OneFillFrame}});
    if (bubbles != 4)
    {
        std::fprintf(stderr, "the lobby could not be made with four bubbles on the screen (%d)\n", bubbles);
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

// Prints the lobby against the empty frame with the verdict against the goal (at most `goal`
// times), then the reference: the empty frame with one 1 x 1 fill against the same baseline.
void PrintAlternatingRounds(double goal)
{
    CompareGameProbes("A four-seat lobby frame with a chat bubble at every seat, thread CPU a frame", g_LobbyFrame, g_EmptyFrame,
                      SideBySide::Goal::kAtMost, goal, "update and paint of the lobby", "an empty screen's frame");
    CompareGameProbes("Reference: the empty frame with one 1 x 1 fill (the least a frame that draws adds)", g_OneFillFrame, g_EmptyFrame,
                      SideBySide::Goal::kNone, 0.0, "the empty frame with one fill", "an empty screen's frame");
}
}

BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyScreenFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!StartAreas())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintAlternatingRounds(3.0);
    benchmark::Shutdown();
    return 0;
}
