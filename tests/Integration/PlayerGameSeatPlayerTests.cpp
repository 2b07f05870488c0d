// One person against the game-server peer's own seat players, in the real player.
//
// At a Xiangqi table (mirel-gamepeer -table with a seat player): the player logs in and sits in
// seat 0 (red, running GameTests.PlayerXiangqiBehaviour, which starts once the other seat is
// ready and handles the server's messages whenever the game waits for one, so that the input
// script's taps fall on known updates); the peer's seat player takes seat 1, gets ready and
// answers red's first move with a legal black move after its delay. The behaviour is there for
// what the start of a table game needs today and no tap reaches yet (the table's start).
//
// On the peer's own scenario (as `make play` runs it, no behaviour): the login, a place of the
// world map (the garden, its first selected place, or the hall), its map's door, the games room
// and the table of that place (five-in-a-row, Xiangqi) with the seat player in the other seat,
// ready.
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerTableDriver.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerHall.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kSeatXiangqiHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerXiangqiBehaviour";

// The Xiangqi board on the 960 x 640 screen at scale 2: cells of 56 x 54, the view 640 - 20 - 30
// high.
const int kSeatCellW = 56, kSeatCellH = 54;
const int kSeatOriginX = (960 - 9 * kSeatCellW) / 2, kSeatOriginY = (640 - 20 - 30 - 10 * kSeatCellH) / 2;

std::string SeatTap(int frame, int x, int y)
{
    return std::to_string(frame) + " down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n" + std::to_string(frame + 1) + " up 0 " +
           std::to_string(x) + " " + std::to_string(y) + "\n";
}

std::string SeatCell(int frame, int column, int row)
{
    return SeatTap(frame, kSeatOriginX + column * kSeatCellW + kSeatCellW / 2, kSeatOriginY + row * kSeatCellH + kSeatCellH / 2);
}

std::string SeatSquare(int column, int row)
{
    return gamepeer::Hex({static_cast<uint8_t>(column + 3 + (row + 3) * 16)});
}
}

TEST(PlayerGameSeatPlayerTest, RedsFirstMoveIsAnsweredByThePeersSeatPlayer)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kSeatXiangqiHost));
    TempFolder peerHome, redHome;
    const std::string table = peerHome / "table.txt";
    std::ofstream(table) << "seats 2\narea 4 -9\nkind 5\nstart 30\nplayer 101 Red 1000\nplayer 102 Black 1000\n"
                         << "relay 21 mover next\nrelay 22 mover keep 2 win\nseat-players xiangqi\nseat-delay 300\n";
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    // Red's cannon two rows up.
    const std::string red = SeatCell(20, 1, 7) + SeatCell(26, 1, 5);
    std::ofstream(redHome / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const std::vector<TableSeatRun> seats = {{&redHome, "red", red, "-frames 120 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (redHome / "start.txt")}};
    const std::vector<DrivenRun> runs = DriveTable(bundle, peer, seats);
    ASSERT_EQ(runs.size(), 1u);
    const DrivenRun& run = runs[0];
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    // The seat player sat and got ready, red started and moved; black's answer came back with
    // black as the mover and red as the next, and red's board took it: red's turn again (state
    // 1; the move count 3, or 1 after a capture).
    const std::string output = peer.Output();
    EXPECT_TRUE(TextHoldsInOrder(output, {"seat player -1 (xiangqi) sits in seat 1", "seat player -1 frame 16 (3 bytes): 04 F7 01",
                                          "connection 1 frame 20 (2 bytes): 04 F7",
                                          "connection 1 frame 21 (4 bytes): 04 F7 " + SeatSquare(1, 7) + " " + SeatSquare(1, 5),
                                          "seat player -1 frame 21 (4 bytes): 04 F7 ",
                                          "connection 1 sent 21 (12 bytes): 04 F7 " + gamepeer::Hex(gamepeer::Body().Int(102))}))
        << output;
    EXPECT_TRUE(TextHoldsInOrder(run.log, {"[xiangqi] red plays, flipped False, player 101, first mover 101", "[xiangqi] red sees move count 2",
                                           ", state 1, key"}))
        << run.log << output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}

namespace
{
// A way through the own scenario: the world map's taps onto the place (the garden is selected
// already; the hall is selected by a first tap and entered by a second at its glided place), the
// door's tap in the place map's bottom row (its left, where the camera shows it), the last
// frame, and the table: its area bytes, kind, number and the seat player's game.
struct SeatWay
{
    std::string placeTaps;
    int place;
    std::string doorTap;
    int frames;
    const char* area;
    const char* kind;
    int table;
    const char* game;
};

void WalkToTheTable(const SeatWay& way)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();
    // The login (name, password, the first server, the look confirmed), the place, the door.
    std::string script = "20 text \"Mira\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n";
    script += SeatTap(60, 480, 300) + SeatTap(300, 480, 600) + way.placeTaps + way.doorTap;
    script += std::to_string(way.frames - 10) + " screenshot\n";
    const DrivenRun run = DrivePlayer(bundle, home, "seat", script,
                                      "-frames " + std::to_string(way.frames) + " -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;

    const std::string output = peer.Output();
    const std::string mira = gamepeer::Hex(gamepeer::Body().Int(gamepeer::kPlayPlayerId));
    const std::string tam = gamepeer::Hex(gamepeer::Body().Int(gamepeer::kHallSeatPlayerId));
    const std::string table = std::to_string(way.table);
    // The place's map, its door (map 0, answered with the games room, map 21), the room's
    // request, the areas' state, the table's kind, the seat and the member list with both
    // players, the seat player ready.
    EXPECT_TRUE(TextHoldsInOrder(output, {"connection 1 frame 50 (6 bytes): 0" + std::to_string(way.place), "connection 1 frame 50 (6 bytes): 00",
                                          "connection 1 sent 50 (56 bytes): 15", "connection 1 frame -67", "connection 1 sent -1 (1 bytes): 03",
                                          "connection 1 frame 61", std::string("connection 1 sent 61 (1 bytes): ") + way.kind,
                                          "connection 1 frame 6 (0 bytes)", "connection 1 sits in seat 0 of table " + table,
                                          std::string("seat player -1 (") + way.game + ") sits in seat 1 of table " + table,
                                          std::string("connection 1 sent 8 (53 bytes): ") + way.area + " " + mira,
                                          std::string("seat player -1 frame 16 (3 bytes): ") + way.area + " 01",
                                          "connection 1 sent 16 (5 bytes): " + tam + " 01"}))
        << output;
    EXPECT_TRUE(run.Shot(way.frames - 10).ok) << run.run.output;
}
}

TEST(PlayerGameSeatPlayerTest, TheOwnScenarioSeatsThePersonAtTheGardensFiveInARowTable)
{
    WalkToTheTable({SeatTap(450, 720, 256), 3, SeatTap(530, 96, 612), 890, "01 01", "01", 0, "five"});
}

TEST(PlayerGameSeatPlayerTest, TheOwnScenarioSeatsThePersonAtTheHallsXiangqiTable)
{
    WalkToTheTable({SeatTap(450, 144, 420) + SeatTap(570, 272, 256), 4, SeatTap(680, 24, 612), 1000, "02 01", "05", 1, "xiangqi"});
}
