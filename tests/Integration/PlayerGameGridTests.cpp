// The shared grid screen in the real player at both display scales: the game's behaviour
// (GameTests.PlayerGridHost, or PlayerGridHost1 at display scale 1) with a screen that opens the
// grid over itself with two tabs. A first run logs the layout; the second is driven by timed
// touches worked out from it: a tap selects cell 8, a held press on it opens the quantity popup,
// three taps on the popup's plus button and one on its confirm button. The log shows quantity 3
// and the entry's command; the screenshot the cells in 0x0DAAB2, the selected cell's highlight in
// 0x007183 and the popup's confirm band under the cell's row.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

uint32_t GridPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool GridNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

// "[grid] layout view <x> <y> cell <c> panel <x> <y> <w> <h> popup <h> strip <sh> margin <tm>
// bar <cb> font0 <lh> arrows <mb> set <r> screen <w> <h> columns <n> rows <r> visible <v>"
struct GridLayout
{
    int vx = 0, vy = 0, cell = 0, px = 0, py = 0, pw = 0, ph = 0, popupH = 0, sh = 0, tm = 0, cb = 0, fh0 = 0, mb = 0, r = 0, w = 0, h = 0;
    int columns = 0, rows = 0, visible = 0;
    bool ok = false;
};

GridLayout ReadLayout(const DrivenRun& run)
{
    GridLayout g;
    const std::vector<std::string> lines = run.Lines("[grid] layout ");
    if (lines.size() != 1)
        return g;
    std::istringstream in(lines[0]);
    std::string w;
    in >> w >> w >> w >> g.vx >> g.vy >> w >> g.cell >> w >> g.px >> g.py >> g.pw >> g.ph >> w >> g.popupH >> w >> g.sh >> w >> g.tm >> w >> g.cb >>
        w >> g.fh0 >> w >> g.mb >> w >> g.r >> w >> g.w >> g.h >> w >> g.columns >> w >> g.rows >> w >> g.visible;
    g.ok = !in.fail();
    return g;
}

struct Point
{
    int x, y;
};

const int kGridShot = 100;
const int kSelected = 8;
}

