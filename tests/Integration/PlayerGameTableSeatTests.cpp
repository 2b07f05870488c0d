// One person at a table of `make play`'s scenario against the peer's own seat player, in the real
// player with the game's own first level and behaviour (no test behaviour): the login, the world
// map's place, its door, the games room and the table; the seat player sits and gets ready, the
// person starts with the soft key and plays by taps on the board until the game's result. The
// person's moves are planned before the run against a model of the seat player (the peer's own
// player code with the seed the peer gives it), so that every tap falls on a cell the layout
// numbers place and the peer's log shows the seat player answering as modelled. Turns are handed
// over as in PlayerTableTurns.h: the person's process is stopped from its move until the peer has
// logged the seat player's answer.
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerTableTurns.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerHall.h"
#include "tools/gamepeer/GamePeerPlay.h"
#include "tools/gamepeer/GamePeerSeatFive.h"
#include "tools/gamepeer/GamePeerSeatXiangqi.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// ---- The person's plan against the seat player -----------------------------------------------

struct SeatFiveCell
{
    int x = -1, y = -1;
};

// The five-in-a-row table of the scenario: room 1, table 1; the person (the owner) moves first.
constexpr int8_t kSeatFiveRoom = 1, kSeatFiveTable = 1;

gamepeer::Frame SeatFiveMoveFrame(int32_t mover, SeatFiveCell cell, int32_t next)
{
    gamepeer::Body body;
    body.Byte(kSeatFiveRoom).Byte(kSeatFiveTable).Int(mover).Byte(static_cast<int8_t>(cell.x)).Byte(static_cast<int8_t>(cell.y)).Int(next);
    return {21, body.Take()};
}

// The game after the person's moves, as the table plays it: each move relayed to the seat player
// (mover, cell, next), its answer relayed back the same way; the answers, the board, and who won.
struct SeatFiveReplay
{
    std::vector<SeatFiveCell> answers;
    gamepeer::FiveBoard board;
    bool personWon = false, seatWon = false;
};

SeatFiveReplay SeatFiveReplayGame(const std::vector<SeatFiveCell>& moves, uint32_t seed)
{
    const int32_t person = gamepeer::kPlayPlayerId, seat = gamepeer::kHallSeatPlayerId;
    gamepeer::FiveSeatPlayer player(kSeatFiveRoom, kSeatFiveTable, seat, seed);
    gamepeer::Body start;
    start.Byte(kSeatFiveRoom).Byte(kSeatFiveTable).Byte(30).Int(person);
    player.Receive({20, start.Take()});
    player.TakeRequests();
    SeatFiveReplay replay;
    for (const SeatFiveCell& move : moves)
    {
        replay.board.Put(move.x, move.y, person);
        if (replay.board.CheckFive(move.x, move.y))
        {
            replay.personWon = true;
            return replay;
        }
        player.Receive(SeatFiveMoveFrame(person, move, seat));
        const std::vector<gamepeer::Frame> requests = player.TakeRequests();
        if (requests.empty() || requests.back().body.size() < 4)
            return replay;
        const SeatFiveCell answer {requests.back().body[2], requests.back().body[3]};
        replay.answers.push_back(answer);
        replay.board.Put(answer.x, answer.y, seat);
        if (requests.back().command == 22)
        {
            replay.seatWon = true;
            return replay;
        }
        player.Receive(SeatFiveMoveFrame(seat, answer, person));
        player.TakeRequests();
    }
    return replay;
}

bool SeatFiveNearStone(const gamepeer::FiveBoard& board, int x, int y, int distance)
{
    for (int dx = -distance; dx <= distance; ++dx)
        for (int dy = -distance; dy <= distance; ++dy)
            if (board.At(x + dx, y + dy) != -1)
                return true;
    return false;
}

// The empty cells next to a stone where a stone of owner wins.
std::vector<SeatFiveCell> SeatFiveWinningCells(const gamepeer::FiveBoard& board, int32_t owner)
{
    std::vector<SeatFiveCell> cells;
    for (int x = 0; x < gamepeer::kFiveSize; ++x)
        for (int y = 0; y < gamepeer::kFiveSize; ++y)
        {
            if (board.At(x, y) != -1 || !SeatFiveNearStone(board, x, y, 1))
                continue;
            gamepeer::FiveBoard trial = board;
            trial.Put(x, y, owner);
            if (trial.CheckFive(x, y))
                cells.push_back({x, y});
        }
    return cells;
}

