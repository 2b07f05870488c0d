// The peer's seat players: games played to the end between two of them through a relay that
// passes their requests on as the table does, every move checked by a rule check of this file's
// own (written apart from the players' rules: other coordinates, other methods), and the
// players' answers to the lobby (ready, the owner's start).
#include "tools/gamepeer/GamePeerSeatCards.h"
#include "tools/gamepeer/GamePeerSeatDice.h"
#include "tools/gamepeer/GamePeerSeatDuel.h"
#include "tools/gamepeer/GamePeerSeatFive.h"
#include "tools/gamepeer/GamePeerSeatRummy.h"
#include "tools/gamepeer/GamePeerSeatXiangqi.h"
#include "tools/gamepeer/GamePeerTable.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

using namespace gamepeer;

namespace seat_tests
{
constexpr int8_t kRoom = 4, kTable = -9;
constexpr int32_t kFirstId = 101, kSecondId = 102;

int32_t IntAt(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// Two seat players and the table's relays between them: the start (20: seconds, first mover),
// 21 with the mover before and the next mover after, 22 with the mover and its first two bytes.
struct Relay
{
    std::array<std::unique_ptr<SeatPlayer>, 2> players;
    std::array<int32_t, 2> ids {kFirstId, kSecondId};

    void ToBoth(const Frame& frame)
    {
        for (auto& p : players)
            p->Receive(frame);
    }
    void Start()
    {
        ToBoth({kStartCommand, Body().Byte(kRoom).Byte(kTable).Byte(30).Int(kFirstId)});
    }
    // The moves both players request until one ends the game or nobody moves; each request is
    // checked (the function sees the mover's index, the command and the body after the area
    // bytes; false stops the game) and relayed.
    int Play(const std::function<bool(int, int8_t, const std::vector<uint8_t>&)>& check, int limit)
    {
        int plies = 0;
        for (bool moved = true; moved && plies < limit;)
        {
            moved = false;
            for (int i = 0; i < 2; ++i)
                for (const Frame& request : players[i]->TakeRequests())
                {
                    if (request.command != 21 && request.command != 22)
                        continue;
                    EXPECT_GE(request.body.size(), 4u);
                    EXPECT_EQ(static_cast<int8_t>(request.body[0]), kRoom);
                    EXPECT_EQ(static_cast<int8_t>(request.body[1]), kTable);
                    const std::vector<uint8_t> move(request.body.begin() + 2, request.body.end());
                    ++plies;
                    if (!check(i, request.command, move))
                        return plies;
                    Body relayed;
                    relayed.Byte(kRoom).Byte(kTable).Int(ids[i]);
                    if (request.command == 21)
                        relayed.Bytes(move).Int(ids[1 - i]);
                    else
                        relayed.Bytes({move[0], move[1]});
                    ToBoth({request.command, relayed});
                    moved = true;
                }
        }
        return plies;
    }
};

// ---- five-in-a-row, checked by counting runs cell by cell --------------------------------------

struct FiveCheck
{
    std::map<std::pair<int, int>, int32_t> stones;
    int32_t Stone(int x, int y) const
    {
        const auto found = stones.find({x, y});
        return found == stones.end() ? -1 : found->second;
    }
    // Whether the stone at (x, y) makes a run of exactly five along (dx, dy) that is open at one
    // end at least (the board's edge counts as open).
    bool WinsAlong(int x, int y, int dx, int dy) const
    {
        const int32_t v = Stone(x, y);
        int lo = 0, hi = 0;
        while (Stone(x + (lo - 1) * dx, y + (lo - 1) * dy) == v)
            --lo;
        while (Stone(x + (hi + 1) * dx, y + (hi + 1) * dy) == v)
            ++hi;
        if (hi - lo + 1 != 5)
            return false;
        const auto closed = [&](int cx, int cy) {
            return cx >= 0 && cy >= 0 && cx < 20 && cy < 20 && Stone(cx, cy) != -1 && Stone(cx, cy) != v;
        };
        return !(closed(x + (lo - 1) * dx, y + (lo - 1) * dy) && closed(x + (hi + 1) * dx, y + (hi + 1) * dy));
    }
    bool Wins(int x, int y) const
    {
        return WinsAlong(x, y, 1, 0) || WinsAlong(x, y, 0, 1) || WinsAlong(x, y, 1, 1) || WinsAlong(x, y, 1, -1);
    }
};
}

using namespace seat_tests;

// The winning test as the game's client runs it, on boards of a few stones (A the mover's, B the
// other's), with the line it reports: its start and step as the winning move sends them.
TEST(GamePeerSeatFive, TheWinningTestTakesExactlyFiveNotBlockedAtBothEnds)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<int, int>> own, other;
        std::pair<int, int> last;
        bool wins;
        FiveLine line;
    } cases[] = {
        {"five along x", {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}, {}, {5, 4}, true, {3, 4, 1, 0}},
        {"five along y", {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}}, {}, {9, 2}, true, {9, 0, 0, 1}},
        {"the main diagonal starts at the largest x and y", {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}, {}, {3, 3}, true, {6, 6, -1, -1}},
        {"the anti-diagonal starts at the largest x", {{2, 8}, {3, 7}, {4, 6}, {5, 5}, {6, 4}}, {}, {4, 6}, true, {6, 4, -1, 1}},
        {"six never win", {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}}, {}, {5, 4}, false, {}},
        {"four do not win", {{3, 4}, {4, 4}, {5, 4}, {6, 4}}, {}, {5, 4}, false, {}},
        {"blocked at both ends", {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}, {{2, 4}, {8, 4}}, {5, 4}, false, {}},
        {"blocked at one end", {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}, {{8, 4}}, {5, 4}, true, {3, 4, 1, 0}},
        {"the edge and a stone: the edge is open", {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}, {{5, 4}}, {0, 4}, true, {0, 4, 1, 0}},
        {"at the far edge", {{19, 15}, {19, 16}, {19, 17}, {19, 18}, {19, 19}}, {{19, 14}}, {19, 19}, true, {19, 15, 0, 1}},
        {"an overline along x, five along y", {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}}, {}, {5, 5}, true,
         {5, 5, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FiveBoard board;
        for (const auto& [x, y] : c.own)
            board.Put(x, y, 1);
        for (const auto& [x, y] : c.other)
            board.Put(x, y, 2);
        FiveLine line;
        EXPECT_EQ(board.CheckFive(c.last.first, c.last.second, &line), c.wins);
        if (c.wins)
        {
            EXPECT_EQ(line.x, c.line.x);
            EXPECT_EQ(line.y, c.line.y);
            EXPECT_EQ(line.dx, c.line.dx);
            EXPECT_EQ(line.dy, c.line.dy);
        }
    }
}

