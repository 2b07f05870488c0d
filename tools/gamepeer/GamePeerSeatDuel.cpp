/*
 * Runs a two-player gem-swapping duel: the board rules, the referee's round and a seat player. A
 * turn is one swap that makes a line, then a match for each line that stands, including those
 * formed by falling gems, then a pass. DuelRound holds the true board and checks every step
 * against it, drawing the new gems itself. DuelSeatPlayer keeps a copy of the board that it
 * changes only on the table's frames, and each frame about its own turn triggers its next request.
 */
#include "tools/gamepeer/GamePeerSeatDuel.h"

#include <algorithm>

namespace gamepeer
{
namespace duel
{
// The column difference keeps the last cell of one row and the first of the next from counting as
// neighbours, although their numbers differ by one.
bool Neighbours(int a, int b)
{
    if (a < 0 || b < 0 || a >= kCells || b >= kCells)
        return false;
    const int dr = a / kSide - b / kSide, dc = a % kSide - b % kSide;
    return std::abs(dr) + std::abs(dc) == 1;
}

// Counts right and down from every cell, so each line is found in full from its first cell.
// Marking cells rather than collecting lines means that a cell where two lines cross appears once,
// and the result is in ascending order, which Match relies on when it compares.
std::vector<int> Matches(const Board& board)
{
    std::array<bool, kCells> marked {};
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
        {
            const int kind = board[static_cast<size_t>(row * kSide + column)];
            // A negative value is not a gem and cannot form a line.
            if (kind < 0)
                continue;
            int across = 1, down = 1;
            while (column + across < kSide && board[static_cast<size_t>(row * kSide + column + across)] == kind)
                ++across;
            while (row + down < kSide && board[static_cast<size_t>((row + down) * kSide + column)] == kind)
                ++down;
            if (across >= 3)
                for (int i = 0; i < across; ++i)
                    marked[static_cast<size_t>(row * kSide + column + i)] = true;
            if (down >= 3)
                for (int i = 0; i < down; ++i)
                    marked[static_cast<size_t>((row + i) * kSide + column)] = true;
        }
    std::vector<int> cells;
    for (int p = 0; p < kCells; ++p)
        if (marked[static_cast<size_t>(p)])
            cells.push_back(p);
    return cells;
}

namespace
{
// Whether the gem at p lies in a line of three along a row or a column.
bool LineThrough(const Board& board, int p)
{
    const int kind = board[static_cast<size_t>(p)];
    if (kind < 0)
        return false;
    const int row = p / kSide, column = p % kSide;
    const auto same = [&](int r, int c) { return r >= 0 && r < kSide && c >= 0 && c < kSide && board[static_cast<size_t>(r * kSide + c)] == kind; };
    int across = 1, down = 1;
    // Counts both ways from the gem, as it may be the middle of the line or either end.
    for (int c = column - 1; same(row, c); --c)
        ++across;
    for (int c = column + 1; same(row, c); ++c)
        ++across;
    for (int r = row - 1; same(r, column); --r)
        ++down;
    for (int r = row + 1; same(r, column); ++r)
        ++down;
    return across >= 3 || down >= 3;
}
}

bool SwapMakesLine(const Board& board, int a, int b)
{
    // Neighbours comes first because it also checks the range, which the board lookups after it
    // need.
    if (!Neighbours(a, b) || board[static_cast<size_t>(a)] < 0 || board[static_cast<size_t>(b)] < 0)
        return false;
    Board swapped = board;
    std::swap(swapped[static_cast<size_t>(a)], swapped[static_cast<size_t>(b)]);
    // Only these two cells have changed, so a new line must pass through one of them; the swap is
    // tried on a copy.
    return LineThrough(swapped, a) || LineThrough(swapped, b);
}

std::vector<std::pair<int, int>> Swaps(const Board& board)
{
    std::vector<std::pair<int, int>> swaps;
    for (int p = 0; p < kCells; ++p)
    {
        // Looks only right and down, so each pair is listed once with its lower cell first. The
        // column test stops a pair from wrapping into the next row.
        if (p % kSide + 1 < kSide && SwapMakesLine(board, p, p + 1))
            swaps.push_back({p, p + 1});
        if (p + kSide < kCells && SwapMakesLine(board, p, p + kSide))
            swaps.push_back({p, p + kSide});
    }
    return swaps;
}

// Removes the matched cells, lets the gems above them fall and fills the top of each column. The
// new cells are returned column by column from the left, top first, and kinds are used in that
// same order.
std::vector<std::pair<int, int>> Refill(Board& board, const std::vector<int>& matched, const std::vector<int>& kinds)
{
    std::array<bool, kCells> gone {};
    for (int p : matched)
        if (p >= 0 && p < kCells)
            gone[static_cast<size_t>(p)] = true;
    std::vector<std::pair<int, int>> fresh;
    size_t next = 0;
    for (int column = 0; column < kSide; ++column)
    {
        std::vector<int8_t> kept;
        for (int row = 0; row < kSide; ++row)
            if (!gone[static_cast<size_t>(row * kSide + column)])
                kept.push_back(board[static_cast<size_t>(row * kSide + column)]);
        // With three gems gone from a column, rows 0 to 2 get new ones and row 3 takes kept[0], so
        // the remaining gems keep their order.
        const int added = kSide - static_cast<int>(kept.size());
        for (int row = 0; row < kSide; ++row)
        {
            const size_t cell = static_cast<size_t>(row * kSide + column);
            if (row < added)
            {
                // When the kinds run out the cell becomes -2, which the line and swap checks pass
                // over. The seat player uses this by giving no kinds and filling the cells in
                // afterwards.
                const int kind = next < kinds.size() ? kinds[next++] : -2;
                board[cell] = static_cast<int8_t>(kind);
                fresh.push_back({static_cast<int>(cell), kind});
            }
            else
                board[cell] = kept[static_cast<size_t>(row - added)];
        }
    }
    return fresh;
}
}

DuelRound::DuelRound(uint32_t seed) : m_Random(seed)
{
    m_Board = Fresh();
}

duel::Board DuelRound::Fresh()
{
    // Kinds at random, each cell drawn again while it would complete a line; again from the
    // start until a move exists.
    for (;;)
    {
        duel::Board board {};
        for (int p = 0; p < duel::kCells; ++p)
            do
                board[static_cast<size_t>(p)] = static_cast<int8_t>(std::uniform_int_distribution<int>(0, duel::kKinds - 1)(m_Random));
            // Cells are drawn in reading order, so only the two to the left and the two above can
            // complete a line yet. That bars at most two kinds, and the redraw finds another.
            while ((p % duel::kSide >= 2 && board[static_cast<size_t>(p - 1)] == board[static_cast<size_t>(p)] && board[static_cast<size_t>(p - 2)] == board[static_cast<size_t>(p)]) ||
                   (p >= 2 * duel::kSide && board[static_cast<size_t>(p - duel::kSide)] == board[static_cast<size_t>(p)] && board[static_cast<size_t>(p - 2 * duel::kSide)] == board[static_cast<size_t>(p)]));
        if (!duel::Swaps(board).empty())
            return board;
    }
}

// Allows one swap a turn: m_Swapped stays set through all the matches that follow, until Pass
// clears it.
bool DuelRound::Swap(int seat, int a, int b)
{
    if (m_Over || seat != m_Current || m_Swapped || !duel::SwapMakesLine(m_Board, a, b))
        return false;
    std::swap(m_Board[static_cast<size_t>(a)], m_Board[static_cast<size_t>(b)]);
    m_Swapped = true;
    return true;
}

DuelRound::Result DuelRound::Match(int seat, std::vector<int> cells)
{
    Result result;
    std::sort(cells.begin(), cells.end());
    // The claim must name the whole set of matched cells, in any order. A missing, extra or
    // repeated cell makes the sorted lists differ and the match is refused with nothing changed.
    const std::vector<int> matched = duel::Matches(m_Board);
    if (m_Over || seat != m_Current || !m_Swapped || matched.empty() || cells != matched)
        return result;
    Seat& mover = m_Seats[static_cast<size_t>(seat)];
    Seat& other = m_Seats[static_cast<size_t>(1 - seat)];
    int damage = 0;
    for (int p : matched)
    {
        const int kind = m_Board[static_cast<size_t>(p)];
        // Kind 2 heals one point up to the maximum, kind 3 adds mana, and each other gem does 3
        // damage plus the mover's power: three of them at power 1 do 3 * (3 + 1) = 12. Cells are
        // taken in ascending order, so power gained from a full mana count already raises the
        // damage of later gems in the same match.
        if (kind == 2)
            mover.hitPoints = std::min(kHitPoints, mover.hitPoints + 1);
        else if (kind == 3 && ++mover.mana >= kManaMaximum)
        {
            mover.mana = 0;
            ++mover.power;
        }
        else if (kind != 3)
            damage += 3 + mover.power;
    }
    other.hitPoints = std::max(0, other.hitPoints - damage);
    result.hit[static_cast<size_t>(1 - seat)] = damage > 0;
    std::vector<int> kinds;
    // One new kind for each matched cell, which is exactly what Refill uses up.
    for (size_t i = 0; i < matched.size(); ++i)
        kinds.push_back(std::uniform_int_distribution<int>(0, duel::kKinds - 1)(m_Random));
    result.fresh = duel::Refill(m_Board, matched, kinds);
    result.matched = matched;
    // Counts the matches since the turn began; Pass sets it back to 0.
    result.combo = ++m_Combo;
    result.taken = true;
    if (other.hitPoints == 0)
    {
        m_Over = true;
        m_Winner = seat;
    }
    return result;
}

bool DuelRound::Pass(int seat)
{
    if (m_Over || seat != m_Current)
        return false;
    // There are two seats, 0 and 1, so 1 - m_Current is the other one.
    m_Current = 1 - m_Current;
    m_Swapped = false;
    m_Combo = 0;
    return true;
}

bool DuelRound::NewBoard(int seat)
{
    // Refused once the seat has swapped. The turn stays with the same seat, which then plays on
    // the new board.
    if (m_Over || seat != m_Current || m_Swapped)
        return false;
    m_Board = Fresh();
    return true;
}

namespace
{
int32_t DuelInt(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

bool ReadBoard(const std::vector<uint8_t>& body, size_t at, duel::Board& board)
{
    // Checked before the first write, so a short body leaves the board as it was.
    if (body.size() < at + duel::kCells)
        return false;
    for (int p = 0; p < duel::kCells; ++p)
        board[static_cast<size_t>(p)] = static_cast<int8_t>(body[at + static_cast<size_t>(p)]);
    return true;
}
}

DuelSeatPlayer::DuelSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed) : SeatPlayer(room, table, self, seed)
{
}

void DuelSeatPlayer::Begin(const std::vector<uint8_t>& start)
{
    // Cleared first, so that a start too short to hold a board leaves the player with no turn.
    m_Turn = -1;
    m_Swapped = false;
    if (start.size() < 5 || !ReadBoard(start, 5, m_Board))
        return;
    m_Turn = DuelInt(start, 1);
    PlayTurn();
}

void DuelSeatPlayer::PlayTurn()
{
    if (m_Turn != Self())
        return;
    m_Swapped = false;
    const std::vector<std::pair<int, int>> swaps = duel::Swaps(m_Board);
    // With no move on the board it asks for a new one and keeps its turn; the table's 24 brings
    // the board and calls this again.
    if (swaps.empty())
    {
        Request(24, {});
        return;
    }
    // Mostly the first swap of the board (a person's eye runs from the top), now and then another.
    size_t pick = 0;
    // One turn in four draws from the whole list, which includes the first swap: with five swaps
    // the first is taken 3/4 + 1/4 * 1/5 = 80% of the time.
    if (std::uniform_int_distribution<int>(0, 3)(m_Random) == 0)
        pick = std::uniform_int_distribution<size_t>(0, swaps.size() - 1)(m_Random);
    Request(21, {static_cast<uint8_t>(swaps[pick].first), static_cast<uint8_t>(swaps[pick].second)});
}

// Both players' swaps and matches are applied to the board copy, and only then does the player
// check whether the turn is its own. Its own moves also take effect here, when the table reports
// them, and not when they are requested.
void DuelSeatPlayer::Take(int8_t command, const std::vector<uint8_t>& body)
{
    if (command == 21 && body.size() >= 6)
    {
        const int32_t mover = DuelInt(body, 0);
        const int a = static_cast<int8_t>(body[4]), b = static_cast<int8_t>(body[5]);
        // Also keeps both cells in range for the swap below.
        if (!duel::Neighbours(a, b))
            return;
        std::swap(m_Board[static_cast<size_t>(a)], m_Board[static_cast<size_t>(b)]);
        if (mover != Self() || m_Turn != Self())
            return;
        m_Swapped = true;
        const std::vector<int> matched = duel::Matches(m_Board);
        if (matched.empty())
        {
            m_Turn = -1;
            Request(49, {});
            return;
        }
        Request(64, std::vector<uint8_t>(matched.begin(), matched.end()));
    }
    else if (command == 64 && !body.empty())
    {
        // Each of the n entries has three bytes: a matched cell, a new gem's cell and its kind.
        // Three entries make a body of 1 + 3 * 3 = 10 bytes.
        const size_t n = body[0];
        if (body.size() < 1 + 3 * n)
            return;
        std::vector<int> matched;
        std::vector<int> kinds;
        for (size_t i = 0; i < n; ++i)
            matched.push_back(static_cast<int8_t>(body[1 + 3 * i]));
        // The new gems fill their columns from the left, top first, as Refill lays them out;
        // the kinds go where the message names them.
        duel::Refill(m_Board, matched, {});
        // Overwrites the -2 that Refill left in the new cells; this has to be done before Matches
        // looks at the board again.
        for (size_t i = 0; i < n; ++i)
        {
            const int cell = static_cast<int8_t>(body[2 + 3 * i]);
            if (cell >= 0 && cell < duel::kCells)
                m_Board[static_cast<size_t>(cell)] = static_cast<int8_t>(body[3 + 3 * i]);
        }
        if (m_Turn != Self() || !m_Swapped)
            return;
        // Falling and new gems may form further lines. Each one is claimed in turn, and the 64
        // that answers it leads back here until none is left and the player passes.
        const std::vector<int> more = duel::Matches(m_Board);
        if (!more.empty())
        {
            Request(64, std::vector<uint8_t>(more.begin(), more.end()));
            return;
        }
        m_Turn = -1;
        Request(49, {});
    }
    else if (command == 49 && body.size() >= 4)
    {
        m_Turn = DuelInt(body, 0);
        PlayTurn();
    }
    else if (command == 24 && body.size() >= 4 + duel::kCells)
    {
        // The length was checked above, so ReadBoard succeeds, and the new board is in place
        // before PlayTurn searches it for swaps.
        m_Turn = DuelInt(body, 0);
        ReadBoard(body, 4, m_Board);
        PlayTurn();
    }
    else if (command == 51)
    {
        m_Turn = -1;
        GameOver();
    }
}
}
