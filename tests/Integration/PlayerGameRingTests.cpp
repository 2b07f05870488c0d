// The ring menu in the real player against the local game-server peer (mirel-gamepeer, a
// process of its own). The level runs GameTests.PlayerRingBehaviour (the game's behaviour,
// standing in for the login form only). The peer answers the login, the data synchronisation
// (one figure picture, its frames and a body template), sets game mode 9 and answers the game's
// map request (50) with the map entry for map 26 and one more character two cells right of the
// player. A scripted tap on that character (fixed time step) selects it and opens the ring of
// the player's actions around it; the screenshot shows the six round buttons (the data
// builder's "RingButton", frame 0) at their slots where the map showed none. A quick tap on the
// first button (code 9) closes the ring and sends 59 with the character's id and 100.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Support/EncodedImages.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kRingHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerRingBehaviour";
const int16_t kRingFigureImage = 5;
const uint32_t kRingBody = 0x2040E0;
// Map 26 (the login form's map, so the map stays and the player takes the entry's point).
const int8_t kRingMapByte = 25;
const int kRingOtherId = 8;
// The scripted taps (window pixels) and their frames: on the character, then on button 0. The
// new player passes the appearance screen on the way, which turns it to face forward, so the
// camera leads to its right.
const int kCharacterTapX = 528, kCharacterTapY = 584, kCharacterTapFrame = 100;
const int kButtonTapX = 654, kButtonTapY = 418, kButtonTapFrame = 180;

uint32_t RingPixel(const PNGReadBack& shot, int x, int y)
{
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return 0xFFFFFFFFu;
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

bool RingNear(uint32_t got, uint32_t want)
{
    if (got == 0xFFFFFFFFu)
        return false;
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > 4)
            return false;
    return true;
}

int RingPicture(const char* name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The bodies of the 59 frames the peer logged, in order.
std::vector<std::string> SelectionFrames(const std::string& peerOutput)
{
    std::vector<std::string> frames;
    const std::string marker = " frame 59 (6 bytes): ";
    std::istringstream lines(peerOutput);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            frames.push_back(line.substr(at + marker.size()));
    }
    return frames;
}
}