TEST(PlayerGameGridTest, TouchesSelectACellOpenThePopupCountToThreeAndConfirmAtBothScales)
{
    for (int s : {2, 1})
    {
        SCOPED_TRACE("scale " + std::to_string(s));
        PlayerBundle bundle;
        TempFolder home;
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                std::string("--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests ") +
                                    (s == 2 ? "PlayerGridHost" : "PlayerGridHost1")));
        std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        const std::string options = "-frames 200 -fixed-step 0.0166667";
        const std::string environment = "MIREL_TEST_SCRIPT=" + (home / "start.txt");
        const DrivenRun first = DrivePlayer(bundle, home, s == 2 ? "grid2a" : "grid1a", "20 quit\n", options, environment);
        ASSERT_EQ(first.run.exitCode, 0) << first.run.output << first.log;
        const GridLayout g = ReadLayout(first);
        ASSERT_TRUE(g.ok) << first.log;
        EXPECT_EQ(g.cell, 45 * s);
        EXPECT_EQ(g.columns, 6);
        EXPECT_EQ(g.rows, 3);
        EXPECT_EQ(g.visible, 2);

        // Cell 8: row 1, column 2 of the grid.
        const int c = g.cell;
        const Point cell = {g.vx + (kSelected % 6) * c + c / 2, g.vy + (kSelected / 6) * c + c / 2};
        // The popup's plus and confirm buttons by the painter's layout of the taps.
        const int pw = 40 * g.r + 46 + 40 * s, ph = g.popupH;
        int px = (kSelected % 6) * c;
        if (px + c / 2 - pw / 2 + g.px + 5 < 0)
            px = (-c) / 2 + pw / 2 - g.px - 5;
        else if (px + c / 2 - pw / 2 + pw > g.w)
            px = (g.w - pw) - c / 2 + pw / 2;
        px += g.px;
        int top = c * (kSelected / 6 + 1) + g.py + g.sh + g.cb;
        const int q = (ph - 2 * g.cb) / 4;
        top += g.cb + 8;
        const int ax = px + c / 2 - ((g.r + 1) * 35) / 2 - 2 - 10 - (s == 2 ? 20 : 10);
        const int ay = top + q / 2 + q + g.fh0 / 2;
        const Point plus = s == 2 ? Point{ax + 115 + 30, ay + 14 + 30} : Point{ax + (g.r + 1) * 35 + 2 + 20, ay + 12 + 15};
        const Point confirm = s == 2 ? Point{px - pw / 2 + 44 + pw / 2, top + 55 + ph - g.cb - g.mb - g.mb / 2 - 1 + g.mb / 2}
                                     : Point{px - pw / 2 + 22 + pw / 2, top + 30 + ph - g.cb - 2 * g.mb + 3 + g.mb / 2};
        const auto touch = [](int frame, const char* what, Point p) {
            return std::to_string(frame) + " " + what + " 0 " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        };
        const std::string script = touch(40, "down", cell) + touch(41, "up", cell) + touch(50, "down", cell) + touch(56, "up", cell) +
                                   touch(70, "down", plus) + touch(71, "up", plus) + touch(80, "down", plus) + touch(81, "up", plus) +
                                   touch(90, "down", plus) + touch(91, "up", plus) + std::to_string(kGridShot) + " screenshot\n" +
                                   touch(110, "down", confirm) + touch(111, "up", confirm) + "130 quit\n";
        const DrivenRun run = DrivePlayer(bundle, home, s == 2 ? "grid2" : "grid1", script, options, environment);
        ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

        // The tap selected the cell, the held press ran it: the popup; three pluses; the confirm.
        EXPECT_EQ(run.Lines("[grid] popup opened for Seed 8 ").size(), 1u) << run.log;
        const std::vector<std::string> quantities = run.Lines("[grid] quantity ");
        EXPECT_EQ(quantities, (std::vector<std::string>{"[grid] quantity 1 selected 8", "[grid] quantity 2 selected 8", "[grid] quantity 3 selected 8"}))
            << run.log;
        const std::vector<std::string> confirmed = run.Lines("[grid] confirmed ");
        ASSERT_EQ(confirmed.size(), 1u) << run.log;
        EXPECT_EQ(confirmed[0].rfind("[grid] confirmed Seed 8 quantity 3 price '", 0), 0u) << confirmed[0];
        EXPECT_NE(confirmed[0], "[grid] confirmed Seed 8 quantity 3 price ''") << "3 x the item's prices";
        EXPECT_EQ(run.Lines("[grid] command Seed 8 ran").size(), 1u);
        EXPECT_EQ(run.Lines("Exception").size(), 0u) << run.log;

        // The screenshot with the popup open: a cell of the first row, the selected cell's
        // highlight, and the popup's confirm band starting under the selected cell's row.
        const PNGReadBack shot = run.Shot(kGridShot);
        ASSERT_TRUE(shot.ok) << run.run.output;
        const Point cell0 = {g.vx + c / 2, g.vy + c / 2};
        EXPECT_TRUE(GridNear(GridPixel(shot, cell0.x, cell0.y), 0x0DAAB2)) << std::hex << GridPixel(shot, cell0.x, cell0.y);
        EXPECT_TRUE(GridNear(GridPixel(shot, cell.x, cell.y), 0x007183)) << std::hex << GridPixel(shot, cell.x, cell.y);
        // DrawQuantityPopup's placement, relative to (panel x, view y).
        int cx = c * (kSelected % 6);
        const int left0 = cx + c / 2 - pw / 2;
        if (left0 + g.px + 5 < 0)
            cx = -c / 2 + pw / 2 - g.px - 5;
        else if (left0 + pw > g.w)
            cx = g.w - pw - c / 2 + pw / 2;
        const int left = cx + c / 2 - pw / 2, popupTop = c * (kSelected / 6 + 1);
        const int band = popupTop + ph - g.mb - g.tm - (s == 2 ? 0 : 6);
        const Point bandPixel = {g.px + left + 6, g.vy + band + g.mb / 2};
        EXPECT_TRUE(GridNear(GridPixel(shot, bandPixel.x, bandPixel.y), 0x6CEDDC))
            << "the confirm band at " << bandPixel.x << ", " << bandPixel.y << ": " << std::hex << GridPixel(shot, bandPixel.x, bandPixel.y);
        EXPECT_GE(g.vy + popupTop, cell.y + c / 2 - 1) << "the popup starts under the selected cell's row";
    }
}
