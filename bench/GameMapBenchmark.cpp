// Players on the map in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as the
// player starts it with the game's module and its probe module), measured side by side in the
// same run (GameTests.CharacterBenchProbe): a frame of 200 standing characters of five worn
// layers each, every one updated and painted (shadow and layers through their figure
// templates), against issuing the same region draws directly, recorded once; goal: at most 1.5x
// CPU. Then the map record's derivation (GameTests.MapParseBenchProbe): World.ParseMap of a 256 x 127 record against a plain loop that
// copies its bytes into the 16-bit graphics array; goal: at most 5x. Then the live map
// (GameTests.LiveMapBenchProbe): one frame of World.Update, PaintMap and PaintObjects on a
// 60 x 11 map with 50 characters at display scale 2, the tile layer from the three prerendered
// images against drawn cell by cell; goal: at most 0.5x CPU (and the same frames without the
// characters, for the map's own share). And SortObjects of 100 objects,
// with the managed bytes 1,000 sorts allocate (goal: 0). Then the map's elements
// (GameTests.MapElementBenchProbe): of 1,000 markers 10 in view, 990 culled ones painted against
// 990 paints of drawn ones; goal: a culled one costs under a tenth of a drawn one. Last the path
// search (GameTests.PathBenchProbe): World.FindPath corner to corner on an open 256 x 127 map
// against a plain breadth-first search over a bool array; goal: at most 1.5x, and no managed
// bytes allocated. Each pair is measured in alternating rounds (bench/GameProbeBench.h), printed
// as the median ratio with its interval and the verdict.
#include "bench/GameProbeEngine.h"
#include "bench/RatioReporter.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"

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
MonoMethod* g_Prerendered = nullptr;
MonoMethod* g_SpritePath = nullptr;
MonoMethod* g_MapOnlyPrerendered = nullptr;
MonoMethod* g_MapOnlySpritePath = nullptr;
MonoMethod* g_Sort = nullptr;
MonoMethod* g_SortAllocations = nullptr;
int g_MapCells = 0;
MonoMethod* g_Culled = nullptr;
MonoMethod* g_Drawn = nullptr;
MonoMethod* g_PathSearch = nullptr;
MonoMethod* g_PlainSearch = nullptr;
MonoMethod* g_PathAllocations = nullptr;
int g_PathCells = 0;
// Each probe's Enter: the probes share the game's statics (map size and codes, camera, player,
// frame tables), so each one's state is put back before it is measured after another one.
MonoMethod* g_EnterCharacters = nullptr;
MonoMethod* g_EnterParse = nullptr;
MonoMethod* g_EnterLiveMap = nullptr;
MonoMethod* g_EnterMarkers = nullptr;
MonoMethod* g_EnterPath = nullptr;

void Enter(MonoMethod* enter)
{
    InvokeGameProbe(enter);
}

// The live map frame's region draws and fills on each path, drawn in the state it is measured in.
bool PrintLiveMapDrawCounts()
{
    MonoMethod* counts = nullptr;
    if (!FindGameProbeMethods("LiveMapBenchProbe", {{"DrawCounts", &counts}}))
        return false;
    MonoObject* exception = nullptr;
    MonoObject* text = mono_runtime_invoke(counts, nullptr, nullptr, &exception);
    if (exception != nullptr || text == nullptr)
    {
        std::fprintf(stderr, "GameTests.LiveMapBenchProbe.DrawCounts failed\n");
        if (exception != nullptr)
            mono_print_unhandled_exception(exception);
        return false;
    }
    char* line = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    std::printf("one live map frame (region draws, fills): %s\n", line);
    mono_free(line);
    return true;
}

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
    // The map's fills draw inside a clip, which the surface makes with GUI groups: everything
    // from here runs as inside one OnGUI call.
    static BehaviourGUIState list;
    GetGUIState().BeginOnGUI(list);
    GUIClip::BeginOnGUI(GetGUIState());
    g_MapCells = PrepareGameProbe("LiveMapBenchProbe", {{"FramePrerendered", &g_Prerendered},
                                                        {"FrameSpritePath", &g_SpritePath},
                                                        {"MapOnlyPrerendered", &g_MapOnlyPrerendered},
                                                        {"MapOnlySpritePath", &g_MapOnlySpritePath},
                                                        {"Sort", &g_Sort},
                                                        {"SortAllocations", &g_SortAllocations}});
    if (g_MapCells <= 0)
    {
        std::fprintf(stderr, "the live map or its prerender could not be made\n");
        return false;
    }
    if (!PrintLiveMapDrawCounts())
        return false;
    const int inView = PrepareGameProbe("MapElementBenchProbe", {{"PaintCulled", &g_Culled}, {"PaintDrawn", &g_Drawn}});
    if (inView != 10)
    {
        std::fprintf(stderr, "of the 1,000 map markers %d drew, not 10\n", inView);
        return false;
    }
    g_PathCells = PrepareGameProbe("PathBenchProbe", {{"Search", &g_PathSearch}, {"PlainSearch", &g_PlainSearch}, {"Allocations", &g_PathAllocations}});
    if (g_PathCells <= 0)
    {
        std::fprintf(stderr, "the path search found no path\n");
        return false;
    }
    return FindGameProbeMethods("CharacterBenchProbe", {{"Enter", &g_EnterCharacters}}) && FindGameProbeMethods("MapParseBenchProbe", {{"Enter", &g_EnterParse}})
           && FindGameProbeMethods("LiveMapBenchProbe", {{"Enter", &g_EnterLiveMap}}) && FindGameProbeMethods("MapElementBenchProbe", {{"Enter", &g_EnterMarkers}})
           && FindGameProbeMethods("PathBenchProbe", {{"Enter", &g_EnterPath}});
}

