#include "tools/gamepeer/GamePeerHall.h"

#include "tools/gamepeer/GamePeerPlay.h"

namespace gamepeer
{
namespace
{
TableOptions HallTable(int8_t room, int8_t kind, int placeMap, const char* game, int delay)
{
    TableOptions table;
    table.room = room;
    table.table = 1;
    table.areaKind = kind;
    table.seatCount = 2;
    table.startByte = 30;
    table.placeMap = placeMap;
    TablePlayer person;
    person.record.id = kPlayPlayerId;
    person.record.balance = 1000;
    person.name = "Mira";
    TablePlayer seat;
    seat.record.id = kHallSeatPlayerId;
    seat.record.balance = 1000;
    seat.name = "Tam";
    table.players = {person, seat};
    TableRelay move;
    move.command = move.send = 21;
    move.withMover = move.withNext = true;
    TableRelay last;
    last.command = last.send = 22;
    last.withMover = true;
    last.keep = 2;
    last.endsGame = true;
    table.relays = {move, last};
    table.seatPlayer = SeatPlayerFor(game);
    table.seatGame = game;
    table.seatDelayMilliseconds = delay;
    return table;
}
}

std::vector<TableOptions> HallTables(int seatDelayMilliseconds)
{
    // The dice table: the house (a seat player) owns it, the person bets with another seat
    // player; 15 seconds a round.
    TableOptions dice = HallTable(3, 22, 1, "dice", seatDelayMilliseconds);
    dice.seatCount = 5;
    dice.startByte = 15;
    dice.relays.clear();
    dice.diceServer = true;
    dice.personSeat = 1;
    TablePlayer bettor = dice.players[1];
    bettor.record.id = kHallSecondSeatPlayerId;
    bettor.name = "Ode";
    dice.players = {dice.players[1], dice.players[0], bettor};
    // The shedding table: the person owns it, three seat players fill the other seats.
    TableOptions shedding = HallTable(4, 3, 25, "shedding", seatDelayMilliseconds);
    shedding.seatCount = 4;
    shedding.relays.clear();
    shedding.sheddingServer = true;
    for (const auto& [id, name] : {std::pair {kHallSecondSeatPlayerId, "Ode"}, std::pair {kHallThirdSeatPlayerId, "Lis"}})
    {
        TablePlayer player = shedding.players[1];
        player.record.id = id;
        player.name = name;
        shedding.players.push_back(player);
    }
    return {HallTable(1, 1, 3, "five", seatDelayMilliseconds), HallTable(2, 5, 4, "xiangqi", seatDelayMilliseconds), dice, shedding};
}
}
