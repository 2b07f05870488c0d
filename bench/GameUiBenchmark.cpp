// The game's painters in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as
// the player starts it with the game's module and its probe module, the Data folder with the
// game's UI pictures), measured side by side in the same run (GameTests.PainterBenchProbe): a
// frame of 20 panels and 20 tiled frames through the scale-2 painter against replaying the same
// surface calls, recorded once; and one frame of the strip menu with 30 items (touch, scroll and
// paint; GameTests.MenuBenchProbe) against replaying that paint's surface and text calls; and
// one frame of a screen's chrome (top bar, three command buttons, bottom bar and soft keys and
// their hit tests; GameTests.ChromeBenchProbe) against replaying its drawing's calls; goal: at
// most 1.1x each. And a frame of the weather: a kind-0 burst on 960 x 640 (664 streaks)
// updated and painted against the same 664 fills alone (GameTests.WeatherBenchProbe); goal: at
// most 1.3x. And one frame of the shared grid screen (31 entries, the quantity popup open: its
// update, input step and paint; GameTests.GridBenchProbe) against replaying that paint's calls;
// goal: at most 1.15x. Each pair in alternating rounds; prints the median ratios with their
// intervals and the verdicts.
#include "bench/GameProbeEngine.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"

#include <cstdio>
#include <string>

namespace
{
MonoMethod* g_ThroughPainter = nullptr;
MonoMethod* g_Replayed = nullptr;
MonoMethod* g_MenuFrame = nullptr;
MonoMethod* g_MenuReplayed = nullptr;
int g_Calls = 0;
int g_MenuCalls = 0;
MonoMethod* g_WeatherFrame = nullptr;
MonoMethod* g_WeatherFills = nullptr;
int g_WeatherFillCount = 0;
MonoMethod* g_ChromeFrame = nullptr;
MonoMethod* g_ChromeReplayed = nullptr;
int g_ChromeCalls = 0;
MonoMethod* g_GridFrame = nullptr;
MonoMethod* g_GridReplayed = nullptr;
int g_GridCalls = 0;

bool Start()
{
    if (!StartGameProbeEngine())
        return false;
    g_Calls = PrepareGameProbe("PainterBenchProbe", {{"ThroughPainter", &g_ThroughPainter}, {"Replayed", &g_Replayed}});
    if (g_Calls <= 0)
    {
        std::fprintf(stderr, "the painter or its pictures could not be made\n");
        return false;
    }
    std::printf("one frame: %d surface calls\n", g_Calls);
    // The strip draws inside a clip, which the surface makes with GUI groups: everything from
    // here runs as inside one OnGUI call.
    static BehaviourGUIState list;
    GetGUIState().BeginOnGUI(list);
    GUIClip::BeginOnGUI(GetGUIState());
    g_MenuCalls = PrepareGameProbe("MenuBenchProbe", {{"ThroughMenu", &g_MenuFrame}, {"Replayed", &g_MenuReplayed}});
    if (g_MenuCalls <= 0)
    {
        std::fprintf(stderr, "the strip menu could not be made\n");
        return false;
    }
    std::printf("one strip-menu frame: %d surface and text calls\n", g_MenuCalls);
    g_WeatherFillCount = PrepareGameProbe("WeatherBenchProbe", {{"Frame", &g_WeatherFrame}, {"FillsAlone", &g_WeatherFills}});
    if (g_WeatherFillCount <= 0)
    {
        std::fprintf(stderr, "the weather burst could not be made\n");
        return false;
    }
    std::printf("one weather frame: %d streaks\n", g_WeatherFillCount);
    g_ChromeCalls = PrepareGameProbe("ChromeBenchProbe", {{"ThroughPainter", &g_ChromeFrame}, {"Replayed", &g_ChromeReplayed}});
    if (g_ChromeCalls <= 0)
    {
        std::fprintf(stderr, "the screen chrome could not be made\n");
        return false;
    }
    std::printf("one chrome frame: %d surface and text calls\n", g_ChromeCalls);
    g_GridCalls = PrepareGameProbe("GridBenchProbe", {{"ThroughGrid", &g_GridFrame}, {"Replayed", &g_GridReplayed}});
    if (g_GridCalls <= 0)
    {
        std::fprintf(stderr, "the grid screen could not be made\n");
        return false;
    }
    std::printf("one grid frame: %d surface and text calls\n", g_GridCalls);
    return true;
}

void BM_FrameThroughPainter(benchmark::State& state)
{
    RunGameProbe(state, g_ThroughPainter, g_Calls);
}

void BM_FrameReplayed(benchmark::State& state)
{
    RunGameProbe(state, g_Replayed, g_Calls);
}

void BM_MenuFrame(benchmark::State& state)
{
    RunGameProbe(state, g_MenuFrame, g_MenuCalls);
}

void BM_MenuReplayed(benchmark::State& state)
{
    RunGameProbe(state, g_MenuReplayed, g_MenuCalls);
}

void BM_WeatherFrame(benchmark::State& state)
{
    RunGameProbe(state, g_WeatherFrame, g_WeatherFillCount);
}

void BM_WeatherFillsAlone(benchmark::State& state)
{
    RunGameProbe(state, g_WeatherFills, g_WeatherFillCount);
}

void BM_ChromeFrame(benchmark::State& state)
{
    RunGameProbe(state, g_ChromeFrame, g_ChromeCalls);
}

void BM_ChromeReplayed(benchmark::State& state)
{
    RunGameProbe(state, g_ChromeReplayed, g_ChromeCalls);
}

void BM_GridFrame(benchmark::State& state)
{
    RunGameProbe(state, g_GridFrame, g_GridCalls);
}

void BM_GridReplayed(benchmark::State& state)
{
    RunGameProbe(state, g_GridReplayed, g_GridCalls);
}
}

BENCHMARK(BM_FrameThroughPainter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameReplayed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuReplayed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherFillsAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChromeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChromeReplayed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridReplayed)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    using SideBySide::Goal;
    CompareGameProbes(("A frame of 20 panels and 20 tiled frames (" + std::to_string(g_Calls) + " surface calls)").c_str(), g_ThroughPainter, g_Replayed,
                      Goal::kAtMost, 1.1, "through the painter", "replaying its surface calls");
    CompareGameProbes(("A strip-menu frame of 30 items, touch, scroll and paint (" + std::to_string(g_MenuCalls) + " calls)").c_str(), g_MenuFrame,
                      g_MenuReplayed, Goal::kAtMost, 1.1, "through the menu and painter", "replaying its surface and text calls");
    CompareGameProbes(("A weather frame on 960 x 640 (" + std::to_string(g_WeatherFillCount) + " streaks)").c_str(), g_WeatherFrame, g_WeatherFills,
                      Goal::kAtMost, 1.3, "the burst updated and painted", "its fills alone");
    CompareGameProbes(("A screen's chrome: top bar, three command buttons, soft keys and their hit tests (" + std::to_string(g_ChromeCalls) + " calls)")
                          .c_str(),
                      g_ChromeFrame, g_ChromeReplayed, Goal::kAtMost, 1.1, "through the painter", "replaying its surface and text calls");
    CompareGameProbes(("A grid frame: 31 entries, the quantity popup open (" + std::to_string(g_GridCalls) + " calls)").c_str(), g_GridFrame,
                      g_GridReplayed, Goal::kAtMost, 1.15, "through the grid screen and painter", "replaying its surface and text calls");
    benchmark::Shutdown();
    return 0;
}
