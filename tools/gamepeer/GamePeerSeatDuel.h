#pragma once
// The gem duel for the peer: the board rules the game's client plays by (an 8 x 8 board of gem
// kinds 0..5, cell = row * 8 + column; a swap of two neighbouring gems must make a line of three
// or more equal gems; matched gems leave, the gems above fall down and new ones come in at the
// top of their column), the server's part of a duel (`DuelRound`: the board, the turns, what the
// matched gems do, the end when a participant's hit points are gone) and a seat player that
// duels.
//
// Wire (after the area bytes): the start 20 [seconds, first mover id, 64 kinds, then per seat:
// id, power, hit points, mana, mana maximum (shorts)]; the client's swap 21 [first cell, second
// cell], its matched cells 64 [one byte each, row-major], pass 49 and no-move 24 (no body); the
// table's swap 21 [mover id, first, second], match result 64 [n, n times (matched cell, new
// cell, new kind), combo, 0 texts, per seat: id, hit, power, hit points, mana, critical], turn
// 49 [next id], new board 24 [mover id, 64 kinds] and result 51 [per seat: id, value].
#include "tools/gamepeer/GamePeerSeat.h"

#include <array>

namespace gamepeer
{
namespace duel
{
constexpr int kSide = 8;
constexpr int kCells = kSide * kSide;
constexpr int kKinds = 6;
using Board = std::array<int8_t, kCells>;

// Whether two cells share a side.
bool Neighbours(int a, int b);
// The cells that lie in a line of three or more equal gems (kinds 0 and up), ascending.
std::vector<int> Matches(const Board& board);
// Whether swapping the gems of two neighbouring cells makes a line through one of them.
bool SwapMakesLine(const Board& board, int a, int b);
// Every swap (a < b) that makes a line, in cell order.
std::vector<std::pair<int, int>> Swaps(const Board& board);
// The board after matched cells leave: in each column the gems left fall to the bottom in
// their order, and the column's new gems (kinds taken from `kinds` in order, a column at a
// time from the left) fill it from the top. Answers the (new cell, kind) pairs.
std::vector<std::pair<int, int>> Refill(Board& board, const std::vector<int>& matched, const std::vector<int>& kinds);
}

class DuelRound
{
public:
    static constexpr int kSeats = 2;
    static constexpr int kHitPoints = 30;
    static constexpr int kManaMaximum = 20;
    // A board without lines that has a move; seat 0 moves first.
    explicit DuelRound(uint32_t seed);

    const duel::Board& Cells() const { return m_Board; }
    int Current() const { return m_Current; }
    bool Over() const { return m_Over; }
    int Winner() const { return m_Winner; }
    struct Seat
    {
        int hitPoints = kHitPoints;
        int mana = 0;
        int power = 0;
    };
    const Seat& SeatValues(int seat) const { return m_Seats[static_cast<size_t>(seat)]; }

    // The current seat's swap, once a turn, of neighbours that makes a line.
    bool Swap(int seat, int a, int b);
    struct Result
    {
        bool taken = false;
        std::vector<int> matched;                      // ascending
        std::vector<std::pair<int, int>> fresh;        // (new cell, kind), one per matched cell
        std::array<bool, kSeats> hit {};
        int combo = 0;                                 // matches in this turn so far
    };
    // The current seat's report of the lines after its swap (and after each refill): the cells
    // must be exactly the board's matched cells. Matched gems of kind 2 heal the mover, kind 3
    // give it mana (a full bar turns into a point of power), the others hit the other seat, three
    // points a gem plus the mover's power.
    Result Match(int seat, std::vector<int> cells);
    // The current seat ends its turn (after its swap, or giving it up).
    bool Pass(int seat);
    // The current seat has no move: a new board (with a move) for the same turn.
    bool NewBoard(int seat);

private:
    duel::Board Fresh();

    std::mt19937 m_Random;
    duel::Board m_Board {};
    std::array<Seat, kSeats> m_Seats {};
    int m_Current = 0;
    bool m_Swapped = false;
    int m_Combo = 0;
    bool m_Over = false;
    int m_Winner = -1;
};

// The seat player: on its turn the first swap (in cell order, or one at random) that makes a
// line, then the lines after it and after every refill, then the pass; a new board when it has
// no move. It follows every swap and refill so that its board is the table's.
class DuelSeatPlayer : public SeatPlayer
{
public:
    DuelSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed);
    const duel::Board& Cells() const { return m_Board; }

protected:
    void Begin(const std::vector<uint8_t>& start) override;
    void Take(int8_t command, const std::vector<uint8_t>& body) override;

private:
    void PlayTurn();

    duel::Board m_Board {};
    int32_t m_Turn = -1;
    bool m_Swapped = false;
};
}