// The person keeps to rows 1 to 6 and columns 1 to 18: with the stones there the view stays at the
// board's top, clear of the corner buttons and of the command buttons along the bottom.
bool SeatFivePersonCell(const gamepeer::FiveBoard& board, int x, int y)
{
    return x >= 1 && x <= 18 && y >= 1 && y <= 6 && board.At(x, y) == -1 && SeatFiveNearStone(board, x, y, 2);
}

// A run of the person's moves that each leave a winning cell (the seat player must answer there,
// unless it wins itself) and end in the person's win; appended to moves when found.
bool SeatFiveForcedWin(std::vector<SeatFiveCell>& moves, uint32_t seed, int depth)
{
    const SeatFiveReplay replay = SeatFiveReplayGame(moves, seed);
    if (replay.personWon)
        return true;
    if (replay.seatWon || depth == 0 || !SeatFiveWinningCells(replay.board, gamepeer::kHallSeatPlayerId).empty())
        return false;
    const std::vector<SeatFiveCell> wins = SeatFiveWinningCells(replay.board, gamepeer::kPlayPlayerId);
    if (!wins.empty())
    {
        moves.push_back(wins[0]);
        return true;
    }
    for (int x = 0; x < gamepeer::kFiveSize; ++x)
        for (int y = 0; y < gamepeer::kFiveSize; ++y)
        {
            if (!SeatFivePersonCell(replay.board, x, y))
                continue;
            gamepeer::FiveBoard trial = replay.board;
            trial.Put(x, y, gamepeer::kPlayPlayerId);
            if (SeatFiveWinningCells(trial, gamepeer::kPlayPlayerId).empty())
                continue;
            moves.push_back({x, y});
            if (SeatFiveForcedWin(moves, seed, depth - 1))
                return true;
            moves.pop_back();
        }
    return false;
}

// The person's moves to the game's end: a win when there is one, else the block of the seat
// player's winning cell, else a run of forcing moves to a win, else the move whose answer leaves
// the person most cells that would make two winning cells at once.
std::vector<SeatFiveCell> SeatFivePlan(uint32_t seed, SeatFiveCell first, int limit)
{
    const int32_t person = gamepeer::kPlayPlayerId, seat = gamepeer::kHallSeatPlayerId;
    std::vector<SeatFiveCell> moves = {first};
    while (static_cast<int>(moves.size()) < limit)
    {
        const SeatFiveReplay replay = SeatFiveReplayGame(moves, seed);
        if (replay.personWon || replay.seatWon)
            break;
        const std::vector<SeatFiveCell> wins = SeatFiveWinningCells(replay.board, person), threats = SeatFiveWinningCells(replay.board, seat);
        if (!wins.empty() || !threats.empty())
        {
            moves.push_back(!wins.empty() ? wins[0] : threats[0]);
            continue;
        }
        std::vector<SeatFiveCell> forced = moves;
        if (SeatFiveForcedWin(forced, seed, 3))
        {
            moves.push_back(forced[moves.size()]);
            continue;
        }
        int best = -1000000;
        SeatFiveCell chosen;
        for (int x = 0; x < gamepeer::kFiveSize; ++x)
            for (int y = 0; y < gamepeer::kFiveSize; ++y)
            {
                if (!SeatFivePersonCell(replay.board, x, y))
                    continue;
                std::vector<SeatFiveCell> trial = moves;
                trial.push_back({x, y});
                const SeatFiveReplay after = SeatFiveReplayGame(trial, seed);
                if (after.seatWon)
                    continue;
                int score = 0;
                if (!SeatFiveWinningCells(after.board, seat).empty())
                    score = -1000;
                else
                {
                    score = 1000 * static_cast<int>(SeatFiveWinningCells(after.board, person).size());
                    for (int nx = 0; nx < gamepeer::kFiveSize; ++nx)
                        for (int ny = 0; ny < gamepeer::kFiveSize; ++ny)
                        {
                            if (after.board.At(nx, ny) != -1 || !SeatFiveNearStone(after.board, nx, ny, 1))
                                continue;
                            gamepeer::FiveBoard next = after.board;
                            next.Put(nx, ny, person);
                            const size_t made = SeatFiveWinningCells(next, person).size();
                            score += made >= 2 ? 300 : made == 1 ? 100 : 0;
                        }
                }
                if (score > best)
                {
                    best = score;
                    chosen = {x, y};
                }
            }
        if (chosen.x < 0)
            break;
        moves.push_back(chosen);
    }
    return moves;
}

