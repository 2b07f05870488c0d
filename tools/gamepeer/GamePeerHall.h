#pragma once
// The game hall of the peer's own scenario (GamePeerPlay.h): one room with one two-seat table
// per game, each behind a place of the world map. A player who enters the place map of a game
// and takes its door (to map 0, which the scenario answers with map 21, the games room) sits in
// seat 0 of that game's table, as one who picks an item of the game hall does; the peer's seat
// players (GamePeerSeat.h) take the other seat, get ready and play at a human pace.
#include "tools/gamepeer/GamePeerTable.h"

#include <vector>

namespace gamepeer
{
// The seat players' identity at every table of the hall.
constexpr int32_t kHallSeatPlayerId = 901, kHallSecondSeatPlayerId = 902, kHallThirdSeatPlayerId = 903;
// The default pace of the seat players' requests (ready, moves).
constexpr int kHallSeatDelayMilliseconds = 1500;

// The hall's tables, each seat player paced at seatDelayMilliseconds:
// - five-in-a-row (room 1, kind 1) behind place map 3 ("the garden", the world map's first
//   selected place) and Xiangqi (room 2, kind 5) behind place map 4 ("the hall"): the
//   scenario's player in seat 0, a seat player ("Tam") in seat 1, 30 seconds a move; the moves
//   relayed with the mover and the next mover (21), the final one with the mover (22, ending the
//   game);
// - dice (room 3, kind 22, five seats) behind place map 1 ("the market"): the house, "Tam", owns
//   the table and starts each round once the others are ready; the scenario's player bets in
//   seat 1 and "Ode" in seat 2; 15 seconds of bets, then the throw and the payouts;
// - shedding (room 4, kind 3, four seats) behind map 25 ("the harbour"): the scenario's player
//   owns the table, "Tam", "Ode" and "Lis" hold the other seats;
// - the gem duel (room 5, kind 21) against "Tam", and rummy (room 6, kind 7, four seats) with
//   "Tam", "Ode" and "Lis", behind place maps 5 and 6.
std::vector<TableOptions> HallTables(int seatDelayMilliseconds = kHallSeatDelayMilliseconds);

// The dice table's pictures, which the game asks for as icons (-80 with the icon's number) and
// the scenario answers with -80 [number, length, PNG]: 870 the chips (23 x 23 a colour, six
// colours down), 871 the small chips beside the seats (12 x 12), 872 the six squares' symbols
// (the size of a square: 96 x 96 each at display scale 2, 48 x 48 at scale 1), 874 the dice's
// six faces (the die's frame: 108 x 108 at scale 2, 54 x 50 at scale 1).
constexpr int16_t kHallChipsIcon = 870, kHallSmallChipsIcon = 871, kHallSymbolsIcon = 872, kHallDiceIcon = 874;
// The gem duel's pictures, asked for the same way: the gems' strips, one frame a gem kind (six
// kinds down, kHallGemColours), 875 of 24 x 24 frames, 876 of 16 x 16 (the small screen's board
// and the gains under the board), 1027 of 72 x 72 (display scale 2); the selection cursor's two
// frames (an outline round the cell, the second a shade darker), 878 of 24, 879 of 16 and 1028
// of 72 pixels. Each gem is a diamond of its kind's colour with a dark rim, clear around it.
constexpr int16_t kHallGemIcon = 875, kHallSmallGemIcon = 876, kHallLargeGemIcon = 1027;
constexpr int16_t kHallCursorIcon = 878, kHallSmallCursorIcon = 879, kHallLargeCursorIcon = 1028;
constexpr int kHallGemKinds = 6;
constexpr uint32_t kHallGemColours[kHallGemKinds] = {0xE03A3A, 0x3AC060, 0x3A70E0, 0xE8C830, 0xA050D0, 0xF08A30};
constexpr uint32_t kHallCursorColours[2] = {0xFFFFFF, 0xC8C8C8};
// The frame size of a gem or cursor strip; 0 for another number.
int HallGemFrameSize(int16_t icon);
// The icon's PNG file for a client of the display scale (1 or 2; the game says it in its -17 at
// the login); empty for another number.
std::vector<uint8_t> HallIconPNG(int16_t icon, int scale = 2);
// The icon request's answer (-80 [number, length, PNG]) for a client of the scale; none for
// another number.
std::vector<Frame> HallIconAnswer(const Frame& request, int scale);
// Appends the rule that answers the icon requests for these pictures.
void AddHallIconRules(std::vector<Rule>& rules);

}
