// The game's resource packs in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime
// as the player starts it with the game's module and its probe module, the Data folder with the
// game's test packs), measured side by side in the same run (GameTests.PackBenchProbe):
// constructing AssetCache over a 2 MB pack (the resource loaded, its index read, the block
// copied and unscrambled) against a bare XOR pass plus copy over the same bytes; goal: at most 2x.
// Prints the ratio.
#include "bench/GameProbeEngine.h"
#include "bench/RatioReporter.h"

#include <cstdio>
#include <string>

namespace
{
MonoMethod* g_Construct = nullptr;
MonoMethod* g_XorAndCopy = nullptr;
int g_PackBytes = 0;

bool Start()
{
    if (!StartGameProbeEngine())
        return false;
    g_PackBytes = PrepareGameProbe("PackBenchProbe", {{"Construct", &g_Construct}, {"XorAndCopy", &g_XorAndCopy}});
    if (g_PackBytes <= 0)
    {
        std::fprintf(stderr, "the large test pack did not read whole\n");
        return false;
    }
    std::printf("the pack: %d bytes\n", g_PackBytes);
    return true;
}

void BM_ConstructPack(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_Construct);
    state.SetBytesProcessed(state.iterations() * g_PackBytes);
}

void BM_XorAndCopy(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_XorAndCopy);
    state.SetBytesProcessed(state.iterations() * g_PackBytes);
}
}

// Three repetitions each; the ratio takes the best of each (RatioReporter).
BENCHMARK(BM_ConstructPack)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_XorAndCopy)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPair("A " + std::to_string(g_PackBytes) + "-byte pack", {"BM_ConstructPack", "constructing AssetCache"},
                       {"BM_XorAndCopy", "XOR pass plus copy"}, "<= 2x");
    benchmark::Shutdown();
    return 0;
}
