// Two players fight the gem duel in the real player: two player processes (the game's behaviour
// GameTests.PlayerDuelBehaviour, each with its own input script and a fixed step) against the
// game-server peer's table (mirel-gamepeer -table), whose file plays the server's part: the start
// (20) with the board and both seats' values, the swaps (21) relayed with the mover, each
// mover's reported line (64) answered with the server's result (the new gems' kinds, the bars),
// each pass (49) relayed with the next mover, and after the second the end (51). Each player
// swaps two gems by dragging one half a cell and more to the right; the behaviour holds each
// touch until the state it needs has come (see PlayerDuelBehaviour).
#include "tests/Integration/PlayerTableDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace duel_player
{
using namespace player_process;

const char* const kDuelHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerDuelBehaviour";

// The behaviour's schedule: the owner's turn wait at 200, the other's at 400, the end at 600.
constexpr int kDuelOwnerTurn = 200, kDuelOtherTurn = 400, kDuelEnd = 600;
// The board at scale 2 on the 960 x 640 screen: cells of 72 px from (kDuelBoardX, kDuelBoardY) on screen.
constexpr int kDuelCell = 72, kDuelBoardX = 378, kDuelBoardY = 6;
// Command 3 after the duel, in the pass key's place left of the board: the key's middle at
// 378 - (82 x 2) / 2 - 72 / 2 - 10, its top (640 - 80) + (80 - 37 x 2) / 2 with the footer of 80;
// tapped 20 below its top.
constexpr int kDuelRightX = kDuelBoardX - 82 - kDuelCell / 2 - 10, kDuelRightY = 640 - 80 + (80 - 74) / 2 + 20;
constexpr int kDuelMiddleX = 480, kDuelMiddleY = 600;

// A press on the cell, moved 50 px (more than half a cell) right over a few frames, held until
// the swap has had its chance (the area ignores drags within the turn's first second).
std::string DuelDrag(int frame, int cell)
{
    const int x = kDuelBoardX + (cell % 8) * kDuelCell + kDuelCell / 2, y = kDuelBoardY + (cell / 8) * kDuelCell + kDuelCell / 2;
    std::string lines = std::to_string(frame) + " down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int step = 1; step <= 5; ++step)
        lines += std::to_string(frame + 2 * step) + " move 0 " + std::to_string(x + 10 * step) + " " + std::to_string(y) + "\n";
    lines += std::to_string(frame + 90) + " up 0 " + std::to_string(x + 50) + " " + std::to_string(y) + "\n";
    return lines;
}

// The pixels of the board's checkerboard (0x4F4F4F and 0x292929) in the board's square.
int DuelBoardPixels(const PNGReadBack& shot)
{
    int count = 0;
    for (int y = kDuelBoardY; y < kDuelBoardY + 8 * kDuelCell && y < shot.height; ++y)
        for (int x = kDuelBoardX; x < kDuelBoardX + 8 * kDuelCell && x < shot.width; ++x)
        {
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            if ((p[0] == 0x4F && p[1] == 0x4F && p[2] == 0x4F) || (p[0] == 0x29 && p[1] == 0x29 && p[2] == 0x29))
                ++count;
        }
    return count;
}
}

