// The real player driven by an input script: taps, typing and keys reach an OnGUI fixture of the
// tests' module (MirelTests.InputReplayBehaviour in the first level of its Data folder), two
// fingers reach the touch records scripts read, a fixed step makes runs repeat to the byte, and
// scripts that cannot be replayed are refused or reported line by line.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/ScriptLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// The fixture's rectangles (InputReplayBehaviour.cs), window pixels from the top left.
const WindowRect kField = {20, 20, 200, 40};
const WindowRect kButton = {20, 100, 200, 80};

// The scripted build of the player on a Data folder whose first level runs the fixture; the
// tests' module is loaded with the player's own at start-up.
class PlayerInputScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                "--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                                "MirelTests InputReplayBehaviour"));
        std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n";
    }

    DrivenRun Drive(const std::string& name, const std::string& script, const std::string& options)
    {
        return DrivePlayer(bundle, home, name, script, options, "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    }

    // Whether lines holds each of expected, in that order (other lines between them).
    static ::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
    {
        size_t at = 0;
        for (const std::string& wanted : expected)
        {
            while (at < lines.size() && lines[at] != wanted)
                ++at;
            if (at == lines.size())
            {
                std::string all;
                for (const std::string& line : lines)
                    all += line + "\n";
                return ::testing::AssertionFailure() << "'" << wanted << "' is missing or out of order in:\n" << all;
            }
            ++at;
        }
        return ::testing::AssertionSuccess();
    }

    PlayerBundle bundle;
    TempFolder home;
};

// The log's fixture lines other than the per-frame clock line.
std::vector<std::string> Reactions(const DrivenRun& run)
{
    std::vector<std::string> reactions;
    for (const std::string& line : run.Lines("[probe]"))
        if (line.compare(0, 14, "[probe] frame ") != 0)
            reactions.push_back(line);
    return reactions;
}

const char* const kTapTypeAndPress =
    "2 screenshot\n"
    "# a tap on the field opens the on-screen keyboard; the text goes into it; return closes it\n"
    "3 down 0 100 40\n"
    "5 up 0 100 40\n"
    "8 text \"Wq\"\n"
    "10 key return down\n"
    "11 key return up\n"
    "14 key a down\n"
    "15 key a up\n"
    "# the button\n"
    "18 down 0 100 140\n"
    "20 up 0 100 140\n"
    "30 screenshot\n"
    "30 quit\n";
}

TEST_F(PlayerInputScriptTest, ATapTypedTextAndAKeyReachTheFixtureInOrder)
{
    const DrivenRun run = Drive("tap", kTapTypeAndPress, "-frames 100 -fixed-step 0.0166667");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    EXPECT_TRUE(InOrder(Reactions(run), {"[probe] text 'Wq'", "[probe] key event down 13", "[probe] key event down 97", "[probe] anyKeyDown",
                                         "[probe] key event up 97", "[probe] button pressed"}));
    // The key's press is seen once as a key event and once as Input.anyKeyDown, its release as a
    // key event only; the run ended with the script at frame 30.
    int presses = 0;
    for (const std::string& line : Reactions(run))
        presses += line == "[probe] key event down 97" ? 1 : 0;
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(run.shots.size(), 2u);
    EXPECT_EQ(run.Lines("[probe] frame 32 ").size(), 0u) << "the script's quit ends the run after frame 30";

    // Frame 30 shows the typed text in the field and nothing more of it anywhere else.
    const PNGReadBack before = run.Shot(2), after = run.Shot(30);
    ASSERT_TRUE(before.ok && after.ok) << run.run.output;
    ASSERT_EQ(after.width, 640);
    ASSERT_EQ(after.height, 960);
    EXPECT_GT(CountChangedPixels(before, after, kField.x + 2, kField.y + 2, kField.width - 4, kField.height - 4), 40) << "the text in the field";
    EXPECT_EQ(CountChangedPixels(before, after, kButton.x, kButton.y, kButton.width, kButton.height), 0) << "the button, released, as before";
    EXPECT_EQ(CountChangedPixels(before, after, 0, 460, 640, 500), 0) << "the level below the fixture";
    // The level's background where the fixture draws nothing.
    const float* b = DataBuilder::kScriptLevelBackground;
    const int background[3] = {static_cast<int>(std::lround(b[0] * 255)), static_cast<int>(std::lround(b[1] * 255)),
                               static_cast<int>(std::lround(b[2] * 255))};
    const ScreenshotComparison clear = CompareRegion(after, {300, 20, 300, 200}, background, 2);
    EXPECT_EQ(clear.wrong, 0) << clear.firstWrong;
}

// Two fingers down and moving apart: both touch records, in screen pixels from the bottom left.
TEST_F(PlayerInputScriptTest, TwoFingersGiveTwoTouchRecords)
{
    const DrivenRun run = Drive("pinch",
                                "4 down 1 300 500\n4 down 2 340 500\n"
                                "6 move 1 280 500\n6 move 2 360 500\n"
                                "8 up 1 280 500\n8 up 2 360 500\n12 quit\n",
                                "-frames 100 -fixed-step 0.0166667");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    // The finger IDs are the touch slots (0 and 1, whatever the script's finger numbers); a frame
    // without events shows the fingers stationary, and the lift is reported once, as ended.
    EXPECT_TRUE(InOrder(Reactions(run), {"[probe] touches 2: 0@300,460/Began 1@340,460/Began",
                                         "[probe] touches 2: 0@300,460/Stationary 1@340,460/Stationary",
                                         "[probe] touches 2: 0@280,460/Moved 1@360,460/Moved",
                                         "[probe] touches 2: 0@280,460/Stationary 1@360,460/Stationary",
                                         "[probe] touches 2: 0@280,460/Ended 1@360,460/Ended"}));
    int ended = 0;
    for (const std::string& line : Reactions(run))
        ended += line.find("/Ended") != std::string::npos ? 1 : 0;
    EXPECT_EQ(ended, 1) << "an ended touch is reported in one frame only";
    for (const std::string& line : Reactions(run))
        EXPECT_EQ(line.find("touches 1:"), std::string::npos) << "the fingers come and go together: " << line;
}