// ---- The board on the screen ------------------------------------------------------------------

// Five-in-a-row on the 960 x 640 screen at scale 2: cells of 10 x 2 + 20 = 40 px, the view 800 x
// 580 at (80, 30), its scroll 0 across (the view shows the whole width) and at most 20 x 40 - 580
// down. The start aims the view at 10 x 40 - 640 / 2 = 80 px down; each move centres it on the
// move's cell.
constexpr int kSeatFiveCell = 40, kSeatFiveViewLeft = 80, kSeatFiveViewTop = 30, kSeatFiveViewHeight = 580, kSeatFiveScrollMax = 20 * kSeatFiveCell - kSeatFiveViewHeight;
constexpr int kSeatFiveStartScroll = 10 * kSeatFiveCell - kScreenHeight / 2;
constexpr uint32_t kSeatFiveBoardFill = 0xEBEBEB;

int SeatFiveScrollAfter(SeatFiveCell move) { return std::clamp(move.y * kSeatFiveCell + kSeatFiveCell / 2 - kSeatFiveViewHeight / 2, 0, kSeatFiveScrollMax); }

int SeatFiveCellX(SeatFiveCell cell) { return kSeatFiveViewLeft + cell.x * kSeatFiveCell + kSeatFiveCell / 2; }
int SeatFiveCellY(SeatFiveCell cell, int scroll) { return kSeatFiveViewTop + cell.y * kSeatFiveCell + kSeatFiveCell / 2 - scroll; }

// The stone on a cell as the screen shows it: sampled beside the stone's centre (the picture's
// own centre pixel keeps its frame colour), dark for the person's stones, light for the other's.
::testing::AssertionResult SeatFiveStoneAt(const PNGReadBack& shot, SeatFiveCell cell, int scroll, bool dark)
{
    const uint32_t c = ShotPixel(shot, SeatFiveCellX(cell) + 1 + 6, SeatFiveCellY(cell, scroll) + 1 + 6);
    const int light = static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
    if (dark ? light < 60 : light > 0xF0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cell " << cell.x << ", " << cell.y << " shows " << std::hex << c;
}

// The winning line's red (0xC22622), also under the round end's dimming.
int SeatFiveLinePixels(const PNGReadBack& shot)
{
    int count = 0;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
        if (shot.rgba[i] >= 60 && shot.rgba[i] > 2 * shot.rgba[i + 1] && shot.rgba[i] > 2 * shot.rgba[i + 2])
            ++count;
    return count;
}

// The way to the garden's table as a person goes: the login form (the name, the password, the
// first server), the look confirmed, the garden (the world map's selected place) entered, its
// map's door in the bottom row. The peer seats the person at the five-in-a-row table behind it.
std::string SeatFiveWalk()
{
    return "20 text \"Mira\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n" +
           ScriptedTap(60, 480, 300) + ScriptedTap(140, 480, 600) + ScriptedTap(290, 720, 256) + ScriptedTap(370, 96, 612);
}
}

