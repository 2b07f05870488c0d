#pragma once
// GUIStyle: how one kind of GUI element looks (a background per interaction state, text
// colours, borders and paddings, font, alignment, wrapping, clipping), the measuring of content
// (CalcSize, CalcHeight), the mapping between text positions and pixels for text editing, and
// the drawing of content in a rect: background, then text, then image, through the GUI texture
// drawing (GUIClipTexture.h, DrawGUIText.h) and the cached text layout. Styles are plain values
// owned by their script object or skin; nothing is cached in a style.
//
// The records (GUIStyle, GUIStyleState, RectOffset) and their stored form (GUIStyle_Transfer.cpp)
// stand alone, so that the script serialization reads and writes them without the drawing; the
// measuring and drawing are GUIStyle.cpp (target mirel_imgui_style).
//
// Serialized order (type tree, stream, reader and writer alike): "m_Name", the states
// "m_Normal" ... "m_OnFocused", the offsets "m_Border", "m_Margin", "m_Padding", "m_Overflow",
// "m_Font", "m_FontSize", "m_FontStyle", "m_Alignment", "m_WordWrap", "m_RichText" (aligned),
// "m_TextClipping", "m_ImagePosition", "m_ContentOffset", "m_FixedWidth", "m_FixedHeight",
// "m_StretchWidth", "m_StretchHeight" (aligned). References are instance IDs in memory.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <string>

class Font;
class GUIState;
class TextMeshGenerator2;
class UTF16String;
struct GUIContent;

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
    enum { kNormal = 0, kHover, kActive, kFocused, kOnNormal, kOnHover, kOnActive, kOnFocused };
    enum { kBorder = 0, kMargin, kPadding, kOverflow };
    enum ImagePosition { kImageLeft = 0, kImageAbove = 1, kImageOnly = 2, kTextOnly = 3 };

    GUIStyle() = default;
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;

    DECLARE_SERIALIZE(GUIStyle)

    // ---- Fonts -------------------------------------------------------------------------------
    // The style's font if it resolves, else the default GUI font, else the built-in "Arial.ttf"
    // (null, logged, when there is none).
    Font* GetFont() const;
    // Null: the built-in font becomes the default (or nothing when it is missing).
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();
    static Font* GetBuiltinDefaultFont();
    float GetLineHeight() const;

    // ---- Measuring ---------------------------------------------------------------------------
    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    int GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const;
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const;
    // The cached layout of the content's text in rect (padding removed), or null for a wrapped
    // image-only style.
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content) const;

    // ---- Drawing -----------------------------------------------------------------------------
    // Snapped to whole pixels; nothing when the rect lies above or below the visible rect.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    // Hover, active and keyboard focus from the hot control, the mouse and the focus; sets the
    // mouse used when hovering and hands the content's tooltip on.
    void DrawForControl(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on) const;
    // Draw without culling, with the selection (or cursor, or composition underline) under the text.
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                               bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last, const ColorRGBAf& cursorColor,
                               const ColorRGBAf& selectionColor) const;
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const;
    static void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf& rect);

    // The state record to draw with (a state counts only with a background).
    const GUIStyleState& GetStyleState(const GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const;
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& styleState) const;
    // Places image and text (sizes unscaled) in the content rect c by image position and
    // alignment; a rect not placed stays (0, 0, 0, 0).
    static void CalcContentRects(const Rectf& c, const Vector2f& imageSize, const Vector2f& textSize, int imagePosition, int alignment,
                                 const Vector2f& offset, Rectf& outImageRect, Rectf& outTextRect, Vector2f& outContentSize);
    void DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last, const ColorRGBAf& cursorColor,
                           const ColorRGBAf& selectionColor) const;
    void DrawCompositionUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last,
                                  const GUIStyleState& styleState) const;

    RectOffset& Border() { return m_Offsets[kBorder]; }
    RectOffset& Padding() { return m_Offsets[kPadding]; }
    RectOffset& Overflow() { return m_Offsets[kOverflow]; }
    const RectOffset& Border() const { return m_Offsets[kBorder]; }
    const RectOffset& Padding() const { return m_Offsets[kPadding]; }
    const RectOffset& Overflow() const { return m_Offsets[kOverflow]; }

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