TEST(PlayerGameRingTest, ATapOnACharacterOpensTheRingAroundItAndAQuickTapSendsTheEntrysRequest)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kRingHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    catalogue.first.push_back({kRingFigureImage, 1});
    const std::vector<uint8_t> picture = SolidPicture(32, 48, kRingBody);
    ASSERT_FALSE(picture.empty());
    // The player enters at (300, 150); the character stands two cells to the right.
    const int playerX = 300, playerY = 150;
    gamepeer::MapCharacter other{kRingOtherId, "Alba", {41}, playerX + 48, playerY, -1, 2, 30, -1};
    const std::string script = home / "ring.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptLine(lines, gamepeer::kImageRecordCommand, gamepeer::kImageRecordCommand, gamepeer::ImageRecordBody(kRingFigureImage, 1, picture));
        PeerScriptLine(lines, -15, -15, gamepeer::FrameSetBody({{1, kRingFigureImage, 0, 0, 16, 24}}));
        PeerScriptLine(lines, -16, -16, gamepeer::TemplateSetBody({{41, "Body", 40, 1, -8, -24}}));
        PeerScriptEmptySets(lines, {-37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        PeerScriptLine(lines, gamepeer::kMapEntryCommand, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(kRingMapByte, 0, playerX, playerY, {other}));
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const std::string input = ScriptedTap(kCharacterTapFrame, kCharacterTapX, kCharacterTapY, 1) + ScriptedTap(kButtonTapFrame, kButtonTapX, kButtonTapY, 1);
    const DrivenRun run = DrivePlayer(bundle, home, "ring", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 900 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    // camera X Y top T unit U zoom Z (x 1000) player X Y other X Y at update N screen W H
    const std::vector<std::string> shown = run.Lines("[ring] shown camera ");
    ASSERT_EQ(shown.size(), 1u) << run.log << peer.Output();
    const std::vector<int> v = LogLineNumbers(shown[0]);
    ASSERT_EQ(v.size(), 12u) << shown[0];
    const int cameraX = v[0], cameraY = v[1], top = v[2], s = v[3], width = v[10], height = v[11];
    ASSERT_EQ(v[4], 1000) << "zoom 1: " << shown[0];
    ASSERT_EQ((std::vector<int>{v[7], v[8]}), (std::vector<int>{playerX + 48, playerY})) << shown[0];
    // The tap on the character: up to 20 x scale above its foot point (10 map pixels here).
    ASSERT_EQ(kCharacterTapX, v[7] * s - cameraX) << shown[0];
    ASSERT_EQ(kCharacterTapY, v[8] * s - cameraY + top - 10 * s) << shown[0];

    // The tap selected the character and opened its ring: six actions, anchored on the
    // character (x scale minus the camera), pulled R + 25 x scale inside the bottom, left and
    // right edges (R = 60 x scale).
    const std::vector<std::string> opened = run.Lines("[ring] opened at update ");
    ASSERT_EQ(opened.size(), 1u) << run.log;
    const std::vector<int> o = LogLineNumbers(opened[0]);
    ASSERT_EQ(o.size(), 6u) << opened[0];
    EXPECT_GT(o[0], kCharacterTapFrame) << opened[0];
    EXPECT_LE(o[0], kCharacterTapFrame + 3) << opened[0];
    const int radius = 60 * s, anchorX = o[1], anchorY = o[2];
    EXPECT_EQ(o[3], radius) << opened[0];
    EXPECT_EQ(o[4], 6) << "the six actions, no quick items: " << opened[0];
    EXPECT_EQ(o[5], kRingOtherId) << opened[0];
    const int margin = radius + 25 * s;
    EXPECT_EQ(anchorX, std::max(margin, std::min(v[7] * s - cameraX, width - margin))) << opened[0];
    EXPECT_EQ(anchorY, std::min(v[8] * s - cameraY, height - margin)) << opened[0];

    // The ring's radius grows from 20 x scale by steps that grow by half until it passes R.
    float grown = 20.0f * s, step = 2.0f;
    while (grown < radius)
    {
        step += step / 2;
        grown += step;
    }
    const std::vector<std::string> grownLine = run.Lines("[ring] grown radius ");
    ASSERT_EQ(grownLine.size(), 1u) << run.log;
    EXPECT_EQ(LogLineNumbers(grownLine[0]).front(), static_cast<int>(grown * 1000)) << grownLine[0];

    // The six buttons (frame 0 of the data builder's "RingButton", 30 x 30 per scale unit) at
    // the slots 45 i + 22 degrees around the anchor: sampled left of each centre, outside the
    // entry's icon (24 x scale) and inside the button (30 x scale), against the map without the
    // ring.
    const int button = RingPicture("RingButton");
    ASSERT_GE(button, 0);
    const uint32_t normal = DataBuilder::GamePictureColour(button, 0, s - 1);
    const PNGReadBack map = ReadPNGFile(home / "mirel/Documents/ring-0.png");
    const PNGReadBack ring = ReadPNGFile(home / "mirel/Documents/ring-1.png");
    ASSERT_TRUE(map.ok) << run.log;
    ASSERT_TRUE(ring.ok) << run.log;
    int firstX = 0, firstY = 0;
    for (int i = 0; i < 6; ++i)
    {
        const double a = (45 * i + 22) * 3.14159265358979 / 180.0;
        const int cos1024 = static_cast<int>(std::lround(std::cos(a) * 1024)), sin1024 = static_cast<int>(std::lround(std::sin(a) * 1024));
        const int px = anchorX + (static_cast<int>(grown * cos1024) >> 10), py = anchorY + (static_cast<int>(-(grown * sin1024)) >> 10) + top;
        if (i == 0)
        {
            firstX = px;
            firstY = py;
        }
        const int sx = px - 27 * s / 2;
        SCOPED_TRACE("slot " + std::to_string(i) + " at " + std::to_string(px) + " " + std::to_string(py));
        EXPECT_TRUE(RingNear(RingPixel(ring, sx, py), normal)) << std::hex << RingPixel(ring, sx, py) << " wanted " << normal;
        EXPECT_FALSE(RingNear(RingPixel(map, sx, py), normal)) << "no button before the ring: " << std::hex << RingPixel(map, sx, py);
    }
    // Beyond the last slot (the ring has six entries) no button.
    {
        const double a = (45 * 6 + 22) * 3.14159265358979 / 180.0;
        const int px = anchorX + static_cast<int>(grown * std::cos(a)), py = anchorY - static_cast<int>(grown * std::sin(a)) + top;
        EXPECT_FALSE(RingNear(RingPixel(ring, px - 27 * s / 2, py), normal)) << "a seventh slot";
    }

    // The quick tap on the first button (code 9, within its 30 x scale square): the ring closes
    // five frames later and 59 goes out with the character's id and 100, once.
    EXPECT_LE(std::abs(kButtonTapX - firstX), 2) << firstX;
    EXPECT_LE(std::abs(kButtonTapY - firstY), 2) << firstY;
    const std::vector<std::string> closed = run.Lines("[ring] closed at update ");
    ASSERT_EQ(closed.size(), 1u) << run.log;
    const std::vector<int> c = LogLineNumbers(closed[0]);
    ASSERT_EQ(c.size(), 2u) << closed[0];
    EXPECT_EQ(c[1], 0) << "the first entry was chosen: " << closed[0];
    EXPECT_GE(c[0], kButtonTapFrame + 5) << "the armed button shows five frames first: " << closed[0];
    EXPECT_EQ(SelectionFrames(peer.Output()), std::vector<std::string>{gamepeer::Hex({0, 0, 0, kRingOtherId, 0, 100})}) << peer.Output();
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
