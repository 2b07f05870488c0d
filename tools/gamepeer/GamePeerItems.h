#pragma once
// The server's side of the item tables for the peer: the catalogue table (56) in the order the
// game reads it: the object types (id, name, two flag bytes, four values, the first price, eight
// frame numbers), the offers (id, first price), then the types' second prices and the offers'
// second prices, and no table records, catalogue icons or plain icons.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamepeer
{
constexpr int8_t kItemTableCommand = 56;

struct ItemType
{
    int8_t id = 0;
    std::string name;
    int16_t prices[2] = {};
    // The third value (a crop's grow hours).
    int16_t growHours = 0;
    int16_t frames[8] = {};
};

struct ItemOffer
{
    int8_t id = 0;
    int16_t prices[2] = {};
};

std::vector<uint8_t> ItemTableBody(const std::vector<ItemType>& types, const std::vector<ItemOffer>& offers);
}
