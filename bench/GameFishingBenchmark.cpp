// Fishing lines on the live map in the runtime (GameTests.FishingBenchProbe): one map frame
// (World.Update, PaintMap, PaintObjects of a 60 x 11 map with 50 characters at display scale 2)
// with 20 fishing lines stepped (FishingLine.Update) and painted (FishingLine.Paint), against the
// same frame without the lines; goal: the lines add at most 10 % CPU time.
//
// The sides are measured in the same run, in rounds: every round runs a block of frames of each
// side back to back, in an order that changes from round to round, so that a busy phase of the
// shared machine slows the sides of a round alike. Each round gives one ratio (with lines /
// without); printed are the median of the 21 rounds' ratios and the interval between the 6th and
// the 16th of them sorted, which holds the true median with 97 % confidence (order statistics,
// nothing assumed about the noise), and the verdict against the goal.
//
// The goal is judged on the CPU time of the thread that runs the frame (what the frame's code,
// the engine and the GL driver's front end cost it), frames issued back to back. Shown beside it:
// the same frames each finished by the device (the drawing done, as a presented frame would be),
// timed in CPU time of the whole process (Mesa's rasteriser threads too), which adds the pixel
// work of the map to both sides; and a third side, the lines with their segments taken before the
// surface draws them, the lines' own work (their arithmetic, the float and catch pictures).
#include "bench/GameProbeBench.h"
#include "bench/GameProbeEngine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
constexpr int kFishingRounds = 21;
// 1-based ranks of the sorted ratios that bound the median with 97 % confidence for 21 rounds:
// P(Binomial(21, 1/2) <= 5) = 0.0133 on each side.
constexpr int kFishingLowRank = 6, kFishingHighRank = 16;
static_assert(kFishingRounds == 21, "the confidence ranks are for 21 rounds");
constexpr int kFishingFramesPerBlock = 150;
constexpr double kFishingGoal = 1.1;

enum FishingSide
{
    kWithLines = 0,
    kWithoutLines = 1,
    kLinesNotDrawn = 2,
    kFishingSides = 3
};

struct FishingSideTimes
{
    double cpu = 0, real = 0; // microseconds per frame
};

double FishingClockMicroseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e6 + now.tv_nsec * 1e-3;
}

// One block of frames of a side: CPU time (of the clock given) and real time per frame; with
// `finish`, each frame waits for the device to finish its drawing.
FishingSideTimes RunFishingBlock(MonoMethod* frame, clockid_t cpuClock, bool finish)
{
    const double cpu0 = FishingClockMicroseconds(cpuClock), real0 = FishingClockMicroseconds(CLOCK_MONOTONIC);
    for (int i = 0; i < kFishingFramesPerBlock; ++i)
    {
        InvokeGameProbe(frame);
        if (finish)
            GetGfxDevice().FinishRendering();
    }
    FishingSideTimes times;
    times.cpu = (FishingClockMicroseconds(cpuClock) - cpu0) / kFishingFramesPerBlock;
    times.real = (FishingClockMicroseconds(CLOCK_MONOTONIC) - real0) / kFishingFramesPerBlock;
    return times;
}

double FishingMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median ratio of the rounds with its 97 % interval, and the verdict when a goal is given.
void PrintFishingRatio(const char* what, std::vector<double> ratios, bool judged)
{
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2], low = ratios[kFishingLowRank - 1], high = ratios[kFishingHighRank - 1];
    std::printf("  %-44s %6.3fx  [%.3fx - %.3fx]", what, median, low, high);
    if (judged)
        std::printf("  goal <= %.2fx: %s", kFishingGoal,
                    high <= kFishingGoal ? "met" : (median <= kFishingGoal ? "met by the median (the interval reaches past it)" : "NOT met"));
    std::printf("\n");
}
}

int main(int argc, char** argv)
{
    if (!StartGameProbeEngine())
        return 1;
    // The map's fills and the lines draw inside a clip, which the surface makes with GUI
    // groups: everything from here runs as inside one OnGUI call.
    static BehaviourGUIState list;
    GetGUIState().BeginOnGUI(list);
    GUIClip::BeginOnGUI(GetGUIState());
    MonoMethod* sides[kFishingSides] = {};
    const int floats = PrepareGameProbe("FishingBenchProbe",
                                        {{"WithLines", &sides[kWithLines]}, {"WithoutLines", &sides[kWithoutLines]}, {"WithLinesNotDrawn", &sides[kLinesNotDrawn]}});
    if (floats != 20)
    {
        std::fprintf(stderr, "of the 20 fishing lines %d drew their float\n", floats);
        return 1;
    }
    // Warm-up: a block of each side.
    for (MonoMethod* side : sides)
        RunFishingBlock(side, CLOCK_THREAD_CPUTIME_ID, false);

    // Per round: the three sides issued back to back (thread CPU), then the two main sides
    // finished frame by frame (process CPU).
    std::vector<double> cpu[kFishingSides], real[kFishingSides], finishedCpu[2];
    std::vector<double> withRatios, notDrawnRatios, withRealRatios, finishedRatios;
    // The six orders of the three sides, taken in turn.
    static const int kOrders[6][kFishingSides] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
    for (int round = 0; round < kFishingRounds; ++round)
    {
        FishingSideTimes times[kFishingSides];
        for (int side : kOrders[round % 6])
            times[side] = RunFishingBlock(sides[side], CLOCK_THREAD_CPUTIME_ID, false);
        for (int side = 0; side < kFishingSides; ++side)
        {
            cpu[side].push_back(times[side].cpu);
            real[side].push_back(times[side].real);
        }
        withRatios.push_back(times[kWithLines].cpu / times[kWithoutLines].cpu);
        notDrawnRatios.push_back(times[kLinesNotDrawn].cpu / times[kWithoutLines].cpu);
        withRealRatios.push_back(times[kWithLines].real / times[kWithoutLines].real);

        FishingSideTimes finished[2];
        const int first = round % 2;
        finished[first] = RunFishingBlock(sides[first], CLOCK_PROCESS_CPUTIME_ID, true);
        finished[1 - first] = RunFishingBlock(sides[1 - first], CLOCK_PROCESS_CPUTIME_ID, true);
        finishedCpu[0].push_back(finished[0].cpu);
        finishedCpu[1].push_back(finished[1].cpu);
        finishedRatios.push_back(finished[0].cpu / finished[1].cpu);
    }

    std::printf("\none live map frame, %d rounds of %d frames a side (median per frame):\n", kFishingRounds, kFishingFramesPerBlock);
    static const char* const kSideNames[kFishingSides] = {"with 20 fishing lines", "without lines (baseline)", "20 lines, segments not drawn"};
    for (int side = 0; side < kFishingSides; ++side)
        std::printf("  %-44s %8.1f us thread CPU %8.1f us real\n", kSideNames[side], FishingMedian(cpu[side]), FishingMedian(real[side]));
    for (int side = 0; side < 2; ++side)
        std::printf("  %-44s %8.1f us process CPU, frames finished\n", kSideNames[side], FishingMedian(finishedCpu[side]));
    std::printf("ratio to the baseline, median of the rounds' ratios [97 %% interval]:\n");
    PrintFishingRatio("with 20 fishing lines (thread CPU)", withRatios, true);
    PrintFishingRatio("with 20 fishing lines (real time)", withRealRatios, false);
    PrintFishingRatio("lines' own work, segments not drawn (CPU)", notDrawnRatios, false);
    PrintFishingRatio("with 20 lines, frames finished (process CPU)", finishedRatios, false);
    (void)argc;
    (void)argv;
    return 0;
}
