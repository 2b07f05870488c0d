// Players on the map in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as the
// player starts it with the game's module and its probe module), measured side by side in the
// same run (GameTests.CharacterBenchProbe): a frame of 200 standing characters of five worn
// layers each, every one updated and painted (shadow and layers through their figure
// templates), against issuing the same region draws directly, recorded once; goal: at most 1.5x
// CPU. Prints both figures and the ratio. Then the map record's derivation
// (GameTests.MapParseBenchProbe): World.ParseMap of a 256 x 127 record against a plain loop that
// copies its bytes into the 16-bit graphics array; goal: at most 5x.
#include "bench/GameProbeEngine.h"
#include "bench/RatioReporter.h"

#include <cstdio>
#include <string>

namespace
{
MonoMethod* g_Frame = nullptr;
MonoMethod* g_Replayed = nullptr;
MonoMethod* g_Count = nullptr;
int g_Draws = 0;
MonoMethod* g_Parse = nullptr;
MonoMethod* g_Copy = nullptr;
MonoMethod* g_StandIns = nullptr;
int g_Cells = 0;

bool Start()
{
    if (!StartGameProbeEngine())
        return false;
    g_Draws = PrepareGameProbe("CharacterBenchProbe", {{"Frame", &g_Frame}, {"Replayed", &g_Replayed}});
    if (g_Draws <= 0)
    {
        std::fprintf(stderr, "the characters or their pictures could not be made\n");
        return false;
    }
    std::printf("one frame: %d region draws\n", g_Draws);
    // The characters animate: a later frame must still make as many draws as the recorded one.
    if (!FindGameProbeMethods("CharacterBenchProbe", {{"CountOneFrame", &g_Count}}))
        return false;
    for (int i = 0; i < 100; ++i)
        InvokeGameProbe(g_Frame);
    const int later = InvokeGameProbeInt(g_Count);
    if (later != g_Draws)
    {
        std::fprintf(stderr, "a later frame made %d region draws\n", later);
        return false;
    }
    g_Cells = PrepareGameProbe("MapParseBenchProbe", {{"Parse", &g_Parse}, {"Copy", &g_Copy}, {"StandIns", &g_StandIns}});
    if (g_Cells <= 0)
    {
        std::fprintf(stderr, "the map record could not be derived\n");
        return false;
    }
    return true;
}

void BM_MapRecordParsed(benchmark::State& state)
{
    RunGameProbe(state, g_Parse, g_Cells);
}

void BM_MapRecordBytesCopied(benchmark::State& state)
{
    RunGameProbe(state, g_Copy, g_Cells);
}

// The stand-in calls ParseMap makes (one log line each), measured alone.
void BM_MapRecordStandInCalls(benchmark::State& state)
{
    RunGameProbe(state, g_StandIns, g_Cells);
}

void BM_CharactersUpdatedAndPainted(benchmark::State& state)
{
    RunGameProbe(state, g_Frame, g_Draws);
}

void BM_RegionDrawsIssuedDirectly(benchmark::State& state)
{
    RunGameProbe(state, g_Replayed, g_Draws);
}
}

// Three repetitions each; the ratio takes the best of each (RatioReporter).
BENCHMARK(BM_CharactersUpdatedAndPainted)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_RegionDrawsIssuedDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_MapRecordParsed)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_MapRecordBytesCopied)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_MapRecordStandInCalls)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPair("A frame of 200 characters of five layers (" + std::to_string(g_Draws) + " region draws)",
                       {"BM_CharactersUpdatedAndPainted", "updated and painted"}, {"BM_RegionDrawsIssuedDirectly", "the same region draws issued directly"},
                       "<= 1.5x");
    reporter.PrintPair("A map record of 256 x 127 cells", {"BM_MapRecordParsed", "ParseMap"},
                       {"BM_MapRecordBytesCopied", "its bytes copied into the 16-bit array"}, "<= 5x");
    reporter.PrintPair("Of which the stand-ins ParseMap calls (camera reset, sorting, path buffers: a log line each)",
                       {"BM_MapRecordStandInCalls", "the stand-in calls"}, {"BM_MapRecordBytesCopied", "the bytes copied"}, "-");
    benchmark::Shutdown();
    return 0;
}
