// Whole games at make play's tables against the peer's own seat players, in the real player with
// the game's own first level and behaviour (no test behaviour): the login, the world map's place,
// its map's door and the table, as a person goes; then the game played by taps to its end. Turns
// are handed over as in PlayerTableTurns.h: the person's process is stopped while the peer's
// seat players play.
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerTableTurns.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerHall.h"
#include "tools/gamepeer/GamePeerPlay.h"
#include "tools/gamepeer/GamePeerSeatDuel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace player_process;

// The login and the way to the park's table (the world map's place 5): the place selected and
// entered; its map is wider than the screen and the view does not follow the player, so the map
// is dragged right until the door (bottom row, columns 3 and 4) shows, then the door is tapped.
std::string HallParkWalk()
{
    std::string lines = "20 text \"Mira\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n" +
                        ScriptedTap(60, 480, 300) + ScriptedTap(300, 480, 600) + ScriptedTap(450, 432, 420) + ScriptedTap(570, 496, 300);
    lines += "700 down 0 100 450\n";
    for (int step = 1; step <= 6; ++step)
        lines += std::to_string(700 + 2 * step) + " move 0 " + std::to_string(100 + 100 * step) + " 450\n";
    return lines + "740 up 0 700 450\n" + ScriptedTap(820, 192, 616);
}

// Runs the player until the peer's log holds one of the markers after from, then stops it: the
// marker's index and the position after it; -1 and npos when none came within seconds.
template <class Peer>
std::pair<int, size_t> TakeTurnUntilAny(Peer& peer, TurnPlayer& player, const std::vector<std::string>& markers, size_t from, int seconds = 60)
{
    player.Continue();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        const std::string log = peer.Output();
        for (size_t i = 0; i < markers.size(); ++i)
            if (const size_t at = log.find(markers[i], from); at != std::string::npos)
            {
                player.Stop();
                return {static_cast<int>(i), at + markers[i].size()};
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {-1, std::string::npos};
}

int HallPixelsNear(const PNGReadBack& shot, const WindowRect& rect, uint32_t colour, int tolerance)
{
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            count += ShotNear(ShotPixel(shot, x, y), colour, tolerance);
    return count;
}

// The duel on the 960 x 640 screen at scale 2: cells of 72 (full height 251 and more at scale 2),
// the board's top OriginY = (640 - 2 x (footer / 3) - 8 x 72) / 2 = 6 and its left at the right
// edge with the same margin, 960 - 8 x 72 - 6.
constexpr int kDuelCell = 72, kDuelOriginY = 6, kDuelOriginX = kScreenWidth - 8 * kDuelCell - kDuelOriginY;
// The pass key (and command 3 after the duel) left of the board: its middle at OriginX - (82 x 2)
// / 2 - 72 / 2 - 10, its top (full height - footer) + (footer - 37 x 2) / 2 with the footer of
// 80 (640 / 12 at scale 2's bounds) that gives OriginY 6; tapped 20 below its top.
constexpr int kDuelFooter = 80, kDuelPassX = kDuelOriginX - 82 - kDuelCell / 2 - 10, kDuelPassY = kScreenHeight - kDuelFooter + (kDuelFooter - 74) / 2 + 20;
// The right soft key, where the pass key stood before.
constexpr int kDuelRightX = 870, kDuelRightY = 600;

// A press on a cell dragged more than half a cell toward its neighbour (right or down) over a
// few frames, held until the swap has had its chance.
std::string DuelDragToward(int frame, int cell, int other)
{
    const int x = kDuelOriginX + (cell % 8) * kDuelCell + kDuelCell / 2, y = kDuelOriginY + (cell / 8) * kDuelCell + kDuelCell / 2;
    const int dx = other == cell + 1 ? 10 : 0, dy = other == cell + 8 ? 10 : 0;
    std::string lines = std::to_string(frame) + " down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int step = 1; step <= 5; ++step)
        lines += std::to_string(frame + 2 * step) + " move 0 " + std::to_string(x + dx * step) + " " + std::to_string(y + dy * step) + "\n";
    return lines + std::to_string(frame + 40) + " up 0 " + std::to_string(x + 5 * dx) + " " + std::to_string(y + 5 * dy) + "\n";
}
}

