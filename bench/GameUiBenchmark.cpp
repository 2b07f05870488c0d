// The game's painters in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as
// the player starts it with the game's module and its probe module, the Data folder with the
// game's UI pictures), measured side by side in the same run (GameTests.PainterBenchProbe): a
// frame of 20 panels and 20 tiled frames through the scale-2 painter against replaying the same
// surface calls, recorded once; goal: at most 1.1x. Prints the ratio.
#include "bench/GameProbeBench.h"
#include "bench/RatioReporter.h"
#include "tests/Runtime/ExportGenerated/PlayerEnginePbuffer.h"

#include <cstdio>

namespace
{
MonoMethod* g_ThroughPainter = nullptr;
MonoMethod* g_Replayed = nullptr;
int g_Calls = 0;

bool Start()
{
    EnsureGameTestRuntime();
    const ::testing::AssertionResult started = StartPlayerEngineOnPbuffer<256, 256>();
    if (!started)
    {
        std::fprintf(stderr, "%s\n", started.message());
        return false;
    }
    MonoMethod* prepare = nullptr;
    if (!FindGameProbeMethods("PainterBenchProbe",
                              {{"Prepare", &prepare}, {"ThroughPainter", &g_ThroughPainter}, {"Replayed", &g_Replayed}}))
        return false;
    g_Calls = InvokeGameProbeInt(prepare);
    if (g_Calls <= 0)
    {
        std::fprintf(stderr, "the painter or its pictures could not be made\n");
        return false;
    }
    std::printf("one frame: %d surface calls\n", g_Calls);
    return true;
}

void BM_FrameThroughPainter(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_ThroughPainter);
    state.SetItemsProcessed(state.iterations() * g_Calls);
}

void BM_FrameReplayed(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_Replayed);
    state.SetItemsProcessed(state.iterations() * g_Calls);
}
}

// Three repetitions each; the ratio takes the best of each (RatioReporter).
BENCHMARK(BM_FrameThroughPainter)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FrameReplayed)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double painted = reporter.cpuTime["BM_FrameThroughPainter"], replayed = reporter.cpuTime["BM_FrameReplayed"];
    if (painted > 0 && replayed > 0)
    {
        std::printf("\nA frame of 20 panels and 20 tiled frames (%d surface calls):\n", g_Calls);
        std::printf("  through the painter                      %10.1f us CPU\n", painted);
        std::printf("  replaying its surface calls              %10.1f us CPU\n", replayed);
        std::printf("  ratio                                    %10.2fx (goal <= 1.1x)\n", painted / replayed);
    }
    benchmark::Shutdown();
    return 0;
}
