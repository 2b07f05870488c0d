// The table's menu as a person uses it in the real game (the game's own first level and
// behaviour, no test behaviour): logged in through the login form, seated by the peer at a hall
// table with one other participant, the player taps the Menu key, the participants entry and
// the other participant's name; the peer's log holds the information request (-22) with that
// participant's id, and the log no exception.
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerTableTurns.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace player_process;

// The table the peer seats the player at: area bytes 4, -9, owner 7 (Ola), value 100; the
// player (101, Ann) and Ola, two seats empty.
std::vector<uint8_t> TwoMembers()
{
    gamepeer::Body body;
    body.Byte(4).Byte(-9).Int(7).Int(100);
    body.Int(101).String("Ann").Int(1000).Byte(0).Int(0).Byte(0).Short(-1);
    body.Int(7).String("Ola").Int(1000).Byte(0).Int(0).Byte(0).Short(-1);
    body.Int(-1).Int(-1);
    return body.Take();
}
}

TEST(PlayerGameTableMenuTest, TheMenusParticipantEntryAsksForTheOtherParticipantsInformation)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    gamepeer::PlayerRecord record;
    record.id = 101;
    record.balance = 1000;
    const std::string script = home / "hall.txt";
    {
        std::ofstream lines(script);
        PeerScriptLine(lines, -86, -4, gamepeer::PlayerRecordBody(record));
        lines << "on -70 send -1 03\non -70 send 61 05\non 6 send 6 01 02 03 04\n";
        PeerScriptLine(lines, 6, 8, TwoMembers());
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    // The area menu opens over the left of the screen from the Menu key (the left soft key): the
    // participants entry, help, options and leave in rows of 80 px, the first centred 335 down;
    // the participants list then holds Ola alone, in the bottom row, centred 575 down.
    const int menuTap = 160, menuShot = 190, playersTap = 200, listShot = 230, nameTap = 240;
    const std::string input = TableLogin("Ann") + ScriptedTap(menuTap, 90, kSoftKeyY, 2) + ScreenshotAt(menuShot) + ScriptedTap(playersTap, 66, 335, 2) +
                              ScreenshotAt(listShot) + ScriptedTap(nameTap, 66, 575, 2);
    const DrivenRun run = DrivePlayer(bundle, home, "menu", input, "-frames 280" + std::string(kTableOptions) + " -server 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    // The menu's box stands over the left half of the screen's middle, in a colour that is not
    // the table's background right of it; the participants list of one row leaves that place.
    const PNGReadBack menu = run.Shot(menuShot), list = run.Shot(listShot);
    ASSERT_TRUE(menu.ok && list.ok) << run.run.output;
    const uint32_t background = ShotPixel(menu, 700, 450);
    EXPECT_FALSE(ShotNear(ShotPixel(menu, 200, 450), background, 8)) << std::hex << ShotPixel(menu, 200, 450) << " " << background;
    EXPECT_TRUE(ShotNear(ShotPixel(list, 200, 450), background, 8)) << std::hex << ShotPixel(list, 200, 450) << " " << background;
    EXPECT_FALSE(ShotNear(ShotPixel(list, 200, 560), background, 8)) << std::hex << ShotPixel(list, 200, 560) << " " << background;
    EXPECT_NE(peer.WaitFor("connection 1 frame -22 (4 bytes): 00 00 00 07", 10), std::string::npos) << peer.Output();
}
