#pragma once
// Five-in-a-row for the peer's seat player: the 20 x 20 board of the game's board area, the
// game's own winning test (exactly five of one player's stones in a line, not blocked at both
// ends by the other's; a line beyond the board's edge is not blocked; six or more never win) and
// a simple player that plays it.
//
// Wire (after the area bytes): the start 20 [seconds, first mover id]; the client's move
// 21 [x, y] and winning move 22 [x, y, start x, start y, step x, step y]; the table's move
// 21 [mover id, x, y, next mover id] and final move 22 [mover id, x, y].
#include "tools/gamepeer/GamePeerSeat.h"

#include <array>

namespace gamepeer
{
constexpr int kFiveSize = 20;

struct FiveLine
{
    int x = -1, y = -1, dx = 0, dy = 0;
};

class FiveBoard
{
public:
    FiveBoard() { Clear(); }
    void Clear();
    // The owner id of a cell's stone, -1 when empty (and off the board).
    int32_t At(int x, int y) const;
    void Put(int x, int y, int32_t owner) { m_Cells[x][y] = owner; }
    // The game's winning test for the stone at (x, y): the four lines along x, along y, the
    // main diagonal and the anti-diagonal, in this order; the first that wins gives its line
    // (the start cell and the step the game sends and draws).
    bool CheckFive(int x, int y, FiveLine* line = nullptr) const;
    bool Full() const;

private:
    std::array<std::array<int32_t, kFiveSize>, kFiveSize> m_Cells;
};

// The seat player: wins when a move wins, else stops the other's winning move, else lengthens
// its own longest line, else plays next to a stone (the board's centre first).
class FiveSeatPlayer : public SeatPlayer
{
public:
    FiveSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed);
    const FiveBoard& Board() const { return m_Board; }

protected:
    void Begin(const std::vector<uint8_t>& start) override;
    void Take(int8_t command, const std::vector<uint8_t>& body) override;

private:
    void MoveIfOurs();
    // The cell the player chooses; false on a full board.
    bool Choose(int& x, int& y);

    FiveBoard m_Board;
    int32_t m_Turn = -1;
};
}
