#pragma once
// The rummy card table for the peer (four seats, nine cards each): the meld rules the game's
// client plays by (a card is rank * 4 + suit; a run is three or more cards of one suit with
// consecutive ranks, no wrap; a set three or more of one rank), the server's part of a round
// (`RummyRound`) and a seat player that plays it.
//
// A round: the first seat gets a tenth card and discards; every later turn draws from the deck
// or takes the card just discarded into a meld with two or more of its own cards, then
// discards. Each seat discards four times; on its fourth turn it may lay its melds down before
// the discard (the game's client offers it only while its own discards all lie in its row). After the last discard the cards left in each hand count their rank + 1 as points:
// the fewest win.
//
// Wire (after the area bytes): each seat's deal 20 [seconds, 9 cards, first id, marker id]; the
// table's draw 63 [card] (to the drawer; the first seat's tenth card too), discard 21 [next id
// (-1 after the last), discarder id, card, row slot], turn 49 [id, marker id], take 64 [marker
// id, ok, count, row slot], lay-down 65 [id, ok, closing, 4 ints, the melds' cards with -1
// between], result 51 [4 ints (balance changes), 4 ints (points), each seat's cards left with a
// -1 after each of the first three]. The client's discard 21 [card], draw 63, take 64 [five
// bytes: its cards, 255 for none; kind 0 set, 1 run], lay-down 65 [melds with 255 between].
#include "tools/gamepeer/GamePeerSeat.h"

#include <array>

namespace gamepeer
{
namespace rummy
{
bool IsRun(std::vector<int> cards);
bool IsSet(std::vector<int> cards);
inline bool IsMeld(const std::vector<int>& cards) { return IsRun(cards) || IsSet(cards); }
// Melds of three out of a hand, none sharing a card, found greedily (sets first, then runs,
// lowest cards first); `first` are cards that must stay together with two more (a taken card's
// meld), whose melds come first.
std::vector<std::vector<int>> Melds(std::vector<int> hand, const std::vector<std::vector<int>>& bound);
}

class RummyRound
{
public:
    static constexpr int kSeats = 4;
    static constexpr int kDeal = 9;
    static constexpr int kDiscards = 4;
    explicit RummyRound(uint32_t seed);

    const std::vector<int>& Hand(int seat) const { return m_Hands[static_cast<size_t>(seat)]; }
    // The first seat's tenth card (in its hand already).
    int Extra() const { return m_Extra; }
    int Current() const { return m_Current; }
    int LastDiscard() const { return m_LastDiscard; }
    int LastDiscarder() const { return m_LastDiscarder; }
    int Discards(int seat) const { return m_Discards[static_cast<size_t>(seat)]; }
    bool Over() const { return m_Over; }

    struct Discard
    {
        bool taken = false;
        int slot = 0;    // the discard's place in the seat's row
        int next = -1;   // -1 once the round is over
    };
    // The current seat's discard after its draw or take.
    Discard Play(int seat, int card);
    // The current seat draws before its discard: the card, or -1 when refused.
    int Draw(int seat);
    // The current seat takes the last discard instead: its own cards (two to five) and the
    // discard must be a meld of the kind (0 set, 1 run). The cards stay bound together.
    bool Take(int seat, const std::vector<int>& with, int kind);
    // The current seat's melds on its last turn, after its draw or take: each a meld of cards it
    // holds, every bound meld of its among them.
    bool LayDown(int seat, const std::vector<std::vector<int>>& melds);
    // Each seat's points: the ranks + 1 of the cards left in its hand.
    std::array<int, kSeats> Points() const;

private:
    std::array<std::vector<int>, kSeats> m_Hands;
    std::array<std::vector<std::vector<int>>, kSeats> m_Bound;
    std::array<int, kSeats> m_Discards {};
    std::array<bool, kSeats> m_Laid {};
    std::vector<int> m_Deck;
    int m_Extra = -1;
    int m_Current = 0;
    bool m_Drawn = true;
    int m_LastDiscard = -1;
    int m_LastDiscarder = -1;
    bool m_Over = false;
};

// The seat player: takes the discard when it makes a meld with two of its cards, else draws;
// lays its melds down on its last turn; discards its highest card outside its melds.
class RummySeatPlayer : public SeatPlayer
{
public:
    RummySeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed);
    const std::vector<int>& Hand() const { return m_Hand; }

protected:
    void Begin(const std::vector<uint8_t>& start) override;
    void Take(int8_t command, const std::vector<uint8_t>& body) override;

private:
    void AfterDraw();
    void DiscardOne();

    std::vector<int> m_Hand;
    std::vector<std::vector<int>> m_Bound;
    std::vector<int> m_Offered;   // the cards of a take waiting for its answer
    int32_t m_Turn = -1;
    int m_LastDiscard = -1;
    int m_Discards = 0;
    bool m_Laid = false;
};
}
