// The shop in the real player against the local game-server peer (mirel-gamepeer, a process of
// its own). The first level runs GameTests.PlayerShopBehaviour (the game's behaviour, standing in
// for the login form only). The peer answers the login and the data synchronisation, sets game
// mode 9 and answers the map request with map 1; once the map is current the behaviour asks for
// the shop and the peer sends -23 with three rows. The game's own handling opens the shop over
// the map; the screenshot shows the three rows' labels and nothing below them. A scripted tap
// pair (fixed time step) on the second row: the first tap selects it and sends nothing, the
// second buys it, which the peer receives as -91 with the row's code, and the shop closes.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Named, not anonymous: the folder's tests are compiled in batches of one unit.
namespace PlayerShopCases
{
using namespace player_process;

const char* const kShopHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerShopBehaviour";
// The test's own request for the shop (PlayerShopBehaviour.ShopRequest) and the shop's reply.
const int8_t kShopRequest = 126;
const int8_t kShopReply = -23;
const int8_t kShopMapByte = 1;
// The two taps on the second row (window pixels) and their frames.
const int kShopTapX = 480, kShopTapY = 240;
const int kFirstShopTap = 300, kSecondShopTap = 400;

struct Row
{
    const char* label;
    const char* code;
    const char* kind;
};
const Row kRows[3] = {{"Lantern", "lantern-1", "goods"}, {"Kite", "kite-2", "goods"}, {"Drum", "drum-3", "goods"}};

std::vector<uint8_t> ShopBody()
{
    gamepeer::Body body;
    for (const Row& row : kRows)
        body.String(row.label).String(row.code).String(row.kind);
    return body;
}

// The grey pixels of the rectangle (channels 100 to 160, within 12 of each other): font 0 fills
// the labels in grey inside their outline; the menu's panels and the map are coloured.
int ShopInk(const PNGReadBack& shot, int x, int y, int w, int h)
{
    return CountShotPixels(shot, x, y, w, h, [](const uint8_t* p) {
        const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
        return lo >= 100 && hi <= 160 && hi - lo <= 12;
    });
}

}

using namespace PlayerShopCases;

TEST(PlayerGameShopTest, TheServersShopShowsItsRowsOverTheMapAndASecondTapOnARowBuysIt)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kShopHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    const std::string script = home / "shop.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        PeerScriptLine(lines, gamepeer::kMapEntryCommand, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(kShopMapByte, 0, 300, 150, {}));
        PeerScriptLine(lines, kShopRequest, kShopReply, ShopBody());
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const std::string input = ScriptedTap(kFirstShopTap, kShopTapX, kShopTapY, 2) + ScriptedTap(kSecondShopTap, kShopTapX, kShopTapY, 2);
    const DrivenRun run = DrivePlayer(bundle, home, "shop", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 700 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    const std::vector<std::string> entered = run.Lines("[s] entered map ");
    ASSERT_EQ(entered.size(), 1u) << run.log << peer.Output();
    EXPECT_EQ(LogLineNumbers(entered[0]).front(), kShopMapByte) << entered[0];

    // shop at update N view X Y width W row H mode M rows R over map labels A|B|C
    const std::vector<std::string> shown = run.Lines("[s] shop at update ");
    ASSERT_EQ(shown.size(), 1u) << run.log << peer.Output();
    EXPECT_NE(shown[0].find("mode 0 rows 3 over map labels Lantern|Kite|Drum"), std::string::npos) << shown[0];
    const std::vector<int> v = LogLineNumbers(shown[0]);
    ASSERT_GE(v.size(), 5u) << shown[0];
    const int update = v[0], originX = v[1], originY = v[2], width = v[3], row = v[4];
    EXPECT_LT(update + 20, kFirstShopTap) << "the shop is up before the first tap";
    ASSERT_GT(row, 0) << shown[0];
    // The taps land on the second row.
    ASSERT_GE(kShopTapX, originX) << shown[0];
    ASSERT_LT(kShopTapX, originX + width) << shown[0];
    ASSERT_GE(kShopTapY, originY + row) << shown[0];
    ASSERT_LT(kShopTapY, originY + 2 * row) << shown[0];

    // Each row's label is drawn in its row, right of the icon column; the place of a fourth row
    // is empty.
    const PNGReadBack shot = ReadPNGFile(home / "mirel/Documents/shop-0.png");
    ASSERT_TRUE(shot.ok) << run.log;
    const int textX = originX + 50, textW = width / 2;
    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE("row " + std::to_string(r));
        const int ink = ShopInk(shot, textX, originY + r * row + 2, textW, row - 4);
        if (r < 3)
            EXPECT_GT(ink, 20) << "the row's label";
        else
            EXPECT_EQ(ink, 0) << "no row here";
    }

    // The first tap selects row 1 and sends nothing; the second buys it and closes the shop.
    const std::vector<std::string> selected = run.Lines("[s] selected ");
    ASSERT_EQ(selected.size(), 1u) << run.log;
    EXPECT_EQ(LogLineNumbers(selected[0]).front(), 1) << selected[0];
    const int selectedAt = LogLineNumbers(selected[0]).back();
    EXPECT_GE(selectedAt, kFirstShopTap);
    EXPECT_LT(selectedAt, kSecondShopTap);
    const std::vector<std::string> closed = run.Lines("[s] closed at update ");
    ASSERT_EQ(closed.size(), 1u) << run.log;
    EXPECT_GE(LogLineNumbers(closed[0]).front(), kSecondShopTap);
    EXPECT_EQ(PeerFrameBodies(peer.Output(), -91), std::vector<std::string>{gamepeer::Hex(gamepeer::Body().String(kRows[1].code))}) << peer.Output();
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