// The person walks to the garden's table, where the peer's seat player ("Tam") sits and gets
// ready; the person taps Start and plays, two taps a stone (the first selects the cell, the
// second places it), each answered by the seat player, to the end of the game. The lobby shows
// the table's lines and no board; the board before the last move shows every stone so far, the
// person's dark and the seat player's light; the result shows the winning line.
TEST(PlayerGameTableSeatTest, APersonPlaysFiveInARowAgainstTheSeatPlayerFromTheWorldMap)
{
    const uint32_t seed = gamepeer::SeatPlayerSeed(1, 1);
    const std::vector<SeatFiveCell> plan = SeatFivePlan(seed, {10, 5}, 30);
    const SeatFiveReplay game = SeatFiveReplayGame(plan, seed);
    ASSERT_TRUE(game.personWon || game.seatWon) << "the plan reaches no end in " << plan.size() << " moves";

    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario("-seat-delay 0");
    ASSERT_GT(port, 0) << peer.Output();

    // The frames: the lobby's screenshot, the start, then a stone every kTurn frames (the seat
    // player's answer arrives while the person's process is stopped, and the view glides to it
    // well within the turn).
    constexpr int kLobbyShot = 510, kStart = 520, kFirstMove = 580, kTurn = 40;
    const int last = static_cast<int>(plan.size()) - 1, lastMove = kFirstMove + last * kTurn;
    const int beforeShot = lastMove - 4, endShot = lastMove + (game.seatWon ? kTurn : 0) + 40;
    std::string input = SeatFiveWalk() + ScreenshotAt(kLobbyShot) + ScriptedTap(kStart, kSoftKeyX, kSoftKeyY, 2);
    int scroll = kSeatFiveStartScroll;
    std::vector<int> scrolls;
    for (int k = 0; k <= last; ++k)
    {
        if (k > 0)
            scroll = SeatFiveScrollAfter(game.answers[static_cast<size_t>(k - 1)]);
        scrolls.push_back(scroll);
        const int x = SeatFiveCellX(plan[static_cast<size_t>(k)]), y = SeatFiveCellY(plan[static_cast<size_t>(k)], scroll);
        input += ScriptedTap(kFirstMove + k * kTurn, x, y, 2) + ScriptedTap(kFirstMove + k * kTurn + 6, x, y, 2);
    }
    input += ScreenshotAt(beforeShot) + ScreenshotAt(endShot);

    TurnPlayer person;
    ASSERT_TRUE(person.Start(bundle, home, "five", FrameOrder(input), "-frames " + std::to_string(endShot + 10) + kTableOptions, port));
    const std::string mira = gamepeer::Hex(gamepeer::Body().Int(gamepeer::kPlayPlayerId)), tam = gamepeer::Hex(gamepeer::Body().Int(gamepeer::kHallSeatPlayerId));
    size_t at = TakeTurn(peer, person, "connection 1 sent 16 (5 bytes): " + tam + " 01", 0, 120);
    for (int k = 0; k <= last && at != std::string::npos; ++k)
    {
        const bool winning = k == last && game.personWon;
        at = TakeTurn(peer, person, winning ? "connection 1 frame 22 (" : "connection 1 frame 21 (", at);
        if (winning || at == std::string::npos)
            break;
        // The seat player's answer, relayed to the person.
        at = peer.WaitFor("seat player -1 frame 2", 60, at);
        if (at != std::string::npos)
            at = peer.WaitFor("connection 1 sent 2", 60, at);
    }
    const DrivenRun run = person.Finish();
    ASSERT_NE(at, std::string::npos) << peer.Output() << run.log;
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;

    // The requests: the seat player's ready, the person's start, then each stone and its answer
    // as planned, the last the winning move with its line.
    const auto cellHex = [](SeatFiveCell cell) { return gamepeer::Hex({static_cast<uint8_t>(cell.x), static_cast<uint8_t>(cell.y)}); };
    // The way there first: the garden's map (3), its door (map 0, answered with the games room,
    // map 21), the room's request, the areas' state, the table's kind, the seat, the member list
    // with both players, the seat player ready.
    std::vector<std::string> requests = {"connection 1 frame 50 (6 bytes): 03", "connection 1 frame 50 (6 bytes): 00", "connection 1 sent 50 (56 bytes): 15",
                                         "connection 1 frame -67", "connection 1 sent -1 (1 bytes): 03", "connection 1 frame 61",
                                         "connection 1 sent 61 (1 bytes): 01", "connection 1 frame 6 (0 bytes)", "connection 1 sits in seat 0 of table 0",
                                         "seat player -1 (five) sits in seat 1 of table 0", "connection 1 sent 8 (59 bytes): 01 01 " + mira,
                                         "seat player -1 frame 16 (3 bytes): 01 01 01", "connection 1 frame 20 (2 bytes): 01 01"};
    for (int k = 0; k <= last; ++k)
    {
        const SeatFiveCell move = plan[static_cast<size_t>(k)];
        if (k == last && game.personWon)
        {
            gamepeer::FiveLine line;
            ASSERT_TRUE(game.board.CheckFive(move.x, move.y, &line));
            requests.push_back("connection 1 frame 22 (8 bytes): 01 01 " + cellHex(move) + " " +
                               gamepeer::Hex({static_cast<uint8_t>(line.x), static_cast<uint8_t>(line.y), static_cast<uint8_t>(line.dx),
                                              static_cast<uint8_t>(line.dy)}));
            break;
        }
        requests.push_back("connection 1 frame 21 (4 bytes): 01 01 " + cellHex(move));
        requests.push_back(std::string(k == last ? "seat player -1 frame 22 (8" : "seat player -1 frame 21 (4") + " bytes): 01 01 " +
                           cellHex(game.answers[static_cast<size_t>(k)]));
    }
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), requests)) << peer.Output();

    // The lobby: the table's lines about the middle, no board.
    const PNGReadBack lobby = run.Shot(kLobbyShot);
    ASSERT_TRUE(lobby.ok) << run.run.output;
    EXPECT_GT(BrightPixels(lobby, {kScreenWidth / 2 - 150, kScreenHeight / 2 - 90, 300, 100}), 300) << "the lobby's lines";
    EXPECT_FALSE(ShotNear(ShotPixel(lobby, kSeatFiveViewLeft + 8, kSeatFiveViewTop + 300), kSeatFiveBoardFill));

    // Before the last move: the person's stones dark, the answers light, an empty cell the
    // board's fill; the view where the last answer put it.
    const PNGReadBack before = run.Shot(beforeShot);
    ASSERT_TRUE(before.ok) << run.run.output;
    const int seen = scrolls.back();
    for (int k = 0; k < last; ++k)
    {
        EXPECT_TRUE(SeatFiveStoneAt(before, plan[static_cast<size_t>(k)], seen, true));
        EXPECT_TRUE(SeatFiveStoneAt(before, game.answers[static_cast<size_t>(k)], seen, false));
    }
    const SeatFiveCell empty = plan[static_cast<size_t>(last)];
    EXPECT_TRUE(ShotNear(ShotPixel(before, SeatFiveCellX(empty) + 1 + 6, SeatFiveCellY(empty, seen) + 1 + 6), kSeatFiveBoardFill))
        << std::hex << ShotPixel(before, SeatFiveCellX(empty) + 7, SeatFiveCellY(empty, seen) + 7);
    EXPECT_EQ(SeatFiveLinePixels(before), 0);

    // The result: the winning line drawn through the five.
    const PNGReadBack end = run.Shot(endShot);
    ASSERT_TRUE(end.ok) << run.run.output;
    EXPECT_GE(SeatFiveLinePixels(end), 4 * 6);
}

