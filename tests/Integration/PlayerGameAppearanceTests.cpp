// The appearance choice in the real player against the local game-server peer (mirel-gamepeer,
// a process of its own). The first level runs GameTests.PlayerAppearanceBehaviour (the game's
// behaviour, standing in for the login form only). The peer answers the login with a player
// whose look is not chosen yet and the data synchronisation (one figure picture, its frame and
// three look templates of kinds 50, 20 and 10); the game's own handling shows the appearance
// screen. Its screenshot shows the panel; a scripted tap on the confirm soft key (fixed time
// step) sends -35 with the player's calmness and the new look's items, and the peer's acceptance
// (-35 true) goes on to the world map, whose screenshot shows the places' markers.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tests/Support/EncodedImages.h"
#include "tools/databuilder/GameOverviewData.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kAppearanceHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerAppearanceBehaviour";
const int16_t kLookImage = 5;
const int8_t kLookCalmness = 3;
// The look templates: kinds 50, 20 and 10, for every variant.
const int16_t kLookA = 41, kLookB = 42, kLookC = 43;
// The scripted tap on the confirm soft key (window pixels) and its frame.
const int kConfirmX = 480, kConfirmY = 600, kConfirmFrame = 200;

uint32_t LookPixel(const PNGReadBack& shot, int x, int y)
{
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return 0xFFFFFFFFu;
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// Within 4 of the colour in each channel.
bool LookNear(uint32_t found, uint32_t want)
{
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>(found >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > 4)
            return false;
    return true;
}

}

