// Two players at a Xiangqi table in the real player, against the game-server peer's table
// (mirel-gamepeer -table, a process of its own): the first to log in owns the table and plays
// red, the second gets ready and plays black. Both run GameTests.PlayerXiangqiBehaviour (log in,
// ready and start, then handle the server's messages whenever the game waits for one, so that
// the input scripts' taps fall on known updates); the input scripts tap the moves of a short
// mate on the board's cells, black's on the turned board. The peer relays 21 with the mover and
// the next mover, 22 with the mover, to both. Both logs show the game over, red's by mate on its
// own board, black's by the server's final move; black's screenshot before the last move shows
// the turned board (the red king at the top, the black king at the bottom).
#include "tests/Integration/PlayerScreenshot.h"
#include "tests/Integration/PlayerTableDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kXiangqiHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerXiangqiBehaviour";

// The board on the 960 x 640 screen at scale 2: cells of 56 x 54, the view 640 - 20 - 30 high.
const int kXiangqiCellW = 56, kXiangqiCellH = 54;
const int kXiangqiOriginX = (960 - 9 * kXiangqiCellW) / 2, kXiangqiOriginY = (640 - 20 - 30 - 10 * kXiangqiCellH) / 2;

// A tap on a cell of the board as the player sees it: down and up a frame apart.
std::string XiangqiTap(int frame, int column, int row)
{
    const int x = kXiangqiOriginX + column * kXiangqiCellW + kXiangqiCellW / 2, y = kXiangqiOriginY + row * kXiangqiCellH + kXiangqiCellH / 2;
    return ScriptedTap(frame, x, y);
}

// A move: the piece's cell at frame, the target's six frames later.
std::string XiangqiMove(int frame, int c0, int r0, int c1, int r1) { return XiangqiTap(frame, c0, r0) + XiangqiTap(frame + 6, c1, r1); }

int XiangqiPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

uint32_t XiangqiPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool XiangqiNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}
}

