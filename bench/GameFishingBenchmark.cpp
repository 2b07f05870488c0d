// Fishing lines on the live map in the runtime (GameTests.FishingBenchProbe): one map frame
// (World.Update, PaintMap, PaintObjects of a 60 x 11 map with 50 characters at display scale 2)
// with 20 fishing lines stepped (FishingLine.Update) and painted (FishingLine.Paint), against the
// same frame without the lines, measured side by side in the same run; goal: the lines add at
// most 10 % CPU time. Prints the ratio, and the ratio with the segments taken before the surface
// draws them (the lines' own arithmetic and the float and catch pictures).
#include "bench/GameProbeBench.h"
#include "bench/GameProbeEngine.h"
#include "bench/RatioReporter.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"

#include <cstdio>

namespace
{
MonoMethod* g_WithLines = nullptr;
MonoMethod* g_WithoutLines = nullptr;
MonoMethod* g_WithLinesNotDrawn = nullptr;

void BM_MapFrameWithTwentyLines(benchmark::State& state)
{
    RunGameProbe(state, g_WithLines, 1);
}

// The same with the segments taken before the surface draws them: the lines' own work.
void BM_MapFrameWithTwentyLinesNotDrawn(benchmark::State& state)
{
    RunGameProbe(state, g_WithLinesNotDrawn, 1);
}

void BM_MapFrameWithoutLines(benchmark::State& state)
{
    RunGameProbe(state, g_WithoutLines, 1);
}
}

// Three repetitions each; the ratio takes the best of each (RatioReporter).
BENCHMARK(BM_MapFrameWithTwentyLines)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_MapFrameWithTwentyLinesNotDrawn)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_MapFrameWithoutLines)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    if (!StartGameProbeEngine())
        return 1;
    // The map's fills and the lines draw inside a clip, which the surface makes with GUI
    // groups: everything from here runs as inside one OnGUI call.
    static BehaviourGUIState list;
    GetGUIState().BeginOnGUI(list);
    GUIClip::BeginOnGUI(GetGUIState());
    const int floats = PrepareGameProbe("FishingBenchProbe", {{"WithLines", &g_WithLines}, {"WithoutLines", &g_WithoutLines}, {"WithLinesNotDrawn", &g_WithLinesNotDrawn}});
    if (floats != 20)
    {
        std::fprintf(stderr, "of the 20 fishing lines %d drew their float\n", floats);
        return 1;
    }
    RatioReporter reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPair("one live map frame", {"BM_MapFrameWithTwentyLines", "with 20 fishing lines"}, {"BM_MapFrameWithoutLines", "without lines"},
                       "<= 1.1x");
    reporter.PrintPair("the same, the segments not drawn", {"BM_MapFrameWithTwentyLinesNotDrawn", "with 20 fishing lines"},
                       {"BM_MapFrameWithoutLines", "without lines"}, "<= 1.1x");
    benchmark::Shutdown();
    return 0;
}