TEST(PlayerGameAppearanceTest, ANewPlayerChoosesALookTheConfirmSendsItAndTheAcceptanceOpensTheWorldMap)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kAppearanceHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 78;
    record.calmness = kLookCalmness;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    catalogue.first.push_back({kLookImage, 1});
    const std::vector<uint8_t> picture = SolidPicture(32, 48, 0x808080);
    ASSERT_FALSE(picture.empty());
    const std::string script = home / "look.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptLine(lines, gamepeer::kImageRecordCommand, gamepeer::kImageRecordCommand, gamepeer::ImageRecordBody(kLookImage, 1, picture));
        PeerScriptLine(lines, -15, -15, gamepeer::FrameSetBody({{1, kLookImage, 0, 0, 16, 24}}));
        PeerScriptLine(lines, -16, -16, gamepeer::TemplateSetBody({{kLookA, "Body", 50, 1, -8, -24}, {kLookB, "Hair", 20, 1, -8, -24}, {kLookC, "Shoes", 10, 1, -8, -24}}));
        PeerScriptEmptySets(lines, {-37, -40, -41});
        // The look is accepted.
        PeerScriptLine(lines, -35, -35, {1});
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const std::string input = ScriptedTap(kConfirmFrame, kConfirmX, kConfirmY, 2);
    const DrivenRun run = DrivePlayer(bundle, home, "look", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 1600 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    // menu X Y W H strip S line L unit U top T shift X confirm X Y W H variant V items ...
    const std::vector<std::string> shown = run.Lines("[look] shown at update ");
    ASSERT_EQ(shown.size(), 1u) << run.log << peer.Output();
    const std::vector<int> s = LogLineNumbers(shown[0]);
    ASSERT_GE(s.size(), 16u) << shown[0];
    const int at = s[0], mx = s[1], my = s[2], mw = s[3], mh = s[4], sh = s[5], unit = s[7], top = s[8], shift = s[9];
    EXPECT_LT(at, kConfirmFrame) << "the screen is up before the tap";
    EXPECT_EQ(mw, 150 * unit);
    EXPECT_EQ(mh, unit == 2 ? 330 : 170);
    EXPECT_EQ(s[14], 1) << "variant 1 after showing";
    // The new look: kind 10, kind 20, the fixed 4, kind 50 and the fixed 0.
    EXPECT_EQ(std::vector<int>(s.begin() + 15, s.end()), (std::vector<int>{kLookC, kLookB, 4, kLookA, 0})) << shown[0];
    // The scripted tap falls on the confirm soft key.
    const int cx = s[10], cy = s[11], cw = s[12], ch = s[13];
    EXPECT_TRUE(cx <= kConfirmX && kConfirmX <= cx + cw && cy <= kConfirmY && kConfirmY <= cy + ch) << shown[0];

    // The panel's fill on the screenshot, inside the fill left of the arrows.
    const PNGReadBack look = ReadPNGFile(home / "mirel/Documents/look-0.png");
    ASSERT_TRUE(look.ok) << run.log;
    const int fx = shift + mx + (unit == 2 ? 8 : 4) + 4;
    const int fy = top + my + (unit == 2 ? sh + 90 + 40 : sh + 20 + s[6] / 2 + 15 + 25);
    EXPECT_EQ(LookPixel(look, fx, fy), 0x50DBC5u) << fx << "," << fy << ": " << std::hex << LookPixel(look, fx, fy);
    // The player's figure stands on the panel's middle below the arrows: its frame (16 x 24 base
    // pixels of the grey picture, drawn from 8 left of and 24 above the foot point) is centred
    // on the foot's column, half its height above the foot.
    const int footX = shift + mx + mw / 2 + 1, footY = top + my + sh + (unit == 2 ? 160 : 87);
    EXPECT_EQ(LookPixel(look, footX, footY - 12 * unit), 0x808080u)
        << footX << "," << footY - 12 * unit << ": " << std::hex << LookPixel(look, footX, footY - 12 * unit);
    EXPECT_NE(LookPixel(look, footX, footY - 26 * unit), 0x808080u) << "nothing of the figure above its frame";

    // The confirm's request: the calmness, five items and their ids.
    const std::vector<std::string> requests = PeerFrameBodies(peer.Output(), -35);
    ASSERT_EQ(requests.size(), 1u) << peer.Output();
    EXPECT_EQ(requests[0], "03 05 00 2B 00 2A 00 04 00 29 00 00") << peer.Output();

    // The acceptance goes on to the world map: the overview selects its first place and opens it.
    const std::vector<std::string> map = run.Lines("[look] world map at update ");
    ASSERT_EQ(map.size(), 1u) << run.log << peer.Output();
    const std::vector<int> m = LogLineNumbers(map[0]);
    ASSERT_GE(m.size(), 2u) << map[0];
    EXPECT_GT(m[0], kConfirmFrame);
    EXPECT_EQ(m.back(), 1) << "the chosen variant stays";
    EXPECT_NE(map[0].find(" current WorldMapScreen "), std::string::npos) << map[0];

    // The world map's places on its screenshot once the view has settled on the first place:
    // the selected place 3 with the selected marker, the other visible places (never 2) with
    // the plain one, a marker 8 base pixels above its cell's top row (window pixels).
    const std::vector<std::string> world = run.Lines("[look] world map shown ");
    ASSERT_EQ(world.size(), 1u) << run.log;
    EXPECT_NE(world[0].find(" current WorldMapScreen "), std::string::npos) << world[0];
    const std::vector<int> w = LogLineNumbers(world[0]);
    ASSERT_EQ(w.size(), 10u) << world[0];
    const int wUnit = w[0], wTop = w[1], wWidth = w[2], wFull = w[3], originX = w[4], originY = w[5], cell = w[6], scrollX = w[7], scrollY = w[8];
    EXPECT_EQ(w[9], 3) << "the first place is selected";
    const PNGReadBack shot = ReadPNGFile(home / "mirel/Documents/look-1.png");
    ASSERT_TRUE(shot.ok) << run.log;
    int seen = 0;
    for (int k = 0; k < DataBuilder::kGameOverviewPlaceCount; ++k)
    {
        const int x = originX + DataBuilder::kGameOverviewPlaces[k].column * cell + cell / 2 - scrollX;
        const int y = originY + DataBuilder::kGameOverviewPlaces[k].row * cell - scrollY + wTop - 8 * wUnit;
        if (x < 0 || x >= wWidth || y < 40 * wUnit || y + 8 * wUnit + cell >= wFull + wTop)
            continue;
        SCOPED_TRACE("place " + std::to_string(k) + " at " + std::to_string(x) + " " + std::to_string(y));
        const uint32_t found = LookPixel(shot, x, y);
        // The drifting clouds are drawn over the places.
        if (LookNear(found, DataBuilder::GamePictureColour("Cloud0", 0, wUnit - 1)) || LookNear(found, DataBuilder::GamePictureColour("Cloud1", 0, wUnit - 1)) ||
            LookNear(found, DataBuilder::kGameCloudInk))
            continue;
        if (k == 2)
            EXPECT_TRUE(!LookNear(found, DataBuilder::kGameWorldPlaceColour) && !LookNear(found, DataBuilder::kGameWorldPlaceSelectedColour))
                << "place 2 is never drawn: " << std::hex << found;
        else
        {
            EXPECT_TRUE(LookNear(found, k == 3 ? DataBuilder::kGameWorldPlaceSelectedColour : DataBuilder::kGameWorldPlaceColour)) << std::hex << found;
            seen += k == 3 ? 0 : 1;
        }
    }
    EXPECT_GE(seen, 1) << "another place is on the screen";
}