TEST(PlayerGameXiangqiTest, TwoPlayersPlayAShortMateAndBlackSeesTheTurnedBoard)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kXiangqiHost));
    TempFolder peerHome, redHome, blackHome;
    const std::string table = peerHome / "table.txt";
    std::ofstream(table) << "seats 2\narea 4 -9\nkind 5\nstart 30\nplayer 101 Red 1000\nplayer 102 Black 1000\n"
                         << "relay 21 mover next\nrelay 22 mover keep 2 win\n";
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    // Red: the left cannon up two rows, one column right, then it captures the bishop over the
    // pawn: mate. Black (on the turned board, column 8 - c and row 9 - r of the board's): the
    // left rook one row down, the right advisor to the palace's centre.
    // Each side's taps come 40 updates after the other's: a glide takes at most 20.
    const std::string red = XiangqiMove(20, 1, 7, 1, 5) + XiangqiMove(100, 1, 5, 2, 5) + XiangqiMove(180, 2, 5, 2, 0);
    const std::string black = XiangqiMove(60, 8 - 0, 9 - 0, 8 - 0, 9 - 1) + XiangqiMove(140, 8 - 5, 9 - 0, 8 - 4, 9 - 1);
    const std::string options = "-frames 250 -fixed-step 0.0166667";
    for (const TempFolder* home : {&redHome, &blackHome})
        std::ofstream(*home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const std::vector<TableSeatRun> seats = {
        {&redHome, "red", red, options, "MIREL_TEST_SCRIPT=" + (redHome / "start.txt")},
        {&blackHome, "black", black, options, "MIREL_TEST_SCRIPT=" + (blackHome / "start.txt")},
    };
    const std::vector<DrivenRun> runs = DriveTable(bundle, peer, seats);
    ASSERT_EQ(runs.size(), 2u);
    const DrivenRun& redRun = runs[0];
    const DrivenRun& blackRun = runs[1];
    EXPECT_EQ(redRun.run.exitCode, 0) << redRun.run.output << redRun.log;
    EXPECT_EQ(blackRun.run.exitCode, 0) << blackRun.run.output << blackRun.log;

    // The last move captures: the history starts anew (move count 1).
    EXPECT_TRUE(TextHoldsInOrder(redRun.log, {"[xiangqi] red plays, flipped False, player 101, first mover 101", "[xiangqi] red sees move count 2",
                                              "[xiangqi] red sees move count 3", "[xiangqi] red sees move count 4", "[xiangqi] red sees move count 5",
                                              "Xiangqi game over: mate, move count 1", "[xiangqi] red sees move count 1",
                                              "[xiangqi] red at the end: state 3 turn -1 flipped False"}))
        << redRun.log << peer.Output();
    EXPECT_TRUE(TextHoldsInOrder(blackRun.log, {"[xiangqi] black plays, flipped True, player 102, first mover 101", "[xiangqi] black sees move count 2",
                                                "[xiangqi] black sees move count 5", "Xiangqi game over: the server's final move",
                                                "[xiangqi] black at the end: state 1 turn -1 flipped True"}))
        << blackRun.log << peer.Output();
    const std::string origin = " origin " + std::to_string(kXiangqiOriginX) + " " + std::to_string(kXiangqiOriginY) + " cell " + std::to_string(kXiangqiCellW) + " " +
                               std::to_string(kXiangqiCellH);
    EXPECT_NE(redRun.log.find(origin), std::string::npos) << "the taps' layout: " << origin << "\n" << redRun.log;
    // The moves on the wire: red's three (the last one the final 22), black's two.
    const auto square = [](int c, int r) { return gamepeer::Hex({static_cast<uint8_t>(c + 3 + (r + 3) * 16)}); };
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"frame 21 (4 bytes): 04 F7 " + square(1, 7) + " " + square(1, 5),
                                                 "frame 21 (4 bytes): 04 F7 " + square(0, 0) + " " + square(0, 1),
                                                 "frame 21 (4 bytes): 04 F7 " + square(1, 5) + " " + square(2, 5),
                                                 "frame 21 (4 bytes): 04 F7 " + square(5, 0) + " " + square(4, 1),
                                                 "frame 22 (8 bytes): 04 F7 " + square(2, 5) + " " + square(2, 0) + " 06 0A 01 00"}))
        << peer.Output();

    // Black's screenshot while it waits for the mating move: the red king (piece frame 0) on the
    // top row's middle cell, the black king (frame 7) on the bottom row's, red's cannon (frame 5)
    // at the board's (2, 5), on the turned board (6, 4); black's advisor (frame 8) at the
    // board's (4, 1), turned (4, 8). Sampled off each frame's marker pixel.
    const PNGReadBack shot = ReadPNGFile(blackHome / "mirel/Documents/xiangqi-black-5.png");
    ASSERT_TRUE(shot.ok) << blackRun.log;
    const int pieces = XiangqiPicture("Xiangqi/Pieces");
    ASSERT_GE(pieces, 0);
    const struct
    {
        const char* name;
        int frame, column, row;
    } cells[] = {{"red king at the top", 0, 4, 0}, {"black king at the bottom", 7, 4, 9}, {"red's cannon", 5, 6, 4}, {"black's advisor", 8, 4, 8}};
    for (const auto& c : cells)
    {
        SCOPED_TRACE(c.name);
        const int x = kXiangqiOriginX + c.column * kXiangqiCellW + kXiangqiCellW / 2 + 1 + 5, y = kXiangqiOriginY + c.row * kXiangqiCellH + kXiangqiCellH / 2 + 1 + 7 + 5;
        EXPECT_TRUE(XiangqiNear(XiangqiPixel(shot, x, y), DataBuilder::GamePictureColour(pieces, c.frame, 1)))
            << std::hex << XiangqiPixel(shot, x, y) << " for " << DataBuilder::GamePictureColour(pieces, c.frame, 1) << " at " << std::dec << x << " " << y;
    }
}
