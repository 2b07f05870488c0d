#pragma once
// The server's side of a sprite animation for the peer: the definition (-84 with the
// definition flag: its picture sheet, the rectangles cut from it, the sequences placing them and
// the sequence of each step) and a placement of it at a place of the map (-84 without the flag),
// each in the game's reading order, both sent once the game has taken the login (its -70).
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <vector>

namespace gamepeer
{
constexpr int8_t kSpriteCommand = -84;

// A rectangle of the sheet, in sheet units.
struct SpriteRect
{
    int8_t id = 0, x = 0, y = 0, width = 0, height = 0;
};

// One position of a sequence: the rectangle drawn at an offset (units) from the sprite.
struct SpritePosition
{
    int8_t offsetX = 0, offsetY = 0, rect = 0;
};

struct SpriteDefinitionData
{
    int8_t id = 0;
    std::vector<uint8_t> png;
    std::vector<SpriteRect> rects;
    std::vector<std::vector<SpritePosition>> sequences;
    // The sequence shown at each step.
    std::vector<int8_t> steps;
};

// A placement at a place (layer 1 to 3; kind 0): count sprites (-1 no limit), one every
// interval frames.
struct SpritePlacementData
{
    int8_t id = 0;
    int8_t layer = 1;
    int8_t interval = 1;
    int16_t count = 1;
    int16_t x = 0, y = 0;
};

std::vector<uint8_t> SpriteDefinitionBody(const SpriteDefinitionData& definition);
std::vector<uint8_t> SpritePlacementBody(const SpritePlacementData& placement);

// On -70: the definition, then the placement.
std::vector<Rule> SpriteRules(const SpriteDefinitionData& definition, const SpritePlacementData& placement);
}