// Games between two seat players, seed after seed: every stone on an empty cell of the board in
// turn, the winning move sent exactly when the stone wins, with the line of five it makes.
TEST(GamePeerSeatFive, SeatPlayersPlayLegalGamesToAFive)
{
    for (uint32_t seed = 1; seed <= 25; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Relay relay;
        relay.players[0] = std::make_unique<FiveSeatPlayer>(kRoom, kTable, kFirstId, seed);
        relay.players[1] = std::make_unique<FiveSeatPlayer>(kRoom, kTable, kSecondId, seed * 31 + 7);
        FiveCheck check;
        int turn = 0;
        bool won = false;
        relay.Start();
        const int plies = relay.Play(
            [&](int mover, int8_t command, const std::vector<uint8_t>& move) {
                EXPECT_EQ(mover, turn) << "out of turn";
                const int x = static_cast<int8_t>(move[0]), y = static_cast<int8_t>(move[1]);
                EXPECT_TRUE(x >= 0 && y >= 0 && x < 20 && y < 20) << x << " " << y;
                EXPECT_EQ(check.Stone(x, y), -1) << "on a stone at " << x << " " << y;
                check.stones[{x, y}] = relay.ids[mover];
                const bool wins = check.Wins(x, y);
                EXPECT_EQ(command == 22, wins) << "at " << x << " " << y;
                if (command == 22)
                {
                    EXPECT_EQ(move.size(), 6u);
                    const int sx = static_cast<int8_t>(move[2]), sy = static_cast<int8_t>(move[3]);
                    const int dx = static_cast<int8_t>(move[4]), dy = static_cast<int8_t>(move[5]);
                    bool throughMove = false;
                    for (int k = 0; k < 5; ++k)
                    {
                        EXPECT_EQ(check.Stone(sx + k * dx, sy + k * dy), relay.ids[mover]);
                        throughMove = throughMove || (sx + k * dx == x && sy + k * dy == y);
                    }
                    EXPECT_TRUE(throughMove);
                    EXPECT_NE(check.Stone(sx - dx, sy - dy), relay.ids[mover]) << "the start is an end of the run";
                    won = true;
                    return false;
                }
                turn = 1 - turn;
                return !::testing::Test::HasFailure();
            },
            400);
        EXPECT_TRUE(won) << plies << " stones and no five";
        for (auto& p : relay.players)
        {
            p->Receive({22, Body().Byte(kRoom).Byte(kTable).Int(kFirstId).Byte(0).Byte(0)});
            EXPECT_FALSE(p->Playing());
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

// A seat player that can win takes the win; one that cannot stops the other's open four.
TEST(GamePeerSeatFive, TheSeatPlayerWinsWhenItCanAndElseBlocksTheOthersFour)
{
    for (bool canWin : {true, false})
    {
        SCOPED_TRACE(canWin ? "the win" : "the block");
        FiveSeatPlayer player(kRoom, kTable, kSecondId, 9);
        player.Receive({kStartCommand, Body().Byte(kRoom).Byte(kTable).Byte(30).Int(kFirstId)});
        // Stones as the table reports them, none of them handing the player the turn.
        const auto put = [&](int32_t id, int x, int y, int32_t next) {
            player.Receive({21, Body().Byte(kRoom).Byte(kTable).Int(id).Byte(x).Byte(y).Int(next)});
        };
        for (int i = 0; i < 4; ++i)
        {
            put(kFirstId, 5 + i, 8, kFirstId);   // the other's open four in row 8, x 5..8
            if (canWin)
                put(kSecondId, 14, 2 + i, kFirstId);   // the player's open four in column 14
            else
                put(kSecondId, i % 2 ? 0 : 19, i < 2 ? 0 : 19, kFirstId);   // the corners
        }
        EXPECT_TRUE(player.TakeRequests().empty());
        put(kFirstId, 12, 18, kSecondId);
        const std::vector<Frame> requests = player.TakeRequests();
        ASSERT_EQ(requests.size(), 1u);
        const int x = requests[0].body[2], y = requests[0].body[3];
        if (canWin)
        {
            EXPECT_EQ(requests[0].command, 22);
            EXPECT_EQ(x, 14);
            EXPECT_TRUE(y == 1 || y == 6) << y;
        }
        else
        {
            EXPECT_EQ(requests[0].command, 21);
            EXPECT_EQ(y, 8);
            EXPECT_TRUE(x == 4 || x == 9) << x;
        }
    }
}

// ---- Xiangqi, checked on a 9 x 10 board of its own ---------------------------------------------

namespace seat_tests
{
// A cell: column 0..8 from the left, row 0..9 from the top (black's back row). Pieces: 'K' king,
// 'A' advisor, 'B' bishop, 'N' knight, 'R' rook, 'C' cannon, 'P' pawn; red upper case (at the
// bottom, moving up), black lower case.
struct Board9
{
    std::array<std::array<char, 9>, 10> cells;
    bool red = true;   // red to move

    Board9()
    {
        const char* rows[10] = {"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p", ".........",
                                ".........", "P.P.P.P.P", ".C.....C.", ".........", "RNBAKABNR"};
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 9; ++c)
                cells[r][c] = rows[r][c];
    }
    char At(int c, int r) const { return c >= 0 && c < 9 && r >= 0 && r < 10 ? cells[r][c] : '#'; }
    static bool IsRed(char p) { return p >= 'A' && p <= 'Z'; }
    static bool Mine(char p, bool red) { return p != '.' && p != '#' && IsRed(p) == red; }
    std::string Key() const
    {
        std::string key(red ? "r" : "b");
        for (const auto& row : cells)
            key.append(row.begin(), row.end());
        return key;
    }
};

struct Move9
{
    int c0, r0, c1, r1;
    bool operator<(const Move9& o) const { return std::tie(c0, r0, c1, r1) < std::tie(o.c0, o.r0, o.c1, o.r1); }
    bool operator==(const Move9&) const = default;
};

bool InPalace(int c, int r, bool red)
{
    return c >= 3 && c <= 5 && (red ? r >= 7 : r <= 2);
}

// Where the side's pieces may go by the piece rules alone.
std::vector<Move9> PieceMoves(const Board9& b, bool red)
{
    std::vector<Move9> out;
    const auto to = [&](int c0, int r0, int c1, int r1) {
        const char t = b.At(c1, r1);
        if (t != '#' && !Board9::Mine(t, red))
            out.push_back({c0, r0, c1, r1});
    };
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 9; ++c)
        {
            const char p = b.At(c, r);
            if (!Board9::Mine(p, red))
                continue;
            switch (std::toupper(p))
            {
            case 'K':
                for (auto [dc, dr] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}})
                    if (InPalace(c + dc, r + dr, red))
                        to(c, r, c + dc, r + dr);
                break;
            case 'A':
                for (auto [dc, dr] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
                    if (InPalace(c + dc, r + dr, red))
                        to(c, r, c + dc, r + dr);
                break;
            case 'B':
                for (auto [dc, dr] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
                {
                    const int c1 = c + 2 * dc, r1 = r + 2 * dr;
                    const bool ownHalf = red ? r1 >= 5 : r1 <= 4;
                    if (ownHalf && b.At(c + dc, r + dr) == '.')
                        to(c, r, c1, r1);
                }
                break;
            case 'N':
                for (auto [dc, dr] : {std::pair{1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}})
                {
                    const int lc = std::abs(dc) == 2 ? c + dc / 2 : c, lr = std::abs(dr) == 2 ? r + dr / 2 : r;
                    if (b.At(lc, lr) == '.')
                        to(c, r, c + dc, r + dr);
                }
                break;
            case 'R':
            case 'C':
                for (auto [dc, dr] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}})
                {
                    int k = 1;
                    for (; b.At(c + k * dc, r + k * dr) == '.'; ++k)
                        out.push_back({c, r, c + k * dc, r + k * dr});
                    if (std::toupper(p) == 'R')
                    {
                        to(c, r, c + k * dc, r + k * dr);
                        continue;
                    }
                    // The cannon: over exactly one piece onto an opponent's.
                    if (b.At(c + k * dc, r + k * dr) == '#')
                        continue;
                    for (++k; b.At(c + k * dc, r + k * dr) == '.'; ++k)
                    {
                    }
                    const char t = b.At(c + k * dc, r + k * dr);
                    if (t != '#' && !Board9::Mine(t, red))
                        out.push_back({c, r, c + k * dc, r + k * dr});
                }
                break;
            case 'P':
            {
                const int forward = red ? -1 : 1;
                to(c, r, c, r + forward);
                const bool crossed = red ? r <= 4 : r >= 5;
                if (crossed)
                {
                    to(c, r, c - 1, r);
                    to(c, r, c + 1, r);
                }
                break;
            }
            }
        }
    return out;
}