namespace
{
// A way from the world map to a table of the scenario: the place's taps (select, enter), the
// door's tap on its map and the frame of the screenshot; the table's middle key (ready or start)
// is tapped at frame 630.
struct SeatTableWay
{
    int selectX, selectY, enterX, enterY, doorX, doorY;
    int shot;
};

DrivenRun WalkToTable(const SeatTableWay& way, PeerProcess& peer, const PlayerBundle& bundle, const TempFolder& home)
{
    const std::string input = "20 text \"Mira\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n" +
                              ScriptedTap(60, 480, 300) + ScriptedTap(140, 480, 600) + ScriptedTap(290, way.selectX, way.selectY) +
                              ScriptedTap(410, way.enterX, way.enterY) + ScriptedTap(520, way.doorX, way.doorY) +
                              ScriptedTap(630, kSoftKeyX, kSoftKeyY, 2) + ScreenshotAt(way.shot);
    const int port = peer.StartOwnScenario("-seat-delay 0");
    EXPECT_GT(port, 0) << peer.Output();
    return DrivePlayer(bundle, home, "table", input, "-frames " + std::to_string(way.shot + 10) + kTableOptions + " -server 127.0.0.1:" + std::to_string(port));
}

// The pixels of a rectangle within tolerance of a colour.
int SeatPixelsNear(const PNGReadBack& shot, const WindowRect& rect, uint32_t colour, int tolerance)
{
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            count += ShotNear(ShotPixel(shot, x, y), colour, tolerance);
    return count;
}
}

