/*
 * Keeps a xiangqi position with its move history and plays one seat with it. Frames from the table
 * go through Take into Position::Make, then MoveIfOurs lets Choose pick a reply when the turn is
 * ours, plays it on the same board and sends it. Generate lists candidate moves, Legal tests one
 * move by the piece rules, and MakeRecorded takes a move back if it leaves the mover's king
 * attacked. Board squares change only through Put and Remove, which keep the hash key in step with
 * the pieces so that RepStatus can compare positions by key.
 */
#include "tools/gamepeer/GamePeerSeatXiangqi.h"

#include <algorithm>

namespace gamepeer
{
namespace xiangqi
{
namespace
{
// The tables are matched by index: kKnightDelta[i] holds the two jumps whose leg is kKingDelta[i],
// and kKnightCheckDelta[i] the two squares from which a knight reaches a king over the leg at
// kAdvisorDelta[i]. Reordering one table alone breaks the pairs.
constexpr int kKingDelta[4] = {-16, -1, 1, 16};
constexpr int kAdvisorDelta[4] = {-17, -15, 15, 17};
constexpr int kKnightDelta[4][2] = {{-33, -31}, {-18, 14}, {-14, 18}, {31, 33}};
constexpr int kKnightCheckDelta[4][2] = {{-33, -18}, {-31, -14}, {14, 31}, {18, 33}};

// The tags 8 and 16 are separate bits and the type fits in the three bits below them, so code &
// tag tells the side: a red cannon is 14, and 14 & 16 is 0.
int OpponentTag(int side) { return 16 - side * 8; }
int Forward(int square, int side) { return square - 16 + side * 32; }
// Bit 0x80 is set for ranks 8 and above, so it tells the two sides of the river apart: red's home
// is ranks 8 to 12, black's ranks 3 to 7.
bool HomeHalf(int square, int side) { return (square & 0x80) != (side << 7); }
bool AwayHalf(int square, int side) { return (square & 0x80) == (side << 7); }
bool SameHalf(int a, int b) { return ((a ^ b) & 0x80) == 0; }
bool SameRank(int a, int b) { return ((a ^ b) & 0xF0) == 0; }
bool SameFile(int a, int b) { return ((a ^ b) & 0x0F) == 0; }

// The step kinds of the king (1), the advisor (2) and the bishop (3) by target - source.
int Span(int offset)
{
    switch (offset)
    {
    case -16: case -1: case 1: case 16: return 1;
    case -17: case -15: case 15: case 17: return 2;
    case -34: case -30: case 30: case 34: return 3;
    default: return 0;
    }
}

// The knight's leg square offset by target - source; 0 for no knight move.
int KnightPin(int offset)
{
    // The leg lies next to the source along the longer part of the jump: -33 is two ranks up and
    // one file left, so the leg is one rank up, -16.
    switch (offset)
    {
    case -33: case -31: return -16;
    case -18: return -1;
    case -14: return 1;
    case 14: return -1;
    case 18: return 1;
    case 31: case 33: return 16;
    default: return 0;
    }
}

// 64-bit hash values per piece row (red 0..6, black 7..13) and square, and for the side.
struct Hashes
{
    uint64_t side;
    uint64_t keys[14][256];
    Hashes()
    {
        // SplitMix64 from a fixed start value, so the keys are the same in every run.
        uint64_t state = 0x5EA7C0DEull;
        const auto next = [&state] {
            uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        };
        side = next();
        for (auto& row : keys)
            for (uint64_t& key : row)
                key = next();
    }
};
const Hashes& TheHashes()
{
    static const Hashes hashes;
    return hashes;
}
// Valid only for piece codes: 9..15 become rows 0..6 and 17..23 rows 7..13. An empty square's 0
// has no row, so callers must not pass it.
int HashRow(int code) { return code < 16 ? code - 9 : code - 10; }

int PieceValue(int type)
{
    switch (type)
    {
    case kPawn: return 1;
    case kAdvisor: case kBishop: return 2;
    case kKnight: case kCannon: return 4;
    case kRook: return 9;
    case kKing: return 100;
    default: return 0;
    }
}
}

bool InBoard(int square)
{
    // The board leaves a margin of three or more squares on each side of the 16 x 16 array, so a
    // knight or bishop jump from a board square (51 to 203) still gives a valid index.
    const int file = square & 15, rank = square >> 4;
    return square >= 0 && square < 256 && file >= 3 && file <= 11 && rank >= 3 && rank <= 12;
}

bool InFort(int square)
{
    const int file = square & 15, rank = square >> 4;
    return square >= 0 && square < 256 && file >= 6 && file <= 8 && ((rank >= 3 && rank <= 5) || (rank >= 10 && rank <= 12));
}

Position::Position()
{
    // Black on ranks 3 to 6, red mirrored on ranks 9 to 12.
    const int back[9] = {kRook, kKnight, kBishop, kAdvisor, kKing, kAdvisor, kBishop, kKnight, kRook};
    for (int side : {kRed, kBlack})
    {
        const int tag = SideTag(side);
        // Mirrors black's ranks for red: 3 becomes 12, 5 becomes 10 and 6 becomes 9.
        const auto rank = [side](int fromBlack) { return side == kBlack ? fromBlack : 15 - fromBlack; };
        for (int i = 0; i < 9; ++i)
            Put(Square(3 + i, rank(3)), tag + back[i]);
        Put(Square(4, rank(5)), tag + kCannon);
        Put(Square(10, rank(5)), tag + kCannon);
        for (int file = 3; file <= 11; file += 2)
            Put(Square(file, rank(6)), tag + kPawn);
    }
    // Must follow the placing of the pieces, since it records whether the side to move is in
    // check.
    SetIrreversible();
}

void Position::Put(int square, int code)
{
    m_Board[square] = static_cast<int8_t>(code);
    // XOR is its own inverse, so Remove cancels exactly what Put added and the key doesn't depend
    // on the order of moves.
    m_Key ^= TheHashes().keys[HashRow(code)][square];
}

void Position::Remove(int square, int code)
{
    m_Board[square] = 0;
    m_Key ^= TheHashes().keys[HashRow(code)][square];
}

int Position::MovePiece(int move)
{
    const int source = Source(move), target = Target(move);
    const int captured = m_Board[target];
    // The captured piece has to be removed first: Put would overwrite it on the board but leave
    // its hash value in the key.
    if (captured > 0)
        Remove(target, captured);
    const int piece = m_Board[source];
    Remove(source, piece);
    Put(target, piece);
    return captured;
}

void Position::UndoMovePiece(int move, int captured)
{
    const int source = Source(move), target = Target(move);
    const int piece = m_Board[target];
    Remove(target, piece);
    Put(source, piece);
    if (captured > 0)
        Put(target, captured);
}

void Position::ChangeSide()
{
    m_Side = 1 - m_Side;
    m_Key ^= TheHashes().side;
}

void Position::SetIrreversible()
{
    // Entry 0 is a marker, not a move. It holds the check state of the side to move, so InCheck
    // also works just after a capture has cleared the history.
    m_Moves[0] = 0;
    m_Captures[0] = 0;
    m_Check[0] = KingAttacked(m_Side);
    m_Count = 1;
}

bool Position::MakeRecorded(int move)
{
    if (m_Count >= 255)
        return false;
    // The key is stored as it was before the move, with the mover to play; RepStatus relies on
    // this.
    m_Keys[m_Count] = m_Key;
    const int captured = MovePiece(move);
    // m_Side is still the mover here, so this tests the mover's own king. After ChangeSide the
    // same call tests whether the move gave check.
    if (KingAttacked(m_Side))
    {
        UndoMovePiece(move, captured);
        return false;
    }
    ChangeSide();
    m_Moves[m_Count] = move;
    m_Captures[m_Count] = captured;
    m_Check[m_Count] = KingAttacked(m_Side);
    ++m_Count;
    return true;
}

bool Position::Make(int move)
{
    // Read before the move, which overwrites the target square.
    const int captured = At(Target(move));
    const bool made = MakeRecorded(move);
    // As the game's flow: a capture starts the history anew (a refused one too).
    if (captured > 0)
        SetIrreversible();
    return made;
}

void Position::Undo()
{
    // Reverses the last MakeRecorded. The count drops first so that it indexes that move's entry.
    --m_Count;
    ChangeSide();
    UndoMovePiece(m_Moves[m_Count], m_Captures[m_Count]);
}

bool Position::Legal(int move) const
{
    const int source = Source(move), target = Target(move);
    if (!InBoard(source) || !InBoard(target))
        return false;
    const int piece = m_Board[source], tag = SideTag(m_Side);
    // Also rejects a move whose source and target are the same, which the rook and cannon walk
    // below would never finish.
    if ((piece & tag) == 0 || (m_Board[target] & tag) != 0)
        return false;
    switch (piece - tag)
    {
    case kKing:
        return InFort(target) && Span(target - source) == 1;
    case kAdvisor:
        return InFort(target) && Span(target - source) == 2;
    case kBishop:
        // The midpoint is the bishop's eye, which must be empty: from 197 to 163 it is 360 >> 1 =
        // 180.
        return SameHalf(source, target) && Span(target - source) == 3 && m_Board[(source + target) >> 1] == 0;
    case kKnight:
    {
        // KnightPin gives 0 for an offset that is no knight move, which makes the leg equal the
        // source and fails the test.
        const int leg = source + KnightPin(target - source);
        return leg != source && m_Board[leg] == 0;
    }
    case kRook:
    case kCannon:
    {
        int step;
        if (SameRank(source, target))
            step = target < source ? -1 : 1;
        else if (SameFile(source, target))
            step = target < source ? -16 : 16;
        else
            return false;
        int at = source + step;
        while (at != target && m_Board[at] == 0)
            at += step;
        // The path was clear: both pieces may move to an empty square, but only the rook captures
        // without a piece between.
        if (at == target)
            return m_Board[target] == 0 || piece - tag == kRook;
        if (piece - tag == kCannon && m_Board[target] != 0)
        {
            // The cannon steps over the first piece it met and captures only if the target is the
            // next piece after it.
            at += step;
            while (at != target && m_Board[at] == 0)
                at += step;
            return at == target;
        }
        return false;
    }
    case kPawn:
        if (AwayHalf(target, m_Side) && (target == source - 1 || target == source + 1))
            return true;
        return target == Forward(source, m_Side);
    default:
        return false;
    }
}

bool Position::KingAttacked(int side) const
{
    const int tag = SideTag(side), opp = OpponentTag(side);
    for (int s = 0; s < 256; ++s)
    {
        if (m_Board[s] != tag + kKing)
            continue;
        // Works outward from the king: a pawn in front of it or beside it could step onto its
        // square.
        if (At(Forward(s, side)) == opp + kPawn || At(s - 1) == opp + kPawn || At(s + 1) == opp + kPawn)
            return true;
        for (int i = 0; i < 4; ++i)
            if (At(s + kAdvisorDelta[i]) == 0)
                for (int e : kKnightCheckDelta[i])
                    if (At(s + e) == opp + kKnight)
                        return true;
        for (int d : kKingDelta)
        {
            int at = s + d;
            while (InBoard(at) && m_Board[at] == 0)
                at += d;
            if (!InBoard(at))
                continue;
            // An enemy king first on the line counts as an attack, which is how the rule against
            // facing kings is kept.
            if (m_Board[at] == opp + kRook || m_Board[at] == opp + kKing)
                return true;
            at += d;
            while (InBoard(at) && m_Board[at] == 0)
                at += d;
            if (InBoard(at) && m_Board[at] == opp + kCannon)
                return true;
        }
    }
    return false;
}

int Position::Generate(std::array<int, 128>& moves) const
{
    int count = 0;
    const int tag = SideTag(m_Side), opp = OpponentTag(m_Side);
    const auto add = [&](int source, int target) {
        // Moves past the array's 128 places are dropped. Squares off the board and own pieces are
        // filtered here for every piece type.
        if (InBoard(target) && (m_Board[target] & tag) == 0 && count < 128)
            moves[count++] = Move(source, target);
    };
    for (int s = 0; s < 256; ++s)
    {
        const int piece = m_Board[s];
        if ((piece & tag) == 0)
            continue;
        switch (piece - tag)
        {
        case kKing:
            for (int d : kKingDelta)
                if (InFort(s + d))
                    add(s, s + d);
            break;
        case kAdvisor:
            for (int d : kAdvisorDelta)
                if (InFort(s + d))
                    add(s, s + d);
            break;
        case kBishop:
            // Tests the eye's half instead of the target's: a red bishop on rank 8 has its forward
            // eye on rank 7, across the river, so it can't cross.
            for (int d : kAdvisorDelta)
                if (InBoard(s + d) && HomeHalf(s + d, m_Side) && m_Board[s + d] == 0)
                    add(s, s + 2 * d);
            break;
        case kKnight:
            for (int i = 0; i < 4; ++i)
                if (m_Board[s + kKingDelta[i]] == 0)
                    for (int e : kKnightDelta[i])
                        add(s, s + e);
            break;
        case kRook:
            for (int d : kKingDelta)
                for (int at = s + d; InBoard(at); at += d)
                {
                    if (m_Board[at] == 0)
                    {
                        add(s, at);
                        continue;
                    }
                    if (m_Board[at] & opp)
                        add(s, at);
                    break;
                }
            break;
        case kCannon:
            for (int d : kKingDelta)
            {
                int at = s + d;
                for (; InBoard(at) && m_Board[at] == 0; at += d)
                    add(s, at);
                // Skips the first piece met, then looks for the next one; empty squares behind the
                // first piece are not moves for a cannon.
                for (at += d; InBoard(at); at += d)
                    if (m_Board[at] != 0)
                    {
                        if (m_Board[at] & opp)
                            add(s, at);
                        break;
                    }
            }
            break;
        case kPawn:
            add(s, Forward(s, m_Side));
            if (AwayHalf(s, m_Side))
            {
                add(s, s - 1);
                add(s, s + 1);
            }
            break;
        default:
            break;
        }
    }
    return count;
}

bool Position::IsMate()
{
    std::array<int, 128> moves;
    const int count = Generate(moves);
    // One move that MakeRecorded accepts is enough, and Undo restores the position. Check isn't
    // tested, so a side with no move left counts as mated even when not in check.
    for (int i = 0; i < count; ++i)
        if (MakeRecorded(moves[i]))
        {
            Undo();
            return false;
        }
    return true;
}

int Position::RepStatus(int n) const
{
    // Walks back from the newest entry, which the opponent made, so own flips at each step. Keys
    // are compared only at own entries, where the same side was to move. If both sides shuttle one
    // piece from a fresh history, 12 moves give matches at entries 9, 5 and 1, and RepStatus(3) is
    // above 0.
    bool own = false, ownChecks = true, oppChecks = true;
    for (int i = m_Count - 1; i > 0 && m_Moves[i] > 0 && m_Captures[i] == 0; --i)
    {
        if (own)
        {
            ownChecks = ownChecks && m_Check[i];
            if (m_Keys[i] == m_Key)
            {
                // The result is 1 for a repetition, plus 2 if each move of the side to move gave
                // check in the stretch walked, plus 4 if each of the opponent's did.
                if (n == 1)
                    return 1 + (ownChecks ? 2 : 0) + (oppChecks ? 4 : 0);
                --n;
            }
        }
        else
            oppChecks = oppChecks && m_Check[i];
        own = !own;
    }
    return 0;
}

bool Position::GameOver()
{
    // The marker entry counts too, so 100 is reached after 99 moves without a capture.
    return IsMate() || RepStatus(3) > 0 || m_Count == 100;
}
}

using namespace xiangqi;

XiangqiSeatPlayer::XiangqiSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed) : SeatPlayer(room, table, self, seed)
{
}