Board9 Played(const Board9& b, const Move9& m)
{
    Board9 after = b;
    after.cells[m.r1][m.c1] = after.cells[m.r0][m.c0];
    after.cells[m.r0][m.c0] = '.';
    after.red = !b.red;
    return after;
}

// The side's king can be taken by a piece move of the other side, or faces the other king on
// an open column.
bool KingInDanger(const Board9& b, bool red)
{
    int kc = -1, kr = -1, oc = -1, orow = -1;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 9; ++c)
        {
            if (b.At(c, r) == (red ? 'K' : 'k'))
                kc = c, kr = r;
            if (b.At(c, r) == (red ? 'k' : 'K'))
                oc = c, orow = r;
        }
    if (kc < 0)
        return true;
    for (const Move9& m : PieceMoves(b, !red))
        if (m.c1 == kc && m.r1 == kr)
            return true;
    if (oc == kc)
    {
        bool open = true;
        for (int r = std::min(kr, orow) + 1; r < std::max(kr, orow); ++r)
            open = open && b.At(kc, r) == '.';
        if (open)
            return true;
    }
    return false;
}

std::set<Move9> LegalMoves(const Board9& b)
{
    std::set<Move9> legal;
    for (const Move9& m : PieceMoves(b, b.red))
        if (!KingInDanger(Played(b, m), b.red))
            legal.insert(m);
    return legal;
}

int SquareOf(int c, int r) { return xiangqi::Square(c + 3, r + 3); }
Move9 MoveOf(int source, int target) { return {(source & 15) - 3, (source >> 4) - 3, (target & 15) - 3, (target >> 4) - 3}; }

// The moves the seat player's position allows (its move test, then its own-king test).
std::set<Move9> PositionMoves(const xiangqi::Position& position)
{
    std::set<Move9> moves;
    for (int s = 0; s < 256; ++s)
    {
        if (!xiangqi::InBoard(s))
            continue;
        for (int t = 0; t < 256; ++t)
        {
            if (!xiangqi::InBoard(t) || !position.Legal(xiangqi::Move(s, t)))
                continue;
            xiangqi::Position trial = position;
            if (trial.Make(xiangqi::Move(s, t)))
                moves.insert(MoveOf(s, t));
        }
    }
    return moves;
}
}

// Games between two seat players, seed after seed: before every move the player's own rules
// allow exactly the moves this file's check allows, the move is one of them, and the final move
// (22) comes exactly when the game is over as the client decides it (the other side mated, the
// position seen three times before since the last capture, or 99 moves without a capture).
TEST(GamePeerSeatXiangqi, SeatPlayersPlayLegalGamesToTheirEnd)
{
    int mates = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Relay relay;
        relay.players[0] = std::make_unique<XiangqiSeatPlayer>(kRoom, kTable, kFirstId, seed);
        relay.players[1] = std::make_unique<XiangqiSeatPlayer>(kRoom, kTable, kSecondId, seed * 13 + 1);
        Board9 board;
        std::vector<std::string> sinceCapture {board.Key()};
        bool ended = false;
        relay.Start();
        const int plies = relay.Play(
            [&](int mover, int8_t command, const std::vector<uint8_t>& bytes) {
                EXPECT_EQ(mover, board.red ? 0 : 1) << "out of turn";
                const std::set<Move9> legal = LegalMoves(board);
                const auto& self = static_cast<const XiangqiSeatPlayer&>(*relay.players[mover]);
                // The mover has played its move on its own board already; the other has not.
                const auto& other = static_cast<const XiangqiSeatPlayer&>(*relay.players[1 - mover]);
                EXPECT_EQ(PositionMoves(other.Board()).size(), legal.size()) << "the other's rules on this position";
                EXPECT_TRUE(PositionMoves(other.Board()) == legal) << "the rules differ at ply " << sinceCapture.size();
                const Move9 move = MoveOf(bytes[0], bytes[1]);
                EXPECT_EQ(legal.count(move), 1u) << "an illegal move " << move.c0 << "," << move.r0 << " to " << move.c1 << "," << move.r1;
                const bool capture = board.At(move.c1, move.r1) != '.';
                board = Played(board, move);
                if (capture)
                    sinceCapture.clear();
                const std::string key = board.Key();
                const bool mated = LegalMoves(board).empty();
                const bool repeated = std::count(sinceCapture.begin(), sinceCapture.end(), key) >= 3;
                sinceCapture.push_back(key);
                const bool limit = sinceCapture.size() == 100;
                EXPECT_EQ(command == 22, mated || repeated || limit) << "mated " << mated << " repeated " << repeated << " limit " << limit;
                EXPECT_EQ(self.Board().Side(), board.red ? 0 : 1);
                if (command == 22)
                {
                    EXPECT_EQ(bytes.size(), 6u);
                    EXPECT_EQ(Hex({bytes[2], bytes[3], bytes[4], bytes[5]}), "06 0A 01 00");
                    mates += mated;
                    ended = true;
                    return false;
                }
                return !::testing::Test::HasFailure();
            },
            5000);
        EXPECT_TRUE(ended) << plies << " plies";
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_GT(mates, 0) << "a game or more ends in mate";
}

