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

// The hall's tables: five-in-a-row (room 1, kind 1, behind place map 3, the world map's first
// selected place) and Xiangqi (room 2, kind 5, behind place map 5), each with the scenario's
// player in seat 0 and a seat player in seat 1, 30 seconds a move; the moves relayed with the mover and the next mover (21), the final
// one with the mover (22, ending the game). The dice table (room 3, kind 22, behind place 4, five
// seats): the house, a seat player, owns it and starts each round once the others are ready; the
// scenario's player bets in seat 1 and another seat player ("Ode") in seat 2; 15 seconds of
// bets, then the throw and the payouts. The shedding table (room 4, kind 3, behind place 6, four
// seats): the scenario's player owns it, seat players ("Tam", "Ode", "Lis") hold the others.
std::vector<TableOptions> HallTables(int seatDelayMilliseconds = kHallSeatDelayMilliseconds);

}
