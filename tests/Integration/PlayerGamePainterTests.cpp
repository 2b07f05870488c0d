// The game's painters in the real player: the first level runs GameTests.PlayerPainterBehaviour
// (the game's probe module), which paints every panel style, a tab panel, a plain and a titled
// tiled frame, first through UiPainter2x and then through UiPainter1x; the screenshots' corner,
// edge, band and centre pixels are the data builder's picture colours (markers included) and the
// painters' fill colours. A reload of the shared pictures that finds none is logged and the
// frames go on with the pictures loaded before.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

// Before PlayerPainterBehaviour.SwitchFrame (8) the scale-2 painter paints, from it the scale-1.
const int kPainterShots[2] = {11, 5};   // by scale index: scale 1, scale 2

// Gives the position of a named picture in the data builder's list, which is the number
// GamePictureColour takes, or -1 when the list has no such name.
int PainterPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Takes y from the top row down, as the probes count it, and turns it into PixelFromBottom's
// count: y 0 becomes height - 1. The result is packed as 0xRRGGBB so that it compares with the
// fill constants; alpha is dropped. The coordinates are not checked here, so the caller has to
// make sure the screenshot is large enough first.
uint32_t PainterPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// Compares channel by channel with a tolerance of 3: 0x35BBA6 matches 0x38BBA6 but not 0x39BBA6.
// Each channel is masked out before subtracting, so a difference in one cannot spill into the
// next.
bool PainterNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}
}