// The rules on the start position and a few after it: what each piece may and may not do.
TEST(GamePeerSeatXiangqi, ThePieceRulesOfTheStartPosition)
{
    xiangqi::Position start;
    const auto square = [](int c, int r) { return SquareOf(c, r); };
    const struct
    {
        const char* name;
        int c0, r0, c1, r1;
        bool legal;
    } cases[] = {
        {"the cannon along its column", 1, 7, 1, 3, true},
        {"the cannon over its screen onto the knight", 1, 7, 1, 0, true},
        {"the cannon onto an empty cell past a screen", 7, 7, 7, 1, false},
        {"the knight's open leg", 1, 9, 2, 7, true},
        {"the knight's blocked leg", 1, 9, 3, 8, false},
        {"the bishop to the river's edge", 2, 9, 4, 7, true},
        {"the rook through its knight", 0, 9, 2, 9, false},
        {"the rook up its open file", 0, 9, 0, 7, true},
        {"the rook onto its own pawn", 0, 9, 0, 6, false},
        {"the pawn forward", 0, 6, 0, 5, true},
        {"the pawn sideways before the river", 0, 6, 1, 6, false},
        {"the king out of its palace", 4, 9, 4, 8, true},
        {"the advisor to the palace's centre", 3, 9, 4, 8, true},
        {"the advisor out of the palace", 3, 9, 2, 8, false},
        {"black's piece on red's move", 0, 0, 0, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        xiangqi::Position trial = start;
        const int move = xiangqi::Move(square(c.c0, c.r0), square(c.c1, c.r1));
        EXPECT_EQ(trial.Legal(move) && trial.Make(move), c.legal);
    }
    EXPECT_EQ(PositionMoves(start).size(), 44u) << "the start position's moves";
    EXPECT_TRUE(PositionMoves(start) == LegalMoves(Board9()));
}

// A seat player plays black when the other is the first mover and red when it is; its final
// move ends its game, and it is ready again after every game.
TEST(GamePeerSeatXiangqi, TheSeatPlayerPlaysTheSideTheStartGivesIt)
{
    XiangqiSeatPlayer black(kRoom, kTable, kSecondId, 3);
    black.Receive({kStartCommand, Body().Byte(kRoom).Byte(kTable).Byte(30).Int(kFirstId)});
    EXPECT_TRUE(black.TakeRequests().empty()) << "red moves first";
    // Red's central cannon.
    black.Receive({21, Body().Byte(kRoom).Byte(kTable).Int(kFirstId).Byte(SquareOf(1, 7)).Byte(SquareOf(4, 7)).Int(kSecondId)});
    const std::vector<Frame> answer = black.TakeRequests();
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].command, 21);
    Board9 board = Played(Board9(), {1, 7, 4, 7});
    EXPECT_EQ(LegalMoves(board).count(MoveOf(answer[0].body[2], answer[0].body[3])), 1u);

    XiangqiSeatPlayer red(kRoom, kTable, kFirstId, 3);
    red.Receive({kStartCommand, Body().Byte(kRoom).Byte(kTable).Byte(30).Int(kFirstId)});
    const std::vector<Frame> first = red.TakeRequests();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(LegalMoves(Board9()).count(MoveOf(first[0].body[2], first[0].body[3])), 1u);
}

// The lobby: a seat player that does not own the table gets ready when it sits and again after
// a game; one that owns it starts once every other seat is ready.
TEST(GamePeerSeat, TheSeatPlayerGetsReadyAndTheOwnerStarts)
{
    TableOptions options;
    options.room = kRoom;
    options.table = kTable;
    for (int32_t id : {kFirstId, kSecondId})
    {
        TablePlayer player;
        player.record.id = id;
        player.name = "P" + std::to_string(id);
        options.players.push_back(player);
    }
    const Frame members {kMembersCommand, MembersBody(options, {true, true}, {false, false})};

    FiveSeatPlayer guest(kRoom, kTable, kSecondId, 1);
    guest.Receive(members);
    std::vector<Frame> requests = guest.TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (Frame {kReadyCommand, {static_cast<uint8_t>(kRoom), static_cast<uint8_t>(kTable), 1}}));
    guest.Receive({kReadyCommand, Body().Int(kSecondId).Byte(1)});
    guest.Receive(members);   // its mark not yet confirmed by the list: it asks once only
    EXPECT_TRUE(guest.TakeRequests().empty());
    guest.Receive({kStartCommand, Body().Byte(kRoom).Byte(kTable).Byte(30).Int(kFirstId)});
    EXPECT_TRUE(guest.Playing());
    guest.Receive({22, Body().Byte(kRoom).Byte(kTable).Int(kFirstId).Byte(1).Byte(1)});
    EXPECT_FALSE(guest.Playing());
    requests = guest.TakeRequests();
    ASSERT_EQ(requests.size(), 1u) << "ready again after the game";
    EXPECT_EQ(requests[0].command, kReadyCommand);

    FiveSeatPlayer owner(kRoom, kTable, kFirstId, 1);
    owner.Receive(members);
    EXPECT_TRUE(owner.TakeRequests().empty()) << "the other is not ready";
    owner.Receive({kReadyCommand, Body().Int(kSecondId).Byte(1)});
    requests = owner.TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (Frame {kStartCommand, {static_cast<uint8_t>(kRoom), static_cast<uint8_t>(kTable)}}));
    // Another table's list is not this player's.
    FiveSeatPlayer elsewhere(kRoom, kTable + 1, kSecondId, 1);
    elsewhere.Receive(members);
    EXPECT_TRUE(elsewhere.TakeRequests().empty());
}

// ---- the dice table ---------------------------------------------------------------------------

// A round's bets and payouts: per square the chips times the dice showing it, or the chips lost;
// the house pays or takes the sum; a second bet of a seat, more than six chips and a seat outside
// the table are refused.
TEST(GamePeerSeatDice, APayoutIsTheChipsTimesTheDiceOnTheirSquaresAndTheHouseTakesTheRest)
{
    DiceRound round(5);
    EXPECT_TRUE(round.Bet(1, {2, 0, 0, 0, 0, 1}));   // 2 on square 0, 1 on square 5
    EXPECT_TRUE(round.Bet(2, {0, 0, 0, 3, 0, 0}));   // 3 on square 3
    EXPECT_FALSE(round.Bet(2, {1, 0, 0, 0, 0, 0})) << "one bet a round";
    EXPECT_FALSE(round.Bet(3, {7, 0, 0, 0, 0, 0})) << "six chips at most";
    EXPECT_FALSE(round.Bet(5, {1, 0, 0, 0, 0, 0})) << "no such seat";
    EXPECT_FALSE(round.Bet(3, {1, 0, 0})) << "six counts";
    const std::vector<bool> seated = {true, true, true, false, false};
    const struct
    {
        std::array<int, 3> dice;
        int32_t first, second;
    } cases[] = {
        {{0, 0, 5}, 2 * 2 + 1 * 1, -3},   // square 0 twice, square 5 once
        {{1, 2, 4}, -3, -3},
        {{3, 3, 3}, -3, 9},
        {{5, 3, 0}, 2 + 1, 3},
    };
    for (const auto& c : cases)
    {
        const std::vector<int32_t> payouts = round.Payouts(c.dice, 0, seated);
        ASSERT_EQ(payouts.size(), 5u);
        EXPECT_EQ(payouts[1], c.first);
        EXPECT_EQ(payouts[2], c.second);
        EXPECT_EQ(payouts[0], -(c.first + c.second)) << "the house";
        EXPECT_EQ(payouts[3], 0);
    }
}

// The bettor puts one to six chips on the squares as a round starts; the house bets nothing.
TEST(GamePeerSeatDice, TheBettorBetsAtTheStartAndTheHouseDoesNot)
{
    TableOptions options;
    options.room = kRoom;
    options.table = kTable;
    options.seatCount = 5;
    for (int32_t id : {kFirstId, kSecondId})
    {
        TablePlayer player;
        player.record.id = id;
        player.name = "P";
        options.players.push_back(player);
    }
    const Frame members {kMembersCommand, MembersBody(options, {true, true}, {false, false})};
    const Frame start {kStartCommand, Body().Byte(kRoom).Byte(kTable).Byte(15).Int(kFirstId)};
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        DiceSeatPlayer bettor(kRoom, kTable, kSecondId, seed);
        bettor.Receive(members);
        bettor.TakeRequests();   // its ready
        bettor.Receive(start);
        const std::vector<Frame> bets = bettor.TakeRequests();
        ASSERT_EQ(bets.size(), 1u);
        ASSERT_EQ(bets[0].command, 21);
        ASSERT_EQ(bets[0].body.size(), 8u);
        int chips = 0;
        for (size_t i = 2; i < 8; ++i)
            chips += bets[0].body[i];
        EXPECT_GE(chips, 1);
        EXPECT_LE(chips, 6);
        DiceRound round(5);
        EXPECT_TRUE(round.Bet(1, std::vector<uint8_t>(bets[0].body.begin() + 2, bets[0].body.end())));
    }
    DiceSeatPlayer house(kRoom, kTable, kFirstId, 1);
    house.Receive(members);
    house.Receive(start);
    EXPECT_TRUE(house.TakeRequests().empty());
}

