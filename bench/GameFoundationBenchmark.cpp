// The game's foundation in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as
// the player starts it with the game's module and its probe module), two pairs measured side by
// side in the same run (GameTests.FoundationBenchProbe):
// - a 2,000-character text wrapped to 200 pixels by GameFont.WrapText, which measures the growing
//   line with the font's width table, against the same wrap measuring every step with
//   GameFont.MeasureString (a GUI style's CalcSize); goal: the table at least 10x faster;
// - 1,000 DrawSurface.FillRect calls cycling through 16 colours (the colour-texture cache
//   lookup, then Graphics.DrawTexture) against 1,000 direct Graphics.DrawTexture calls of 16
//   ready 1x1 textures; goal: at most 1.2x the CPU time.
// Prints the ratios.
#include "bench/GameProbeEngine.h"
#include "bench/RatioReporter.h"

#include <cstdio>
#include <string>

namespace
{
const int kFills = 1000;
MonoMethod* g_WrapByTable = nullptr;
MonoMethod* g_WrapByMeasure = nullptr;
MonoMethod* g_FillRects = nullptr;
MonoMethod* g_DirectDraws = nullptr;

bool Start()
{
    if (!StartGameProbeEngine())
        return false;
    const int count = PrepareGameProbe("FoundationBenchProbe", {{"WrapByTable", &g_WrapByTable}, {"WrapByMeasure", &g_WrapByMeasure}, {"FillRects", &g_FillRects}, {"DirectDraws", &g_DirectDraws}});
    if (count <= 0)
    {
        std::fprintf(stderr, "the probe's wrap is not the font's, or the font measures nothing\n");
        return false;
    }
    std::printf("the 2,000-character text wraps to %d lines of 200 pixels\n", count);
    return true;
}

void BM_WrapByWidthTable(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_WrapByTable);
}

void BM_WrapByMeasureString(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_WrapByMeasure);
}

void BM_FillRects(benchmark::State& state)
{
    RunGameProbe(state, g_FillRects, kFills);
}

void BM_DirectDrawTextures(benchmark::State& state)
{
    RunGameProbe(state, g_DirectDraws, kFills);
}
}

// Three repetitions each; the ratios take the best of each (RatioReporter).
BENCHMARK(BM_WrapByWidthTable)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_WrapByMeasureString)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FillRects)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_DirectDrawTextures)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double table = reporter.cpuTime["BM_WrapByWidthTable"], measured = reporter.cpuTime["BM_WrapByMeasureString"];
    if (table > 0 && measured > 0)
    {
        std::printf("\nA 2,000-character wrap to 200 pixels:\n");
        std::printf("  by the width table (GameFont.WrapText)   %10.1f us\n", table);
        std::printf("  by MeasureString at each step            %10.1f us\n", measured);
        std::printf("  the table is                             %10.1fx faster (goal >= 10x)\n", measured / table);
    }
    reporter.PrintPair(std::to_string(kFills) + " fills of 16 colours", {"BM_FillRects", "DrawSurface.FillRect"},
                       {"BM_DirectDrawTextures", "Graphics.DrawTexture, direct"}, "<= 1.2x");
    benchmark::Shutdown();
    return 0;
}
