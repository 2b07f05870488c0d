// The shared strip menu in the real player at both display scales: the game's behaviour
// (GameTests.PlayerMenuHost, or PlayerMenuHost1, which switches the game to display scale 1)
// with a screen that opens the menu with 12 labels (one of 9 characters) and a close mark,
// driven by timed touch events with a fixed step: a slow drag, a flick and a tap. The log shows
// the offsets frame by frame and the tapped cell; the screenshot the widened selected cell with
// its underline and caption, the highlight frame of item 4 and the close mark, at the picture
// colours of the data builder.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

int MenuPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

uint32_t MenuPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool MenuNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

// "[menu] update <n> offset <o> target <t> velocity <v>"
struct MenuUpdate
{
    int update;
    double offset, target, velocity;
};

std::vector<MenuUpdate> MenuUpdates(const DrivenRun& run)
{
    std::vector<MenuUpdate> updates;
    for (const std::string& line : run.Lines("[menu] update "))
    {
        if (line.find(" offset ") == std::string::npos || line.find(" tapped ") != std::string::npos)
            continue;
        std::istringstream in(line);
        std::string menu, word, offset, target, velocity;
        MenuUpdate u{};
        in >> menu >> word >> u.update >> offset >> u.offset >> target >> u.target >> velocity >> u.velocity;
        updates.push_back(u);
    }
    return updates;
}

// The numbers of "[menu] opened at <x>, <y> width <w> caption width <cw> item width <iw> strip
// <sh> max <max> label 3 <label>".
struct MenuOpened
{
    int x = 0, y = 0, width = 0, captionWidth = 0, itemWidth = 0, stripHeight = 0, maxOffset = 0;
    std::string label3;
};

MenuOpened ReadOpened(const DrivenRun& run)
{
    MenuOpened m;
    const std::vector<std::string> lines = run.Lines("[menu] opened at ");
    if (lines.size() != 1)
        return m;
    std::string text = lines[0];
    for (char& c : text)
        if (c == ',')
            c = ' ';
    std::istringstream in(text);
    std::string w;
    in >> w >> w >> w >> m.x >> m.y >> w >> m.width >> w >> w >> m.captionWidth >> w >> w >> m.itemWidth >> w >> m.stripHeight >> w >>
        m.maxOffset >> w >> w >> m.label3;
    return m;
}

const int kMenuShot = 55;   // after the slow drag, before the flick: the offset stands still
}