// ---- the shedding game ------------------------------------------------------------------------

// The card rules' kinds and what beats what, on the cases the game's rules name.
TEST(GamePeerSeatCards, TheCombinationsAndWhatBeatsThem)
{
    const struct
    {
        std::vector<int> cards;
        int kind;
    } kinds[] = {
        {{44, 45}, 2}, {{44, 48}, -1}, {{0, 4, 8}, 1}, {{40, 44, 48}, -1}, {{0, 1, 4, 5}, 7}, {{44, 45, 48, 49}, -1},
        {{40, 41, 44, 45, 48, 49}, 4}, {{0, 1, 4, 5, 8, 9, 12, 13}, 5}, {{8, 9, 10, 11}, 6}, {{20, 21, 22}, 3}, {{51}, 0}, {{0, 4}, -1},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(cards::Classify(k.cards), k.kind) << Hex(std::vector<uint8_t>(k.cards.begin(), k.cards.end()));
    const std::vector<int> top {48};
    EXPECT_TRUE(cards::Beats({8, 9, 10, 11}, 6, top, 0)) << "four of a kind on a single of rank 12";
    for (int card : {49, 50, 51})
        EXPECT_TRUE(cards::Beats({card}, 0, top, 0));
    EXPECT_FALSE(cards::Beats({47}, 0, top, 0));
    EXPECT_FALSE(cards::Beats({0, 1}, 2, top, 0));
    EXPECT_FALSE(cards::Beats({0, 4, 8}, 1, top, 0));
    EXPECT_FALSE(cards::Beats({4, 8, 12, 16}, 1, {0, 4, 8}, 1)) << "runs of different lengths";
    EXPECT_TRUE(cards::Beats({4, 8, 12}, 1, {0, 4, 8}, 1));
    EXPECT_TRUE(cards::Beats({0, 1, 4, 5, 8, 9, 12, 13}, 5, {48, 49}, 2)) << "four pairs on a pair of rank 12";
    EXPECT_TRUE(cards::Beats({0}, 0, {}, -1)) << "a lead";
    EXPECT_FALSE(cards::Beats({0, 4}, -1, {}, -1));
}

namespace seat_tests
{
// A play as this file's check sees it: singles, pairs, triples and runs by counting ranks.
int SimpleKind(std::vector<int> c)
{
    std::sort(c.begin(), c.end());
    std::set<int> ranks;
    for (int card : c)
        ranks.insert(card / 4);
    if (c.size() == 1)
        return 0;
    if (ranks.size() == 1 && c.size() <= 3)
        return c.size() == 2 ? 2 : 3;
    if (c.size() >= 3 && ranks.size() == c.size() && *ranks.rbegin() - *ranks.begin() == static_cast<int>(c.size()) - 1 && *ranks.rbegin() != 12)
        return 1;
    return -2;   // none of these
}
}

// Games between four seat players through the server's part of the game: every play is of the
// cards the player holds, of a kind it plays (singles, pairs, triples, runs), of the table's kind
// and higher (or a lead), the first one holding the lowest card; every request the round takes;
// the game ends with one hand empty and the ranks a permutation with that seat first.
TEST(GamePeerSeatCards, SeatPlayersPlaySheddingGamesToAnEmptyHand)
{
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SheddingRound round(seed);
        std::array<std::unique_ptr<SheddingSeatPlayer>, 4> players;
        std::array<std::vector<int>, 4> hands;
        for (int seat = 0; seat < 4; ++seat)
        {
            players[seat] = std::make_unique<SheddingSeatPlayer>(kRoom, kTable, 201 + seat, seed * 4 + seat);
            hands[seat] = round.Hand(seat);
        }
        for (int seat = 0; seat < 4; ++seat)
        {
            Body deal;
            deal.Byte(kRoom).Byte(kTable).Byte(30);
            for (int card : hands[seat])
                deal.Byte(card);
            deal.Int(201 + round.Current());
            players[seat]->Receive({kStartCommand, deal});
        }
        EXPECT_EQ(std::count(hands[round.Current()].begin(), hands[round.Current()].end(), 0), 1) << "the lowest card leads";
        std::vector<int> table;
        bool first = true;
        int plies = 0;
        for (; plies < 1000 && !round.Over(); ++plies)
        {
            const int seat = round.Current();
            std::vector<Frame> requests;
            for (int s = 0; s < 4; ++s)
            {
                std::vector<Frame> got = players[s]->TakeRequests();
                if (s != seat)
                    EXPECT_TRUE(got.empty() || got[0].command == kReadyCommand) << "seat " << s << " moved out of turn";
                else
                    requests = got;
            }
            ASSERT_EQ(requests.size(), 1u) << "the seat to move moves once";
            const Frame& request = requests[0];
            const int32_t id = 201 + seat;
            if (request.command == 49)
            {
                const SheddingRound::Turn turn = round.Pass(seat);
                ASSERT_TRUE(turn.taken);
                if (turn.clear)
                    table.clear();
                for (auto& p : players)
                    p->Receive({49, Body().Byte(kRoom).Byte(kTable).Int(id).Int(201 + turn.next).Byte(turn.clear ? 1 : 0)});
                continue;
            }
            ASSERT_EQ(request.command, 21);
            ASSERT_GE(request.body.size(), 4u);
            std::vector<int> played;
            for (size_t i = 3; i < request.body.size(); ++i)
                played.push_back(static_cast<int8_t>(request.body[i]));
            ASSERT_EQ(played.size(), static_cast<size_t>(request.body[2]));
            std::sort(played.begin(), played.end());
            for (int card : played)
            {
                const auto held = std::find(hands[seat].begin(), hands[seat].end(), card);
                ASSERT_NE(held, hands[seat].end()) << "a card it does not hold: " << card;
                hands[seat].erase(held);
            }
            const int kind = SimpleKind(played);
            ASSERT_NE(kind, -2);
            if (!table.empty())
            {
                EXPECT_EQ(kind, SimpleKind(table));
                EXPECT_EQ(played.size(), table.size());
                EXPECT_GT(played.back(), table.back()) << "beats the table";
            }
            if (first)
            {
                EXPECT_EQ(played.front(), 0) << "the first play holds the lowest card";
            }
            first = false;
            const SheddingRound::Turn turn = round.Play(seat, played);
            ASSERT_TRUE(turn.taken) << "the round takes the play";
            table = played;
            Body relayed;
            relayed.Byte(kRoom).Byte(kTable).Int(id).Byte(static_cast<int>(played.size()));
            for (int card : played)
                relayed.Byte(card);
            relayed.Int(turn.next >= 0 ? 201 + turn.next : -1);
            for (auto& p : players)
                p->Receive({21, relayed});
            EXPECT_EQ(players[seat]->Hand(), hands[seat]) << "the player's own hand";
        }
        ASSERT_TRUE(round.Over()) << plies << " turns";
        const std::array<int, 4> ranks = round.Ranks();
        std::array<int, 4> sorted = ranks;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::array<int, 4> {0, 1, 2, 3}));
        for (int seat = 0; seat < 4; ++seat)
            if (hands[seat].empty())
            {
                EXPECT_EQ(ranks[seat], 0);
            }
        if (::testing::Test::HasFailure())
            return;
    }
}

