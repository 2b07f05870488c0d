// The controller's scroll view in the real player. The game's behaviour
// (GameTests.PlayerScrollBehaviour) makes a screen of its own current and has the scroll view
// scroll its grid (cells of 100 x 50, three columns, 2000 high in a window of 400); scripted
// touches tap a cell, drag the grid by 200 and flick it. The screen's logged reports and the
// logged scroll state follow the scroll view's rules: the quick tap is confirmed five updates
// after its release, the drag moves the grid with the finger (the same cell stays under it) and
// stops with it, the flick glides on with friction.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kScrollHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerScrollBehaviour";

struct ScrollState
{
    int update = 0;
    float shownX = 0, shownY = 0, targetX = 0, targetY = 0, velocityX = 0, velocityY = 0;
};

int UpdateOf(const std::string& line)
{
    const size_t at = line.rfind("at update ");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 10);
}
}

TEST(PlayerGameScrollTest, ScriptedTapsDragsAndFlicksScrollAndSelectAsTheScrollViewsRulesSay)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kScrollHost));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    // A tap on (150, 75), cell 4; a drag from y 350 up to 150 in ten steps; a flick from 350
    // to 200 in three frames.
    std::string input = "20 down 0 150 75\n22 up 0 150 75\n40 down 0 150 350\n";
    for (int k = 1; k <= 10; ++k)
        input += std::to_string(40 + k) + " move 0 150 " + std::to_string(350 - 20 * k) + "\n";
    input += "52 up 0 150 150\n70 down 0 150 350\n71 move 0 150 330\n72 move 0 150 310\n73 up 0 150 200\n";
    const DrivenRun run = DrivePlayer(bundle, home, "scroll", input, "-frames 200 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    const std::vector<std::string> grid = run.Lines("[scroll] grid at update ");
    ASSERT_EQ(grid.size(), 1u) << run.log;
    ASSERT_NE(grid[0].find("origin 0 0"), std::string::npos) << grid[0];

    std::vector<std::string> reports;
    for (const std::string& line : run.Lines("[scroll] "))
        if (line.find("[scroll] select ") != std::string::npos || line.find("[scroll] drag ") != std::string::npos)
            reports.push_back(line.substr(line.find("[scroll] ")));
    std::vector<ScrollState> states;
    for (const std::string& line : run.Lines("[scroll] state at update "))
    {
        ScrollState s;
        ASSERT_EQ(std::sscanf(line.c_str() + line.find("[scroll]"), "[scroll] state at update %d: shown %f %f target %f %f velocity %f %f", &s.update,
                              &s.shownX, &s.shownY, &s.targetX, &s.targetY, &s.velocityX, &s.velocityY),
                  7)
            << line;
        states.push_back(s);
    }

    // The tap: cell 4 selected while held, not dragging on release, confirmed five updates later.
    ASSERT_GE(reports.size(), 4u) << run.log;
    EXPECT_EQ(reports[0].rfind("[scroll] select 4 at update ", 0), 0u) << reports[0];
    int released = -1, confirmed = -1;
    for (const std::string& r : reports)
    {
        if (released < 0 && r.rfind("[scroll] drag off at update ", 0) == 0)
            released = UpdateOf(r);
        if (confirmed < 0 && r.rfind("[scroll] select 4 confirmed at update ", 0) == 0)
            confirmed = UpdateOf(r);
    }
    ASSERT_GT(released, 0) << run.log;
    EXPECT_EQ(confirmed, released + 5) << run.log;

    // The drag: the grid follows the finger, so the cell under it stays cell 22 (row 7, column 1),
    // and ends 200 down, still.
    int dragSelects = 0, otherSelects = 0;
    for (const std::string& r : reports)
    {
        const int update = UpdateOf(r);
        if (update <= confirmed || r.find("select") == std::string::npos || r.find("confirmed") != std::string::npos)
            continue;
        if (r.rfind("[scroll] select 22 at update ", 0) == 0)
            ++dragSelects;
        else if (update < confirmed + 25)
            ++otherSelects;
    }
    EXPECT_GE(dragSelects, 10) << run.log;
    EXPECT_EQ(otherSelects, 0) << run.log;
    // States are logged when they change: the drag's last one is followed by the quiet updates
    // before the flick.
    const ScrollState* afterDrag = nullptr;
    const ScrollState* glideStart = nullptr;
    for (size_t i = 0; i + 1 < states.size(); ++i)
        if (!afterDrag && states[i].shownY > 0 && states[i + 1].update - states[i].update >= 10)
            afterDrag = &states[i];
    for (const ScrollState& s : states)
        if (s.velocityY > 0 && !glideStart)
            glideStart = &s;
    ASSERT_NE(afterDrag, nullptr) << run.log;
    EXPECT_FLOAT_EQ(afterDrag->shownY, 200.0f);
    EXPECT_FLOAT_EQ(afterDrag->velocityY, 0.0f);
    EXPECT_FLOAT_EQ(afterDrag->targetY, 200.0f);

    // The flick: a glide that starts with more than 40 pixels over at most two frames and then
    // moves by velocity / 15 a frame, losing a twentieth of its speed each frame.
    ASSERT_NE(glideStart, nullptr) << run.log;
    EXPECT_GE(glideStart->velocityY, 41.0f / 2 * 10);
    const size_t at = glideStart - states.data();
    ASSERT_LT(at + 3, states.size()) << run.log;
    for (size_t i = at; i < at + 3; ++i)
    {
        SCOPED_TRACE(states[i + 1].update);
        ASSERT_EQ(states[i + 1].update, states[i].update + 1);
        EXPECT_NEAR(states[i + 1].shownY, states[i].shownY + states[i].velocityY / 15, 0.01);
        EXPECT_NEAR(states[i + 1].velocityY, states[i].velocityY - states[i].velocityY / 20, 0.01);
    }
}
