// One pass of the player loop over an empty scene: every step of the frame with the player's
// managers loaded and nothing in the scene, on a graphics device that draws nothing, so what is
// measured is the engine's own work per frame (goal: under 20 microseconds). The engine starts
// over a Data folder written by the data builder tool, as the player starts.
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Utilities/File.h"
#include "tests/Support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    void BM_EmptyPlayerLoopPass(benchmark::State& state)
    {
        for (auto _ : state)
            PlayerLoop(true);
    }
    BENCHMARK(BM_EmptyPlayerLoopPass)->MinTime(1.0);

    // A plain function call per step of the frame (45), for scale.
    __attribute__((noinline)) void EmptyStep() { asm volatile("" ::: "memory"); }
    void BM_FortyFiveEmptyCalls(benchmark::State& state)
    {
        for (auto _ : state)
            for (int i = 0; i < 45; ++i)
                EmptyStep();
    }
    BENCHMARK(BM_FortyFiveEmptyCalls);
}

int main(int argc, char** argv)
{
    TempFolder application;
    const std::string data = application / "Data";
    const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + data + "' > /dev/null";
    if (std::system(command.c_str()) != 0 || !PlayerInitEngineNoGraphics(data, application.Path()))
    {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    SetGfxDevice(new GfxDeviceNull());
    if (!PlayerInitEngineGraphics())
        return 1;
    PlayerLoadFirstLevel();
    // The empty scene: the first level's game objects go, its managers stay.
    DestroySceneObjects();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    DestroyPreloadManager();
    return 0;
}
