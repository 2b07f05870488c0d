#pragma once
// The glyph record as scripts see it (MirelEngine.CharacterInfo, 52 bytes) and its conversion to
// and from the font's own record, which also carries the frame that last used the glyph.
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

struct ScriptingCharacterInfo
{
    int32_t index;
    Rectf vert;
    Rectf uv;
    float width;
    int32_t size;
    int32_t style;
    uint8_t flipped; // the runtime's one-byte bool, then three bytes of padding
};
static_assert(sizeof(ScriptingCharacterInfo) == 52, "the managed record's size");

ScriptingCharacterInfo CharacterInfoToScripting(const CharacterInfo& info);
// The last-used frame of the result is 0.
CharacterInfo CharacterInfoFromScripting(const ScriptingCharacterInfo& info);
