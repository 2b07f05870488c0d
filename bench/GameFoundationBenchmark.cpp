// The game's foundation in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as
// the player starts it with the game's module and its probe module), two pairs measured side by
// side in the same run (GameTests.FoundationBenchProbe):
// - a 2,000-character text wrapped to 200 pixels by GameFont.WrapText, which measures the growing
//   line with the font's width table, against the same wrap measuring every step with
//   GameFont.MeasureString (a GUI style's CalcSize); goal: the table at least 10x faster;
// - 1,000 DrawSurface.FillRect calls cycling through 16 colours (the colour-texture cache
//   lookup, then Graphics.DrawTexture) against 1,000 direct Graphics.DrawTexture calls of 16
//   ready 1x1 textures; goal: at most 1.2x the CPU time.
// Each pair in alternating rounds; prints the median ratios with their intervals and the verdicts.
#include "bench/GameProbeEngine.h"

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

BENCHMARK(BM_WrapByWidthTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapByMeasureString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectDrawTextures)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    using SideBySide::Goal;
    // The table's speed-up: MeasureString's wrap over the table's, at least 10x.
    CompareGameProbes("A 2,000-character wrap to 200 pixels, the table's speed-up", g_WrapByMeasure, g_WrapByTable, Goal::kAtLeast, 10.0,
                      "by MeasureString at each step", "by the width table (GameFont.WrapText)");
    CompareGameProbes((std::to_string(kFills) + " fills of 16 colours").c_str(), g_FillRects, g_DirectDraws, Goal::kAtMost, 1.2, "DrawSurface.FillRect",
                      "Graphics.DrawTexture, direct");
    benchmark::Shutdown();
    return 0;
}
