// The game hall and the options screen in the real player, with the local game-server peer
// (mirel-gamepeer, a process of its own). The game's behaviour (GameTests.PlayerHallBehaviour)
// enters the hall as the game flow does; a scripted tap on the middle item enters it, and the
// peer receives -1 with 3. The behaviour then shows the options over the hall and closes them at
// a fixed update, which stores the options record. Three runs on one home: the first logs where
// the volume row's right arrow is; in the second a scripted tap there raises the volume, stored
// on closing; the third, a new start of the player, shows the stored volume. The screenshot
// of the first run shows the hall's three icons at their grid points.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

const char* const kHallHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerHallBehaviour";
const int kHallShot = 30;   // the hall before the tap

int HallPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

uint32_t HallPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool HallNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

std::string HallTouch(int frame, const char* what, int x, int y)
{
    return std::to_string(frame) + " " + what + " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

template <typename... T>
bool HallScan(const std::vector<std::string>& lines, const char* marker, const char* format, T*... values)
{
    return lines.size() == 1 && std::sscanf(lines[0].c_str() + lines[0].find(marker), format, values...) == int(sizeof...(T));
}
}

TEST(PlayerGameHallTest, ATapEntersAHallItemAndTheOptionsVolumeSurvivesARestart)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kHallHost));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const std::string script = home / "hall.txt";
    std::ofstream(script) << "# the peer only records\n";
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();
    const std::string options = "-server 127.0.0.1:" + std::to_string(port) + " -frames 300 -fixed-step 0.0166667";
    const std::string environment = "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path();

    // The middle item of the 960 x 640 screen at scale 2: cells of 200 from x 180.
    const int itemX = 380, itemY = 380;
    const DrivenRun first = DrivePlayer(bundle, home, "hall1",
                                        std::to_string(kHallShot) + " screenshot\n" + HallTouch(35, "down", itemX, itemY) +
                                            HallTouch(36, "up", itemX, itemY) + "90 quit\n",
                                        options, environment);
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output << first.log;

    int items = 0, gridX = 0, gridY = 0, cell = 0, icon = 0, title = 0, set = 0, scale = 0, max = -1;
    ASSERT_TRUE(HallScan(first.Lines("[hall] shown: "), "[hall]", "[hall] shown: items %d grid %d %d cell %d icon %d title %d set %d scale %d max %d",
                         &items, &gridX, &gridY, &cell, &icon, &title, &set, &scale, &max))
        << first.log;
    EXPECT_EQ(items, 3);
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(cell, 200);
    EXPECT_EQ(gridX, 180);
    EXPECT_EQ(icon, 140);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(first.Lines("box made panel made").size(), 1u) << "the painters' hall set-up made the box and the panel";
    ASSERT_TRUE(gridX + cell - icon / 2 <= itemX && itemX <= gridX + cell + icon / 2 && gridY - icon / 2 <= itemY && itemY <= gridY + icon / 2 + title + 10)
        << "the tap misses item 1 at " << gridX + cell << " " << gridY;

    // A quick tap: entered 5 updates after the release, with the loading text in the hall's box.
    int entered = -1, enteredAt = 0;
    char box[16] = {};
    ASSERT_TRUE(HallScan(first.Lines("[hall] entered item "), "[hall]", "[hall] entered item %d at update %d box %15s", &entered, &enteredAt, box))
        << first.log;
    EXPECT_EQ(entered, 1);
    EXPECT_STREQ(box, "hall");
    EXPECT_NE(peer.Output().find("frame -1 (1 bytes): 03"), std::string::npos) << peer.Output();

    // The screenshot: each item's icon (frame i of the hall's icon sheet) at its grid point.
    const PNGReadBack shot = first.Shot(kHallShot);
    ASSERT_TRUE(shot.ok) << first.run.output;
    const int icons = HallPicture("Ui/HallIcons");
    ASSERT_GE(icons, 0);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const int x = gridX + i * cell, y = gridY;
        for (const auto& [dx, dy] : {std::pair<int, int> {0, 0}, {-icon / 2 + 4, -icon / 2 + 4}, {icon / 2 - 4, icon / 2 - 4}})
            EXPECT_TRUE(HallNear(HallPixel(shot, x + dx, y + dy), DataBuilder::GamePictureColour(icons, i, set - 1)))
                << std::hex << HallPixel(shot, x + dx, y + dy);
        EXPECT_FALSE(HallNear(HallPixel(shot, x + icon / 2 + 6, y), DataBuilder::GamePictureColour(icons, i, set - 1))) << "beside the icon";
    }

    // The options over the hall: no record yet, volume 10; closed untouched, it stores 10.
    int volume = -1, arrowX = 0, arrowY = 0;
    ASSERT_TRUE(HallScan(first.Lines("[options] shown: "), "[options]", "[options] shown: volume %d right arrow %d %d", &volume, &arrowX, &arrowY))
        << first.log;
    EXPECT_EQ(volume, 10);
    EXPECT_EQ(first.Lines("[options] closed: stored 0A").size(), 1u) << first.log;

    // Second run: a tap on the volume's right arrow, then the close stores 20.
    const DrivenRun second =
        DrivePlayer(bundle, home, "hall2", HallTouch(66, "down", arrowX, arrowY) + HallTouch(67, "up", arrowX, arrowY) + "90 quit\n", options, environment);
    ASSERT_EQ(second.run.exitCode, 0) << second.run.output << second.log;
    EXPECT_EQ(second.Lines("[options] shown: volume 10 ").size(), 1u) << second.log;
    // One tap, one press: the volume steps once.
    int raised = -1;
    ASSERT_TRUE(HallScan(second.Lines("[options] volume before closing "), "[options]", "[options] volume before closing %d", &raised)) << second.log;
    EXPECT_EQ(raised, 20);
    char stored[8];
    std::snprintf(stored, sizeof stored, "%02X", raised);
    EXPECT_EQ(second.Lines(std::string("[options] closed: stored ") + stored + "00000100").size(), 1u) << second.log;

    // Third run, started again: the stored volume is shown.
    const DrivenRun third = DrivePlayer(bundle, home, "hall3", "90 quit\n", options, environment);
    ASSERT_EQ(third.run.exitCode, 0) << third.run.output << third.log;
    EXPECT_EQ(third.Lines("[options] shown: volume " + std::to_string(raised) + " ").size(), 1u) << third.log;
}
