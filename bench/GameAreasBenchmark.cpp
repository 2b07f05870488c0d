// The table areas in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as the
// player starts it with the game's module and its probe module): one frame (update and paint) of
// a four-seat lobby against one frame of an empty screen, in the same run
// (GameTests.AreaBenchProbe; every seat shows a chat bubble on the screen, and the texts draw
// with the UI fonts in a repaint pass); goal: at most 3x.
//
// After the benchmark table, the two frames are timed in alternating rounds (the order swapped
// every round, each side's block long enough to time on the thread's CPU clock); the ratio of
// each round goes into the median, printed with its distribution-free 95 % interval and the
// verdict against the goal.
#include "bench/FrameClock.h"
#include "bench/GameProbeEngine.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
MonoMethod* g_LobbyFrame = nullptr;
MonoMethod* g_EmptyFrame = nullptr;

bool StartAreas()
{
    if (!StartGameProbeEngine())
        return false;
    // Everything from here runs as inside one OnGUI call (clips are GUI groups) of the repaint
    // event, where labels draw.
    static BehaviourGUIState list;
    GetGUIState().BeginOnGUI(list);
    GUIClip::BeginOnGUI(GetGUIState());
    GetGUIState().GetEvent().type = InputEvent::kRepaint;
    const int bubbles = PrepareGameProbe("AreaBenchProbe", {{"LobbyFrame", &g_LobbyFrame}, {"EmptyFrame", &g_EmptyFrame}});
    if (bubbles != 4)
    {
        std::fprintf(stderr, "the lobby could not be made with four bubbles on the screen (%d)\n", bubbles);
        return false;
    }
    return true;
}

void BM_LobbyFrame(benchmark::State& state)
{
    RunGameProbe(state, g_LobbyFrame, 1);
}

void BM_EmptyScreenFrame(benchmark::State& state)
{
    RunGameProbe(state, g_EmptyFrame, 1);
}

// Thread CPU microseconds of `count` calls.
double TimeCalls(MonoMethod* method, int count)
{
    const double start = ThreadCPUMicroseconds();
    for (int i = 0; i < count; ++i)
        InvokeGameProbe(method);
    return ThreadCPUMicroseconds() - start;
}

// How many calls make a block of at least `blockMicroseconds`, found by doubling.
int CallsPerBlock(MonoMethod* method, double blockMicroseconds)
{
    int count = 1;
    while (TimeCalls(method, count) < blockMicroseconds && count < (1 << 24))
        count *= 2;
    return count;
}

// The 1-based rank k of the order statistics (k, n + 1 - k) that hold the median of n rounds
// with at least 95 % confidence (the binomial tail below k at most 2.5 %); 0 when n is too
// small for such an interval.
int MedianIntervalRank(int n)
{
    int k = 0;
    double tail = 0, term = std::pow(0.5, n); // P(X = 0) for X ~ Binomial(n, 1/2)
    for (int j = 0; j < n; ++j)
    {
        if (tail + term > 0.025)
            break;
        tail += term;
        k = j + 1;
        term = term * (n - j) / (j + 1);
    }
    return k;
}

// Alternating rounds of the lobby and the empty frame; prints each side's median per frame,
// the median ratio with its interval and the verdict against the goal (at most `goal` times).
void PrintAlternatingRounds(int rounds, double goal)
{
    const double block = 20000; // microseconds of CPU a side per round
    const int lobbyCalls = CallsPerBlock(g_LobbyFrame, block);
    const int emptyCalls = CallsPerBlock(g_EmptyFrame, block);
    std::vector<double> ratios, lobby, empty;
    for (int round = 0; round < rounds; ++round)
    {
        double lobbyTime, emptyTime;
        if (round % 2 == 0)
        {
            lobbyTime = TimeCalls(g_LobbyFrame, lobbyCalls) / lobbyCalls;
            emptyTime = TimeCalls(g_EmptyFrame, emptyCalls) / emptyCalls;
        }
        else
        {
            emptyTime = TimeCalls(g_EmptyFrame, emptyCalls) / emptyCalls;
            lobbyTime = TimeCalls(g_LobbyFrame, lobbyCalls) / lobbyCalls;
        }
        lobby.push_back(lobbyTime);
        empty.push_back(emptyTime);
        ratios.push_back(lobbyTime / emptyTime);
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const double median = Median(ratios);
    const int k = MedianIntervalRank(rounds);
    const double low = k > 0 ? sorted[k - 1] : sorted.front(), high = k > 0 ? sorted[rounds - k] : sorted.back();
    const char* verdict = high <= goal ? "meets the goal" : low > goal ? "misses the goal" : "undecided (the interval holds the goal)";
    std::printf("\nA four-seat lobby frame with a chat bubble at every seat, %d alternating rounds (thread CPU):\n", rounds);
    std::printf("  %-40s %10.2f us a frame (median; %d frames a round)\n", "update and paint of the lobby", Median(lobby), lobbyCalls);
    std::printf("  %-40s %10.3f us a frame (median; %d frames a round)\n", "an empty screen's frame", Median(empty), emptyCalls);
    std::printf("  %-40s %10.2fx (95 %% interval %.2fx .. %.2fx; goal <= %.0fx): %s\n", "median ratio", median, low, high, goal, verdict);
}
}

BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyScreenFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!StartAreas())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintAlternatingRounds(21, 3.0);
    benchmark::Shutdown();
    return 0;
}
