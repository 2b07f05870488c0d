// The step-by-step guide in the real player at both display scales: the game's behaviour
// (GameTests.PlayerGuideHost, or PlayerGuideHost1 at scale 1) with a screen that starts the
// first lesson and owns it. A first run logs the box; the second taps the next area three
// times to reach the last page and once more on it: the log shows the pages turned and the
// box without its arrow at the end, the screenshots the white box at the bottom with the next
// arrow, and after the last page the box without it.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

uint32_t GuidePixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// "[guide] box <y> <h> next <x> <w> logical <w> <h> screen <w> <h> page <p> of <n> active <a>"
struct GuideBox
{
    int y = 0, h = 0, nextX = 0, nextW = 0, lw = 0, lh = 0, sw = 0, sh = 0, page = 0, pages = 0, active = 0;
    bool ok = false;
};

GuideBox ReadBox(const std::string& line)
{
    GuideBox b;
    std::istringstream in(line);
    std::string w;
    in >> w >> w >> b.y >> b.h >> w >> b.nextX >> b.nextW >> w >> b.lw >> b.lh >> w >> b.sw >> b.sh >> w >> b.page >> w >> b.pages >> w >> b.active;
    b.ok = !in.fail();
    return b;
}

const int kArrowShot = 30, kEndShot = 110;
}

TEST(PlayerGameGuideTest, TapsOnTheNextAreaTurnTheFirstLessonsPagesAtBothScales)
{
    for (int s : {2, 1})
    {
        SCOPED_TRACE("scale " + std::to_string(s));
        PlayerBundle bundle;
        TempFolder home;
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                std::string("--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests ") +
                                    (s == 2 ? "PlayerGuideHost" : "PlayerGuideHost1")));
        std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        const std::string options = "-frames 200 -fixed-step 0.0166667";
        const std::string environment = "MIREL_TEST_SCRIPT=" + (home / "start.txt");
        const DrivenRun first = DrivePlayer(bundle, home, s == 2 ? "guide2a" : "guide1a", "20 quit\n", options, environment);
        ASSERT_EQ(first.run.exitCode, 0) << first.run.output << first.log;
        const std::vector<std::string> boxes = first.Lines("[guide] box ");
        ASSERT_GE(boxes.size(), 1u) << first.log;
        const GuideBox b = ReadBox(boxes.back());
        ASSERT_TRUE(b.ok) << boxes.back();
        EXPECT_EQ(b.pages, 4);
        EXPECT_EQ(b.page, 0);
        EXPECT_EQ(b.active, 1);
        EXPECT_EQ(b.y, b.lh - b.h) << "at the bottom of the logical screen";
        EXPECT_EQ(b.nextW, 40 * s);
        EXPECT_EQ(first.Lines("[guide] pointer 50 30").size(), 1u) << first.log;

        // Touches land in the next area's middle; the player's touches are screen pixels of the
        // logical screen the guide lays itself out on.
        const int tx = b.nextX + b.nextW / 2, ty = b.y + b.h / 2;
        const auto tap = [&](int frame) {
            return std::to_string(frame) + " down 0 " + std::to_string(tx) + " " + std::to_string(ty) + "\n" + std::to_string(frame + 1) +
                   " up 0 " + std::to_string(tx) + " " + std::to_string(ty) + "\n";
        };
        const std::string script = std::to_string(kArrowShot) + " screenshot\n" + tap(40) + tap(55) + tap(70) + tap(85) +
                                   std::to_string(kEndShot) + " screenshot\n130 quit\n";
        const DrivenRun run = DrivePlayer(bundle, home, s == 2 ? "guide2" : "guide1", script, options, environment);
        ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        std::vector<int> pages, actives;
        for (const std::string& line : run.Lines("[guide] box "))
        {
            const GuideBox k = ReadBox(line);
            pages.push_back(k.page);
            actives.push_back(k.active);
        }
        EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 3})) << run.log;
        EXPECT_EQ(actives, (std::vector<int>{1, 1, 1, 1, 0})) << run.log;
        EXPECT_EQ(run.Lines("Exception").size(), 0u) << run.log;

        // The box is white between its top edge and its text; the arrow's middle is not white
        // while pages remain, and white once the last page is passed.
        const PNGReadBack shot = run.Shot(kArrowShot), end = run.Shot(kEndShot);
        ASSERT_TRUE(shot.ok && end.ok) << run.run.output;
        const int boxX = b.lw / 2, boxY = b.y + 5;
        const int arrowX = b.lw - 10 - 12 * s, arrowY = b.y + b.h / 2 + 1;
        EXPECT_EQ(GuidePixel(shot, boxX, boxY), 0xFFFFFFu) << std::hex << GuidePixel(shot, boxX, boxY);
        EXPECT_NE(GuidePixel(shot, arrowX, arrowY), 0xFFFFFFu) << "the next arrow";
        EXPECT_EQ(GuidePixel(end, arrowX, arrowY), 0xFFFFFFu) << "no arrow after the last page: " << std::hex << GuidePixel(end, arrowX, arrowY);
        EXPECT_EQ(GuidePixel(shot, boxX, b.y - 4), 0x000000u) << "the owner's black above the box";
    }
}

