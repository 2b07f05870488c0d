#include "tools/gamepeer/GamePeerSeatFive.h"

#include <algorithm>

namespace gamepeer
{
namespace
{
int32_t FiveInt(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// The longest run of the owner's stones through (x, y) if a stone of theirs stood there.
int FiveLongest(const FiveBoard& board, int x, int y, int32_t owner)
{
    static const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int best = 0;
    for (const auto& s : steps)
    {
        int run = 1;
        for (int sign : {-1, 1})
            for (int i = 1; board.At(x + sign * i * s[0], y + sign * i * s[1]) == owner && owner != -1; ++i)
                ++run;
        best = std::max(best, run);
    }
    return best;
}
}

void FiveBoard::Clear()
{
    for (auto& column : m_Cells)
        column.fill(-1);
}

int32_t FiveBoard::At(int x, int y) const
{
    return x >= 0 && y >= 0 && x < kFiveSize && y < kFiveSize ? m_Cells[x][y] : -1;
}

bool FiveBoard::Full() const
{
    for (const auto& column : m_Cells)
        for (int32_t cell : column)
            if (cell == -1)
                return false;
    return true;
}

bool FiveBoard::CheckFive(int x, int y, FiveLine* line) const
{
    const int32_t v = At(x, y);
    if (v == -1)
        return false;
    // The walk's forward step of each line; the step the game records; whether the start is the
    // run's back end (else its front end).
    struct Direction
    {
        int dx, dy, winDx, winDy;
        bool startAtBack;
    };
    static const Direction directions[4] = {
        {1, 0, 1, 0, true},     // along x: the start is the smallest x
        {0, 1, 0, 1, true},     // along y: the smallest y
        {1, 1, -1, -1, false},  // the main diagonal: the largest x and y
        {1, -1, -1, 1, false},  // the anti-diagonal (x up, y down): the largest x
    };
    const auto onBoard = [](int cx, int cy) { return cx >= 0 && cy >= 0 && cx < kFiveSize && cy < kFiveSize; };
    for (const Direction& d : directions)
    {
        int back = 1, front = 1;
        while (onBoard(x - back * d.dx, y - back * d.dy) && At(x - back * d.dx, y - back * d.dy) == v)
            ++back;
        while (onBoard(x + front * d.dx, y + front * d.dy) && At(x + front * d.dx, y + front * d.dy) == v)
            ++front;
        const int run = back + front - 1;
        if (run != 5)
            continue;   // an overline never wins
        const auto blocked = [&](int cx, int cy) { return onBoard(cx, cy) && At(cx, cy) != -1 && At(cx, cy) != v; };
        const bool backBlocked = blocked(x - back * d.dx, y - back * d.dy);
        const bool frontBlocked = blocked(x + front * d.dx, y + front * d.dy);
        if (backBlocked && frontBlocked)
            continue;
        if (line)
        {
            const int from = d.startAtBack ? -(back - 1) : front - 1;
            *line = {x + from * d.dx, y + from * d.dy, d.winDx, d.winDy};
        }
        return true;
    }
    return false;
}

FiveSeatPlayer::FiveSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed) : SeatPlayer(room, table, self, seed)
{
}

void FiveSeatPlayer::Begin(const std::vector<uint8_t>& start)
{
    m_Board.Clear();
    m_Turn = start.size() >= 5 ? FiveInt(start, 1) : -1;
    MoveIfOurs();
}

void FiveSeatPlayer::Take(int8_t command, const std::vector<uint8_t>& body)
{
    if (command == 21 && body.size() >= 10)
    {
        const int x = static_cast<int8_t>(body[4]), y = static_cast<int8_t>(body[5]);
        if (x >= 0 && y >= 0 && x < kFiveSize && y < kFiveSize)
            m_Board.Put(x, y, FiveInt(body, 0));
        m_Turn = FiveInt(body, 6);
        MoveIfOurs();
    }
    else if (command == 22 && body.size() >= 6)
    {
        const int x = static_cast<int8_t>(body[4]), y = static_cast<int8_t>(body[5]);
        if (x >= 0 && y >= 0 && x < kFiveSize && y < kFiveSize)
            m_Board.Put(x, y, FiveInt(body, 0));
        m_Turn = -1;
        GameOver();
    }
}

void FiveSeatPlayer::MoveIfOurs()
{
    if (m_Turn != Self())
        return;
    int x = 0, y = 0;
    if (!Choose(x, y))
        return;
    // As the game's client: the stone is ours at once and nobody moves until the table answers.
    m_Board.Put(x, y, Self());
    m_Turn = -1;
    FiveLine line;
    if (m_Board.CheckFive(x, y, &line))
        Request(22, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(line.x), static_cast<uint8_t>(line.y),
                     static_cast<uint8_t>(line.dx), static_cast<uint8_t>(line.dy)});
    else
        Request(21, {static_cast<uint8_t>(x), static_cast<uint8_t>(y)});
}

bool FiveSeatPlayer::Choose(int& x, int& y)
{
    // The other player: any stone on the board that is not ours.
    int32_t other = -1;
    bool any = false;
    for (int cx = 0; cx < kFiveSize; ++cx)
        for (int cy = 0; cy < kFiveSize; ++cy)
        {
            const int32_t v = m_Board.At(cx, cy);
            any = any || v != -1;
            if (v != -1 && v != Self())
                other = v;
        }
    if (!any)
    {
        x = y = kFiveSize / 2;
        return true;
    }
    // Each empty cell next to a stone, scored: our win, their win, then the longer lines.
    int bestScore = -1, ties = 0;
    for (int cx = 0; cx < kFiveSize; ++cx)
        for (int cy = 0; cy < kFiveSize; ++cy)
        {
            if (m_Board.At(cx, cy) != -1)
                continue;
            bool near = false;
            for (int ox = -1; ox <= 1 && !near; ++ox)
                for (int oy = -1; oy <= 1 && !near; ++oy)
                    near = m_Board.At(cx + ox, cy + oy) != -1;
            if (!near)
                continue;
            FiveBoard trial = m_Board;
            trial.Put(cx, cy, Self());
            int score;
            if (trial.CheckFive(cx, cy))
                score = 1000;
            else
            {
                trial.Put(cx, cy, other);
                if (other != -1 && trial.CheckFive(cx, cy))
                    score = 900;
                else
                {
                    trial.Put(cx, cy, -1);
                    const int own = std::min(4, FiveLongest(m_Board, cx, cy, Self()));
                    const int theirs = other != -1 ? std::min(4, FiveLongest(m_Board, cx, cy, other)) : 0;
                    score = std::max(own * 20, theirs * 20 - 10);
                }
            }
            // The best score, one of its cells at random.
            if (score > bestScore)
            {
                bestScore = score;
                ties = 1;
                x = cx;
                y = cy;
            }
            else if (score == bestScore && std::uniform_int_distribution<int>(0, ties++)(m_Random) == 0)
            {
                x = cx;
                y = cy;
            }
        }
    if (bestScore >= 0)
        return true;
    // No empty cell next to a stone: any empty cell.
    for (int cx = 0; cx < kFiveSize; ++cx)
        for (int cy = 0; cy < kFiveSize; ++cy)
            if (m_Board.At(cx, cy) == -1)
            {
                x = cx;
                y = cy;
                return true;
            }
    return false;
}
}
