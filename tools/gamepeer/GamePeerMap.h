#pragma once
// The server's side of players on a map for the peer: the figure data the game draws characters
// from (an image record's picture, the frame set cut from it, figure templates), the client
// state (-1), the map entry (50) with its characters, a character joining (51) and moving (54),
// each body built in the order the game reads it.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamepeer
{
constexpr int8_t kStateCommand = -1;
constexpr int8_t kImageRecordCommand = -14;
constexpr int8_t kMapEntryCommand = 50;
constexpr int8_t kCharacterJoinCommand = 51;
constexpr int8_t kCharacterMoveCommand = 54;

// A rectangle of an image record's picture, in base pixels.
struct FigureFrame
{
    int16_t id = 0;
    int16_t imageId = 0;
    uint8_t x = 0, y = 0;
    int8_t width = 0, height = 0;
};

// A figure template: every one of its 15 figure frames shows the icon `frameId` at the offset
// (in base pixels from the figure's foot point).
struct FigureTemplate
{
    int16_t id = 0;
    std::string name;
    int8_t layer = 0;
    int16_t frameId = 0;
    int8_t offsetX = 0, offsetY = 0;
    // The value pair: the prices in the two currencies.
    int32_t priceA = 0;
    int16_t priceB = 0;
};

struct MapCharacter
{
    int32_t id = 0;
    std::string name;
    std::vector<int16_t> items;
    int16_t x = 0, y = 0;
    int8_t badgeFrame = -1;
    int8_t facing = 0;
    // Sent as is; the game keeps 100 minus it.
    int8_t score = 0;
    int16_t iconId = -1;
};

// The image record (-14 reply): id, version, the picture's bytes.
std::vector<uint8_t> ImageRecordBody(int16_t id, int16_t version, const std::vector<uint8_t>& picture);
// The frame set (-15 reply) and the template set (-16 reply).
std::vector<uint8_t> FrameSetBody(const std::vector<FigureFrame>& frames);
std::vector<uint8_t> TemplateSetBody(const std::vector<FigureTemplate>& templates);
// The client state (-1): one byte.
std::vector<uint8_t> StateBody(int8_t state);
// The map entry (50): b1, b2, the position, the characters (their records, then their facings,
// scores and icons) and no map objects.
std::vector<uint8_t> MapEntryBody(int8_t b1, int8_t b2, int16_t x, int16_t y, const std::vector<MapCharacter>& characters);
// A character joining (51) and a character moving (54).
std::vector<uint8_t> CharacterJoinBody(const MapCharacter& character);
std::vector<uint8_t> CharacterMoveBody(int32_t id, int16_t x, int16_t y, int8_t facing);
}