// The market's door leads to the dice table, where the house (a seat player) owns the table and
// starts once the person has tapped Ready; the bets are taken. The table draws the six squares
// from the icons the peer serves (the symbols, 872), each of its own colour.
TEST(PlayerGameTableSeatTest, TheMarketsDoorLeadsToTheDiceTableWhoseSquaresDraw)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const SeatTableWay way{528, 214, 528, 160, 216, 630, 840};
    const DrivenRun run = WalkToTable(way, peer, bundle, home);
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 1 frame 50 (6 bytes): 01", "connection 1 frame 50 (6 bytes): 00", "connection 1 sent 61 (1 bytes): 16",
                                                 "connection 1 sits in seat 1", "connection 1 frame 16 (3 bytes): 03 01 01",
                                                 "seat player -1 frame 20 (2 bytes): 03 01", "connection 1 frame -80 (2 bytes): 03 68",
                                                 "connection 1 sent -80"}))
        << peer.Output();
    const PNGReadBack shot = run.Shot(way.shot);
    ASSERT_TRUE(shot.ok) << run.run.output;
    // Each square's colour covers much of a square (96 x 96, less its pips and chips) in the
    // middle of the screen.
    const uint32_t squares[6] = {0xC0392B, 0x2471A3, 0x1E8449, 0xD4AC0D, 0x7D3C98, 0xCA6F1E};
    for (uint32_t colour : squares)
        EXPECT_GT(SeatPixelsNear(shot, {kScreenWidth / 2 - 200, kScreenHeight / 2 - 160, 400, 320}, colour, 6), 4000) << std::hex << colour;
}

// The harbour (the world map's first place, which asks with -1 and 11) leads to map 26, whose
// door leads to the shedding table the person owns beside three seat players; its Start deals,
// and the person's cards stand out of the table: light faces with their ranks and signs.
TEST(PlayerGameTableSeatTest, TheHarboursDoorLeadsToTheSheddingTableWhoseCardsStandOut)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const SeatTableWay way{80, 120, 208, 64, 24, 616, 800};
    const DrivenRun run = WalkToTable(way, peer, bundle, home);
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 1 frame -1 (1 bytes): 0B", "connection 1 sent -1 (1 bytes): 09", "connection 1 frame 50 (6 bytes): 19",
                                                 "connection 1 sent 61 (1 bytes): 03", "connection 1 sits in seat 0", "connection 1 frame 20 (2 bytes): 04 01",
                                                 "connection 1 sent 20 (20 bytes): 04 01"}))
        << peer.Output();
    const PNGReadBack shot = run.Shot(way.shot);
    ASSERT_TRUE(shot.ok) << run.run.output;
    // The dealt hand along the bottom: at least five cards' faces (48 x 64, most of it the light
    // face) have arrived, and the ink of their ranks and signs shows on them.
    const WindowRect hand {0, kScreenHeight * 3 / 4, kScreenWidth, kScreenHeight / 4};
    EXPECT_GT(SeatPixelsNear(shot, hand, DataBuilder::kGameCardFace, 8), 5 * 1500);
    EXPECT_GT(SeatPixelsNear(shot, hand, DataBuilder::kGameCardRed, 8) + SeatPixelsNear(shot, hand, DataBuilder::kGameCardBlack, 8), 5 * 100);
}

