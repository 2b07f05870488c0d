/*
 * Turns a binding's path, class ID and attribute into one hash that is never 0, which
 * CachedCurveIdentityHash needs because it reads 0 as not yet computed.
 */
#include "Runtime/Animation/Clips/CurveIdentity.h"

uint32_t ElfStringHash(std::string_view text)
{
    uint32_t h = 0;
    for (const char byte : text)
    {
        // Bytes above 127 count as negative: they subtract from the shifted hash.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
        // Folds the top four bits into bits 4 to 7 and clears them, so the result stays below
        // 0x10000000. A single byte 0xFF gives 0xFFFFFFFF, then 0x0FFFFF0F.
        const uint32_t g = h & 0xF0000000u;
        h = h ^ g ^ (g >> 24);
    }
    return h;
}

uint32_t CurveIdentityHash(std::string_view path, int classID, std::string_view attribute)
{
    const uint32_t hash = ElfStringHash(path) ^ static_cast<uint32_t>(classID) ^ ElfStringHash(attribute);
    return hash < 2 ? 2 : hash;
}
