// The house room in the runtime as the player starts it (GameTests.RoomBenchProbe): one room
// frame, World.Update and the room screen's PaintRoom with 30 placed items and the owner's edit
// grid, against the same frame of the plain map screen over the same room, measured side by side
// in alternating rounds in the same run; goal: the room frame at most 2x the map screen's. Prints
// the median ratio with its interval and the verdict.
#include "bench/GameProbeBench.h"
#include "bench/GameProbeEngine.h"

#include <cstdio>

namespace
{
MonoMethod* g_RoomFrame = nullptr;
MonoMethod* g_MapFrame = nullptr;

void BM_RoomFrameWithEditGrid(benchmark::State& state)
{
    RunGameProbe(state, g_RoomFrame, 1);
}

void BM_PlainMapScreenFrame(benchmark::State& state)
{
    RunGameProbe(state, g_MapFrame, 1);
}
}

BENCHMARK(BM_RoomFrameWithEditGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMapScreenFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!StartGameProbeEngine())
        return 1;
    if (PrepareGameProbe("RoomBenchProbe", {{"RoomFrame", &g_RoomFrame}, {"MapFrame", &g_MapFrame}}) <= 0)
    {
        std::fprintf(stderr, "the room could not be set up, or its edit grid frames no cell\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CompareGameProbes("one room frame (update and paint of 30 items)", g_RoomFrame, g_MapFrame, SideBySide::Goal::kAtMost, 2.0,
                      "room screen with the edit grid", "plain map screen");
    benchmark::Shutdown();
    return 0;
}