namespace
{
// The hall's Xiangqi table: room 2, table 1; the person red (the owner, first to move).
constexpr int8_t kSeatXqRoom = 2, kSeatXqTable = 1;
// The board on the 960 x 640 screen at scale 2: cells of 56 x 54, the nine columns and ten rows
// centred in the view 640 - 20 - 30 high.
constexpr int kSeatXqCellW = 56, kSeatXqCellH = 54;
constexpr int kSeatXqOriginX = (kScreenWidth - 9 * kSeatXqCellW) / 2, kSeatXqOriginY = (kScreenHeight - 20 - 30 - 10 * kSeatXqCellH) / 2;

// The squares on the wire (the game's 16 x 16 board: file + 3, rank + 3).
int SeatXqSquare(int column, int row) { return column + 3 + (row + 3) * 16; }

// The seat player's answer to red's move, as the table relays it: (source, target).
struct SeatXqAnswer
{
    int source = -1, target = -1;
};

SeatXqAnswer SeatXqReply(uint32_t seed, int source, int target)
{
    gamepeer::XiangqiSeatPlayer player(kSeatXqRoom, kSeatXqTable, gamepeer::kHallSeatPlayerId, seed);
    gamepeer::Body start;
    start.Byte(kSeatXqRoom).Byte(kSeatXqTable).Byte(30).Int(gamepeer::kPlayPlayerId);
    player.Receive({20, start.Take()});
    player.TakeRequests();
    gamepeer::Body move;
    move.Byte(kSeatXqRoom).Byte(kSeatXqTable).Int(gamepeer::kPlayPlayerId).Byte(static_cast<int8_t>(source)).Byte(static_cast<int8_t>(target)).Int(gamepeer::kHallSeatPlayerId);
    player.Receive({21, move.Take()});
    const std::vector<gamepeer::Frame> requests = player.TakeRequests();
    SeatXqAnswer answer;
    if (requests.empty() || requests.back().body.size() < 4)
        return answer;
    answer.source = requests.back().body[2];
    answer.target = requests.back().body[3];
    return answer;
}

std::string SeatXqTap(int frame, int column, int row)
{
    return ScriptedTap(frame, kSeatXqOriginX + column * kSeatXqCellW + kSeatXqCellW / 2, kSeatXqOriginY + row * kSeatXqCellH + kSeatXqCellH / 2, 2);
}

int SeatXqPicture()
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == "Xiangqi/Pieces")
            return static_cast<int>(i);
    return -1;
}

// What a cell of the board shows, drawn one pixel right and 1 + 7 down of the cell's centre:
// the piece frame's own colour, which the frame keeps 5 right and 5 down of its centre (frame
// >= 0); a piece of a side, whose ring shows 21 above the centre, over the names drawn along the
// bottom rank (side 0 red, 1 black; frame -1); no piece: neither at the ring nor beside the
// centre an ivory disc (frame -2).
::testing::AssertionResult SeatXqPieceAt(const PNGReadBack& shot, int frame, int column, int row, int side = -1)
{
    const int x = kSeatXqOriginX + column * kSeatXqCellW + kSeatXqCellW / 2 + 1, y = kSeatXqOriginY + row * kSeatXqCellH + kSeatXqCellH / 2 + 1 + 7;
    const uint32_t beside = ShotPixel(shot, x + 5, y + 5), ring = ShotPixel(shot, x, y - 21);
    bool ok = false;
    if (frame >= 0)
        ok = ShotNear(beside, DataBuilder::GamePictureColour(SeatXqPicture(), frame, 1), 3);
    else if (frame == -1)
        ok = ShotNear(ring, side == 0 ? DataBuilder::kXiangqiRed : DataBuilder::kXiangqiBlack, 8);
    else
        ok = !ShotNear(ring, DataBuilder::kXiangqiRed, 8) && !ShotNear(ring, DataBuilder::kXiangqiBlack, 8) &&
             !ShotNear(ShotPixel(shot, x - 5, y + 5), DataBuilder::kXiangqiIvory, 8);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << beside << " beside, " << ring << " at the ring" << std::dec << " of " << x << " " << y
                                         << " for frame " << frame;
}
}

