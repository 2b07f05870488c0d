#include "tools/gamepeer/GamePeerHall.h"

#include "tools/gamepeer/GamePeerPlay.h"

#include <cstdlib>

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
    // The seat players wear the scenario's look (its figure picture's body, hair and shoes), so
    // that their figures draw at the table as the person's does.
    seat.look = {kPlayShoesTemplate, kPlayHairTemplate, kPlayBodyTemplate};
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
    // The gem duel: the person against one seat player.
    TableOptions duel = HallTable(5, 21, 5, "duel", seatDelayMilliseconds);
    duel.relays.clear();
    duel.duelServer = true;
    // The rummy table: the person owns it, three seat players fill the other seats.
    TableOptions rummy = shedding;
    rummy.room = 6;
    rummy.areaKind = 7;
    rummy.placeMap = 6;
    rummy.sheddingServer = false;
    rummy.rummyServer = true;
    rummy.seatPlayer = SeatPlayerFor("rummy");
    rummy.seatGame = "rummy";
    return {HallTable(1, 1, 3, "five", seatDelayMilliseconds), HallTable(2, 5, 4, "xiangqi", seatDelayMilliseconds), dice, shedding, duel, rummy};
}

namespace
{
// The chips' and squares' colours, by chip colour and by square.
constexpr uint32_t kHallChipColours[6] = {0xD03030, 0x2E6FD8, 0x2FA84A, 0xE0B020, 0x8A3FC0, 0x303030};
constexpr uint32_t kHallSquareColours[6] = {0xC0392B, 0x2471A3, 0x1E8449, 0xD4AC0D, 0x7D3C98, 0xCA6F1E};

// A round chip of a colour, light-rimmed, clear around it.
uint32_t HallChip(int size, int x, int y, uint32_t colour)
{
    const int c = size / 2, dx = x - c, dy = y - c, d2 = dx * dx + dy * dy, r = size / 2 - 1;
    if (d2 > r * r)
        return 0;
    return 0xFF000000u | (d2 > (r - 2) * (r - 2) || (d2 < (r / 2) * (r / 2) && d2 > (r / 2 - 1) * (r / 2 - 1)) ? 0xF2F2F2 : colour);
}

// Square k's symbol: a light square of its colour with a dark edge and a sign of its own (one
// to six dots as on a die's face).
uint32_t HallSymbol(int size, int x, int y, int k)
{
    if (x < 3 || y < 3 || x >= size - 3 || y >= size - 3)
        return 0xFF202020;
    static const int dots[6][6][2] = {
        {{2, 2}}, {{1, 1}, {3, 3}}, {{1, 1}, {2, 2}, {3, 3}}, {{1, 1}, {3, 1}, {1, 3}, {3, 3}}, {{1, 1}, {3, 1}, {2, 2}, {1, 3}, {3, 3}},
        {{1, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {3, 3}},
    };
    const int step = size / 4, radius = size / 12;
    for (int i = 0; i <= k; ++i)
    {
        const int dx = x - dots[k][i][0] * step, dy = y - dots[k][i][1] * step;
        if (dx * dx + dy * dy <= radius * radius)
            return 0xFFF8F8F8;
    }
    return 0xFF000000u | kHallSquareColours[k];
}

// Die face k: a white die with k + 1 dark pips.
uint32_t HallDie(int size, int x, int y, int k)
{
    if (x < 4 || y < 4 || x >= size - 4 || y >= size - 4)
        return 0;
    const uint32_t symbol = HallSymbol(size, x, y, k);
    return symbol == 0xFFF8F8F8 ? 0xFF000000u | kHallSquareColours[k] : x < 7 || y < 7 || x >= size - 7 || y >= size - 7 ? 0xFF404040 : 0xFFFAFAF6;
}
}

namespace
{
// Gem kind k in a frame of size: a diamond of the kind's colour, its rim dark, clear outside.
uint32_t HallGem(int size, int x, int y, int k)
{
    const int r = size / 2 - 1 - size / 12, d = std::abs(2 * x + 1 - size) / 2 + std::abs(2 * y + 1 - size) / 2;
    if (d > r)
        return 0;
    return 0xFF000000u | (d > r - 1 - size / 24 ? 0x202020 : kHallGemColours[k]);
}

// Cursor frame f: an outline two pixels wide (four at 72) along the frame's edge.
uint32_t HallCursor(int size, int x, int y, int f)
{
    const int w = size >= 48 ? 4 : 2;
    return x < w || y < w || x >= size - w || y >= size - w ? 0xFF000000u | kHallCursorColours[f] : 0;
}
}

int HallGemFrameSize(int16_t icon)
{
    switch (icon)
    {
    case kHallGemIcon:
    case kHallCursorIcon:
        return 24;
    case kHallSmallGemIcon:
    case kHallSmallCursorIcon:
        return 16;
    case kHallLargeGemIcon:
    case kHallLargeCursorIcon:
        return 72;
    default:
        return 0;
    }
}

std::vector<uint8_t> HallIconPNG(int16_t icon, int scale)
{
    if (const int size = HallGemFrameSize(icon))
    {
        const bool cursor = icon == kHallCursorIcon || icon == kHallSmallCursorIcon || icon == kHallLargeCursorIcon;
        const int frames = cursor ? 2 : kHallGemKinds;
        return PicturePNG(size, frames * size, [&](int x, int y) { return cursor ? HallCursor(size, x, y % size, y / size) : HallGem(size, x, y % size, y / size); });
    }
    const auto strip = [](int width, int height, const std::function<uint32_t(int x, int y, int frame)>& pixel) {
        return PicturePNG(width, 6 * height, [&](int x, int y) { return pixel(x, y % height, y / height); });
    };
    const bool large = scale == 2;
    switch (icon)
    {
    case kHallChipsIcon:
        return strip(23, 23, [](int x, int y, int frame) { return HallChip(23, x, y, kHallChipColours[frame]); });
    case kHallSmallChipsIcon:
        return strip(12, 12, [](int x, int y, int frame) { return HallChip(12, x, y, kHallChipColours[frame]); });
    case kHallSymbolsIcon:
    {
        const int size = large ? 96 : 48;
        return strip(size, size, [size](int x, int y, int frame) { return HallSymbol(size, x, y, frame); });
    }
    case kHallDiceIcon:
        if (large)
            return strip(108, 108, [](int x, int y, int frame) { return HallDie(108, x, y, frame); });
        // A 50 x 50 die in the middle of each 54 x 50 frame.
        return strip(54, 50, [](int x, int y, int frame) { return x < 2 || x >= 52 ? 0u : HallDie(50, x - 2, y, frame); });
    default:
        return {};
    }
}

std::vector<Frame> HallIconAnswer(const Frame& request, int scale)
{
    if (request.body.size() < 2)
        return {};
    const int16_t icon = static_cast<int16_t>(request.body[0] << 8 | request.body[1]);
    const std::vector<uint8_t> png = HallIconPNG(icon, scale);
    if (png.empty() || png.size() > 32767)
        return {};
    return {{-80, Body().Short(icon).Short(static_cast<int16_t>(png.size())).Bytes(png).Take()}};
}

void AddHallIconRules(std::vector<Rule>& rules)
{
    // The single-connection peer does not follow a client's scale: the pictures of scale 2.
    Rule icons;
    icons.command = -80;
    icons.answer = [](const Frame& request) { return HallIconAnswer(request, 2); };
    rules.push_back(icons);
}
}
