#pragma once
// Xiangqi for the peer's seat player: the position on the game's 16 x 16 squares (square = file
// + rank * 16, the board files 3..11 and ranks 3..12, red at the bottom and moving first), the
// piece rules the game's client tests a move with, its own-king and facing-kings test, mate, the
// repetition count since the last capture and the game's end as the client decides it (the side
// to move mated, the position seen three times before, or the 100th entry of the history since
// the last capture), and a simple player that plays it.
//
// Wire (after the area bytes): the start 20 [seconds, first mover id], the first mover red; the
// client's move 21 [source, target] and final move 22 [source, target, 6, 10, 1, 0]; the
// table's move 21 [mover id, source, target, next mover id] and final move 22 [mover id, source,
// target]. Squares above 127 go as negative bytes.
#include "tools/gamepeer/GamePeerSeat.h"

#include <array>
#include <cstdint>

namespace gamepeer
{
namespace xiangqi
{
// Piece codes: the side's tag (red 8, black 16) plus the type.
enum Type
{
    kKing = 1,
    kAdvisor = 2,
    kBishop = 3,
    kKnight = 4,
    kRook = 5,
    kCannon = 6,
    kPawn = 7
};
constexpr int kRed = 0, kBlack = 1;
constexpr int SideTag(int side) { return 8 + side * 8; }
constexpr int Square(int file, int rank) { return file + rank * 16; }
constexpr int Move(int source, int target) { return source + target * 256; }
constexpr int Source(int move) { return move & 255; }
constexpr int Target(int move) { return move >> 8; }
bool InBoard(int square);
bool InFort(int square);

class Position
{
public:
    // The standard start position, red to move.
    Position();
    int At(int square) const { return square >= 0 && square < 256 ? m_Board[square] : 0; }
    int Side() const { return m_Side; }
    int MoveCount() const { return m_Count; }

    // The piece rules for the side to move (the game's move test; the own king is tested by
    // Make).
    bool Legal(int move) const;
    // Plays and records the move unless it leaves the mover's king attacked (false, unchanged).
    // A capture starts the history anew.
    bool Make(int move);
    void Undo();
    bool KingAttacked(int side) const;
    bool InCheck() const { return m_Check[m_Count - 1]; }
    // The moves of the side to move that the piece rules allow (the own king not tested).
    int Generate(std::array<int, 128>& moves) const;
    bool IsMate();
    // Above 0 when the position has occurred n times before since the last capture.
    int RepStatus(int n) const;
    // The game's end as the client tests it after a move: the side now to move is mated, the
    // position has been seen three times before, or the history since the last capture has
    // reached its 100th entry.
    bool GameOver();

private:
    void Put(int square, int code);
    void Remove(int square, int code);
    int MovePiece(int move);
    void UndoMovePiece(int move, int captured);
    void ChangeSide();
    void SetIrreversible();
    bool MakeRecorded(int move);

    std::array<int8_t, 256> m_Board {};
    std::array<int, 256> m_Moves {}, m_Captures {};
    std::array<uint64_t, 256> m_Keys {};
    std::array<bool, 256> m_Check {};
    int m_Side = kRed;
    int m_Count = 1;
    uint64_t m_Key = 0;
};
}

// The seat player: mates when it can, else takes the most valuable piece it can (giving check
// breaks ties), else plays any legal move at random.
class XiangqiSeatPlayer : public SeatPlayer
{
public:
    XiangqiSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed);
    const xiangqi::Position& Board() const { return m_Position; }

protected:
    void Begin(const std::vector<uint8_t>& start) override;
    void Take(int8_t command, const std::vector<uint8_t>& body) override;

private:
    void MoveIfOurs();
    int Choose();

    xiangqi::Position m_Position;
    int m_OwnSide = xiangqi::kRed;
    bool m_Over = false;
};
}