namespace
{
int32_t XiangqiInt(const std::vector<uint8_t>& b, size_t at)
{
    // Big-endian; the caller must make sure that four bytes follow at.
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}
}

void XiangqiSeatPlayer::Begin(const std::vector<uint8_t>& start)
{
    m_Position = Position();
    m_Over = false;
    // The mover's id follows the one-byte seconds, so five bytes are needed. A shorter body gives
    // -1 in place of an id.
    const int32_t first = start.size() >= 5 ? XiangqiInt(start, 1) : -1;
    m_OwnSide = first == Self() ? kRed : kBlack;
    MoveIfOurs();
}

void XiangqiSeatPlayer::Take(int8_t command, const std::vector<uint8_t>& body)
{
    if ((command != 21 && command != 22) || body.size() < 6)
        return;
    const int32_t mover = XiangqiInt(body, 0);
    // The squares as the game sends them: signed bytes.
    const int move = Move(body[4], body[5]);
    // Our own move is already on the board, played by MoveIfOurs before it was sent, so only other
    // movers' moves are applied.
    if (mover != Self() && !m_Over)
        m_Position.Make(move);
    if (command == 22)
    {
        m_Over = true;
        GameOver();
        return;
    }
    MoveIfOurs();
}

void XiangqiSeatPlayer::MoveIfOurs()
{
    if (m_Over || !Playing() || m_Position.Side() != m_OwnSide)
        return;
    const int move = Choose();
    if (move == 0)
        return;   // mated: the other side's final move says so
    m_Position.Make(move);
    const uint8_t source = static_cast<uint8_t>(Source(move)), target = static_cast<uint8_t>(Target(move));
    // Tested after our move, so the mate looked for is the opponent's.
    if (m_Position.GameOver())
    {
        // Stops further moves at once; the inherited GameOver is called only when the table's 22
        // arrives.
        m_Over = true;
        Request(22, {source, target, 6, 10, 1, 0});
    }
    else
        Request(21, {source, target});
}

