// Map drawing and map taps in the real player at both display scales: the game's behaviour
// (GameTests.PlayerMapTapHost, or PlayerMapTapHost1 at display scale 1) with a screen that
// places a map sprite, two decoration images (one culled) and a pin under a camera offset and
// taps twice through timed touches. The screenshot shows the sprite's frame 21, the decoration
// and the pin at position x scale minus the camera in the data builder's colours; the log shows
// one of the two decorations drawn, the ring menu opened with two commands for the first tap and
// the single object's action for the second.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

int TapPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

uint32_t TapPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool TapNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

const int kTapShot = 30;
}

TEST(PlayerGameMapTapTest, MapPiecesDrawUnderTheCameraAndTapsOpenTheRingOrRunTheAction)
{
    for (int s : {2, 1})
    {
        SCOPED_TRACE("scale " + std::to_string(s));
        PlayerBundle bundle;
        TempFolder home;
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                std::string("--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests ") +
                                    (s == 2 ? "PlayerMapTapHost" : "PlayerMapTapHost1")));
        std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        const auto touch = [](int frame, const char* what, int x, int y) {
            return std::to_string(frame) + " " + what + " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
        };
        const std::string script = std::to_string(kTapShot) + " screenshot\n" + touch(40, "down", 250 * s, 150 * s) +
                                   touch(41, "up", 250 * s, 150 * s) + touch(60, "down", 300 * s, 150 * s) + touch(61, "up", 300 * s, 150 * s) +
                                   "80 quit\n";
        const DrivenRun run = DrivePlayer(bundle, home, s == 2 ? "tap2" : "tap1", script, "-frames 120 -fixed-step 0.0166667",
                                          "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
        ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        const std::vector<std::string> placed = run.Lines("[tap] placed at scale ");
        ASSERT_EQ(placed.size(), 1u) << run.log;
        std::istringstream in(placed[0]);
        std::string w;
        int scale = 0, camX = 0, camY = 0, top = 0, shift = 0;
        in >> w >> w >> w >> w >> scale >> w >> camX >> camY >> w >> top >> w >> shift;
        ASSERT_EQ(scale, s) << placed[0];
        EXPECT_EQ(camX, 40 * s);
        EXPECT_EQ(camY, 20 * s);

        // The culled decoration made no draw.
        EXPECT_EQ(run.Lines("[tap] drawn 1 of 2 decorations").size(), 1u) << run.log;

        const PNGReadBack shot = run.Shot(kTapShot);
        ASSERT_TRUE(shot.ok) << run.run.output;
        const int k = s - 1;
        const int frame21 = TapPicture("Ui/Sprite21"), frame30 = TapPicture("Ui/Sprite30"), placeholder = TapPicture("Ui/SpritePlaceholder");
        ASSERT_GE(frame21, 0);
        ASSERT_GE(frame30, 0);
        ASSERT_GE(placeholder, 0);
        // The sprite: frame 21 with its top-left at (150, 150) x s less the sprite offsets.
        const int offX = s == 2 ? 72 : 36, offY = s == 2 ? 97 : 49;
        const int spriteX = shift + 150 * s - offX + 12 * s, spriteY = top + 150 * s - offY + 16 * s;
        EXPECT_TRUE(TapNear(TapPixel(shot, spriteX, spriteY), DataBuilder::GamePictureColour(frame21, 0, k)))
            << std::hex << TapPixel(shot, spriteX, spriteY);
        // The decoration: bottom centre at map (100, 120) x s less the camera.
        const int decoX = shift + 100 * s - camX, decoY = top + 120 * s - camY - 16 * s;
        EXPECT_TRUE(TapNear(TapPixel(shot, decoX, decoY), DataBuilder::GamePictureColour(frame30, 0, k)))
            << std::hex << TapPixel(shot, decoX, decoY);
        // The pin: centred at map (200, 150) x s less the camera.
        const int pinX = shift + 200 * s - camX, pinY = top + 150 * s - camY;
        EXPECT_TRUE(TapNear(TapPixel(shot, pinX, pinY), DataBuilder::GamePictureColour(placeholder, 0, k)))
            << std::hex << TapPixel(shot, pinX, pinY);

        // The first tap: two walkers under it, the ring opened with their two commands around
        // the pin at the tap; the second: one walker, its action at once (anchor, six actions).
        const std::vector<std::string> first = run.Lines("[tap] 1 handled ");
        ASSERT_EQ(first.size(), 1u) << run.log;
        EXPECT_NE(first[0].find("handled true ring Pin "), std::string::npos) << first[0];
        EXPECT_NE(first[0].find(", Open 2 2"), std::string::npos) << first[0];
        const std::vector<std::string> second = run.Lines("[tap] 2 handled ");
        ASSERT_EQ(second.size(), 1u) << run.log;
        EXPECT_NE(second[0].find("handled true ring Anchor "), std::string::npos) << second[0];
        EXPECT_NE(second[0].find(", OpenPlayerActions MapWalker"), std::string::npos) << second[0];
        EXPECT_EQ(second[0].find("Open "), std::string::npos) << second[0];
    }
}
