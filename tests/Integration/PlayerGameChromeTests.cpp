// The screen chrome in the real player at both display scales: the game's behaviour
// (GameTests.PlayerChromeHost, or PlayerChromeHost1, which switches the game to display scale 1)
// with a screen of three soft keys over the bottom bar and three command buttons, driven by timed
// touches with a fixed step: a press on the left key slid to the middle one and released there,
// taps on the right and the left key and a tap on the middle command button. The log names the
// commands that ran, one per release on an armed key; the screenshot taken while the left key is
// held shows its pressed frame, the middle key's normal frame and the bar's light line. A map
// whose layer is shorter than the background colour's tile index is the runtime's index error,
// logged by the controller's frame guard, with the background mode unchanged.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

int ChromePicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

uint32_t ChromePixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool ChromeNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

const int kChromeShot = 45;   // the left key held
}

TEST(PlayerGameChromeTest, SoftKeysAndCommandButtonsRunOnceOnAReleaseOnTheArmedOneAtBothScales)
{
    for (int s : {2, 1})
    {
        SCOPED_TRACE("scale " + std::to_string(s));
        PlayerBundle bundle;
        TempFolder home;
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                std::string("--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests ") +
                                    (s == 2 ? "PlayerChromeHost" : "PlayerChromeHost1")));
        std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        // The layout: 960 x 640 at scale 2, 320 x 480 at scale 1; bar B = max(H / 12, 80 or 50);
        // keys K wide, their row's middle at H - B / 2.
        const int w = s == 2 ? 960 : 320, h = s == 2 ? 640 : 480, b = s == 2 ? 80 : 50, k = 82 * s, kh = s == 2 ? 74 : 37;
        const int keyY = h - b / 2;
        const int key1 = 4 * s + k / 2, key2 = w / 2, key3 = w - k / 2 - 4 * s;
        const auto at = [](int frame, const char* what, int x, int y) {
            return std::to_string(frame) + " " + what + " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
        };
        const int buttonY = 100 * s + 10;
        const std::string script = at(40, "down", key1, keyY) + at(42, "move", key1 + 5, keyY) + std::to_string(kChromeShot) + " screenshot\n" +
                                   at(48, "move", key2, keyY) + at(50, "up", key2, keyY) + at(60, "down", key3, keyY) + at(62, "up", key3, keyY) +
                                   at(70, "down", w / 2, buttonY) + at(72, "up", w / 2, buttonY) + at(80, "down", key1, keyY) +
                                   at(82, "up", key1, keyY) + "90 quit\n";
        const DrivenRun run = DrivePlayer(bundle, home, s == 2 ? "chrome2" : "chrome1", script, "-frames 150 -fixed-step 0.0166667",
                                          "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
        ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        const std::string opened = std::string("[chrome] opened ") + (s == 2 ? "UiPainter2x" : "UiPainter1x") + " screen " + std::to_string(w) +
                                   " x " + std::to_string(h) + " bar " + std::to_string(b);
        ASSERT_EQ(run.Lines(opened).size(), 1u) << run.log;

        // One run per release on an armed key or button, in the order of the touches; the slide
        // from key 1 to key 2 runs nothing.
        std::vector<std::string> ran;
        for (const std::string& line : run.Lines("[chrome] ran "))
            ran.push_back(line.substr(line.find("[chrome] ran ") + 13));
        EXPECT_EQ(ran, (std::vector<std::string>{"key 3", "button 1", "key 1"})) << run.log;
        // The map whose layer is too short: the frame guard logged the index error once, the
        // background mode stayed and the frames went on.
        EXPECT_EQ(run.Lines("IndexOutOfRangeException").size(), 1u) << run.log;
        EXPECT_EQ(run.Lines("[chrome] background mode 5").size(), 1u) << run.log;
        // Held: key 1 armed; slid onto key 2: nothing armed.
        EXPECT_FALSE(run.Lines("[chrome] update 44 armed 1 0 0").empty()) << run.log;
        EXPECT_FALSE(run.Lines("[chrome] update 49 armed 0 0 0").empty()) << run.log;

        // The screenshot while key 1 is held: its pressed frame (1), key 2's normal frame (0),
        // the light line's two rows above the band and the band below.
        const PNGReadBack shot = run.Shot(kChromeShot);
        ASSERT_TRUE(shot.ok) << run.run.output;
        const int keys = ChromePicture("Ui/SoftKeys");
        ASSERT_GE(keys, 0);
        const int scale = s - 1;
        const int top = h - b + (b - kh) / 2;
        const int px = 4 * s + 6, py = top + kh - 5;
        EXPECT_TRUE(ChromeNear(ChromePixel(shot, px, py), DataBuilder::GamePictureColour(keys, 1, scale)))
            << "key 1 pressed: " << std::hex << ChromePixel(shot, px, py);
        const int qx = w / 2 - k / 2 + 6;
        EXPECT_TRUE(ChromeNear(ChromePixel(shot, qx, py), DataBuilder::GamePictureColour(keys, 0, scale)))
            << "key 2 normal: " << std::hex << ChromePixel(shot, qx, py);
        const int line = h - 2 * (b / 3) - 1, gap = 4 * s + k + 20;
        for (int y : {line, line + 1})
            EXPECT_TRUE(ChromeNear(ChromePixel(shot, gap, y), 0x9CCFC4)) << "the bar line at " << y << ": " << std::hex << ChromePixel(shot, gap, y);
        EXPECT_TRUE(ChromeNear(ChromePixel(shot, gap, line + 4), 0x004145)) << "the band: " << std::hex << ChromePixel(shot, gap, line + 4);
        EXPECT_TRUE(ChromeNear(ChromePixel(shot, gap, line - 3), 0x000000)) << "above the line: " << std::hex << ChromePixel(shot, gap, line - 3);
    }
}