// The park's door leads to the gem duel, where the peer's seat player ("Tam") sits and gets
// ready; the person taps Start. The dealt board draws its gems (each cell's middle the colour
// of its kind's picture). On its first turn the person drags a gem onto its neighbour, making a
// line; the game reports the lines and passes by itself. On each later turn the person taps the
// pass key, which stands left of the board (a tap on the right soft key, where it stood before,
// would do nothing). The seat player swaps and reports its lines until a participant's hit
// points are gone; the peer sends the result (51). The person taps command 3, in the pass key's
// place, and the result list names the winner.
TEST(PlayerGameHallPlayTest, APersonPlaysTheGemDuelFromTheWorldMapToItsEnd)
{
    // The peer's first duel at the table (the scenario's fifth table, index 4) deals the board of
    // seed 4 x 7727 + 1.
    const gamepeer::DuelRound model(4 * 7727 + 1);
    const gamepeer::duel::Board board = model.Cells();
    const std::vector<std::pair<int, int>> swaps = gamepeer::duel::Swaps(board);
    ASSERT_FALSE(swaps.empty());
    const auto [first, second] = swaps.front();

    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario("-seat-delay 0");
    ASSERT_GT(port, 0) << peer.Output();

    constexpr int kStart = 940, kBoardShot = 1030, kSwap = 1040, kFirstPass = 1200, kTurn = 45, kTurns = 7, kShotAfter = 30;
    std::string input = HallParkWalk() + ScriptedTap(kStart, kSoftKeyX, kSoftKeyY, 2) + ScreenshotAt(kBoardShot) + DuelDragToward(kSwap, first, second);
    for (int k = 0; k < kTurns; ++k)
    {
        const int at = kFirstPass + k * kTurn;
        input += ScriptedTap(at - 20, kDuelRightX, kDuelRightY, 2) + ScriptedTap(at, kDuelPassX, kDuelPassY, 2) + ScreenshotAt(at + kShotAfter);
    }
    const int frames = kFirstPass + kTurns * kTurn + kShotAfter + 10;
    TurnPlayer person;
    ASSERT_TRUE(person.Start(bundle, home, "duel", FrameOrder(input), "-frames " + std::to_string(frames) + kTableOptions, port));

    const std::string area = "05 01 ", mira = gamepeer::Hex(gamepeer::Body().Int(gamepeer::kPlayPlayerId)),
                      tam = gamepeer::Hex(gamepeer::Body().Int(gamepeer::kHallSeatPlayerId));
    size_t at = TakeTurn(peer, person, "connection 1 sent 16 (5 bytes): " + tam + " 01", 0, 120);
    // The person's turns: each ends with its pass (49), or the duel ends (51) on the way; the
    // seat player's turn follows while the person is stopped, until the peer names the person
    // again or ends the duel.
    int passes = 0, endTurn = -1;
    while (at != std::string::npos && endTurn < 0 && passes <= kTurns)
    {
        const auto [mine, after] = TakeTurnUntilAny(peer, person, {"connection 1 frame 49 (2 bytes): 05 01\n", "connection 1 sent 51 ("}, at);
        at = after;
        if (mine != 0)
        {
            endTurn = passes;
            break;
        }
        ++passes;
        const auto [next, later] = TakeTurnUntilAny(peer, person, {"connection 1 sent 49 (6 bytes): " + area + mira, "connection 1 sent 51 ("}, at);
        (void)next;
        at = later;
        if (next == 1)
            endTurn = passes;
    }
    const DrivenRun run = person.Finish();
    ASSERT_NE(at, std::string::npos) << peer.Output() << run.log;
    ASSERT_GE(endTurn, 1) << peer.Output();
    ASSERT_LT(endTurn, kTurns) << "the duel did not end in " << kTurns << " turns";
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;

    const std::string log = peer.Output();
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    std::vector<uint8_t> dealt = {0x05, 0x01};
    EXPECT_TRUE(TextHoldsInOrder(log, {"connection 1 sent 61 (1 bytes): 15", "connection 1 sits in seat 0", "seat player -1 (duel) sits in seat 1",
                                       "connection 1 frame 20 (2 bytes): 05 01", "connection 1 sent 20 (",
                                       "connection 1 frame 21 (4 bytes): " + area + gamepeer::Hex({static_cast<uint8_t>(first), static_cast<uint8_t>(second)}),
                                       "connection 1 frame 64 (", "connection 1 frame 49 (2 bytes): 05 01", "seat player -1 frame 21 (",
                                       "seat player -1 frame 64 (", "connection 1 sent 51 (18 bytes): 05 01", "the game is over: seat"}))
        << log;

    // The deal is the model's board; nothing passes for the person after the end.
    const size_t deal = log.find("connection 1 sent 20 (95 bytes): 05 01 1E " + mira + " ");
    ASSERT_NE(deal, std::string::npos) << log;
    EXPECT_EQ(log.substr(deal + 54, 64 * 3 - 1), gamepeer::Hex(std::vector<uint8_t>(board.begin(), board.end())));
    EXPECT_EQ(log.find("connection 1 frame 49", log.find("connection 1 sent 51 (")), std::string::npos) << log;

    // The dealt board: every gem drawn in its cell, the middle of the cell its kind's colour.
    const PNGReadBack dealtShot = run.Shot(kBoardShot);
    ASSERT_TRUE(dealtShot.ok) << run.run.output;
    int drawn = 0;
    for (int cell = 0; cell < 64; ++cell)
    {
        // The top bar's two right-hand buttons stand over the first row's last three cells.
        if (cell >= 5 && cell <= 7)
            continue;
        const int x = kDuelOriginX + (cell % 8) * kDuelCell + kDuelCell / 2, y = kDuelOriginY + (cell / 8) * kDuelCell + kDuelCell / 2;
        const uint32_t colour = gamepeer::kHallGemColours[board[static_cast<size_t>(cell)]];
        const bool ok = HallPixelsNear(dealtShot, {x - 8, y - 8, 16, 16}, colour, 6) == 16 * 16;
        drawn += ok;
        EXPECT_TRUE(ok) << "cell " << cell << " kind " << int(board[static_cast<size_t>(cell)]) << std::hex << " shows " << ShotPixel(dealtShot, x, y);
    }
    EXPECT_EQ(drawn, 61);

    // After command 3 (tapped where the pass key stood) the result list is up over the lobby:
    // the lines of the loser and the winner, white on the list's panel above the bottom bar.
    const PNGReadBack end = run.Shot(kFirstPass + endTurn * kTurn + kShotAfter);
    ASSERT_TRUE(end.ok) << run.run.output;
    EXPECT_GT(HallPixelsNear(end, {24, kScreenHeight - 250, kScreenWidth - 48, 150}, 0xFFFFFF, 24), 1000);
    EXPECT_EQ(HallPixelsNear(end, {kDuelOriginX, kDuelOriginY + kDuelCell, 8 * kDuelCell, 4 * kDuelCell}, 0x4F4F4F, 0), 0) << "the board is gone";
}
