// One pass of the player loop over an empty scene: every step of the frame with the player's
// managers loaded and nothing in the scene, on a graphics device that draws nothing, so what is
// measured is the engine's own work per frame (goal: under 20 microseconds). The engine starts
// over a Data folder written by the data builder tool, as the player starts.
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Utilities/File.h"
#include "bench/SideBySideCases.h"
#include "tests/Support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    // The reference table, then the pass and the calls in alternating rounds
    // (bench/SideBySideCases.h): the goal on the pass's CPU time per frame, the calls for scale.
    SideBySide::RunReferenceTable();
    const SideBySide::Rounds rounds = SideBySide::MeasureSides(
        SideBySide::kCaseRounds, {SideBySide::CaseSide({"player loop pass", &BM_EmptyPlayerLoopPass}),
                                  SideBySide::CaseSide({"45 empty calls", &BM_FortyFiveEmptyCalls})});
    std::printf("\nside by side (median of the rounds [97%% interval]):\n");
    std::vector<double> passMicroseconds;
    for (double nanoseconds : rounds.Of(0, SideBySide::kCaseCPU))
        passMicroseconds.push_back(nanoseconds / 1e3);
    SideBySide::PrintCount("empty player loop pass, CPU per frame", passMicroseconds, 20.0, "us");
    SideBySide::Print("the pass against 45 empty calls", SideBySide::Compare(rounds, 0, 1), SideBySide::Goal::kNone, 0.0, "player loop pass",
                      "45 empty calls", "us CPU", 1e3);
    DestroyPreloadManager();
    return 0;
}
