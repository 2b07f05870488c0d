// The real player with two scripted fingers: a level script (MirelTests.TouchMouseProbeBehaviour)
// logs frame by frame what scripts read of the touches and of the emulated mouse's buttons 0 and 1.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using namespace player_process;

// The fixture's line of each frame, by frame number, without the "[touch] <frame> " prefix.
std::map<int, std::string> FrameLines(const DrivenRun& run)
{
    std::map<int, std::string> lines;
    for (const std::string& line : run.Lines("[touch] "))
    {
        const size_t number = line.find(' ') + 1, rest = line.find(' ', number);
        if (rest == std::string::npos)
            continue;
        lines[std::stoi(line.substr(number, rest - number))] = line.substr(rest + 1);
    }
    return lines;
}

TEST(PlayerTouchMouseTest, TwoScriptedFingersPressAndLiftTwoMouseButtons)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "MirelTests TouchMouseProbeBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n";
    // Script frame n is the fixture's Update n (the events come before that frame's repaint).
    const DrivenRun run = DrivePlayer(bundle, home, "fingers",
                                      "4 down 3 100 100\n"
                                      "6 down 8 200 100\n"
                                      "8 move 3 110 100\n"
                                      "10 up 3 110 100\n10 up 8 200 100\n"
                                      "13 down 5 300 300\n13 up 5 300 300\n"
                                      "17 quit\n",
                                      "-frames 100 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    const std::map<int, std::string> lines = FrameLines(run);
    struct Expected
    {
        int frame;
        const char* line;
    };
    const Expected expected[] = {
        {3, "count 0 phases mouse0 --- mouse1 ---"},
        {4, "count 1 phases 0:0 mouse0 HD- mouse1 ---"},
        {5, "count 1 phases 0:2 mouse0 H-- mouse1 ---"},
        {6, "count 2 phases 0:2 1:0 mouse0 H-- mouse1 HD-"},
        {7, "count 2 phases 0:2 1:2 mouse0 H-- mouse1 H--"},
        {8, "count 2 phases 0:1 1:2 mouse0 H-- mouse1 H--"},
        {10, "count 2 phases 0:3 1:3 mouse0 --U mouse1 --U"},
        {11, "count 0 phases mouse0 --- mouse1 ---"},
        // A tap within one frame: began in one frame, ended in the next, at the same slot.
        {13, "count 1 phases 0:0 mouse0 HD- mouse1 ---"},
        {14, "count 1 phases 0:3 mouse0 --U mouse1 ---"},
        {15, "count 0 phases mouse0 --- mouse1 ---"},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.frame);
        const std::map<int, std::string>::const_iterator line = lines.find(e.frame);
        ASSERT_NE(line, lines.end()) << run.log;
        EXPECT_EQ(line->second, e.line);
    }
}
}