// The round refuses what the rules refuse: another seat's turn, cards the seat does not hold, a
// play that is no combination or does not beat the table, a first play without the lowest card.
TEST(GamePeerSeatCards, TheRoundRefusesWhatTheRulesRefuse)
{
    SheddingRound round(3);
    const int seat = round.Current();
    const std::vector<int> hand = round.Hand(seat);
    const int other = (seat + 1) % 4;
    EXPECT_FALSE(round.Play(other, {round.Hand(other).front()}).taken) << "not its turn";
    EXPECT_FALSE(round.Pass(other).taken);
    EXPECT_FALSE(round.Play(seat, {round.Hand(other).front()}).taken) << "a card it does not hold";
    EXPECT_FALSE(round.Play(seat, {hand[1]}).taken) << "the first play holds the lowest card";
    EXPECT_FALSE(round.Play(seat, {0, 0}).taken) << "one card twice";
    EXPECT_TRUE(round.Play(seat, {0}).taken);
    EXPECT_EQ(round.Current(), other);
    // Any single beats the 0; then the next seat's pair does not go on a single, nor does its
    // lowest card when it is below the table's.
    const int played = round.Hand(other).front();
    EXPECT_TRUE(round.Play(other, {played}).taken);
    const int third = (other + 1) % 4;
    const std::vector<int>& thirdHand = round.Hand(third);
    EXPECT_FALSE(round.Play(third, {thirdHand[0], thirdHand[1]}).taken) << "no pair on a single";
    if (thirdHand.front() < played)
    {
        EXPECT_FALSE(round.Play(third, {thirdHand.front()}).taken) << "a lower single";
    }
    EXPECT_TRUE(round.Pass(third).taken);
    EXPECT_TRUE(round.Pass((third + 1) % 4).taken);
    const SheddingRound::Turn back = round.Pass(seat);
    EXPECT_TRUE(back.taken);
    EXPECT_TRUE(back.clear) << "everyone else passed: a new lead for the last player";
    EXPECT_EQ(back.next, other);
}

namespace seat_tests
{
// A line as this file's check sees it: three equal kinds in a row or column window.
bool AnyLine(const duel::Board& b)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            const int k = b[static_cast<size_t>(r * 8 + c)];
            if (k < 0)
                continue;
            if (c <= 5 && b[static_cast<size_t>(r * 8 + c + 1)] == k && b[static_cast<size_t>(r * 8 + c + 2)] == k)
                return true;
            if (r <= 5 && b[static_cast<size_t>((r + 1) * 8 + c)] == k && b[static_cast<size_t>((r + 2) * 8 + c)] == k)
                return true;
        }
    return false;
}

Body DuelStart(const DuelRound& round, int32_t first)
{
    Body start;
    start.Byte(kRoom).Byte(kTable).Byte(30).Int(first);
    for (int8_t kind : round.Cells())
        start.Byte(kind);
    for (int seat = 0; seat < 2; ++seat)
        start.Int(301 + seat).Short(0).Short(DuelRound::kHitPoints).Short(0).Short(DuelRound::kManaMaximum);
    return start;
}
}

