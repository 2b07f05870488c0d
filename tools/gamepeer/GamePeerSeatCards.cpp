/*
 * Holds the rules of a shedding card game, the referee's side of one round, and a simple player
 * for it. Classify names the kind of a sorted combination and Beats compares two of them; the
 * round uses both to judge a play, and the seat player uses the same pair to choose one.
 * SheddingRound works with seat numbers and changes nothing when it refuses a move.
 * SheddingSeatPlayer knows only its own hand, the last play and whose turn it is, all taken from
 * the table's frames, and it drops cards from its hand only when the table reports the play.
 */
#include "tools/gamepeer/GamePeerSeatCards.h"

#include <algorithm>
#include <numeric>

namespace gamepeer
{
namespace cards
{
namespace
{
// Cards run from 0 to 51, so 47 is rank 11 and 51 is rank 12.
int Rank(int card) { return card / 4; }

// True for exactly count pairs whose ranks rise by one, given sorted cards: 0, 1, 4, 6 have ranks
// 0, 0, 1, 1 and pass for a count of 2.
bool Pairs(const std::vector<int>& c, size_t count)
{
    if (c.size() != count * 2)
        return false;
    for (size_t p = 0; p < count; ++p)
    {
        if (Rank(c[2 * p]) != Rank(c[2 * p + 1]))
            return false;
        if (p > 0 && Rank(c[2 * p]) != Rank(c[2 * p - 2]) + 1)
            return false;
    }
    return true;
}
}

// Expects sorted cards, as several tests look only at the ends or at neighbours. It does not
// notice a card named twice, so callers must rule that out first; an empty list gives kNone.
int Classify(const std::vector<int>& c)
{
    const size_t n = c.size();
    if (n == 1)
        return 0;
    if (n == 2 && Rank(c[0]) == Rank(c[1]))
        return 2;
    if (n == 3 && Rank(c[0]) == Rank(c[1]) && Rank(c[1]) == Rank(c[2]))
        return 3;
    if (Pairs(c, 3))
        return 4;
    if (Pairs(c, 4))
        return 5;
    // In sorted order an equal first and last rank means that the two between them match as well.
    if (n == 4 && Rank(c[0]) == Rank(c[3]))
        return 6;
    // The last card has the highest rank, so one test keeps rank 12 out of the run. 36, 41, 46
    // (ranks 9, 10, 11) is a run; 40, 44, 48 ends in rank 12 and is not.
    if (n >= 3 && Rank(c[n - 1]) != 12)
    {
        bool run = true;
        for (size_t i = 1; i < n && run; ++i)
            run = Rank(c[i]) == Rank(c[i - 1]) + 1;
        if (run)
            return 1;
    }
    if (Pairs(c, 2) && Rank(c[1]) != 12 && Rank(c[2]) != 12 && Rank(c[3]) != 12)
        return 7;
    return kNone;
}

// Compares the highest card of each side, so the suit decides between equal ranks: single 21 beats
// single 20. The table's kind must be the one Classify gave for its cards, because the cases index
// by the size that kind implies.
bool Beats(const std::vector<int>& played, int pk, const std::vector<int>& table, int tk)
{
    if (played.empty())
        return false;
    switch (tk)
    {
    case kNone: return pk != kNone;
    // A single of rank 12 also falls to four of a kind, whatever their rank.
    case 0: return (pk == 0 && played[0] > table[0]) || (Rank(table[0]) == 12 && pk == 6);
    // Runs compare only at equal length, by their last card.
    case 1: return pk == 1 && played.size() == table.size() && played.back() > table.back();
    // A pair of rank 12 also falls to four consecutive pairs.
    case 2: return (pk == 2 && played[1] > table[1]) || (Rank(table[1]) == 12 && pk == 5);
    case 3: return pk == 3 && played[2] > table[2];
    case 4: return pk == 4 && played[5] > table[5];
    case 5: return pk == 5 && played[7] > table[7];
    case 6: return pk == 6 && played[3] > table[3];
    case 7: return pk == 7 && played[3] > table[3];
    default: return false;
    }
}
}

SheddingRound::SheddingRound(uint32_t seed)
{
    std::vector<int> deck(52);
    std::iota(deck.begin(), deck.end(), 0);
    std::mt19937 random(seed);
    std::shuffle(deck.begin(), deck.end(), random);
    for (int seat = 0; seat < kSeats; ++seat)
    {
        // The four hands use up the whole deck, so exactly one seat holds card 0; after sorting it
        // is at the front of that hand.
        m_Hands[seat].assign(deck.begin() + seat * kHand, deck.begin() + (seat + 1) * kHand);
        std::sort(m_Hands[seat].begin(), m_Hands[seat].end());
        if (m_Hands[seat].front() == 0)
            m_Current = seat;
    }
}

// Works on its own copy of the cards and makes every check before the first change, so a refused
// play leaves the round as it was.
SheddingRound::Turn SheddingRound::Play(int seat, std::vector<int> played)
{
    Turn turn;
    if (m_Over || seat != m_Current || played.empty())
        return turn;
    std::sort(played.begin(), played.end());
    // A card named twice would pass the search of the hand below twice, count as a pair, and have
    // no second copy to erase.
    if (std::adjacent_find(played.begin(), played.end()) != played.end())
        return turn;
    std::vector<int>& hand = m_Hands[static_cast<size_t>(seat)];
    for (int card : played)
        if (std::find(hand.begin(), hand.end(), card) == hand.end())
            return turn;
    const int kind = cards::Classify(played);
    if (!cards::Beats(played, kind, m_Table, m_TableKind))
        return turn;
    // Card 0 is the lowest there is, so in a sorted play it can only be at the front.
    if (m_First && played.front() != 0)
        return turn;
    m_First = false;
    for (int card : played)
        hand.erase(std::find(hand.begin(), hand.end(), card));
    m_Table = played;
    m_TableKind = kind;
    m_LastPlayer = seat;
    turn.taken = true;
    if (hand.empty())
    {
        m_Over = true;
        m_Current = -1;
        turn.next = -1;
        return turn;
    }
    m_Current = (seat + 1) % kSeats;
    turn.next = m_Current;
    return turn;
}

SheddingRound::Turn SheddingRound::Pass(int seat)
{
    Turn turn;
    if (m_Over || seat != m_Current)
        return turn;
    turn.taken = true;
    // If seat 2 played last and seats 3, 0 and 1 pass, the turn comes to (1 + 1) % 4 = 2, the last
    // player, and the table is cleared.
    m_Current = (seat + 1) % kSeats;
    if (m_Current == m_LastPlayer)
    {
        // Everyone else passed: the last player leads anew.
        m_Table.clear();
        m_TableKind = cards::kNone;
        m_LastPlayer = -1;
        turn.clear = true;
    }
    turn.next = m_Current;
    return turn;
}

std::array<int, SheddingRound::kSeats> SheddingRound::Ranks() const
{
    std::array<int, kSeats> order {0, 1, 2, 3};
    // Order lists the seats from fewest cards to most; the stable sort keeps seat order among
    // equals. The loop below inverts it: hands of 3, 0, 5 and 3 cards give the order 1, 0, 3, 2
    // and the ranks 1, 0, 3, 2.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_Hands[a].size() < m_Hands[b].size(); });
    std::array<int, kSeats> ranks {};
    for (int r = 0; r < kSeats; ++r)
        ranks[order[r]] = r;
    return ranks;
}

namespace
{
// Big-endian; the caller makes sure that four bytes are there. Shifting unsigned values keeps the
// top byte out of the sign bit until the final cast.
int32_t CardsInt(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}
}

SheddingSeatPlayer::SheddingSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed) : SeatPlayer(room, table, self, seed)
{
}

