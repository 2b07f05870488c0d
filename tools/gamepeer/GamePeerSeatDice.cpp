/*
 * Keeps the bets of one dice round and settles them, and plays a bettor who stakes chips at
 * random. DiceRound takes one bet per seat and works out the payouts from a throw; the seat player
 * sends its bet when the round starts and then waits for the result.
 */
#include "tools/gamepeer/GamePeerSeatDice.h"

namespace gamepeer
{
bool DiceRound::Bet(int seat, const std::vector<uint8_t>& counts)
{
    if (seat < 0 || seat >= static_cast<int>(m_Bets.size()) || counts.size() != kDiceSquares)
        return false;
    int total = 0;
    for (uint8_t count : counts)
    {
        if (count > 127)
            return false;
        total += count;
    }
    // Nothing is stored before this point, so a refused bet leaves the seat free to try again. A
    // bet of no chips is accepted and uses up the seat's one bet.
    if (m_Placed[seat] || total > kDiceChipsAtMost)
        return false;
    m_Placed[seat] = true;
    for (int i = 0; i < kDiceSquares; ++i)
        m_Bets[seat][i] = counts[i];
    return true;
}

std::vector<int32_t> DiceRound::Payouts(const std::array<int, 3>& dice, int house, const std::vector<bool>& seated) const
{
    std::array<int, kDiceSquares> hits {};
    for (int die : dice)
        if (die >= 0 && die < kDiceSquares)
            ++hits[die];
    std::vector<int32_t> payouts(m_Bets.size(), 0);
    int32_t houseTotal = 0;
    for (size_t seat = 0; seat < m_Bets.size(); ++seat)
    {
        if (static_cast<int>(seat) == house || seat >= seated.size() || !seated[seat])
            continue;
        int32_t payout = 0;
        // Two chips on square 3 and one on square 5, with the dice 3, 3, 1, pay 2 * 2 - 1 = 3, and
        // the house's total falls by 3.
        for (int i = 0; i < kDiceSquares; ++i)
            payout += m_Bets[seat][i] * (hits[i] > 0 ? hits[i] : -1);
        payouts[seat] = payout;
        houseTotal -= payout;
    }
    if (house >= 0 && house < static_cast<int>(payouts.size()))
        payouts[house] = houseTotal;
    return payouts;
}

DiceSeatPlayer::DiceSeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed) : SeatPlayer(room, table, self, seed)
{
}

void DiceSeatPlayer::Begin(const std::vector<uint8_t>&)
{
    if (Owner())
        return;
    std::vector<uint8_t> counts(kDiceSquares, 0);
    const int chips = std::uniform_int_distribution<int>(1, kDiceChipsAtMost)(m_Random);
    // Each chip picks its square separately, so several may share one; the sum stays within what
    // Bet accepts.
    for (int i = 0; i < chips; ++i)
        ++counts[static_cast<size_t>(std::uniform_int_distribution<int>(0, kDiceSquares - 1)(m_Random))];
    Request(21, counts);
}

void DiceSeatPlayer::Take(int8_t command, const std::vector<uint8_t>&)
{
    if (command == 51)
        GameOver();
}
}
