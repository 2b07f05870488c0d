#pragma once
// The GUI's style records as script fields store them: GUIStyle (name, eight states, four rect
// offsets, font, text and layout settings), GUIStyleState (background texture and text colour)
// and RectOffset (left, right, top, bottom). Only the records and their serialized form live
// here for now; measuring and drawing come with the immediate-mode GUI.
//
// Serialized order (type tree, stream, reader and writer alike): "m_Name", the states
// "m_Normal" ... "m_OnFocused", the offsets "m_Border", "m_Margin", "m_Padding", "m_Overflow",
// "m_Font", "m_FontSize", "m_FontStyle", "m_Alignment", "m_WordWrap", "m_RichText" (aligned),
// "m_TextClipping", "m_ImagePosition", "m_ContentOffset", "m_FixedWidth", "m_FixedHeight",
// "m_StretchWidth", "m_StretchHeight" (aligned). References are instance IDs in memory.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <string>

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    DECLARE_SERIALIZE_NO_PPTR(RectOffset)
};
static_assert(sizeof(RectOffset) == 16, "scripts copy rect offsets as 16 bytes");

struct GUIStyleState
{
    int32_t background = 0;                   // Texture2D instance ID; 0 for none
    ColorRGBAf textColor = ColorRGBAf(0, 0, 0, 1);

    DECLARE_SERIALIZE(GUIStyleState)
};

class GUIStyle
{
public:
    enum { kStateCount = 8, kOffsetCount = 4 };

    GUIStyle() = default;
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;

    DECLARE_SERIALIZE(GUIStyle)

    std::string m_Name;
    GUIStyleState m_States[kStateCount];      // normal, hover, active, focused, on-normal ... on-focused
    RectOffset m_Offsets[kOffsetCount];       // border, margin, padding, overflow
    int32_t m_Font = 0;                       // Font instance ID; 0 for none
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0, 0);
    Vector2f m_ClipOffset = Vector2f(0, 0);   // not serialized
    float m_FixedWidth = 0;
    float m_FixedHeight = 0;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
};
