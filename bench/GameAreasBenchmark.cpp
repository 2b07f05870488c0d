// The table areas in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime as the
// player starts it with the game's module and its probe module): one frame (update and paint) of
// a four-seat lobby against one frame of an empty screen, in the same run
// (GameTests.AreaBenchProbe; every seat shows a chat bubble on the screen, and the texts draw
// with the UI fonts in a repaint pass); goal: at most 3x.
//
// After the benchmark table, the two frames are timed in alternating rounds (the order swapped
// every round, each side's block long enough to time on the thread's CPU clock); the ratio of
// each round goes into the median, printed with its distribution-free 95 % interval and the
// verdict against the goal; then, as a reference, the empty frame with a single 1 x 1 fill against
// the same baseline: what any drawing at all costs beside a frame that draws nothing.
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
MonoMethod* g_OneFillFrame = nullptr;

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
    const int bubbles = PrepareGameProbe("AreaBenchProbe", {{"LobbyFrame", &g_LobbyFrame}, {"EmptyFrame", &g_EmptyFrame}, {"OneFillFrame", &g_OneFillFrame}});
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

// The medians of alternating rounds of a measured frame and its baseline.
struct AlternatingRounds
{
    double measured, baseline; // microseconds a frame
    int measuredCalls, baselineCalls; // frames a round
    double ratio, low, high; // the median ratio and its interval
};

AlternatingRounds MeasureAlternating(MonoMethod* measured, MonoMethod* baseline, int rounds)
{
    const double block = 20000; // microseconds of CPU a side per round
    AlternatingRounds result{};
    result.measuredCalls = CallsPerBlock(measured, block);
    result.baselineCalls = CallsPerBlock(baseline, block);
    std::vector<double> ratios, mine, base;
    for (int round = 0; round < rounds; ++round)
    {
        double measuredTime, baselineTime;
        if (round % 2 == 0)
        {
            measuredTime = TimeCalls(measured, result.measuredCalls) / result.measuredCalls;
            baselineTime = TimeCalls(baseline, result.baselineCalls) / result.baselineCalls;
        }
        else
        {
            baselineTime = TimeCalls(baseline, result.baselineCalls) / result.baselineCalls;
            measuredTime = TimeCalls(measured, result.measuredCalls) / result.measuredCalls;
        }
        mine.push_back(measuredTime);
        base.push_back(baselineTime);
        ratios.push_back(measuredTime / baselineTime);
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const int k = MedianIntervalRank(rounds);
    result.measured = Median(mine);
    result.baseline = Median(base);
    result.ratio = Median(ratios);
    result.low = k > 0 ? sorted[k - 1] : sorted.front();
    result.high = k > 0 ? sorted[rounds - k] : sorted.back();
    return result;
}

// Prints the lobby against the empty frame with the verdict against the goal (at most `goal`
// times), then the reference: the empty frame with one 1 x 1 fill against the same baseline.
void PrintAlternatingRounds(int rounds, double goal)
{
    const AlternatingRounds lobby = MeasureAlternating(g_LobbyFrame, g_EmptyFrame, rounds);
    const AlternatingRounds oneFill = MeasureAlternating(g_OneFillFrame, g_EmptyFrame, rounds);
    const char* verdict = lobby.high <= goal ? "meets the goal" : lobby.low > goal ? "misses the goal" : "undecided (the interval holds the goal)";
    std::printf("\nA four-seat lobby frame with a chat bubble at every seat, %d alternating rounds (thread CPU):\n", rounds);
    std::printf("  %-44s %10.2f us a frame (median; %d frames a round)\n", "update and paint of the lobby", lobby.measured, lobby.measuredCalls);
    std::printf("  %-44s %10.3f us a frame (median; %d frames a round)\n", "an empty screen's frame", lobby.baseline, lobby.baselineCalls);
    std::printf("  %-44s %10.2fx (95 %% interval %.2fx .. %.2fx; goal <= %.0fx): %s\n", "median ratio", lobby.ratio, lobby.low, lobby.high, goal,
                verdict);
    std::printf("Reference, %d alternating rounds: the empty frame with one 1 x 1 fill (the least a frame that draws adds):\n", rounds);
    std::printf("  %-44s %10.2f us a frame (median)\n", "the empty frame with one fill", oneFill.measured);
    std::printf("  %-44s %10.3f us a frame (median)\n", "an empty screen's frame", oneFill.baseline);
    std::printf("  %-44s %10.2fx (95 %% interval %.2fx .. %.2fx)\n", "median ratio", oneFill.ratio, oneFill.low, oneFill.high);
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