void SheddingSeatPlayer::Begin(const std::vector<uint8_t>& start)
{
    m_Hand.clear();
    m_Table.clear();
    m_TableKind = cards::kNone;
    m_Turn = -1;
    // One byte, 13 cards and a four-byte id make 18 bytes. A shorter start leaves an empty hand
    // and no turn, so no move follows.
    if (start.size() < 1 + SheddingRound::kHand + 4)
        return;
    for (int i = 0; i < SheddingRound::kHand; ++i)
        m_Hand.push_back(static_cast<int8_t>(start[1 + i]));
    std::sort(m_Hand.begin(), m_Hand.end());
    m_Turn = CardsInt(start, 1 + SheddingRound::kHand);
    MoveIfOurs();
}

void SheddingSeatPlayer::Take(int8_t command, const std::vector<uint8_t>& body)
{
    if (command == 21 && body.size() >= 5)
    {
        const int32_t player = CardsInt(body, 0);
        const size_t n = body[4];
        // The length depends on n: a pair needs 4 + 1 + 2 + 4 = 11 bytes.
        if (body.size() < 5 + n + 4)
            return;
        std::vector<int> played;
        for (size_t i = 0; i < n; ++i)
            played.push_back(static_cast<int8_t>(body[5 + i]));
        std::sort(played.begin(), played.end());
        // Cards leave the hand here and not when they are requested, so a play the table does not
        // take costs nothing.
        if (player == Self())
            for (int card : played)
            {
                const auto at = std::find(m_Hand.begin(), m_Hand.end(), card);
                if (at != m_Hand.end())
                    m_Hand.erase(at);
            }
        m_Table = played;
        m_TableKind = cards::Classify(played);
        m_Turn = CardsInt(body, 5 + n);
        MoveIfOurs();
    }
    else if (command == 49 && body.size() >= 9)
    {
        // The clear flag empties the table before the turn is looked at, so the next player sees a
        // lead and not a play to beat.
        if (body[8] != 0)
        {
            m_Table.clear();
            m_TableKind = cards::kNone;
        }
        m_Turn = CardsInt(body, 4);
        MoveIfOurs();
    }
    else if (command == 51)
        GameOver();
}