// One player run serves both scales: its log is checked first, then each of the two screenshots is
// compared with a table of expected pixels built for that scale.
TEST(PlayerGamePainterTest, PanelsTabPanelsAndFramesShowTheirPicturesAndColoursAtBothScales)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "GameTests PlayerPainterBehaviour"));
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the player that reads it starts.
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    // The scale index runs against time: entry 1 (frame 5, scale 2) is shot before entry 0 (frame
    // 11, scale 1), and the quit follows at frame 13, well inside the limit of 40.
    const DrivenRun run = DrivePlayer(bundle, home, "painter",
                                      std::to_string(kPainterShots[1]) + " screenshot\n" + std::to_string(kPainterShots[0]) + " screenshot\n" +
                                          std::to_string(kPainterShots[0] + 2) + " quit\n",
                                      "-frames 40 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    // Frame 3 asked for the shared pictures where there are none: the loader's error and the
    // painter's logged failure name the first picture it tried (the panel background was kept),
    // loading stopped there, and every later frame still painted.
    EXPECT_EQ(run.Lines("Image resource Ui/SoftKeys is missing").size(), 1u) << run.log;
    EXPECT_EQ(run.Lines("The UI picture Ui/SoftKeys is missing").size(), 1u) << run.log;
    EXPECT_EQ(run.Lines("Ui/FramePiece0 is missing").size(), 0u) << run.log;
    // The word "scale" after the number keeps one frame's line from matching another's, such as
    // frame 3 and frame 30.
    for (int frame = 3; frame <= kPainterShots[0]; ++frame)
        EXPECT_EQ(run.Lines("[painter] frame " + std::to_string(frame) + " scale").size(), 1u) << frame;
    const uint32_t white = DataBuilder::kGamePictureMarker;
    const int corners = PainterPicture("Ui/PanelCorners"), edges = PainterPicture("Ui/PanelEdges");
    // The probes below reach the other pieces by adding to these two numbers, up to 7 for the
    // frame and 2 for the title, so the pieces have to stay next to each other and in order in the
    // builder's list.
    const int piece0 = PainterPicture("Ui/FramePiece0"), title0 = PainterPicture("Ui/TitlePiece0");
    ASSERT_GE(corners, 0);
    ASSERT_GE(piece0, 0);
    ASSERT_GE(title0, 0);
    for (int scale : {2, 1})
    {
        SCOPED_TRACE("scale " + std::to_string(scale));
        // All positions below are in layout units times u, while k picks the scale's row in
        // tables: scale 2 gives frame 5, k 1 and u 2.
        const int frame = kPainterShots[scale - 1], k = scale - 1, u = scale;
        EXPECT_EQ(run.Lines("[painter] frame " + std::to_string(frame) + " scale " + std::to_string(scale)).size(), 1u) << run.log;
        const PNGReadBack shot = run.Shot(frame);
        ASSERT_TRUE(shot.ok) << run.run.output;
        // The probes reach 315 units across (the third panel and the titled frame) and 340 down,
        // so these bounds keep every pixel read inside the image; they must stop the test, not
        // just report.
        ASSERT_GE(shot.width, 320 * u);
        ASSERT_GE(shot.height, 350 * u);
        // Runs at once, so the copy exists before any probe can fail and name it. A failed copy
        // only sets the error code and does not end the test.
        const std::string kept = [&] {
            const std::string path = std::filesystem::absolute("game-painter-" + std::to_string(scale) + ".png").string();
            std::error_code error;
            std::filesystem::copy_file(run.shots.at(frame), path, std::filesystem::copy_options::overwrite_existing, error);
            return path;
        }();
        auto colour = [&](int picture, int n) { return DataBuilder::GamePictureColour(picture, n, k); };
        // Indexed by scale, then by style: the first row is scale 1, the second scale 2.
        const uint32_t fills[2][3] = {{0x35BBA6, 0x7ADED4, 0xCED718}, {0x0DAAB2, 0x7ADED4, 0x000000}};
        // The 8 does not grow with the scale: the panel is 100 pixels high at scale 1 and 192 at
        // scale 2.
        const int e = 40 * u, panelHeight = 92 * u + 8;
        struct Probe
        {
            std::string what;
            int x, y;
            uint32_t expected;
        };
        std::vector<Probe> probes;
        for (int s = 0; s < 3; ++s)
        {
            const int x = 5 * u + 105 * u * s, y = 10 * u, w = 100 * u;
            const std::string style = "style " + std::to_string(s) + " ";
            // The marker sits on the very first pixel, so the corner's own colour is read 3 units
            // further in. A picture drawn flipped or shifted would lose the marker there.
            probes.push_back({style + "top-left marker", x, y, white});
            // Four corner frames to a style, in the order top left, top right, bottom left, bottom
            // right: style 2 uses frames 8 to 11.
            probes.push_back({style + "top-left corner", x + 3 * u, y + 3 * u, colour(corners, 4 * s)});
            probes.push_back({style + "top-right corner", x + w - 3 * u, y + 3 * u, colour(corners, 4 * s + 1)});
            probes.push_back({style + "bottom-left corner", x + 3 * u, y + panelHeight - 3 * u, colour(corners, 4 * s + 2)});
            probes.push_back({style + "bottom-right corner", x + w - 3 * u, y + panelHeight - 3 * u, colour(corners, 4 * s + 3)});
            // The edge frames go clockwise instead: top, right, bottom, left.
            probes.push_back({style + "top edge", x + w / 2, y + 3 * u, colour(edges, 4 * s)});
            probes.push_back({style + "bottom edge", x + w / 2, y + panelHeight - 3 * u, colour(edges, 4 * s + 2)});
            probes.push_back({style + "left edge", x + 3 * u, y + panelHeight / 2, colour(edges, 4 * s + 3)});
            probes.push_back({style + "right edge", x + w - 3 * u, y + panelHeight / 2, colour(edges, 4 * s + 1)});
            probes.push_back({style + "centre", x + w / 2, y + panelHeight / 2, fills[k][s]});
        }
        {
            const int x = 5 * u, y = 120 * u, w = 200 * u, h = 100 * u + 4 * u;
            probes.push_back({"tab top-left", x + 3 * u, y + 3 * u, colour(corners, 4)});
            // Frame 4 again rather than 5, the panel's own top-right corner. Mirroring also moves
            // the marker to the last column, x + w - 1.
            probes.push_back({"tab top-right: the top-left frame mirrored", x + w - 3 * u, y + 3 * u, colour(corners, 4)});
            probes.push_back({"tab top-right marker, mirrored to the right", x + w - 1, y, white});
            probes.push_back({"tab centre", x + w / 2, y + e + 5 * u, fills[k][1]});
            probes.push_back({"tab band", x + w / 2, y + h - 4 * u, 0x0DAAB2});
            probes.push_back({"tab band's left foot", x + 2 * u, y + h - 12 * u, 0x0DAAB2});
            probes.push_back({"tab band's right foot", x + w - 2 * u, y + h - 12 * u, 0x0DAAB2});
        }
        for (bool titled : {false, true})
        {
            const int x = (titled ? 165 : 5) * u, y = 240 * u, w = 150 * u, h = 100 * u;
            const std::string form = titled ? "titled frame " : "frame ";
            if (titled)
            {
                probes.push_back({form + "title left end", x + 3 * u, y + 3 * u, colour(title0, 0)});
                probes.push_back({form + "title middle", x + w / 2, y + 3 * u, colour(title0 + 1, 0)});
                probes.push_back({form + "title right end", x + w - 3 * u, y + 3 * u, colour(title0 + 2, 0)});
                probes.push_back({form + "title marker", x, y, white});
            }
            else
            {
                probes.push_back({form + "top-left marker", x, y, white});
                probes.push_back({form + "top-left corner", x + 3 * u, y + 3 * u, colour(piece0, 0)});
                probes.push_back({form + "top edge", x + w / 2, y + 3 * u, colour(piece0 + 1, 0)});
                probes.push_back({form + "top-right corner", x + w - 3 * u, y + 3 * u, colour(piece0 + 2, 0)});
            }
            // Pieces 3 to 7 are the same with or without a title; only the top row (pieces 0 to 2)
            // gives way to the title's three.
            probes.push_back({form + "left edge", x + 3 * u, y + h / 2, colour(piece0 + 3, 0)});
            probes.push_back({form + "right edge", x + w - 3 * u, y + h / 2, colour(piece0 + 4, 0)});
            probes.push_back({form + "bottom-left corner", x + 3 * u, y + h - 3 * u, colour(piece0 + 5, 0)});
            probes.push_back({form + "bottom edge", x + w / 2, y + h - 3 * u, colour(piece0 + 6, 0)});
            probes.push_back({form + "bottom-right corner", x + w - 3 * u, y + h - 3 * u, colour(piece0 + 7, 0)});
            probes.push_back({form + "inner fill", x + w / 2, y + h / 2, 0x005A5F});
        }
        for (const Probe& probe : probes)
        {
            const uint32_t actual = PainterPixel(shot, probe.x, probe.y);
            // The switch to hexadecimal comes after the coordinates, so those print in decimal and
            // only the colours in hexadecimal.
            EXPECT_TRUE(PainterNear(actual, probe.expected)) << probe.what << " at (" << probe.x << ", " << probe.y << "): " << std::hex
                                                             << actual << " wanted " << probe.expected << "; " << kept;
        }
    }
}
