// The gem duel in the runtime as the player starts it (GameTests.DuelBenchProbe): one duel frame,
// the update and the paint of the 64 gems, the bars and 50 homing particles on a recording
// surface, against the same frame with no effects, measured side by side in alternating rounds in
// the same run; goal: the frame with effects at most 2x the frame without. Prints the median
// ratio with its interval and the verdict.
#include "bench/GameProbeBench.h"
#include "bench/GameProbeEngine.h"

#include <cstdio>

namespace
{
MonoMethod* g_WithEffects = nullptr;
MonoMethod* g_WithoutEffects = nullptr;

void BM_DuelFrameWithEffects(benchmark::State& state)
{
    RunGameProbe(state, g_WithEffects, 1);
}

void BM_DuelFrameWithoutEffects(benchmark::State& state)
{
    RunGameProbe(state, g_WithoutEffects, 1);
}
}

BENCHMARK(BM_DuelFrameWithEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuelFrameWithoutEffects)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!StartGameProbeEngine())
        return 1;
    if (PrepareGameProbe("DuelBenchProbe", {{"WithEffects", &g_WithEffects}, {"WithoutEffects", &g_WithoutEffects}}) != 1)
    {
        std::fprintf(stderr, "the duel could not be set up, or its effects drew nothing\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CompareGameProbes("one gem duel frame (update and paint of 64 gems)", g_WithEffects, g_WithoutEffects, SideBySide::Goal::kAtMost, 2.0,
                      "with 50 effects", "with no effects");
    benchmark::Shutdown();
    return 0;
}