// Duels between two seat players through the server's part of the duel: every swap is of two
// neighbours on the mover's turn and makes a line (by this file's own check), every report of
// lines is what the board holds, the players' boards stay the table's, and the duel ends with a
// participant without hit points.
TEST(GamePeerSeatDuel, SeatPlayersDuelWithLegalSwapsToTheEnd)
{
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DuelRound round(seed);
        ASSERT_FALSE(AnyLine(round.Cells())) << "a new board holds no line";
        std::array<std::unique_ptr<DuelSeatPlayer>, 2> players;
        for (int seat = 0; seat < 2; ++seat)
            players[seat] = std::make_unique<DuelSeatPlayer>(kRoom, kTable, 301 + seat, seed * 2 + seat);
        const Body start = DuelStart(round, 301);
        for (auto& p : players)
            p->Receive({kStartCommand, start});
        int steps = 0, swaps = 0;
        for (; steps < 5000 && !round.Over(); ++steps)
        {
            const int seat = round.Current();
            const std::vector<Frame> idle = players[1 - seat]->TakeRequests();
            for (const Frame& f : idle)
                EXPECT_EQ(f.command, kReadyCommand) << "seat " << 1 - seat << " moved out of turn";
            const std::vector<Frame> requests = players[seat]->TakeRequests();
            ASSERT_EQ(requests.size(), 1u) << "the seat to move makes one request at a time";
            const Frame& request = requests[0];
            ASSERT_GE(request.body.size(), 2u);
            const std::vector<uint8_t> body(request.body.begin() + 2, request.body.end());
            const int32_t id = 301 + seat;
            if (request.command == 21)
            {
                ASSERT_EQ(body.size(), 2u);
                const int a = body[0], b = body[1];
                ASSERT_EQ(std::abs(a / 8 - b / 8) + std::abs(a % 8 - b % 8), 1) << "neighbours";
                duel::Board swapped = round.Cells();
                std::swap(swapped[static_cast<size_t>(a)], swapped[static_cast<size_t>(b)]);
                ASSERT_TRUE(AnyLine(swapped)) << "the swap makes a line";
                ASSERT_TRUE(round.Swap(seat, a, b));
                ++swaps;
                for (auto& p : players)
                    p->Receive({21, Body().Byte(kRoom).Byte(kTable).Int(id).Byte(a).Byte(b)});
            }
            else if (request.command == 64)
            {
                const std::vector<int> cells(body.begin(), body.end());
                const DuelRound::Result result = round.Match(seat, cells);
                ASSERT_TRUE(result.taken) << "the reported cells are the board's lines";
                Body out;
                out.Byte(kRoom).Byte(kTable).Byte(static_cast<int>(result.matched.size()));
                for (size_t i = 0; i < result.matched.size(); ++i)
                    out.Byte(result.matched[i]).Byte(result.fresh[i].first).Byte(result.fresh[i].second);
                out.Byte(result.combo).Byte(0);
                for (int s = 0; s < 2; ++s)
                    out.Int(301 + s).Byte(result.hit[s] ? 1 : 0).Short(round.SeatValues(s).power).Short(round.SeatValues(s).hitPoints).Short(round.SeatValues(s).mana).Byte(0);
                for (auto& p : players)
                    p->Receive({64, out});
            }
            else if (request.command == 49)
            {
                ASSERT_FALSE(AnyLine(round.Cells())) << "passes only once no line is left";
                ASSERT_TRUE(round.Pass(seat));
                for (auto& p : players)
                    p->Receive({49, Body().Byte(kRoom).Byte(kTable).Int(301 + round.Current())});
            }
            else
            {
                ASSERT_EQ(request.command, 24);
                ASSERT_TRUE(duel::Swaps(round.Cells()).empty()) << "a new board only without a move";
                ASSERT_TRUE(round.NewBoard(seat));
                Body board;
                board.Byte(kRoom).Byte(kTable).Int(id);
                for (int8_t kind : round.Cells())
                    board.Byte(kind);
                for (auto& p : players)
                    p->Receive({24, board});
            }
            for (auto& p : players)
                ASSERT_EQ(p->Cells(), round.Cells()) << "the player's board is the table's";
        }
        ASSERT_TRUE(round.Over()) << steps << " requests";
        EXPECT_EQ(round.SeatValues(1 - round.Winner()).hitPoints, 0);
        EXPECT_GE(swaps, 2);
        Body result;
        result.Byte(kRoom).Byte(kTable).Int(301).Int(round.Winner() == 0 ? 20 : -20).Int(302).Int(round.Winner() == 1 ? 20 : -20);
        for (auto& p : players)
        {
            p->Receive({51, result});
            EXPECT_EQ(p->GamesEnded(), 1);
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

// The duel's rules as the client's: lines of three and more, a line of four marked whole, a
// swap that makes a line only at its second gem, the refill that drops the gems above.
TEST(GamePeerSeatDuel, TheBoardRulesOfLinesSwapsAndRefills)
{
    duel::Board b {};
    for (int p = 0; p < 64; ++p)
        b[static_cast<size_t>(p)] = static_cast<int8_t>((p / 8 * 3 + p % 8 * 2) % 6);   // no line
    EXPECT_TRUE(duel::Matches(b).empty());
    duel::Board four = b;
    for (int c = 2; c < 6; ++c)
        four[static_cast<size_t>(8 + c)] = 5;
    four[8 + 1] = 0;
    four[8 + 6] = 1;
    // Rows 0 and 2 around it get kinds that make no line with the 5s or each other.
    for (int c = 2; c < 6; ++c)
    {
        four[static_cast<size_t>(c)] = static_cast<int8_t>((c + 1) % 6);
        four[static_cast<size_t>(16 + c)] = static_cast<int8_t>(c - 2);
    }
    EXPECT_EQ(duel::Matches(four), (std::vector<int> {10, 11, 12, 13}));
    // Row 1 reads 4 4 2 with a 4 under the 2: that swap makes the line, from either gem.
    duel::Board gap = b;
    gap[8] = 4;
    gap[9] = 4;
    gap[10] = 2;
    ASSERT_EQ(gap[18], 4);
    ASSERT_TRUE(duel::Matches(gap).empty());
    EXPECT_TRUE(duel::SwapMakesLine(gap, 10, 18));
    EXPECT_TRUE(duel::SwapMakesLine(gap, 18, 10));
    EXPECT_FALSE(duel::SwapMakesLine(gap, 10, 11));
    EXPECT_FALSE(duel::SwapMakesLine(gap, 8, 10)) << "not neighbours";
    EXPECT_FALSE(duel::SwapMakesLine(gap, 7, 8)) << "the row's end is no neighbour of the next row";
    // Matched 10..13 leave: the gems above (row 0) fall into row 1, new ones come into row 0.
    duel::Board refilled = four;
    const std::vector<std::pair<int, int>> fresh = duel::Refill(refilled, {10, 11, 12, 13}, {0, 1, 2, 3});
    EXPECT_EQ(fresh, (std::vector<std::pair<int, int>> {{2, 0}, {3, 1}, {4, 2}, {5, 3}}));
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ(refilled[static_cast<size_t>(8 + c)], four[static_cast<size_t>(c)]);
    // A column losing three gems gets three new ones at its top.
    duel::Board column = b;
    const std::vector<std::pair<int, int>> three = duel::Refill(column, {24, 32, 40}, {5, 5, 4});
    EXPECT_EQ(three, (std::vector<std::pair<int, int>> {{0, 5}, {8, 5}, {16, 4}}));
    EXPECT_EQ(column[24], b[0]);
    EXPECT_EQ(column[40], b[16]);
    EXPECT_EQ(column[48], b[48]);
    // The round takes only the mover's legal swap, once, and only the board's own lines.
    DuelRound round(7);
    const auto swaps = duel::Swaps(round.Cells());
    ASSERT_FALSE(swaps.empty());
    EXPECT_FALSE(round.Swap(1, swaps[0].first, swaps[0].second)) << "not its turn";
    EXPECT_FALSE(round.Match(0, {0, 1, 2}).taken) << "lines before a swap";
    EXPECT_TRUE(round.Swap(0, swaps[0].first, swaps[0].second));
    EXPECT_FALSE(round.Swap(0, swaps[0].first, swaps[0].second)) << "one swap a turn";
    const std::vector<int> lines = duel::Matches(round.Cells());
    std::vector<int> fewer(lines.begin(), lines.end() - 1);
    EXPECT_FALSE(round.Match(0, fewer).taken) << "cells that are not the lines";
    EXPECT_TRUE(round.Match(0, lines).taken);
    EXPECT_FALSE(round.NewBoard(0)) << "no new board after a swap";
    EXPECT_TRUE(round.Pass(0));
    EXPECT_EQ(round.Current(), 1);
}

namespace seat_tests
{
// A meld as this file's check sees it: three or more distinct cards, all one rank, or all one
// suit with ranks that follow each other.
bool CheckMeld(std::vector<int> c)
{
    if (c.size() < 3)
        return false;
    std::sort(c.begin(), c.end());
    std::set<int> ranks, suits;
    for (int card : c)
    {
        ranks.insert(card >> 2);
        suits.insert(card & 3);
    }
    if (std::set<int>(c.begin(), c.end()).size() != c.size())
        return false;
    if (ranks.size() == 1)
        return true;
    return suits.size() == 1 && ranks.size() == c.size() && *ranks.rbegin() - *ranks.begin() == static_cast<int>(c.size()) - 1;
}
}

// Rounds between four seat players through the server's part of the round: every draw, take,
// lay-down and discard is the turn's seat's, of cards it holds (by this file's own count of the
// hands), a take and every laid meld a meld, each seat discarding four times; the round ends
// after the last discard and every request was taken.
TEST(GamePeerSeatRummy, SeatPlayersPlayRoundsWithLegalMovesToTheResult)
{
    int takes = 0, laid = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RummyRound round(seed);
        std::array<std::unique_ptr<RummySeatPlayer>, 4> players;
        std::array<std::vector<int>, 4> hands;
        const auto id = [](int seat) { return 401 + seat; };
        const auto toAll = [&](int8_t command, const Body& body) {
            for (auto& p : players)
                p->Receive({command, body});
        };
        for (int seat = 0; seat < 4; ++seat)
        {
            players[seat] = std::make_unique<RummySeatPlayer>(kRoom, kTable, id(seat), seed * 4 + seat);
            hands[seat] = round.Hand(seat);
        }
        ASSERT_EQ(hands[0].size(), 10u);
        hands[0].erase(std::find(hands[0].begin(), hands[0].end(), round.Extra()));
        for (int seat = 0; seat < 4; ++seat)
        {
            ASSERT_EQ(hands[seat].size(), 9u);
            Body deal;
            deal.Byte(kRoom).Byte(kTable).Byte(30);
            for (int card : hands[seat])
                deal.Byte(card);
            deal.Int(id(0)).Int(id(0));
            players[seat]->Receive({kStartCommand, deal});
        }
        hands[0].push_back(round.Extra());
        players[0]->Receive({63, Body().Byte(kRoom).Byte(kTable).Byte(round.Extra())});
        std::array<int, 4> discards {};
        int lastDiscard = -1;
        int steps = 0;
        for (; steps < 200 && !round.Over(); ++steps)
        {
            const int seat = round.Current();
            std::vector<Frame> requests;
            for (int s = 0; s < 4; ++s)
            {
                std::vector<Frame> got = players[s]->TakeRequests();
                if (s != seat)
                    EXPECT_TRUE(got.empty() || got[0].command == kReadyCommand) << "seat " << s << " moved out of turn";
                else
                    requests = got;
            }
            ASSERT_EQ(requests.size(), 1u) << "the seat to move makes one request at a time";
            const Frame& request = requests[0];
            const std::vector<uint8_t> body(request.body.begin() + 2, request.body.end());
            std::vector<int>& hand = hands[seat];
            const auto holds = [&](int card) { return std::find(hand.begin(), hand.end(), card) != hand.end(); };
            if (request.command == 63)
            {
                const int card = round.Draw(seat);
                ASSERT_GE(card, 0) << "the round lets it draw";
                hand.push_back(card);
                players[seat]->Receive({63, Body().Byte(kRoom).Byte(kTable).Byte(card)});
            }
            else if (request.command == 64)
            {
                ASSERT_EQ(body.size(), 6u);
                std::vector<int> with;
                for (int i = 0; i < 5; ++i)
                    if (body[i] != 255)
                        with.push_back(body[i]);
                for (int card : with)
                    EXPECT_TRUE(holds(card)) << card;
                std::vector<int> meld = with;
                meld.push_back(lastDiscard);
                EXPECT_TRUE(CheckMeld(meld)) << "the take makes a meld";
                ASSERT_TRUE(round.Take(seat, with, body[5]));
                ++takes;
                hand.push_back(lastDiscard);
                toAll(49, Body().Byte(kRoom).Byte(kTable).Int(id(seat)).Int(id(round.LastDiscarder())));
                toAll(64, Body().Byte(kRoom).Byte(kTable).Int(id(round.LastDiscarder())).Byte(1).Byte(static_cast<int>(with.size())).Byte(0));
            }
            else if (request.command == 65)
            {
                EXPECT_EQ(discards[seat], 3) << "lays down on its last turn";
                std::vector<std::vector<int>> melds(1);
                for (uint8_t b : body)
                    if (b == 255)
                        melds.emplace_back();
                    else
                        melds.back().push_back(b);
                if (melds.size() == 1 && melds[0].empty())
                    melds.clear();
                Body out;
                out.Byte(kRoom).Byte(kTable).Int(id(seat)).Byte(1).Byte(0).Int(0).Int(0).Int(0).Int(0);
                for (const std::vector<int>& meld : melds)
                {
                    EXPECT_TRUE(CheckMeld(meld)) << "every laid meld is a meld";
                    for (int card : meld)
                    {
                        ASSERT_TRUE(holds(card)) << card;
                        hand.erase(std::find(hand.begin(), hand.end(), card));
                        out.Byte(card);
                    }
                    out.Byte(-1);
                    ++laid;
                }
                ASSERT_TRUE(round.LayDown(seat, melds));
                toAll(65, out);
            }
            else
            {
                ASSERT_EQ(request.command, 21);
                ASSERT_EQ(body.size(), 1u);
                const int card = body[0];
                ASSERT_TRUE(holds(card)) << card;
                const RummyRound::Discard discard = round.Play(seat, card);
                ASSERT_TRUE(discard.taken) << "the round takes the discard";
                hand.erase(std::find(hand.begin(), hand.end(), card));
                ++discards[seat];
                lastDiscard = card;
                toAll(21, Body().Byte(kRoom).Byte(kTable).Int(discard.next >= 0 ? id(discard.next) : -1).Int(id(seat)).Byte(card).Byte(discard.slot));
            }
            for (int s = 0; s < 4; ++s)
            {
                std::vector<int> mine = hands[s], theirs = players[s]->Hand();
                std::sort(mine.begin(), mine.end());
                std::sort(theirs.begin(), theirs.end());
                ASSERT_EQ(theirs, mine) << "seat " << s << "'s own hand";
            }
        }
        ASSERT_TRUE(round.Over()) << steps << " requests";
        EXPECT_EQ(discards, (std::array<int, 4> {4, 4, 4, 4}));
        const std::array<int, 4> points = round.Points();
        for (int s = 0; s < 4; ++s)
        {
            int sum = 0;
            for (int card : hands[s])
                sum += card / 4 + 1;
            EXPECT_EQ(points[s], sum);
        }
        toAll(51, Body().Byte(kRoom).Byte(kTable));
        for (auto& p : players)
            EXPECT_EQ(p->GamesEnded(), 1);
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_GT(takes, 0) << "over thirty rounds some discard is taken";
    EXPECT_GT(laid, 0);
}

// The meld rules and what the round refuses: another seat's turn, a discard before the draw, a
// card it does not hold, a take that makes no meld, a discard of a card bound to its meld, the
// last discard before the lay-down.
TEST(GamePeerSeatRummy, TheMeldRulesAndWhatTheRoundRefuses)
{
    EXPECT_TRUE(rummy::IsRun({4, 8, 12}));
    EXPECT_FALSE(rummy::IsRun({4, 8, 13})) << "suits differ";
    EXPECT_FALSE(rummy::IsRun({48, 0, 4})) << "no wrap";
    EXPECT_TRUE(rummy::IsSet({0, 1, 2}));
    EXPECT_FALSE(rummy::IsSet({0, 1}));
    EXPECT_FALSE(rummy::IsSet({0, 1, 2, 4}));
    EXPECT_FALSE(rummy::IsSet({0, 0, 1}));
    EXPECT_EQ(rummy::Melds({0, 1, 2, 20, 24, 28, 33}, {}), (std::vector<std::vector<int>> {{0, 1, 2}, {20, 24, 28}}));
    EXPECT_EQ(rummy::Melds({0, 1, 2, 3, 9}, {{3, 9, 5}}).size(), 1u) << "a bound meld whose card is gone is not laid";

    RummyRound round(5);
    EXPECT_EQ(round.Hand(0).size(), 10u);
    EXPECT_EQ(round.Draw(0), -1) << "the first seat has its tenth card";
    EXPECT_FALSE(round.Play(1, round.Hand(1)[0]).taken) << "not its turn";
    EXPECT_FALSE(round.Play(0, round.Hand(1)[0]).taken) << "a card it does not hold";
    const int first = round.Hand(0)[0];
    EXPECT_TRUE(round.Play(0, first).taken);
    EXPECT_FALSE(round.Play(1, round.Hand(1)[0]).taken) << "a discard before the draw";
    EXPECT_FALSE(round.Take(1, {round.Hand(1)[0]}, 0)) << "one card of its own is too few";
    EXPECT_FALSE(round.LayDown(1, {})) << "lays down only on its last turn";
    EXPECT_GE(round.Draw(1), 0);
    EXPECT_EQ(round.Draw(1), -1) << "one draw a turn";
    EXPECT_TRUE(round.Play(1, round.Hand(1).back()).taken);
    EXPECT_EQ(round.Current(), 2);
}