int XiangqiSeatPlayer::Choose()
{
    std::array<int, 128> moves;
    const int count = m_Position.Generate(moves);
    int best = 0, bestScore = -1, ties = 0;
    for (int i = 0; i < count; ++i)
    {
        const int move = moves[i];
        if (!m_Position.Legal(move))
            continue;
        const int captured = m_Position.At(Target(move));
        // Tries the move on a copy, because Make clears the history on a capture, even a refused
        // one.
        Position trial = m_Position;
        if (!trial.Make(move))
            continue;
        // The random 1 to 3 only orders otherwise equal moves. Taking a pawn scores at least 101,
        // a quiet check at most 53, and the check bonus of 50 can't make up one step of piece
        // value, worth 100.
        int score = 1 + std::uniform_int_distribution<int>(0, 2)(m_Random);
        if (trial.IsMate())
            score = 100000;
        else
        {
            if (captured > 0)
                score += 100 * PieceValue(captured & 7);
            if (trial.InCheck())
                score += 50;
        }
        if (score > bestScore)
        {
            bestScore = score;
            best = move;
            // Equal scores replace the choice with chance 1/2, then 1/3 and so on, so each of the
            // tied moves is equally likely.
            ties = 1;
        }
        else if (score == bestScore && std::uniform_int_distribution<int>(0, ties++)(m_Random) == 0)
            best = move;
    }
    // Still 0 when no move passed; no real move is 0, since square 0 is off the board.
    return best;
}
}
