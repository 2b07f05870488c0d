// Entering the game's areas in the real player. The first level runs GameTests.PlayerAreaBehaviour
// (the game's behaviour, logging in as the login form will) against the local game-server peer
// (mirel-gamepeer, a process of its own): after the login the peer sends state 3, the area kind
// 22 and a member list; the game asks for the area (6), the list area's stand-in logs the members
// in order, and the area request 15 the behaviour sends goes out with the map and zone bytes it
// set. The login's client mode 1 picks the list area's title text 1.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
using namespace player_process;

const char* const kAreaHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerAreaBehaviour";

// A member record of 8: id, name, balance, no items, experience, area flag, icon.
void AddMember(gamepeer::Body& body, int id, const std::string& name, int balance, int experience, int flag, int icon)
{
    body.Int(id).String(name).Int(balance).Byte(0).Int(experience).Byte(flag).Short(icon);
}
}

// The peer answers the login's -86 with the player record and -70 with state 3, kind 22 and the
// members (the player, 7, 8 and two empty seats), and 15 with state 9. The peer's record holds 6 after -70 and then
// 15 with the bytes 04 F7; the game's log shows the list handler attached, the dice table joined
// with the five seats (the owner 7, the player at seat 0 with its record's name), and the area
// shown.
TEST(PlayerGameAreaTest, TheServerPutsThePlayerIntoTheListAreaWithItsMembers)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kAreaHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 0x00ABCDEF;
    record.balance = 1000;
    gamepeer::Body members;
    members.Byte(4).Byte(-9).Int(7).Int(0);
    AddMember(members, 0x00ABCDEF, "Mira", 1234, 250, 0, 3);
    AddMember(members, 7, "Ola", 20, 0, 0, 1);
    AddMember(members, 8, "Per", 30, 100, 1, 2);
    // The table's two other seats are empty: an empty seat is its id -1 alone.
    members.Int(-1).Int(-1);
    const std::string script = home / "areas.txt";
    std::ofstream(script) << "on -86 send -4 " << gamepeer::Hex(gamepeer::PlayerRecordBody(record)) << "\n"
                          << "on -70 send -1 03\n"
                          << "on -70 send 61 16\n"
                          << "on -70 send 8 " << gamepeer::Hex(members) << "\n"
                          << "on 15 send -1 09\n";
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const DrivenRun run = DrivePlayer(bundle, home, "areas", "", "-server 127.0.0.1:" + std::to_string(port) + " -seconds 60",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_NE(peer.WaitFor("connection 1 frame 15 (2 bytes): 04 F7", 30), std::string::npos) << peer.Output() << run.log;
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 1 frame -70 (4 bytes): 00 AB CD EF", "connection 1 frame 6 (0 bytes)",
                                        "connection 1 frame 15 (2 bytes): 04 F7"}));
    // Outside the hall the list area's title is area title 1 (the display mode is not 0): the
    // dice table's.
    EXPECT_TRUE(TextHoldsInOrder(run.log, {"Client state 3", "Area kind 22",
                                  "[areas] title Dice table, current area True",
                                  "[areas] joined: owner 7, seat 0 'Mira' of 5",
                                  "[areas] the list area is shown, mode 5, sending 15", "Client state 9",
                                  "[areas] state 9"}))
        << run.log;
    // The player's own seat carries the record's name; nothing failed on the way.
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