void BM_LiveMapFramePrerendered(benchmark::State& state)
{
    Enter(g_EnterLiveMap);
    RunGameProbe(state, g_Prerendered, 1);
}

void BM_LiveMapFrameSpritePath(benchmark::State& state)
{
    Enter(g_EnterLiveMap);
    RunGameProbe(state, g_SpritePath, 1);
}

void BM_LiveMapOnlyPrerendered(benchmark::State& state)
{
    Enter(g_EnterLiveMap);
    RunGameProbe(state, g_MapOnlyPrerendered, 1);
}

void BM_LiveMapOnlySpritePath(benchmark::State& state)
{
    Enter(g_EnterLiveMap);
    RunGameProbe(state, g_MapOnlySpritePath, 1);
}

void BM_CulledMarkersPainted(benchmark::State& state)
{
    Enter(g_EnterMarkers);
    RunGameProbe(state, g_Culled, 990);
}
void BM_DrawnMarkersPainted(benchmark::State& state)
{
    Enter(g_EnterMarkers);
    RunGameProbe(state, g_Drawn, 990);
}
void BM_FindPathCornerToCorner(benchmark::State& state)
{
    Enter(g_EnterPath);
    RunGameProbe(state, g_PathSearch, g_PathCells);
}
void BM_PlainSearchCornerToCorner(benchmark::State& state)
{
    Enter(g_EnterPath);
    RunGameProbe(state, g_PlainSearch, g_PathCells);
}
void BM_SortObjects100(benchmark::State& state)
{
    Enter(g_EnterLiveMap);
    RunGameProbe(state, g_Sort, 100);
}

void BM_MapRecordParsed(benchmark::State& state)
{
    Enter(g_EnterParse);
    RunGameProbe(state, g_Parse, g_Cells);
}

void BM_MapRecordBytesCopied(benchmark::State& state)
{
    Enter(g_EnterParse);
    RunGameProbe(state, g_Copy, g_Cells);
}

// The stand-in calls ParseMap makes (one log line each), measured alone.
void BM_MapRecordStandInCalls(benchmark::State& state)
{
    Enter(g_EnterParse);
    RunGameProbe(state, g_StandIns, g_Cells);
}

void BM_CharactersUpdatedAndPainted(benchmark::State& state)
{
    Enter(g_EnterCharacters);
    RunGameProbe(state, g_Frame, g_Draws);
}

void BM_RegionDrawsIssuedDirectly(benchmark::State& state)
{
    Enter(g_EnterCharacters);
    RunGameProbe(state, g_Replayed, g_Draws);
}
}

// The goals' ratios come from side-by-side rounds after the table; SortObjects' time is the best
// of three repetitions (RatioReporter).
BENCHMARK(BM_CharactersUpdatedAndPainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionDrawsIssuedDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapRecordParsed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapRecordBytesCopied)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapRecordStandInCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveMapFramePrerendered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveMapFrameSpritePath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveMapOnlyPrerendered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveMapOnlySpritePath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortObjects100)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_CulledMarkersPainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawnMarkersPainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathCornerToCorner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSearchCornerToCorner)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using SideBySide::Goal;
    Enter(g_EnterCharacters);
    const int drawsNow = InvokeGameProbeInt(g_Count);
    if (drawsNow != g_Draws)
    {
        std::fprintf(stderr, "a frame of the characters made %d region draws, not %d\n", drawsNow, g_Draws);
        return 1;
    }
    CompareGameProbes(("A frame of 200 characters of five layers (" + std::to_string(g_Draws) + " region draws)").c_str(), g_Frame, g_Replayed,
                      Goal::kAtMost, 1.5, "updated and painted", "the same region draws issued directly");
    Enter(g_EnterParse);
    CompareGameProbes("A map record of 256 x 127 cells", g_Parse, g_Copy, Goal::kAtMost, 5.0, "ParseMap", "its bytes copied into the 16-bit array");
    CompareGameProbes("Of which the stand-ins ParseMap calls (camera reset, sorting, path buffers: a log line each)", g_StandIns, g_Copy, Goal::kNone,
                      0.0, "the stand-in calls", "the bytes copied");
    Enter(g_EnterLiveMap);
    if (!PrintLiveMapDrawCounts())
        return 1;
    CompareGameProbes("A frame of the live map, 60 x 11 cells and 50 characters (update, map, objects)", g_Prerendered, g_SpritePath, Goal::kAtMost,
                      0.5, "tile layer from the three prerendered images", "tile layer cell by cell from the sheet");
    CompareGameProbes("Of which the map alone (the same frame without the characters)", g_MapOnlyPrerendered, g_MapOnlySpritePath, Goal::kNone, 0.0,
                      "tile layer prerendered", "tile layer cell by cell");
    Enter(g_EnterMarkers);
    CompareGameProbes("1,000 map markers, 10 in view: 990 paints each", g_Culled, g_Drawn, Goal::kAtMost, 0.1, "the 990 culled ones",
                      "the 10 drawn ones, 99 times");
    Enter(g_EnterPath);
    CompareGameProbes("A path search corner to corner on an open 256 x 127 map", g_PathSearch, g_PlainSearch, Goal::kAtMost, 1.5, "World.FindPath",
                      "a plain breadth-first search over a bool array");
    std::printf("100 path searches allocate %d managed bytes (goal 0)\n", InvokeGameProbeInt(g_PathAllocations));
    Enter(g_EnterLiveMap);
    const int allocated = InvokeGameProbeInt(g_SortAllocations);
    std::printf("\nSortObjects of 100 objects: %.2f us CPU; 1,000 sorts allocate %d managed bytes (goal 0)\n", reporter.cpuTime["BM_SortObjects100"],
                allocated);
    benchmark::Shutdown();
    return 0;
}
