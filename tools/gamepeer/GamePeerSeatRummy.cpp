/*
 * Plays a rummy game from both ends: RummyRound is the table, which holds the deck, hands and turn
 * and refuses calls out of order, and RummySeatPlayer is one player that answers the table's
 * messages. A card is a number from 0 to 51, with card / 4 its rank and card % 4 its suit. A turn
 * takes one card, by Draw or by Take of the last discard, may then lay down melds, and ends with
 * Play. The player's own copy of its hand changes only when a message arrives, so sending a
 * request moves no card.
 */
#include "tools/gamepeer/GamePeerSeatRummy.h"

#include <algorithm>
#include <numeric>

namespace gamepeer
{
namespace rummy
{
// Cards of one suit whose ranks rise by one, such as 3, 7, 11 (ranks 0, 1, 2 of suit 3). A
// repeated card fails, because its rank does not rise.
bool IsRun(std::vector<int> cards)
{
    std::sort(cards.begin(), cards.end());
    // After the sort the first and last card bound all the others, so two comparisons check the
    // whole range.
    if (cards.size() < 3 || cards.front() < 0 || cards.back() > 51)
        return false;
    for (size_t i = 1; i < cards.size(); ++i)
        if (cards[i] / 4 != cards[i - 1] / 4 + 1 || cards[i] % 4 != cards[i - 1] % 4)
            return false;
    return true;
}

bool IsSet(std::vector<int> cards)
{
    std::sort(cards.begin(), cards.end());
    if (cards.size() < 3 || cards.front() < 0 || cards.back() > 51)
        return false;
    // Equal cards are neighbours after the sort, so the second test finds duplicates. With four
    // suits, a set therefore has at most four cards.
    for (size_t i = 1; i < cards.size(); ++i)
        if (cards[i] / 4 != cards[0] / 4 || cards[i] == cards[i - 1])
            return false;
    return true;
}

// Greedy: bound melds first, then sets, then runs, each found meld having exactly three cards that
// leave the hand. It does not search for the best split: 0, 1, 2, 4, 8 gives the set 0, 1, 2 and
// leaves 4 and 8 loose, though 0, 4, 8 is a run.
std::vector<std::vector<int>> Melds(std::vector<int> hand, const std::vector<std::vector<int>>& bound)
{
    std::sort(hand.begin(), hand.end());
    std::vector<std::vector<int>> melds;
    // Every card must still be in the hand, as erasing a card that is not found is undefined. The
    // meld is a vector of its own, so it keeps its cards while the hand shrinks.
    const auto take = [&](const std::vector<int>& meld) {
        for (int card : meld)
            hand.erase(std::find(hand.begin(), hand.end(), card));
        melds.push_back(meld);
    };
    const auto held = [&](const std::vector<int>& cards) {
        return std::all_of(cards.begin(), cards.end(), [&](int c) { return std::find(hand.begin(), hand.end(), c) != hand.end(); });
    };
    for (const std::vector<int>& meld : bound)
        if (held(meld))
            take(meld);
    for (bool found = true; found;)
    {
        found = false;
        // The hand stays sorted through erasing, so three cards of a rank stand side by side and
        // comparing the first with the third is enough.
        for (size_t i = 0; i + 2 < hand.size() && !found; ++i)
        {
            // Sets: three of a rank; then runs: this card and the next two of its suit.
            if (hand[i] / 4 == hand[i + 2] / 4)
            {
                take({hand[i], hand[i + 1], hand[i + 2]});
                found = true;
                break;
            }
        }
        for (size_t i = 0; i < hand.size() && !found; ++i)
        {
            const std::vector<int> run {hand[i], hand[i] + 4, hand[i] + 8};
            if (hand[i] + 8 <= 51 && held(run))
            {
                take(run);
                found = true;
            }
        }
    }
    return melds;
}
}

RummyRound::RummyRound(uint32_t seed)
{
    std::vector<int> deck(52);
    std::iota(deck.begin(), deck.end(), 0);
    std::mt19937 random(seed);
    std::shuffle(deck.begin(), deck.end(), random);
    for (int seat = 0; seat < kSeats; ++seat)
    {
        m_Hands[static_cast<size_t>(seat)].assign(deck.begin() + seat * kDeal, deck.begin() + (seat + 1) * kDeal);
        std::sort(m_Hands[static_cast<size_t>(seat)].begin(), m_Hands[static_cast<size_t>(seat)].end());
    }
    m_Deck.assign(deck.begin() + kSeats * kDeal, deck.end());
    m_Extra = m_Deck.back();
    m_Deck.pop_back();
    // Seat 0 holds one card more than the others, so it can discard without drawing. The card is
    // appended after the sort, so this hand need not be in order.
    m_Hands[0].push_back(m_Extra);
}

RummyRound::Discard RummyRound::Play(int seat, int card)
{
    Discard result;
    if (m_Over || seat != m_Current || !m_Drawn)
        return result;
    const size_t s = static_cast<size_t>(seat);
    std::vector<int>& hand = m_Hands[s];
    const auto at = std::find(hand.begin(), hand.end(), card);
    if (at == hand.end())
        return result;
    for (const std::vector<int>& meld : m_Bound[s])
        if (std::find(meld.begin(), meld.end(), card) != meld.end())
            return result;   // a card bound to its meld stays
    hand.erase(at);
    result.taken = true;
    // The slot is the seat's discard count before this one.
    result.slot = m_Discards[s]++;
    m_LastDiscard = card;
    m_LastDiscarder = seat;
    m_Drawn = false;
    m_Current = (seat + 1) % kSeats;
    // The round ends when the seat that would move next has already made all its discards; next is
    // then -1.
    if (m_Discards[static_cast<size_t>(m_Current)] == kDiscards)
    {
        m_Over = true;
        m_Current = -1;
    }
    result.next = m_Current;
    return result;
}

int RummyRound::Draw(int seat)
{
    if (m_Over || seat != m_Current || m_Drawn || m_Deck.empty())
        return -1;
    const int card = m_Deck.back();
    m_Deck.pop_back();
    m_Hands[static_cast<size_t>(seat)].push_back(card);
    m_Drawn = true;
    return card;
}

// Takes the last discard in place of a draw, joined with two to five free cards of the hand. All
// tests come before the first change, so a refusal leaves the round as it was.
bool RummyRound::Take(int seat, const std::vector<int>& with, int kind)
{
    if (m_Over || seat != m_Current || m_Drawn || m_LastDiscard < 0 || with.size() < 2 || with.size() > 5)
        return false;
    const size_t s = static_cast<size_t>(seat);
    std::vector<int> meld = with;
    std::sort(meld.begin(), meld.end());
    if (std::adjacent_find(meld.begin(), meld.end()) != meld.end())
        return false;
    for (int card : meld)
    {
        if (std::find(m_Hands[s].begin(), m_Hands[s].end(), card) == m_Hands[s].end())
            return false;
        for (const std::vector<int>& bound : m_Bound[s])
            if (std::find(bound.begin(), bound.end(), card) != bound.end())
                return false;
    }
    meld.push_back(m_LastDiscard);
    // Kind 0 asks for a set and kind 1 for a run; any other kind is refused.
    if (!(kind == 0 ? rummy::IsSet(meld) : kind == 1 && rummy::IsRun(meld)))
        return false;
    std::sort(meld.begin(), meld.end());
    m_Hands[s].push_back(m_LastDiscard);
    m_Bound[s].push_back(meld);
    // Clearing the discard keeps it from being taken twice, and the take counts as this turn's
    // draw, so Play is allowed next.
    m_LastDiscard = -1;
    m_Drawn = true;
    return true;
}

// Allowed once per seat, after the draw and before its last discard. The cards are removed from a
// copy, so a refused call changes nothing, and a card named in two melds fails because it is
// already gone the second time.
bool RummyRound::LayDown(int seat, const std::vector<std::vector<int>>& melds)
{
    const size_t s = static_cast<size_t>(seat);
    if (m_Over || seat != m_Current || !m_Drawn || m_Laid[s] || m_Discards[s] != kDiscards - 1)
        return false;
    std::vector<int> hand = m_Hands[s];
    for (const std::vector<int>& meld : melds)
    {
        if (!rummy::IsMeld(meld))
            return false;
        for (int card : meld)
        {
            const auto at = std::find(hand.begin(), hand.end(), card);
            if (at == hand.end())
                return false;
            hand.erase(at);
        }
    }
    // Each bound meld must lie whole inside one laid meld, which may be longer: bound 3, 7, 11 is
    // met by 3, 7, 11, 15.
    for (const std::vector<int>& bound : m_Bound[s])
    {
        const bool laid = std::any_of(melds.begin(), melds.end(), [&](const std::vector<int>& meld) {
            return std::all_of(bound.begin(), bound.end(), [&](int c) { return std::find(meld.begin(), meld.end(), c) != meld.end(); });
        });
        if (!laid)
            return false;
    }
    m_Hands[s] = hand;
    m_Bound[s].clear();
    m_Laid[s] = true;
    return true;
}

// Counts the cards still in each hand at rank plus one: card 0 costs 1 point and card 51 costs 13.
std::array<int, RummyRound::kSeats> RummyRound::Points() const
{
    std::array<int, kSeats> points {};
    for (int seat = 0; seat < kSeats; ++seat)
        for (int card : m_Hands[static_cast<size_t>(seat)])
            points[static_cast<size_t>(seat)] += card / 4 + 1;
    return points;
}

namespace
{
// Reads four bytes, highest first. The caller must have checked that at + 3 is inside the body.
int32_t RummyInt(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}
}

RummySeatPlayer::RummySeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed) : SeatPlayer(room, table, self, seed)
{
}

