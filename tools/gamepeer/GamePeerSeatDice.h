#pragma once
// The dice betting table for the peer: its seat player (a bettor) and the server's part of a
// round (`DiceRound`). Squares 0..5 are the six symbols; the owner is the house and does not bet.
//
// Wire (after the area bytes): the start 20 [seconds, ...]; a bettor's bets 21 [six counts];
// the table's: a seat's bets 21 [seat, six counts], betting closed 62 [seconds, six counts per
// seat], the throw 37 [three squares], the payouts 51 [one int per seat]. The game's client
// answers the throw with a 21 of its own (six chips on the first die's square), which the round
// no longer takes.
#include "tools/gamepeer/GamePeerSeat.h"

#include <array>

namespace gamepeer
{
constexpr int kDiceSquares = 6;
constexpr int kDiceChipsAtMost = 6;   // a bettor's taps add six chips at most

// One round at the table: the bets as they arrive, then the throw and the payouts. A bettor's
// payout is, per square, its chips times the dice showing the square, or minus its chips when
// none does; the house pays or takes the sum.
class DiceRound
{
public:
    explicit DiceRound(int seatCount = 5) : m_Bets(static_cast<size_t>(seatCount)), m_Placed(static_cast<size_t>(seatCount), false) {}
    // A seat's bets (six counts, each 0..127); false (nothing kept) for a seat outside the
    // table, a second bet of the seat or more than a bettor may place.
    bool Bet(int seat, const std::vector<uint8_t>& counts);
    const std::vector<std::array<uint8_t, kDiceSquares>>& Bets() const { return m_Bets; }
    // The payouts of a throw (three squares 0..5); `house` is the owner's seat, `seated` the
    // occupied seats.
    std::vector<int32_t> Payouts(const std::array<int, 3>& dice, int house, const std::vector<bool>& seated) const;

private:
    std::vector<std::array<uint8_t, kDiceSquares>> m_Bets;
    std::vector<bool> m_Placed;
};

// The bettor: one to six chips on squares at random as the round starts; the house (the
// table's owner) bets nothing. Ready again after the payouts.
class DiceSeatPlayer : public SeatPlayer
{
public:
    DiceSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed);

protected:
    void Begin(const std::vector<uint8_t>& start) override;
    void Take(int8_t command, const std::vector<uint8_t>& body) override;
};
}
