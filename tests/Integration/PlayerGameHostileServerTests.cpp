// A server that sends what a well-behaved one never would, in the real player against the local
// game-server peer (mirel-gamepeer, a process of its own): a map entry (50) that places a
// character at y = 20000, past the depth the map's painting merges its lists up to. The first
// level runs GameTests.PlayerQuestionBehaviour (the game's behaviour, standing in for the login
// form only); the peer answers the login and the data synchronisation, sets game mode 9 and
// answers the map request with map 26, one character beside the player and one far below the
// map. The run reaches its frame limit (the painting does not loop), the screenshot shows the
// near character, and the log holds no exception.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kHostileEntryHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerQuestionBehaviour";
const int16_t kHostileFigureImage = 5;
const uint32_t kHostileBody = 0x2040E0;
// Map number byte 25 is map 26, the login form's map.
const int8_t kHostileMapByte = 25;
const int kHostileFrames = 300;
}

TEST(PlayerGameHostileServerTest, ACharacterPlacedFarBelowTheMapIsNoHangAndTheOthersAreDrawn)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kHostileEntryHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    catalogue.first.push_back({kHostileFigureImage, 1});
    const std::vector<uint8_t> picture = SolidPicture(32, 48, kHostileBody);
    ASSERT_FALSE(picture.empty());
    const int playerX = 300, playerY = 150, deepY = 20000;
    // The behaviour's two characters (ids 8 and 9): one beside the player, one at y = 20000.
    gamepeer::MapCharacter near{8, "Alba", {41}, playerX - 80, playerY, -1, 0, 30, -1};
    gamepeer::MapCharacter deep{9, "Bren", {41}, playerX + 80, deepY, -1, 2, 40, -1};
    const std::string script = home / "entry.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptLine(lines, gamepeer::kImageRecordCommand, gamepeer::kImageRecordCommand, gamepeer::ImageRecordBody(kHostileFigureImage, 1, picture));
        PeerScriptLine(lines, -15, -15, gamepeer::FrameSetBody({{1, kHostileFigureImage, 0, 0, 16, 24}}));
        PeerScriptLine(lines, -16, -16, gamepeer::TemplateSetBody({{41, "Body", 40, 1, -8, -24}}));
        PeerScriptEmptySets(lines, {-37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        PeerScriptLine(lines, gamepeer::kMapEntryCommand, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(kHostileMapByte, 0, playerX, playerY, {near, deep}));
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const auto start = std::chrono::steady_clock::now();
    const DrivenRun run = DrivePlayer(bundle, home, "entry", "", "-server 127.0.0.1:" + std::to_string(port) + " -frames " + std::to_string(kHostileFrames) +
                                      " -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120)) << "the run reached its frame limit";

    ASSERT_EQ(run.Lines("[q] entered map ").size(), 1u) << run.log << peer.Output();
    // camera X Y top T unit U player X Y first X Y second X Y
    const std::vector<std::string> shown = run.Lines("[q] shown camera ");
    ASSERT_EQ(shown.size(), 1u) << run.log;
    const std::vector<int> s = LogLineNumbers(shown[0]);
    ASSERT_EQ(s.size(), 10u) << shown[0];
    EXPECT_EQ((std::vector<int>{s[6], s[7], s[8], s[9]}), (std::vector<int>{playerX - 80, playerY, playerX + 80, deepY})) << shown[0];

    // The near character's body on the screenshot taken after the entry: the template's 16 x 24
    // rectangle above its foot point, in window pixels x * unit - camera x, y * unit - camera y + top.
    const int cameraX = s[0], cameraY = s[1], top = s[2], unit = s[3];
    const PNGReadBack map = ReadPNGFile(home / "mirel/Documents/question-0.png");
    ASSERT_TRUE(map.ok) << run.log;
    const int footX = s[6] * unit - cameraX, footY = s[7] * unit - cameraY + top;
    std::string found;
    EXPECT_TRUE(ShotPixelNear(map, footX, footY - 12 * unit, kHostileBody, found)) << "the near character's body: " << found;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
