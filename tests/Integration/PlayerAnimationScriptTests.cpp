// The animation script API in the real player: on the data builder's scripted mesh level the
// cube's script (tests' module, AnimationScriptDriver.cs) builds two clips from curves at its
// start, adds them, cross-fades to the first, queues the second behind it and adds an event.
// With a fixed step the frame times are exact: the screenshots show the cube where the curves
// put it at each frame's time, and the log holds the queued state, the event and the playing
// flags frame by frame.
#include "tests/Integration/AnimatedSquareShot.h"
#include "tests/Integration/PlayerDriver.h"
#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace
{
using namespace player_process;
using namespace DataBuilder;

constexpr double kScriptStep = 0.02;
constexpr float kScriptPi = 3.14159265358979f;
// The screenshot of pass p shows frame p - 1, at time (p - 1) x step from the script's start
// (its Start runs in the first pass, at time 0): one while "slide" plays, one while the queued
// "hold" does.
constexpr int kSlidePass = 21, kHoldPass = 76;

// "slide" at clip time t (one second, linear curves): x -1 to 1, y 0.5 to -0.5, the rotation's z
// and w components from (0, 1) to those of 60 degrees about z.
SquarePose SlideAt(double t)
{
    const float s = static_cast<float>(t);
    const float z = std::sin(30.0f * kScriptPi / 180.0f) * s, w = 1.0f + (std::cos(30.0f * kScriptPi / 180.0f) - 1.0f) * s;
    return SquarePose{ -1.0f + 2.0f * s, 0.5f - s, 2.0f * std::atan2(z, w), 1.0f, 1.0f, { 1.0f, 1.0f, 1.0f } };
}

// The material keeps the shader's white.
const SquarePose kHoldPose = { 0.6f, -0.6f, 0.0f, 1.0f, 1.0f, { 1.0f, 1.0f, 1.0f } };

std::string FrameLine(int frame, bool playing, bool slide, bool hold)
{
    auto text = [](bool value) { return value ? "True" : "False"; };
    return "[anim-api] frame " + std::to_string(static_cast<long>(std::lround(frame * kScriptStep * 1000.0))) + " playing " + text(playing) +
           " slide " + text(slide) + " hold " + text(hold);
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& each : lines)
        if (each == line)
            return true;
    return false;
}

TEST(PlayerAnimationScript, ClipsBuiltByTheScriptPlayCrossFadeQueueAndFireTheirEvent)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--scripted-mesh-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "MirelTests AnimationScriptDriver"));
    std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n";
    const std::string script = std::to_string(kSlidePass) + " screenshot\n" + std::to_string(kHoldPass) + " screenshot\n";
    const DrivenRun run = DrivePlayer(bundle, home, "script", script, "-frames " + std::to_string(kHoldPass + 2) + " -fixed-step 0.02",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    const std::vector<std::string> lines = run.Lines("[anim-api]");
    ASSERT_FALSE(lines.empty()) << run.log;
    EXPECT_EQ(lines.front(), "[anim-api] queued hold") << run.log;
    // The event at 0.45 s reaches the script in the first frame past it (0.46 s), once.
    int marks = 0;
    for (const std::string& line : lines)
        marks += line.rfind("[anim-api] mark", 0) == 0 ? 1 : 0;
    EXPECT_EQ(marks, 1) << run.log;
    EXPECT_TRUE(Contains(lines, "[anim-api] mark 3 clip 450 frame 460")) << run.log;
    // The script's Update runs before the frame's animation step: "slide" plays from the start
    // up to its end at 1 s, the queued "hold" (its clone) after it.
    EXPECT_TRUE(Contains(lines, FrameLine(kSlidePass - 1, true, true, false))) << run.log;
    EXPECT_TRUE(Contains(lines, FrameLine(kHoldPass - 1, true, false, true))) << run.log;

    const SquarePose slide = SlideAt((kSlidePass - 1) * kScriptStep);
    ASSERT_GT(std::fabs(slide.radians), 0.2f);   // the turn shows
    {
        SCOPED_TRACE("slide");
        const PNGReadBack shot = run.Shot(kSlidePass);
        ASSERT_TRUE(shot.ok && shot.width > 0) << run.run.output << run.log;
        ExpectSquareInShot(shot, slide, 3);
    }
    {
        SCOPED_TRACE("hold");
        const PNGReadBack shot = run.Shot(kHoldPass);
        ASSERT_TRUE(shot.ok && shot.width > 0) << run.run.output << run.log;
        ExpectSquareInShot(shot, kHoldPose, 3);
    }
}
}
