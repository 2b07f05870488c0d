// Two players at one five-in-a-row table in the real player: two player processes (the game's
// behaviour GameTests.PlayerTableBehaviour, each with its own input script and a fixed step)
// against the game-server peer's table (mirel-gamepeer -table). The second player taps its ready
// key, the owner its start key; then they take turns, each move two taps on a cell (the first
// picks it, the second places the stone),
// until the owner's five in a row wins. The behaviour holds each touch until the state it needs
// has come (see PlayerTableBehaviour), so each touch lands in a known state.
#include "tests/Integration/PlayerTableDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using namespace player_process;

const char* const kTableHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerTableBehaviour";

// The behaviour's schedule: turn waits at 100 + 120 k, the touches 40 and 50 updates later.
constexpr int kTurnStart = 100, kTurnEvery = 120;
// The 960 x 640 screen at scale 2: cells of 40 px, the board view 800 x 580 at (80, 30). The
// view never scrolls across (the board is as wide as the view), and a move in the rows 2 and 4
// leaves it at the top (centring on them would scroll before the board's start); only the first
// move sees the start's view, 80 px down.
constexpr int kCell = 40, kViewLeft = 80, kViewTop = 30, kStartScroll = 80;
// The middle soft key.
constexpr int kKeyX = 480, kKeyY = 600;
// The owner's row and the other's: both outside the round-end box, which covers the middle.
constexpr int kOwnerRow = 2, kOtherRow = 4;

// Move k: two taps on the cell, the view scrolled down by scroll.
std::string Move(int k, int column, int row, int scroll)
{
    const int frame = kTurnStart + kTurnEvery * k + 40;
    const int x = kViewLeft + column * kCell + kCell / 2, y = kViewTop + row * kCell + kCell / 2 - scroll;
    return ScriptedTap(frame, x, y, 2) + ScriptedTap(frame + 10, x, y, 2);
}

// Pixels of the winning line's red (0xC22622), as it shows under the round-end box's dimming.
int RedPixels(const PNGReadBack& shot)
{
    int count = 0;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
        if (shot.rgba[i] >= 60 && shot.rgba[i] > 2 * shot.rgba[i + 1] && shot.rgba[i] > 2 * shot.rgba[i + 2])
            ++count;
    return count;
}
}
// The owner (101) plays (10, 2) .. (14, 2), the other (102) (10, 4) .. (13, 4): the owner's
// fifth stone wins. The peer relays each move with the mover and the next mover, and the win;
// both players show the round's end (command 50) with the winning line from (10, 10) along x,
// which the screenshots show and the one before the last move does not.
TEST(PlayerGameTableTest, TwoPlayersPlayFiveInARowThroughThePeerToAWin)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kTableHost));
    TempFolder owner, other, files;
    for (const TempFolder* home : {&owner, &other})
        std::ofstream(*home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const std::string table = files / "table.txt";
    std::ofstream(table) << "seats 2\narea 4 -9\nkind 1\nvalue 100\nstart 30\n"
                         << "player 101 Ann 1000 0\nplayer 102 Bob 1000 0\n"
                         << "relay 21 mover next\nrelay 22 mover keep 2 win\n";
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    // The owner: start at 60, then (10..14, 2). The other: ready at 30, then (10..13, 4).
    std::string ownerInput = ScriptedTap(60, kKeyX, kKeyY, 2);
    for (int k = 0; k < 5; ++k)
        ownerInput += Move(k, 10 + k, kOwnerRow, k == 0 ? kStartScroll : 0);
    std::string otherInput = ScriptedTap(30, kKeyX, kKeyY, 2);
    for (int k = 0; k < 4; ++k)
        otherInput += Move(k, 10 + k, kOtherRow, 0);
    const std::string options = "-seconds 120 -fixed-step 0.0166667";
    std::vector<TableSeatRun> seats = {
        {&owner, "owner", ownerInput, options, "MIREL_TEST_SCRIPT=" + (owner / "start.txt")},
        {&other, "other", otherInput, options, "MIREL_TEST_SCRIPT=" + (other / "start.txt")},
    };
    const std::vector<DrivenRun> runs = DriveTable(bundle, peer, seats);
    ASSERT_EQ(runs.size(), 2u);
    for (const DrivenRun& run : runs)
        EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    EXPECT_TRUE(TextHoldsInOrder(runs[0].log, {"[table] seated as 101 in seat 0: view 80 30 800 580 cell 40 screen 960 640",
                                               "[table] the other player is ready", "[table] turn 4 at update 580",
                                               "[table] round end at update 700: 'Ann", "' command 50 line 10 2 1 0"}))
        << peer.Output();
    EXPECT_TRUE(TextHoldsInOrder(runs[1].log, {"[table] seated as 102 in seat 1", "[table] turn 3 at update 460",
                                               "[table] round end at update 580: 'Ann", "' command 50 line 10 2 1 0"}))
        << peer.Output();
    for (const DrivenRun& run : runs)
        EXPECT_EQ(run.log.find("gave up waiting"), std::string::npos) << run.log;

    // The moves on the wire: each client's 21 with its cell, relayed with the mover and the next.
    std::vector<std::string> moves;
    for (int k = 0; k < 4; ++k)
    {
        moves.push_back("connection 1 frame 21 (4 bytes): 04 F7 " + gamepeer::Hex({static_cast<uint8_t>(10 + k), kOwnerRow}));
        moves.push_back("connection 2 frame 21 (4 bytes): 04 F7 " + gamepeer::Hex({static_cast<uint8_t>(10 + k), kOtherRow}));
    }
    moves.push_back("connection 1 frame 22 (8 bytes): 04 F7 0E 02 0A 02 01 00");
    moves.push_back("connection 2 sent 22 (8 bytes): 04 F7 00 00 00 65 0E 02");
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), moves));
    EXPECT_NE(peer.Output().find("connection 2 sent 21 (12 bytes): 04 F7 00 00 00 65 0A 02 00 00 00 66"), std::string::npos) << peer.Output();

    const std::string documents = "mirel/Documents/";
    for (const auto& [home, id] : {std::pair<const TempFolder*, int>{&owner, 101}, {&other, 102}})
    {
        SCOPED_TRACE(id);
        const PNGReadBack before = ReadPNGFile(*home / (documents + "table-" + std::to_string(id) + "-before.png"));
        const PNGReadBack won = ReadPNGFile(*home / (documents + "table-" + std::to_string(id) + "-won.png"));
        ASSERT_TRUE(before.ok && won.ok);
        EXPECT_EQ(RedPixels(before), 0);
        // The line runs four cells (160 px) under the five stones (32 px pictures in 40 px cells), so
        // it shows in the four 8 px gaps between them: most of each gap, at least a pixel wide.
        EXPECT_GE(RedPixels(won), 4 * 6);
    }
}