// With a fixed step the same Data folder and script give the same frames: byte-identical
// screenshots and the same clock in every frame: 0 in the first frame after the reset, the pause
// step 0.02 in the next, then one step more per frame; the player's tick count follows the same
// steps.
TEST_F(PlayerInputScriptTest, AFixedStepMakesRunsRepeat)
{
    const std::string script = "10 screenshot\n20 down 0 100 140\n25 up 0 100 140\n60 screenshot\n120 screenshot\n120 quit\n";
    const std::string options = "-frames 200 -fixed-step 0.0166667";
    const DrivenRun first = Drive("first", script, options);
    const DrivenRun second = Drive("second", script, options);
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output << first.log;
    ASSERT_EQ(second.run.exitCode, 0) << second.run.output << second.log;
    for (int frame : {10, 60, 120})
    {
        SCOPED_TRACE(frame);
        ASSERT_EQ(first.shots.count(frame), 1u) << first.run.output;
        ASSERT_EQ(second.shots.count(frame), 1u) << second.run.output;
        const std::string a = ReadAll(first.shots.at(frame)), b = ReadAll(second.shots.at(frame));
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << "the screenshots of frame " << frame << " differ";
    }
    EXPECT_FALSE(ReadAll(first.shots.at(10)) == ReadAll(first.shots.at(60))) << "the fixture moves with time";

    const std::vector<std::string> clock = first.Lines("[probe] frame ");
    EXPECT_EQ(clock, second.Lines("[probe] frame "));
    ASSERT_GE(clock.size(), 120u);
    const double step = 0.0166667;
    for (size_t i = 0; i < clock.size(); ++i)
    {
        SCOPED_TRACE(clock[i]);
        int frame = 0, ticks = 0;
        double time = 0.0;
        ASSERT_EQ(std::sscanf(clock[i].c_str(), "[probe] frame %d time %lf ticks %d", &frame, &time, &ticks), 3);
        ASSERT_EQ(frame, static_cast<int>(i) + 1);
        const double expected = frame == 1 ? 0.0 : 0.02 + (frame - 2) * step;
        EXPECT_NEAR(time, expected, 2e-6);
        // The stepped clock moves on in every frame, also the first after the reset.
        EXPECT_EQ(ticks, static_cast<int>(std::floor(frame * step * 1000.0 + 0.5)));
    }
}

// Lines that cannot be replayed: a line that does not parse refuses the start with the file, the
// line and what was expected (status 255, as other bad options); an event for a frame already
// passed, coordinates outside the window or a finger that is not down are reported with their
// line and left out, and the run goes on.
TEST_F(PlayerInputScriptTest, ScriptsThatCannotBeReplayedAreRefusedOrReported)
{
    struct Refused
    {
        const char* name;
        std::string script;
        std::string line;
    };
    const Refused refused[] = {
        {"a line that does not parse", "1 quit\n2 tap 3 4\n", "line 2: expected down, move, up, key, text, screenshot or quit after the frame, not 'tap'"},
        {"an unknown key name", "3 key hyper down\n", "line 1: expected a key name of the input manager"},
        {"text without quotes", "3 text hello\n", "line 1: expected 'text \"<text>\"'"},
    };
    for (const Refused& c : refused)
    {
        SCOPED_TRACE(c.name);
        const DrivenRun run = Drive("refused", c.script, "-frames 5");
        EXPECT_EQ(run.run.exitCode, 255) << run.run.output;
        EXPECT_NE(run.run.output.find((home / "refused.txt") + " " + c.line), std::string::npos) << run.run.output;
        EXPECT_EQ(run.run.output.find("applicationDidFinishLaunching"), std::string::npos) << "the player did not start";
    }

    const DrivenRun run = Drive("reported",
                                "5 down 0 100 40\n3 up 0 100 40\n"
                                "6 down 1 700 40\n7 move 2 10 10\n8 up 0 100 40\n9 down 3 -1 5\n12 quit\n",
                                "-frames 50 -fixed-step 0.0166667");
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    const std::string path = home / "reported.txt";
    for (const std::string& line : {path + " line 2: frame 3 has passed when it is read (line 1 is at frame 5); the event is ignored",
                                    path + " line 3: (700, 40) is outside the 640 x 960 window; the event is ignored",
                                    path + " line 4: finger 2 is not down; the event is ignored",
                                    path + " line 6: (-1, 5) is outside the 640 x 960 window; the event is ignored"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
    // The run went on: the touch of line 1 was down until line 5 lifted it, and the script ended it.
    EXPECT_TRUE(InOrder(Reactions(run), {"[probe] touches 1: 0@100,920/Began"}));
    EXPECT_EQ(run.Lines("[probe] frame 12 ").size(), 1u) << run.log;
    EXPECT_EQ(run.Lines("[probe] frame 14 ").size(), 0u) << run.log;
}
