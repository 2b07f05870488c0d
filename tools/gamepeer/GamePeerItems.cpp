#include "tools/gamepeer/GamePeerItems.h"

namespace gamepeer
{
std::vector<uint8_t> ItemTableBody(const std::vector<ItemType>& types, const std::vector<ItemOffer>& offers)
{
    Body body;
    body.Short(static_cast<int>(types.size()));
    for (const ItemType& type : types)
    {
        // id, name, the two flag bytes, two values, the first price, the grow hours, a value.
        body.Byte(type.id).String(type.name).Byte(0).Byte(0).Short(0).Short(0).Short(type.prices[0]).Short(type.growHours).Short(0);
        for (int16_t frame : type.frames)
            body.Short(frame);
    }
    body.Short(static_cast<int>(offers.size()));
    for (const ItemOffer& offer : offers)
        body.Byte(offer.id).Short(offer.prices[0]);
    for (const ItemType& type : types)
        body.Short(type.prices[1]);
    for (const ItemOffer& offer : offers)
        body.Short(offer.prices[1]);
    // No table records, no catalogue icons, no plain icons.
    body.Short(0).Byte(0).Byte(0);
    return body;
}
}
