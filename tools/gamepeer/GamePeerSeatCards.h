#pragma once
// The shedding card game for the peer: the card rules the game's client plays by (a card is
// rank * 4 + suit, rank 0..12 with 12 the highest; a play is a combination of one of eight kinds
// that beats the last play of the same kind), the server's part of a game (`SheddingRound`:
// the deal, the turns, a new lead when every other player has passed, the end when a hand is
// empty, the ranks) and a seat player that plays it.
//
// Wire (after the area bytes): each seat's deal 20 [seconds, its 13 cards, first player id]; the
// client's play 21 [n, n cards], pass 49 and dealt 53 (no body); the table's play 21 [player id,
// n, n cards, next player id (-1 after the last)], pass 49 [player id, next player id, clear],
// settled 50, and one result 51 per seat [player id, rank, balance change, experience change].
#include "tools/gamepeer/GamePeerSeat.h"

#include <array>

namespace gamepeer
{
namespace cards
{
constexpr int kNone = -1;
// The kind of a combination of sorted card values: -1 none, 0 single, 1 run of three or more
// (not ending in rank 12), 2 pair, 3 triple, 4 three consecutive pairs, 5 four consecutive
// pairs, 6 four of a kind, 7 two consecutive pairs (not reaching rank 12).
int Classify(const std::vector<int>& sorted);
// Whether `played` may go on `table` (both sorted, with their kinds; table kind -1: a lead).
bool Beats(const std::vector<int>& played, int playedKind, const std::vector<int>& table, int tableKind);
}

class SheddingRound
{
public:
    static constexpr int kSeats = 4;
    static constexpr int kHand = 13;
    // Deals the 52 cards, 13 a seat; the holder of the lowest card (0) leads.
    explicit SheddingRound(uint32_t seed);

    const std::vector<int>& Hand(int seat) const { return m_Hands[static_cast<size_t>(seat)]; }
    int Current() const { return m_Current; }
    bool Over() const { return m_Over; }

    struct Turn
    {
        bool taken = false;   // the play or pass was the current seat's and allowed
        int next = -1;        // the seat to move now (-1 once the game is over)
        bool clear = false;   // a pass that leaves the next seat a new lead
    };
    // A play of the current seat: cards it holds, a combination that leads or beats the table;
    // the first play of the game holds the lowest card.
    Turn Play(int seat, std::vector<int> cards);
    Turn Pass(int seat);
    // Each seat's rank once the game is over: 0 for the empty hand, then by cards left (fewer
    // first, then by seat).
    std::array<int, kSeats> Ranks() const;

private:
    std::array<std::vector<int>, kSeats> m_Hands;
    std::vector<int> m_Table;
    int m_TableKind = cards::kNone;
    int m_Current = 0;
    int m_LastPlayer = -1;
    bool m_First = true;
    bool m_Over = false;
};

// The seat player: leads its lowest card, else plays the lowest combination of the table's kind
// that beats it (singles, pairs, triples and runs), else passes.
class SheddingSeatPlayer : public SeatPlayer
{
public:
    SheddingSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed);
    const std::vector<int>& Hand() const { return m_Hand; }

protected:
    void Begin(const std::vector<uint8_t>& start) override;
    void Take(int8_t command, const std::vector<uint8_t>& body) override;

private:
    void MoveIfOurs();

    std::vector<int> m_Hand;
    std::vector<int> m_Table;
    int m_TableKind = cards::kNone;
    int32_t m_Turn = -1;
};
}
