// The game's resource packs in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime
// as the player starts it with the game's module and its probe module, the Data folder with the
// game's test packs), measured side by side in the same run (GameTests.PackBenchProbe):
// constructing AssetCache over a 2 MB pack (the resource loaded, its index read, the block
// copied and unscrambled) against a bare XOR pass plus copy over the same bytes, in alternating
// rounds; goal: at most 2x. Prints the median ratio with its interval and the verdict.
#include "bench/GameProbeEngine.h"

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

BENCHMARK(BM_ConstructPack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XorAndCopy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CompareGameProbes(("A " + std::to_string(g_PackBytes) + "-byte pack").c_str(), g_Construct, g_XorAndCopy, SideBySide::Goal::kAtMost, 2.0,
                      "constructing AssetCache", "XOR pass plus copy");
    benchmark::Shutdown();
    return 0;
}