// The dealt board has one swap, (7, 4) with (7, 5), making (7, 2) .. (7, 4) of kind 5; the three
// new gems come as 0, 0, 1, which leaves the other player one swap, (0, 0) with (0, 1). Each
// mover's client reports its line (64, the cells row-major), the server's result takes 23 of the
// other's 1000 HP and gives the mover mana; the second pass ends the duel: 101 wins 50.
TEST(PlayerGameDuelTest, TwoPlayersFightAScriptedDuelToItsEnd)
{
    using namespace duel_player;
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kDuelHost));
    TempFolder owner, other, files;
    for (const TempFolder* home : {&owner, &other})
        std::ofstream(*home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    // 20: 100 s a turn, the owner first, the board row by row, each seat's power, HP (and its
    // maximum), mana and mana maximum.
    const std::string board = "00010203040500010203040500010203040500010203040500010203040500010203040500010203040500010203040500010203040500010203050500050203";
    const std::string start = "64 00000065 " + board + " 00000065 0000 03E8 0000 0064 00000066 0000 03E8 0000 0064";
    const std::string table = files / "table.txt";
    std::ofstream(table) << "seats 2\narea 4 -9\nkind 21\nvalue 100\n"
                         << "player 101 Ann 1000 0\nplayer 102 Bob 1000 0\n"
                         << "deal 0 " << start << "\ndeal 1 " << start << "\n"
                         << "relay 21 mover\nrelay 49 keep 0 next\n"
                         // The result of each reported line: the cells with the new gems' cells
                         // and kinds, combo 1, no texts, then each seat's hit mark, power, HP, mana
                         // and critical flag.
                         << "reply 64 at 1 all : 03 3A 02 00 3B 03 00 3C 04 01 01 00 00000065 00 0000 03E8 000A 00 00000066 01 0000 03D1 0000 00\n"
                         << "reply 64 at 2 all : 03 01 01 00 02 02 00 03 03 01 01 00 00000065 01 0000 03BA 000A 00 00000066 00 0000 03D1 000A 00\n"
                         << "reply 49 at 2 as 51 all win : 00000065 00000032 00000066 FFFFFFCE\n";
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    const std::string ownerInput = ScriptedTap(60, kDuelMiddleX, kDuelMiddleY, 2) + DuelDrag(kDuelOwnerTurn + 10, 7 * 8 + 4) + ScriptedTap(kDuelEnd + 20, kDuelRightX, kDuelRightY, 2);
    const std::string otherInput = ScriptedTap(30, kDuelMiddleX, kDuelMiddleY, 2) + DuelDrag(kDuelOtherTurn + 10, 0) + ScriptedTap(kDuelEnd + 20, kDuelRightX, kDuelRightY, 2);
    // The behaviour quits at its update 660; the frame limit only stops a run that never quits
    // (a limit in seconds would cut a run short on a loaded machine).
    const std::string options = "-frames 1400 -fixed-step 0.0166667";
    std::vector<TableSeatRun> seats = {
        {&owner, "owner", ownerInput, options, "MIREL_TEST_SCRIPT=" + (owner / "start.txt")},
        {&other, "other", otherInput, options, "MIREL_TEST_SCRIPT=" + (other / "start.txt")},
    };
    const std::vector<DrivenRun> runs = DriveTable(bundle, peer, seats);
    ASSERT_EQ(runs.size(), 2u);
    for (const DrivenRun& run : runs)
        EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    for (const DrivenRun& run : runs)
        EXPECT_EQ(run.log.find("gave up waiting"), std::string::npos) << run.log;

    // Each player saw the dealt values, then the first result's bars (the other 23 HP down, the
    // owner 10 mana up), the result list with the win and the loss, and command 3 back in the lobby.
    const std::string results = "[observed] ListPopup.SetItems [' and gives up ', 'Ann: wins and gains 50 coins', ' and gives up ', "
                                "'Bob: loses and gives up -50 coins']";
    const std::string over = "[duel] over at update 600: winner 101 hp 954/1000 mana 10/100, hp 977/1000 mana 10/100";
    EXPECT_TRUE(TextHoldsInOrder(runs[0].log, {"[duel] seated as 101 in seat 0", "[duel] the other player is ready",
                                               "[duel] turn at update 200: board 378 6 cell 72 hp 1000/1000 mana 0/100, hp 1000/1000 mana 0/100",
                                               results, over, "[observed] ListPopup.Show", "[duel] after command 3: playing False"}))
        << runs[0].log << peer.Output();
    EXPECT_TRUE(TextHoldsInOrder(runs[1].log, {"[duel] seated as 102 in seat 1",
                                               "[duel] turn at update 400: board 378 6 cell 72 hp 1000/1000 mana 10/100, hp 977/1000 mana 0/100",
                                               results, over, "[observed] ListPopup.Show", "[duel] after command 3: playing False"}))
        << runs[1].log << peer.Output();

    // The requests byte for byte: each swap (21: selection, then the cell swapped with), the
    // line it made (64: its cells row-major, no count), the pass (49); the server's end to both.
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 1 frame 21 (4 bytes): 04 F7 3C 3D", "connection 2 sent 21 (8 bytes): 04 F7 00 00 00 65 3C 3D",
                                                 "connection 1 frame 64 (5 bytes): 04 F7 3A 3B 3C", "connection 1 frame 49 (2 bytes): 04 F7",
                                                 "connection 2 sent 49 (6 bytes): 04 F7 00 00 00 66", "connection 2 frame 21 (4 bytes): 04 F7 00 01",
                                                 "connection 2 frame 64 (5 bytes): 04 F7 01 02 03", "connection 2 frame 49 (2 bytes): 04 F7",
                                                 "connection 1 sent 51 (18 bytes): 04 F7 00 00 00 65 00 00 00 32 00 00 00 66 FF FF FF CE"}))
        << peer.Output();
    for (int connection : {1, 2})
    {
        const std::string prefix = "connection " + std::to_string(connection) + " frame ";
        for (const char* command : {"21 ", "64 ", "49 "})
        {
            size_t count = 0;
            for (size_t at = peer.Output().find(prefix + command); at != std::string::npos; at = peer.Output().find(prefix + command, at + 1))
                ++count;
            EXPECT_EQ(count, 1u) << prefix << command;
        }
    }

    // The board at each player's turn: its checkerboard fills the board's square but for the
    // cursor's frame (the gems' pictures are not served here).
    for (const auto& [home, id] : {std::pair<const TempFolder*, int>{&owner, 101}, {&other, 102}})
    {
        SCOPED_TRACE(id);
        const PNGReadBack shot = ReadPNGFile(*home / ("mirel/Documents/duel-" + std::to_string(id) + "-board.png"));
        ASSERT_TRUE(shot.ok);
        EXPECT_GE(DuelBoardPixels(shot), 9 * (8 * kDuelCell) * (8 * kDuelCell) / 10);
    }
}