TEST(PlayerGameMenuTest, TheStripMenuDragsFlicksAndTapsUnderScriptedTouchesAtBothScales)
{
    for (int s : {2, 1})
    {
        SCOPED_TRACE("scale " + std::to_string(s));
        PlayerBundle bundle;
        TempFolder home;
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                std::string("--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests ") +
                                    (s == 2 ? "PlayerMenuHost" : "PlayerMenuHost1")));
        std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        // The menu box, 300 s x 200 s, 10 s from the left of the logical screen (480 s x 320 s,
        // landscape) and centred on its height; the touches in its strip.
        const int mx = 10 * s, my = 160 * s - 100 * s;
        const int ty = my + 10 * s, tapX = mx + 130 * s;
        const auto at = [ty](int frame, const char* what, int x) {
            return std::to_string(frame) + " " + what + " 0 " + std::to_string(x) + " " + std::to_string(ty) + "\n";
        };
        const std::string script = at(40, "down", mx + 190 * s) + at(42, "move", mx + 180 * s) + at(44, "move", mx + 170 * s) +
                                   at(46, "move", mx + 160 * s) + at(48, "up", mx + 160 * s) + std::to_string(kMenuShot) + " screenshot\n" +
                                   at(60, "down", mx + 240 * s) + at(61, "move", mx + 195 * s) + at(62, "move", mx + 150 * s) +
                                   at(63, "up", mx + 150 * s) + at(120, "down", tapX) + at(121, "up", tapX) + "130 quit\n";
        const DrivenRun run = DrivePlayer(bundle, home, s == 2 ? "menu2" : "menu1", script, "-frames 200 -fixed-step 0.0166667",
                                          "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
        ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        EXPECT_EQ(run.Lines("Painter UiPainter2x, display scale 2").size(), 1u) << "the default device's painter";
        EXPECT_EQ(run.Lines("[menu] display scale 1").size(), s == 1 ? 1u : 0u);
        const MenuOpened m = ReadOpened(run);
        ASSERT_EQ(m.itemWidth, 60 * s) << run.log;
        EXPECT_EQ(m.x, mx);
        EXPECT_EQ(m.y, my);
        EXPECT_EQ(m.maxOffset, 13 * 60 * s - (300 * s - 30 * s));
        EXPECT_EQ(m.label3.rfind("Deltafor", 0), 0u) << m.label3;
        EXPECT_GT(m.label3.size(), 8u) << "the suffix follows the 8 characters";
        EXPECT_EQ(m.label3.find("Deltaforc"), std::string::npos);

        // The item value beyond the items: the controller's frame guard logged the index error,
        // that update's input step did not run and the frames went on.
        const std::vector<MenuUpdate> updates = MenuUpdates(run);
        ASSERT_GT(updates.size(), 100u) << run.log;
        EXPECT_EQ(run.Lines("IndexOutOfRangeException").size(), 1u) << run.log;
        bool bad = false, after = false;
        for (const MenuUpdate& u : updates)
        {
            bad |= u.update == 30;
            after |= u.update == 31;
        }
        EXPECT_FALSE(bad);
        EXPECT_TRUE(after);

        // The slow drag: from the offset ScrollTo eased to, 10 s a move, one to one, then still
        // (10 s since the last sample is no flick).
        const int start = m.x + 29 * s + 5 * m.itemWidth;   // the selected cell at offset 0
        const int room = m.width - 30 * s - m.captionWidth;
        const double eased = start - room;
        double before = -1, afterDrag = -1;
        std::vector<double> dragOffsets;
        for (const MenuUpdate& u : updates)
        {
            if (u.update >= 36 && u.update <= 38)
                before = u.offset;
            if (u.update >= 38 && u.update <= 54)
                dragOffsets.push_back(u.offset);
            if (u.update >= 52 && u.update <= 56)
                afterDrag = u.offset;
        }
        EXPECT_DOUBLE_EQ(before, eased) << "ScrollTo's target, eased to";
        EXPECT_DOUBLE_EQ(afterDrag, eased + 30 * s);
        for (int step : {10, 20})
            EXPECT_NE(std::find(dragOffsets.begin(), dragOffsets.end(), eased + step * s), dragOffsets.end()) << step;

        // The flick: 45 s pixels a frame, then the strip goes on by itself with a decaying
        // velocity, bouncing at the end where the selected cell would leave the view.
        int coasting = 0;
        double last = afterDrag, lastVelocity = 0;
        bool bounced = false;
        for (const MenuUpdate& u : updates)
        {
            if (u.update < 60 || u.update > 115)
                continue;
            if (u.velocity != 0 && u.offset != last)
                ++coasting;
            if (lastVelocity > 0 && u.velocity < 0)
                bounced = true;
            last = u.offset;
            lastVelocity = u.velocity;
        }
        EXPECT_GE(coasting, 10) << "inertia after the flick\n" << run.log;
        EXPECT_TRUE(bounced) << "the bounce at the end";

        // The tap on a cell right of the selection: the answer is the cell under the finger at the
        // frame's offset (left cells first, then right ones), minus the selection.
        const std::vector<std::string> taps = run.Lines(" tapped ");
        ASSERT_EQ(taps.size(), 1u) << run.log;
        std::istringstream tap(taps[0]);
        std::string w;
        int answer = 0;
        double offset = 0;
        tap >> w >> answer >> w >> w >> offset;   // " tapped <answer> at offset <offset>"
        int expected = 0;
        for (int k : {4, 3, 2, 1, 0, 6, 7, 8, 9, 10, 11})
        {
            const int shift = k > 5 ? m.captionWidth - m.itemWidth - 15 * s : 0;
            const int cx = static_cast<int>(m.x + 29 * s + 3 + k * m.itemWidth + shift - static_cast<float>(offset));
            const int cy = m.y + 3;
            if (expected == 0 && cx <= tapX && tapX <= cx + m.itemWidth && cy <= ty && ty <= cy + m.stripHeight)
                expected = k - 5;
        }
        EXPECT_GT(expected, 0) << "the tap lands on a cell right of the selection at offset " << offset;
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(run.Lines("[menu] close requested").size(), 0u);

        // The screenshot after the slow drag: the close mark, item 4's highlight frame (corner
        // frame 4 + value 1), the selected cell widened to the caption with its underline in
        // frame colour 2, and the caption's letters over the cell.
        const PNGReadBack shot = run.Shot(kMenuShot);
        ASSERT_TRUE(shot.ok) << run.run.output;
        const int k = s - 1, e = 40 * s;
        const int close = MenuPicture("Ui/CloseIcon"), corners = MenuPicture("Ui/PanelCorners"), edges = MenuPicture("Ui/PanelEdges");
        ASSERT_GE(close, 0);
        const int o = static_cast<int>(afterDrag);
        EXPECT_TRUE(MenuNear(MenuPixel(shot, m.x + 16 * s + 2, m.y + 16 * s + 2), DataBuilder::GamePictureColour(close, 0, k)))
            << std::hex << MenuPixel(shot, m.x + 16 * s + 2, m.y + 16 * s + 2);
        const int cell4 = m.x + 29 * s + 4 * m.itemWidth - o;
        EXPECT_TRUE(MenuNear(MenuPixel(shot, cell4 + 6, m.y + 6), DataBuilder::GamePictureColour(corners, 5, k)))
            << "item 4's highlight frame at " << cell4 << ": " << std::hex << MenuPixel(shot, cell4 + 6, m.y + 6);
        const int sx = m.x + 29 * s + 5 * m.itemWidth - o;
        const int lineX = sx + 4 * s, lineW = m.captionWidth - 15 * s, lineY = m.y + m.stripHeight + 12 * s;
        EXPECT_GT(m.captionWidth, m.itemWidth) << "the selected cell is widened";
        for (int x : {lineX + 3, lineX + lineW - 4})
            EXPECT_TRUE(MenuNear(MenuPixel(shot, x, lineY), 0x005A5F)) << "underline at " << x << ": " << std::hex << MenuPixel(shot, x, lineY);
        int letters = 0;
        const int captionX = sx + m.captionWidth / 2 - 10 * s;
        for (int y = m.y + 8 * s; y < m.y + m.stripHeight - 4 * s; ++y)
            for (int x = captionX - 25 * s; x < captionX + 25 * s; ++x)
            {
                const uint32_t p = MenuPixel(shot, x, y);
                letters += !MenuNear(p, DataBuilder::GamePictureColour(corners, 4, k)) && !MenuNear(p, DataBuilder::GamePictureColour(edges, 4, k)) &&
                           !MenuNear(p, DataBuilder::kGamePanelFills[k][1]) && !MenuNear(p, DataBuilder::kGamePictureMarker);
            }
        EXPECT_GT(letters, 20) << "the caption's letters";
        (void)e;
    }
}
