// Fishing lines on the live map in the runtime (GameTests.FishingBenchProbe): one map frame
// (World.Update, PaintMap, PaintObjects of a 60 x 11 map with 50 characters at display scale 2)
// with 20 fishing lines stepped (FishingLine.Update) and painted (FishingLine.Paint), against the
// same frame without the lines; goal: the lines add at most 10 % CPU time.
//
// The sides are measured in the same run, in rounds (bench/SideBySide.h): every round runs a
// block of frames of each side back to back, in an order that changes from round to round, so
// that a busy phase of the shared machine slows the sides of a round alike. Each round gives one
// ratio (with lines / without); printed are the median of the 21 rounds' ratios with its 97 %
// interval (order statistics, nothing assumed about the noise), and the verdict against the goal.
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

#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int kFishingRounds = 21;
constexpr int kFishingFramesPerBlock = 150;
constexpr double kFishingGoal = 1.1;

enum FishingSide
{
    kWithLines = 0,
    kWithoutLines = 1,
    kLinesNotDrawn = 2,
    kFishingSides = 3
};

// The figures of a block.
enum FishingFigure
{
    kFishingCPU = 0,
    kFishingReal = 1
};

// A side: one block of frames of a probe method, its figures the CPU nanoseconds (of the clock
// given) and the real nanoseconds per frame; with `finish`, each frame waits for the device to
// finish its drawing.
std::function<SideBySide::Figures()> FishingBlock(MonoMethod* frame, bool processClock, bool finish)
{
    return [=] {
        const auto cpuNow = processClock ? SideBySide::ProcessCPUNanoseconds : SideBySide::ThreadCPUNanoseconds;
        const double cpu0 = cpuNow(), real0 = SideBySide::WallNanoseconds();
        for (int i = 0; i < kFishingFramesPerBlock; ++i)
        {
            InvokeGameProbe(frame);
            if (finish)
                GetGfxDevice().FinishRendering();
        }
        return SideBySide::Figures{(cpuNow() - cpu0) / kFishingFramesPerBlock, (SideBySide::WallNanoseconds() - real0) / kFishingFramesPerBlock};
    };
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
    std::vector<std::function<SideBySide::Figures()>> issued, finished;
    for (MonoMethod* side : sides)
    {
        issued.push_back(FishingBlock(side, false, false));
        issued.back()();
    }
    // The three sides issued back to back (thread CPU), then the two main sides finished frame
    // by frame (process CPU), after the frames issued so far are done.
    const SideBySide::Rounds rounds = SideBySide::MeasureSides(kFishingRounds, issued);
    GetGfxDevice().FinishRendering();
    for (int side : {kWithLines, kWithoutLines})
        finished.push_back(FishingBlock(sides[side], true, true));
    const SideBySide::Rounds finishedRounds = SideBySide::MeasureSides(kFishingRounds, finished);

    using SideBySide::Goal;
    std::printf("\none live map frame, %d rounds of %d frames a side (median per frame):\n", kFishingRounds, kFishingFramesPerBlock);
    SideBySide::Print("with 20 fishing lines, thread CPU", SideBySide::Compare(rounds, kWithLines, kWithoutLines, kFishingCPU), Goal::kAtMost,
                      kFishingGoal, "with lines", "without lines (baseline)", "us", 1e3);
    SideBySide::Print("with 20 fishing lines, real time", SideBySide::Compare(rounds, kWithLines, kWithoutLines, kFishingReal), Goal::kNone, 0.0,
                      "with lines", "without lines", "us", 1e3);
    SideBySide::Print("lines' own work, segments not drawn, thread CPU", SideBySide::Compare(rounds, kLinesNotDrawn, kWithoutLines, kFishingCPU),
                      Goal::kNone, 0.0, "20 lines, segments not drawn", "without lines", "us", 1e3);
    SideBySide::Print("with 20 lines, frames finished, process CPU", SideBySide::Compare(finishedRounds, 0, 1, kFishingCPU), Goal::kNone, 0.0,
                      "with lines", "without lines", "us", 1e3);
    (void)argc;
    (void)argv;
    return 0;
}