void RummySeatPlayer::Begin(const std::vector<uint8_t>& start)
{
    m_Hand.clear();
    m_Bound.clear();
    m_Offered.clear();
    m_LastDiscard = -1;
    m_Discards = 0;
    m_Laid = false;
    if (start.size() < 1 + RummyRound::kDeal + 8)
        return;
    for (int i = 0; i < RummyRound::kDeal; ++i)
        m_Hand.push_back(static_cast<int8_t>(start[1 + static_cast<size_t>(i)]));
    // Byte 0 is skipped, the cards follow it, and the id of the first mover comes right after
    // them.
    std::sort(m_Hand.begin(), m_Hand.end());
    // The first seat waits for its tenth card (63), then discards.
    m_Turn = RummyInt(start, 1 + RummyRound::kDeal);
}

void RummySeatPlayer::Take(int8_t command, const std::vector<uint8_t>& body)
{
    if (command == 63 && !body.empty())
    {
        m_Hand.push_back(static_cast<int8_t>(body[0]));
        std::sort(m_Hand.begin(), m_Hand.end());
        if (m_Turn == Self())
            AfterDraw();
    }
    else if (command == 21 && body.size() >= 9)
    {
        const int32_t next = RummyInt(body, 0), discarder = RummyInt(body, 4);
        const int card = static_cast<int8_t>(body[8]);
        if (card < 0)
            return;   // a refused discard: the table keeps the turn (the player's hand is the table's, so this does not come)
        // Our own discard leaves the hand only here, when the table reports it, and m_Discards
        // counts these reports.
        if (discarder == Self())
        {
            const auto at = std::find(m_Hand.begin(), m_Hand.end(), card);
            if (at != m_Hand.end())
                m_Hand.erase(at);
            ++m_Discards;
        }
        m_LastDiscard = card;
        m_Turn = next;
        if (m_Turn != Self())
            return;
        // The discard goes into a meld with two of our free cards, or we draw.
        std::vector<int> free;
        for (int c : m_Hand)
            if (std::none_of(m_Bound.begin(), m_Bound.end(), [&](const std::vector<int>& m) { return std::find(m.begin(), m.end(), c) != m.end(); }))
                free.push_back(c);
        // The first fitting pair is offered, without comparing it with later ones.
        for (size_t i = 0; i < free.size(); ++i)
            for (size_t j = i + 1; j < free.size(); ++j)
            {
                const std::vector<int> meld {free[i], free[j], card};
                if (!rummy::IsMeld(meld))
                    continue;
                // The answer handler reads only a yes or no from the table, so the two cards are
                // remembered here. In the request, 255 fills the unused places of the five-card
                // list.
                m_Offered = {free[i], free[j]};
                Request(64, {static_cast<uint8_t>(free[i]), static_cast<uint8_t>(free[j]), 255, 255, 255, static_cast<uint8_t>(rummy::IsSet(meld) ? 0 : 1)});
                return;
            }
        Request(63, {});
    }
    else if (command == 64 && body.size() >= 5)
    {
        if (m_Turn != Self() || m_Offered.empty())
            return;
        std::vector<int> offered;
        // Emptying the offer first means a second answer to the same request is ignored.
        offered.swap(m_Offered);
        if (body[4] == 0)
        {
            Request(63, {});   // refused: draw instead
            return;
        }
        offered.push_back(m_LastDiscard);
        std::sort(offered.begin(), offered.end());
        m_Hand.push_back(m_LastDiscard);
        std::sort(m_Hand.begin(), m_Hand.end());
        m_Bound.push_back(offered);
        AfterDraw();
    }
    else if (command == 65 && body.size() >= 6)
    {
        if (RummyInt(body, 0) != Self() || m_Turn != Self())
            return;
        if (body[4] != 0)
        {
            // [id, ok, closing, 4 ints, the laid cards with -1 between melds]
            for (size_t i = 22; i < body.size(); ++i)
            {
                const auto at = std::find(m_Hand.begin(), m_Hand.end(), static_cast<int8_t>(body[i]));
                if (at != m_Hand.end())
                    m_Hand.erase(at);
            }
            m_Bound.clear();
        }
        // Set on a refusal too, so the player goes on to its discard and does not ask again.
        m_Laid = true;
        DiscardOne();
    }
    else if (command == 51)
    {
        m_Turn = -1;
        GameOver();
    }
}