void SheddingSeatPlayer::MoveIfOurs()
{
    if (m_Turn != Self() || m_Hand.empty())
        return;
    // Cleared before the request goes out, so one turn message leads to one move.
    m_Turn = -1;
    std::vector<int> play;
    // The hand is sorted, so this is its lowest card; for the opening lead that is card 0, which
    // the round demands.
    if (m_TableKind == cards::kNone)
        play = {m_Hand.front()};
    else
    {
        // The candidates of the table's kind, lowest first: the first that beats it.
        std::vector<std::vector<int>> candidates;
        const size_t n = m_Hand.size();
        if (m_TableKind == 0)
            for (int card : m_Hand)
                candidates.push_back({card});
        // Each window of neighbouring cards with equal first and last rank is a candidate: 20, 21,
        // 23 give the pairs 20, 21 and 21, 23.
        if (m_TableKind == 2 || m_TableKind == 3)
        {
            const size_t size = m_TableKind == 2 ? 2 : 3;
            for (size_t i = 0; i + size <= n; ++i)
                if (m_Hand[i] / 4 == m_Hand[i + size - 1] / 4)
                    candidates.push_back(std::vector<int>(m_Hand.begin() + static_cast<long>(i), m_Hand.begin() + static_cast<long>(i + size)));
        }
        if (m_TableKind == 1)
            for (size_t i = 0; i < n; ++i)
            {
                // A run of the table's length from this card, the lowest card of each rank.
                std::vector<int> run {m_Hand[i]};
                for (size_t j = i + 1; j < n && run.size() < m_Table.size(); ++j)
                    if (m_Hand[j] / 4 == run.back() / 4 + 1)
                        run.push_back(m_Hand[j]);
                // With 8, 13, 15, 17, 19 in hand and 9, 14, 18 on the table, the loop above builds
                // 8, 13, 17. Taking the highest card of the top rank makes it 8, 13, 19, which
                // wins because 19 is above 18.
                if (run.size() == m_Table.size())
                {
                    // The highest suit of the top rank beats an equal run.
                    for (size_t j = n; j-- > 0;)
                        if (m_Hand[j] / 4 == run.back() / 4)
                        {
                            run.back() = m_Hand[j];
                            break;
                        }
                    candidates.push_back(run);
                }
            }
        // Candidates are in rising order, so the first winner is the cheapest. A run that reaches
        // rank 12 is classified as kNone and fails here; kinds 4 to 7 have no candidates, so the
        // player passes on them.
        for (const std::vector<int>& candidate : candidates)
            if (cards::Beats(candidate, cards::Classify(candidate), m_Table, m_TableKind))
            {
                play = candidate;
                break;
            }
    }
    if (play.empty())
    {
        Request(49, {});
        return;
    }
    std::vector<uint8_t> body {static_cast<uint8_t>(play.size())};
    for (int card : play)
        body.push_back(static_cast<uint8_t>(card));
    Request(21, body);
}
}