// The hall's door leads to the Xiangqi table, where the seat player sits and gets ready; the
// person (red) taps Start and moves the cannon two rows up by two taps; the seat player answers
// with a legal black move (as the model of it says), which the person's board shows.
TEST(PlayerGameTableSeatTest, APersonMovesAtTheHallsXiangqiTableAndTheSeatPlayerAnswers)
{
    const uint32_t seed = gamepeer::SeatPlayerSeed(1, 1);
    const int source = SeatXqSquare(1, 7), target = SeatXqSquare(1, 5);
    const SeatXqAnswer answer = SeatXqReply(seed, source, target);
    ASSERT_GE(answer.source, 0) << "the model makes no answer";
    // Black's squares as red sees them (red at the bottom: the board unturned).
    const int fromColumn = answer.source % 16 - 3, fromRow = answer.source / 16 - 3, toColumn = answer.target % 16 - 3, toRow = answer.target / 16 - 3;
    const gamepeer::xiangqi::Position start;
    const int moved = start.At(answer.source), captured = start.At(answer.target);
    ASSERT_NE(moved, 0);

    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario("-seat-delay 0");
    ASSERT_GT(port, 0) << peer.Output();
    constexpr int kStart = 690, kMove = 760, kShot = 840;
    const std::string input = "20 text \"Mira\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n" +
                              ScriptedTap(60, 480, 300) + ScriptedTap(140, 480, 600) + ScriptedTap(290, 144, 420) + ScriptedTap(410, 272, 256) +
                              ScriptedTap(520, 24, 612) + ScriptedTap(kStart, kSoftKeyX, kSoftKeyY, 2) + SeatXqTap(kMove, 1, 7) +
                              SeatXqTap(kMove + 6, 1, 5) + ScreenshotAt(kShot);
    TurnPlayer person;
    ASSERT_TRUE(person.Start(bundle, home, "xiangqi", FrameOrder(input), "-frames " + std::to_string(kShot + 10) + kTableOptions, port));
    const std::string tam = gamepeer::Hex(gamepeer::Body().Int(gamepeer::kHallSeatPlayerId));
    size_t at = TakeTurn(peer, person, "connection 1 sent 16 (5 bytes): " + tam + " 01", 0, 120);
    if (at != std::string::npos)
        at = TakeTurn(peer, person, "connection 1 frame 21 (", at);
    if (at != std::string::npos)
        at = peer.WaitFor("connection 1 sent 21 (12 bytes): 02 01 " + tam, 60, at);
    const DrivenRun run = person.Finish();
    ASSERT_NE(at, std::string::npos) << peer.Output() << run.log;
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;

    const auto hex = [](int square) { return gamepeer::Hex({static_cast<uint8_t>(square)}); };
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 1 frame 50 (6 bytes): 04", "connection 1 frame 50 (6 bytes): 00", "connection 1 frame -67",
                                                 "connection 1 sent -1 (1 bytes): 03", "connection 1 sent 61 (1 bytes): 05",
                                                 "connection 1 sits in seat 0 of table 1", "seat player -1 (xiangqi) sits in seat 1 of table 1",
                                                 "seat player -1 frame 16 (3 bytes): 02 01 01",
                                                 "connection 1 frame 20 (2 bytes): 02 01",
                                                 "connection 1 frame 21 (4 bytes): 02 01 " + hex(source) + " " + hex(target),
                                                 "seat player -1 frame 21 (4 bytes): 02 01 " + hex(answer.source) + " " + hex(answer.target),
                                                 "connection 1 sent 21 (12 bytes): 02 01 " + tam + " " + hex(answer.source) + " " + hex(answer.target)}))
        << peer.Output();

    // Red's board after black's answer: red's cannon (frame 5) two rows up, its old point empty,
    // black's moved piece (frame 7 + type - 1; on the bottom rank, under the names, a black
    // piece) on its target and gone from its source.
    const PNGReadBack shot = run.Shot(kShot);
    ASSERT_TRUE(shot.ok) << run.run.output;
    const bool cannonTaken = answer.target == target;
    if (!cannonTaken)
    {
        EXPECT_TRUE(SeatXqPieceAt(shot, 5, 1, 5));
    }
    if (toRow == 9)
    {
        EXPECT_TRUE(SeatXqPieceAt(shot, -1, toColumn, toRow, 1)) << "captured " << captured;
    }
    else
    {
        EXPECT_TRUE(SeatXqPieceAt(shot, 7 + (moved & 7) - 1, toColumn, toRow)) << "captured " << captured;
    }
    EXPECT_TRUE(SeatXqPieceAt(shot, -2, fromColumn, fromRow));
    EXPECT_TRUE(SeatXqPieceAt(shot, -2, 1, 7));
}
