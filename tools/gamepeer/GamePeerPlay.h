#pragma once
// The peer's own scenario, run when it is started without a script or a table (as `make play`
// starts it): enough of a server for a person to get from the login form onto a map. The login
// (-2) is answered with a new player whose look is not chosen yet, the data synchronisation with
// one figure picture, its frames and three look templates, the look's save (-35) with its
// acceptance, the world map's place command (-1 with 9) with the client state 9, and the map
// request (50) with the map entry: the player and one other character. The entry names the map
// the request asks for when it is one of the world map's place maps (the data builder's
// tools/databuilder/GamePlaceMaps.h), the player at its entry point; any other map (a door's)
// is answered with kPlayMap.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <vector>

namespace gamepeer
{
// The player the scenario logs in, and the other character on its map.
constexpr int32_t kPlayPlayerId = 77;
constexpr int32_t kPlayNeighbourId = 78;
// The figure picture's image record and the look templates (kinds 50, 20 and 10).
constexpr int16_t kPlayImageId = 5;
constexpr int16_t kPlayBodyTemplate = 41, kPlayHairTemplate = 42, kPlayShoesTemplate = 43;
// The picture (of the display scale 2, the frames count base pixels): the body's half (left)
// and the hair's (right), 16 x 24 base pixels each.
constexpr uint32_t kPlayBodyColour = 0x3060C0, kPlayHairColour = 0xC04020;
// The map the entry names for a request of a map that is not a place map: the game loads map
// number + 1, and map 26 is the login form's own map.
constexpr int8_t kPlayMap = 25;
// The map the doors' request (map 0) is answered with: map 22, with the passage into the hall.
constexpr int8_t kPlayHallMap = 21;
// Where the map entry on kPlayMap puts the player (map pixels: map 26's entry point) and, on
// every map, the neighbour.
constexpr int16_t kPlayPlayerX = 312, kPlayPlayerY = 84;
constexpr int16_t kPlayNeighbourX = 400, kPlayNeighbourY = 100;

// A plain RGB picture as a PNG file (stored, uncompressed deflate): width x height pixels, each
// column x left of `split` in the first colour, the rest in the second.
std::vector<uint8_t> TwoColourPNG(int width, int height, int split, uint32_t left, uint32_t right);
// A plain RGB picture as a PNG file (stored): pixels row by row from the top, 0xRRGGBB each.
std::vector<uint8_t> RgbPNG(int width, int height, const std::vector<uint32_t>& pixels);

// The map entry's map and the player's position on it for a map request naming `map`.
struct PlayMapChoice
{
    int8_t map;
    int16_t x, y;
};
PlayMapChoice PlayMapFor(int map);

// The scenario's rules.
std::vector<Rule> PlayRules();
}