void RummySeatPlayer::AfterDraw()
{
    // The same moment at which LayDown accepts: one discard left and nothing laid yet. The discard
    // waits for the table's answer, which calls DiscardOne.
    if (m_Discards == RummyRound::kDiscards - 1 && !m_Laid)
    {
        std::vector<uint8_t> laid;
        for (const std::vector<int>& meld : rummy::Melds(m_Hand, m_Bound))
        {
            // Melds 3, 7, 11 and 20, 21, 22 go out as 3, 7, 11, 255, 20, 21, 22. With no melds the
            // body is empty.
            if (!laid.empty())
                laid.push_back(255);
            for (int card : meld)
                laid.push_back(static_cast<uint8_t>(card));
        }
        Request(65, laid);
        return;
    }
    DiscardOne();
}

void RummySeatPlayer::DiscardOne()
{
    // The highest card outside the melds the hand holds; the highest free one when every card
    // is in a meld. Bound cards never go.
    std::vector<int> kept;
    // Holding 3, 7, 11, 40, 50 with nothing bound, the run is kept and 50 goes. Higher numbers
    // never have a lower rank, so the pick is also the one that costs most in Points.
    for (const std::vector<int>& meld : rummy::Melds(m_Hand, m_Bound))
        kept.insert(kept.end(), meld.begin(), meld.end());
    int pick = -1, fallback = -1;
    for (int card : m_Hand)
    {
        const bool bound = std::any_of(m_Bound.begin(), m_Bound.end(), [&](const std::vector<int>& m) { return std::find(m.begin(), m.end(), card) != m.end(); });
        if (bound)
            continue;
        fallback = std::max(fallback, card);
        if (std::find(kept.begin(), kept.end(), card) == kept.end())
            pick = std::max(pick, card);
    }
    if (pick < 0)
        pick = fallback;
    // When every card is bound, or the hand is empty, no request is sent.
    if (pick >= 0)
        Request(21, {static_cast<uint8_t>(pick)});
}
}
