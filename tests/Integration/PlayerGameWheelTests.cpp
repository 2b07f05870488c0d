// The prize wheel in the real player. The local game-server peer (mirel-gamepeer, a process of
// its own) answers the login with a player record and the game's spin request (-64) with an
// outcome of three rewards for that player. The game's behaviour (GameTests.PlayerWheelBehaviour)
// opens the wheel once the record has come; a scripted touch holds the middle soft key for 20
// frames and lets it go, which sends the spin. The peer's log shows the request with the power
// the behaviour saw; the screenshots show the wheel turning (its slots elsewhere 20 frames
// later), stopped with a cover on each of the three reward slots, and those slots uncovered once
// the three rewards are revealed.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/databuilder/GameSharedPictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kWheelHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerWheelBehaviour";
constexpr int kWheelPlayer = 4242;

uint32_t WheelPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool WheelNear(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 16)
            return false;
    return true;
}

template <typename... T>
bool ScanLine(const std::vector<std::string>& lines, const char* format, T*... values)
{
    return lines.size() == 1 && std::sscanf(lines[0].c_str() + lines[0].find("[wheel]"), format, values...) == int(sizeof...(T));
}
}

TEST(PlayerGameWheelTest, AHeldMiddleKeySpinsTheWheelWhichStopsOnASlotAndRevealsThePeersThreeRewards)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kWheelHost));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    gamepeer::PlayerRecord record;
    record.id = kWheelPlayer;
    const std::vector<gamepeer::WheelReward> rewards = {{2, 25, -1}, {3, 40, -1}, {4, 3, -1}};
    const std::string script = home / "wheel.txt";
    {
        std::ofstream lines(script);
        lines << "on -86 send -4 " << gamepeer::Hex(gamepeer::PlayerRecordBody(record)) << "\n";
        for (const gamepeer::Rule& rule : gamepeer::WheelRules(kWheelPlayer, rewards))
            for (const gamepeer::Step& step : rule.steps)
                lines << "on " << static_cast<int>(rule.command) << " send " << static_cast<int>(step.frames[0].command) << " "
                      << gamepeer::Hex(step.frames[0].body) << "\n";
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    // The middle soft key of the 960 x 640 logical screen, held from frame 20 to frame 40.
    const int touchX = 480, touchY = 600;
    const std::string input = "20 down 0 " + std::to_string(touchX) + " " + std::to_string(touchY) + "\n40 up 0 " + std::to_string(touchX) + " " +
                              std::to_string(touchY) + "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "wheel", input, "-server 127.0.0.1:" + std::to_string(port) + " -seconds 90 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    int openedAt = 0, player = 0, keyX = 0, keyY = 0, keyW = 0, keyH = 0;
    ASSERT_TRUE(ScanLine(run.Lines("[wheel] open at update "), "[wheel] open at update %d: player %d middle key %d %d %d %d", &openedAt, &player, &keyX,
                         &keyY, &keyW, &keyH))
        << run.log << peer.Output();
    EXPECT_EQ(player, kWheelPlayer);
    ASSERT_TRUE(keyX <= touchX && touchX <= keyX + keyW && keyY <= touchY && touchY <= keyY + keyH)
        << "the touch misses the middle key at " << keyX << " " << keyY << " " << keyW << " x " << keyH;

    int spunAt = 0, power = 0, speed = 0, count = 0;
    char box[16] = {};
    ASSERT_TRUE(ScanLine(run.Lines("[wheel] spinning at update "), "[wheel] spinning at update %d: power %d speed %d rewards %d box %15s", &spunAt, &power,
                         &speed, &count, box))
        << run.log << peer.Output();
    // Charged while held (3 a frame above 90), sent with the power above 90, turning at power + 10.
    EXPECT_GT(power, 90);
    EXPECT_EQ((power - 90) % 3, 0);
    EXPECT_EQ(speed, power + 10);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(box, "hidden");
    const std::string request = "frame -64 (4 bytes): " + gamepeer::Hex(gamepeer::Body().Short(7).Short(power - 90));
    EXPECT_NE(peer.Output().find(request), std::string::npos) << request << "\n" << peer.Output();

    int stoppedAt = 0, angle = 0, centreX = 0, centreY = 0, radius = 0;
    ASSERT_TRUE(ScanLine(run.Lines("[wheel] stopped at update "), "[wheel] stopped at update %d: angle %d centre %d %d radius %d", &stoppedAt, &angle,
                         &centreX, &centreY, &radius))
        << run.log;
    EXPECT_EQ((angle / 20) % 30, 0) << "a slot boundary";
    EXPECT_GT(stoppedAt, spunAt + 40);
    EXPECT_EQ(run.Lines("[wheel] close command True").size(), 1u) << run.log;

    // The three reward slots at 150, 180 and 210 degrees on the wheel.
    std::vector<std::pair<int, int>> slots;
    for (int degrees : {150, 180, 210})
    {
        const double a = degrees * M_PI / 180.0;
        slots.push_back({centreX + int(std::lround(radius * std::cos(a))), centreY - int(std::lround(radius * std::sin(a)))});
    }
    const auto shot = [&](const char* name) { return ReadPNGFile(home / (std::string("mirel/Documents/") + name)); };
    const PNGReadBack turning1 = shot("wheel-turning-1.png"), turning2 = shot("wheel-turning-2.png");
    const PNGReadBack stopped = shot("wheel-stopped.png"), revealed = shot("wheel-revealed.png");
    ASSERT_TRUE(turning1.ok && turning2.ok && stopped.ok && revealed.ok) << run.log;

    // Turning: the left half of the wheel looks different 20 frames later.
    int changed = 0;
    for (int y = centreY - radius; y < centreY + radius; y += 2)
        for (int x = centreX - radius - 30; x < centreX - radius + 30; x += 2)
            changed += !WheelNear(WheelPixel(turning1, x, y), WheelPixel(turning2, x, y));
    EXPECT_GT(changed, 50);

    const uint32_t cover = DataBuilder::kWheelCoverFill, slot = DataBuilder::kWheelSlotFill;
    for (const auto& [x, y] : slots)
    {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(WheelNear(WheelPixel(stopped, x, y), cover)) << std::hex << WheelPixel(stopped, x, y);
        EXPECT_TRUE(WheelNear(WheelPixel(revealed, x, y), slot)) << std::hex << WheelPixel(revealed, x, y);
    }
}