// The two-page panel and a companion in the player at both scales: the panel's fill on the
// screenshot under the strip menu's origin, and the companion's logged positions following a
// leader that walks 200 px to the right.
TEST(PlayerGameGuideTest, TheTwoPagePanelShowsAndACompanionFollowsAWalkingLeaderAtBothScales)
{
    for (int s : {2, 1})
    {
        SCOPED_TRACE("scale " + std::to_string(s));
        PlayerBundle bundle;
        TempFolder home;
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                std::string("--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests ") +
                                    (s == 2 ? "PlayerPanelHost" : "PlayerPanelHost1")));
        std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        const std::string options = "-frames 300 -fixed-step 0.0166667";
        const std::string environment = "MIREL_TEST_SCRIPT=" + (home / "start.txt");
        const DrivenRun run = DrivePlayer(bundle, home, s == 2 ? "panel2" : "panel1", "60 screenshot\n220 quit\n", options, environment);
        ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        const std::vector<std::string> panel = run.Lines("[panel] ");
        ASSERT_EQ(panel.size(), 1u) << run.log;
        std::istringstream in(panel[0]);
        std::string w;
        int ox = 0, oy = 0, sh = 0, mw = 0, lh = 0, top = 0, shift = 0, fw = 0, fh = 0;
        in >> w >> w >> ox >> oy >> w >> sh >> w >> mw >> w >> lh >> w >> top >> w >> shift >> w >> fw >> fh;
        ASSERT_FALSE(in.fail()) << panel[0];
        EXPECT_EQ(fw, s == 2 ? 67 : 32);
        EXPECT_EQ(fh, s == 2 ? 40 : 20);
        const PNGReadBack shot = run.Shot(60);
        ASSERT_TRUE(shot.ok) << run.run.output;
        // Inside the fill, left of the arrows.
        const int x = shift + ox + (s == 2 ? 8 : 4) + 4;
        const int y = top + oy + (s == 2 ? sh + 90 + 40 : sh + 20 + lh / 2 + 15 + 25);
        EXPECT_EQ(GuidePixel(shot, x, y), 0x50DBC5u) << x << "," << y << ": " << std::hex << GuidePixel(shot, x, y);

        const std::vector<std::string> steps = run.Lines("[companion] ");
        ASSERT_GE(steps.size(), 15u) << run.log;
        int first = 0, last = 0, leaderLast = 0, most = 0;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            std::istringstream line(steps[i]);
            int frame = 0, lx = 0, ly = 0, cx = 0, cy = 0, waypoints = 0;
            line >> w >> frame >> w >> lx >> ly >> w >> cx >> cy >> w >> waypoints;
            ASSERT_FALSE(line.fail()) << steps[i];
            if (i == 0)
                first = cx;
            last = cx;
            leaderLast = lx;
            most = std::max(most, waypoints);
        }
        EXPECT_EQ(leaderLast, 300);
        EXPECT_GE(most, 1) << "waypoints queued behind the leader";
        EXPECT_GT(last - first, 120) << run.log;
        EXPECT_LE(std::abs(last - leaderLast), 60) << run.log;
        EXPECT_EQ(run.Lines("Exception").size(), 0u) << run.log;
    }
}
