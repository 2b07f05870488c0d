// Animation events in the real player: the data builder's animation level (AnimationLevel-
// DataBuilder.h) holds an object whose Animation component plays a looping clip automatically;
// the clip's events call the script beside it (MirelTests.AnimationEventLogger, of the tests'
// module), which logs each one with the frame time it arrived in. With a fixed step of 0.02 s
// the frame times are exact, so the test works out, from the clip's events and length, which
// frame each event of each pass through the loop must reach the script in, across two wraps.
#include "tests/Integration/PlayerDriver.h"
#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;
using namespace DataBuilder;

constexpr double kStep = 0.02;
constexpr int kFrames = 70;   // 1.4 s: two wraps of the 0.517 s clip and most of a third pass

long Milliseconds(double seconds) { return std::lround(seconds * 1000.0); }

TEST(PlayerAnimationEvents, ALoopingClipsEventsReachTheScriptInOrderAcrossTwoWraps)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--animation-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "MirelTests AnimationEventLogger"));
    std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n";
    const DrivenRun run = DrivePlayer(bundle, home, "events", "", "-frames " + std::to_string(kFrames) + " -fixed-step 0.02",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    // The clip starts playing at time 0, as the level loads; frame n runs at n x 0.02 s. An
    // event at clip time e of pass k (k x length + e from the start) reaches the script in the
    // first frame whose time lies past it; the event on the loop's start, first fired when the
    // walk starts, comes again after every wrap, before the later events of that pass.
    std::vector<std::string> expected;
    const double lastFrameTime = kFrames * kStep;
    for (int pass = 0;; ++pass)
    {
        bool any = false;
        for (const AnimationLevelEvent& event : kAnimationLevelEvents)
        {
            const double at = pass * static_cast<double>(kAnimationLevelClipLength) + event.time;
            const double frameTime = (std::floor(at / kStep + 1e-9) + 1.0) * kStep;
            if (frameTime > lastFrameTime + 1e-9)
                continue;
            any = true;
            expected.push_back("[anim-event] " + std::to_string(event.intParameter) + " " + event.stringParameter + " clip " +
                               std::to_string(Milliseconds(event.time)) + " frame " + std::to_string(Milliseconds(frameTime)));
        }
        if (!any)
            break;
    }
    ASSERT_GE(expected.size(), 7u);   // two wraps: the start event three times
    EXPECT_EQ(run.Lines("[anim-event]"), expected) << run.log;
}
}
