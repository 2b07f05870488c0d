/*
 * Measures and draws GUI content through a style: a background chosen by control state, then text
 * and image laid out inside the padding. Measuring and drawing both get their text layout from
 * GetGenerator, so font and wrapping rules agree. DrawForControl works out the control's flags and
 * calls Draw, which picks a state, draws the background and then the content at the places
 * CalcContentRects gives. The drawing steps share one global GUI clip rect, so their order
 * matters. Only the two font references persist here between calls.
 */
#include "Runtime/IMGUI/Style/GUIStyle.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Style/DrawGUIText.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serves styles whose own font does not resolve. It is empty until SetDefaultFont runs, and
// GetFont then goes on to the built-in font.
PPtr<Font> s_DefaultFont;
PPtr<Font> s_BuiltinFont;

// Halves go up: 2.5 gives 3 and -2.5 gives -2, so shifting a position by whole pixels never
// changes how it rounds.
float Round(float v)
{
    return std::floor(v + 0.5f);
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// ID 0 means no font. An ID that resolves to nothing or to an object of another class also gives
// null, so the cast is reached only for a real font.
Font* ResolveFont(int32_t instanceID)
{
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(ClassID(Font)) ? static_cast<Font*>(object) : nullptr;
}

Texture* ResolveTexture(int32_t instanceID, int classID)
{
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(classID) ? static_cast<Texture*>(object) : nullptr;
}

Texture* Background(const GUIStyleState& state)
{
    return ResolveTexture(state.background, ClassID(Texture2D));
}

Font* LoadBuiltinFont()
{
    Object* object = GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf");
    return object != nullptr && object->IsDerivedFrom(ClassID(Font)) ? static_cast<Font*>(object) : nullptr;
}

// The result is not clamped: a width of 10 with 6 left and 6 right gives -2, so callers must cope
// with negative sizes.
Rectf Inset(const Rectf& r, const RectOffset& o)
{
    return Rectf(r.x + o.left, r.y + o.top, r.width - o.left - o.right, r.height - o.top - o.bottom);
}

// A missing image counts as 0 by 0, which the callers read as no image.
Vector2f ImageSize(const GUIContent& content)
{
    if (const Texture* image = ResolveTexture(content.image, ClassID(Texture)))
        return Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight()));
    return Vector2f(0.0f, 0.0f);
}

// The width and height of a draw: fixed sizes win.
void DrawSize(const GUIStyle& style, const Rectf& rect, float& width, float& height)
{
    width = style.m_FixedWidth != 0.0f ? style.m_FixedWidth : rect.width;
    height = style.m_FixedHeight != 0.0f ? style.m_FixedHeight : rect.height;
}

// Sets the content clip of the text helpers (selection, underline): the padded rect cut to the
// visible rect, moved by the content and clip offsets. False when the style does not clip.
bool SetTextClip(const GUIStyle& style, const GUIState& state, Rectf& c)
{
    // Set even for a style that does not clip, so the helpers draw against the current visible
    // rect. The caller restores its saved clip only after a true result.
    SetGUIClipRect(state.clip.visibleRect);
    if (style.m_TextClipping == 0)
        return false;
    // c is the caller's own rect: after this call its edges are the cut and shifted ones, and the
    // selection and underline code uses them as line ends.
    c.Intersect(state.clip.visibleRect);
    c.x += style.m_ContentOffset.x + style.m_ClipOffset.x;
    c.y += style.m_ContentOffset.y + style.m_ClipOffset.y;
    SetGUIClipRect(c);
    return true;
}
} // namespace

// ---- Fonts ------------------------------------------------------------------------------------

Font* GUIStyle::GetBuiltinDefaultFont()
{
    // Loads only while the stored reference gives no font. A failed load leaves the reference
    // empty, so the next call tries again and logs again.
    if (Font* font = s_BuiltinFont.Get())
        return font;
    Font* font = LoadBuiltinFont();
    if (font == nullptr)
    {
        s_BuiltinFont = PPtr<Font>();
        ErrorString("Couldn't load default font or font material!");
        return nullptr;
    }
    s_BuiltinFont = PPtr<Font>(font);
    return font;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    // Null selects the built-in font, loaded here directly. If that fails too, the reference stays
    // empty.
    s_DefaultFont = PPtr<Font>(font != nullptr ? font : LoadBuiltinFont());
}

Font* GUIStyle::GetDefaultFont()
{
    return s_DefaultFont.Get();
}

Font* GUIStyle::GetFont() const
{
    // Tried in order: the style's own font, the default font, the built-in one. The result is null
    // only when the built-in font cannot be loaded either.
    if (Font* font = ResolveFont(m_Font))
        return font;
    if (Font* font = s_DefaultFont.Get())
        return font;
    return GetBuiltinDefaultFont();
}

float GUIStyle::GetLineHeight() const
{
    const Font* font = GetFont();
    // Without a font the height is 0; DrawCompositionUnderline tests for that before stepping from
    // line to line.
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

// ---- Measuring --------------------------------------------------------------------------------

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content) const
{
    const Rectf c = Inset(rect, Padding());
    float wrapWidth = 0.0f;
    if (m_WordWrap)
    {
        // Null comes back only for an image-only style with word wrap, so every caller has to
        // check the result. Without word wrap the wrap width stays 0.
        if (m_ImagePosition == kImageOnly)
            return nullptr;
        wrapWidth = c.width;
        const Vector2f image = ImageSize(content);
        if (m_ImagePosition == kImageLeft && image.x > 0.0f && image.y > 0.0f)
        {
            // The text wraps in what the scaled image leaves over. With a padded rect of 100 by 20
            // and an image of 40 by 40, s is min(2.5, 0.5) = 0.5, the image takes 20 and the text
            // wraps at 80.
            const float s = std::clamp(std::min(c.width / image.x, c.height / image.y), 0.0f, 1.0f);
            wrapWidth -= Round(image.x * s);
        }
    }
    return &TextMeshGenerator2::Get(content.text, GetFont(), m_Alignment, TextMeshGenerator2::kAlignmentFromAnchor, wrapWidth, 16.0f, 1.0f,
                                    m_RichText, true, m_FontSize, m_FontStyle);
}

Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    // With both sizes fixed the content cannot matter, so no text is laid out.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const bool hasText = !content.text.IsEmpty() && m_ImagePosition != kImageOnly;
    Vector2f text(0.0f, 0.0f);
    if (hasText)
    {
        if (const TextMeshGenerator2* generator = GetGenerator(Rectf(0.0f, 0.0f, 0.0f, 0.0f), content))
            text = Vector2f(generator->GetTextRect().width, generator->GetTextRect().height);
    }
    const Vector2f image = m_ImagePosition != kTextOnly ? ImageSize(content) : Vector2f(0.0f, 0.0f);
    const bool hasImage = image.x != 0.0f || image.y != 0.0f;
    float w = 0.0f, h = 0.0f;
    switch (m_ImagePosition)
    {
    // Side by side the widths add and the taller part counts. Text of 40 by 16 with an image of 20
    // by 20 gives 60 by 20, and 4 pixels of padding on each side make it 68 by 28.
    case kImageLeft: w = text.x + image.x; h = std::max(text.y, image.y); break;
    case kImageAbove: w = std::max(text.x, image.x); h = text.y + image.y; break;
    case kImageOnly: w = image.x; h = image.y; break;
    case kTextOnly: w = text.x; h = text.y; break;
    default: break;
    }
    // Empty content still gets one line of height, so an empty text control does not collapse to
    // its padding. Image-only styles are left out.
    if (!hasImage && !hasText && m_ImagePosition != kImageOnly)
        h = GetLineHeight();
    const RectOffset& padding = Padding();
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : w + padding.left + padding.right,
                    m_FixedHeight != 0.0f ? m_FixedHeight : h + padding.top + padding.bottom);
}

// The counterpart to CalcSize for a known width, which matters for word-wrapped text. A fixed
// height wins and already includes the padding.
float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const float imageHeight = ImageSize(content).y;
    float textHeight = 0.0f;
    // The height of 1000 is only room for the layout: it keeps the height from being what scales
    // down a left image, unless the image is itself about that tall.
    if (const TextMeshGenerator2* generator = GetGenerator(Rectf(0.0f, 0.0f, width, 1000.0f), content))
        textHeight = generator->GetTextRect().height;
    float h = 0.0f;
    switch (m_ImagePosition)
    {
    case kImageLeft: h = std::max(imageHeight, textHeight); break;
    case kImageAbove: h = imageHeight + textHeight; break;
    case kImageOnly: h = imageHeight; break;
    case kTextOnly: h = textHeight; break;
    default: break;
    }
    return h + Padding().top + Padding().bottom;
}

int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const
{
    const TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return 0;
    // Takes off the offsets that GetCursorPixelPosition adds, so the two methods convert between
    // point and index in the same space.
    const Vector2f p(point.x - (m_ContentOffset.x + m_ClipOffset.x), point.y - (m_ContentOffset.y + m_ClipOffset.y));
    return generator->GetCursorIndex(Inset(rect, Padding()), p);
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f p = generator->GetCursorPosition(Inset(rect, Padding()), index);
    return Vector2f(p.x + m_ContentOffset.x + m_ClipOffset.x, p.y + m_ContentOffset.y + m_ClipOffset.y);
}

// ---- States -----------------------------------------------------------------------------------

const GUIStyleState& GUIStyle::GetStyleState(const GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    // The four on states follow the four off states in the same order, so one base pointer serves
    // both groups.
    const GUIStyleState* group = &m_States[on ? kOnNormal : kNormal];
    const GUIStyleState* normal = &group[0];
    const GUIStyleState* hover = &group[1];
    const GUIStyleState* active = &group[2];
    const GUIStyleState* focused = &group[3];
    const GUIStyleState* candidate = nullptr;
    // Later tests override earlier ones: hover, then focus, then active. A state without a
    // background texture is passed over, even if its text colour differs.
    if (isHover && Background(*hover) != nullptr)
        candidate = hover;
    if (hasKeyboardFocus)
    {
        // A focused control without a focused background borrows the hover look, wherever the
        // mouse is.
        if (Background(*focused) != nullptr)
            candidate = focused;
        else if (Background(*hover) != nullptr)
            candidate = hover;
    }
    if (isHover && isActive && Background(*active) != nullptr)
        candidate = active;
    // A disabled control shows no interaction, but one that is on still reaches the on-normal
    // state in the next test.
    if (state.enabled == 0)
        candidate = nullptr;
    if (on && candidate == nullptr)
        candidate = normal;
    // On-normal was taken without looking at its background, so the test is made here; without a
    // texture the plain normal state is the answer.
    if (candidate != nullptr && Background(*candidate) != nullptr)
        return *candidate;
    return m_States[kNormal];
}

// ---- Drawing ----------------------------------------------------------------------------------

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    float width, height;
    DrawSize(*this, rect, width, height);
    const float left = Round(rect.x), top = Round(rect.y);
    // The edges are rounded, not the size, so neighbours that share an edge still meet. With x
    // 10.4 and width 20.3 the edges are 10 and 31, giving a width of 21.
    const float right = Round(rect.x + width), bottom = Round(rect.y + height);
    const Rectf& visible = state.clip.visibleRect;
    // Only the vertical range is tested here; horizontal cutting is left to the clip rect.
    if (bottom < visible.y || top > visible.y + visible.height)
        return;
    const Rectf r(left, top, right - left, bottom - top);
    const GUIStyleState& styleState = GetStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, r, styleState);
    DrawContent(state, r, content, styleState);
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& r, const GUIStyleState& styleState) const
{
    // Set before the early return, because DrawContent can also return early and relies on no clip
    // of its own by then.
    SetGUIClipRect(state.clip.visibleRect);
    Texture* background = Background(styleState);
    if (background == nullptr)
        return;
    ColorRGBAf color = Multiply(state.color, state.backgroundColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    const RectOffset& overflow = Overflow();
    // Overflow grows the drawn rect only; the content keeps r. With a width of 100, overflow 2
    // left and 3 right, it starts 2 pixels earlier and is 105 wide.
    const Rectf grown(r.x - overflow.left, r.y - overflow.top, r.width + overflow.left + overflow.right, r.height + overflow.top + overflow.bottom);
    const RectOffset& border = Border();
    DrawGUITextureWithBorder(grown, background, border.left, border.right, border.top, border.bottom, color);
}

void GUIStyle::DrawContent(GUIState& state, const Rectf& r, const GUIContent& content, const GUIStyleState& styleState) const
{
    TextMeshGenerator2* generator = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (m_ImagePosition != kImageOnly && !content.text.IsEmpty())
    {
        generator = GetGenerator(r, content);
        if (generator != nullptr)
            textSize = Vector2f(generator->GetTextRect().width, generator->GetTextRect().height);
    }
    Texture* image = m_ImagePosition != kTextOnly ? ResolveTexture(content.image, ClassID(Texture)) : nullptr;
    const Vector2f imageSize = image != nullptr ? Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight()))
                                                : Vector2f(0.0f, 0.0f);
    const Rectf c = Inset(r, Padding());
    Rectf imageRect, textRect;
    Vector2f contentSize;
    CalcContentRects(c, imageSize, textSize, m_ImagePosition, m_Alignment, m_ContentOffset, imageRect, textRect, contentSize);

    ColorRGBAf imageColor = Multiply(state.color, state.contentColor);
    // Derived before the halving below, so a disabled control's text loses half its alpha once,
    // not twice.
    ColorRGBAf textColor = Multiply(styleState.textColor, imageColor);
    if (state.enabled == 0)
    {
        imageColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }

    const Rectf& visible = state.clip.visibleRect;
    bool contentClip = false;
    // A narrower clip is set only when the content is larger than the padded rect in some
    // direction; content that fits draws against the visible rect.
    if (m_TextClipping != 0 && (contentSize.x > c.width || contentSize.y > c.height))
    {
        Rectf clipRect(c.x + m_ContentOffset.x + m_ClipOffset.x, c.y + m_ContentOffset.y + m_ClipOffset.y, c.width, c.height);
        clipRect.Intersect(visible);
        // Nothing of the content area is visible, so neither text nor image is drawn.
        if (clipRect.width == 0.0f || clipRect.height == 0.0f)
            return;
        SetGUIClipRect(clipRect);
        contentClip = true;
    }
    else
        SetGUIClipRect(visible);

    if (textRect.width != 0.0f && generator != nullptr)
        DrawGUIText(*this, textRect, *generator, textColor);
    // A nonzero width implies an image, since CalcContentRects gives a zero rect for an image size
    // of 0; hence no null check.
    if (imageRect.width != 0.0f)
        DrawGUITextureWithBorder(imageRect, image, 0, 0, 0, 0, imageColor);
    // Undoes the narrowing, so that it does not cut whatever is drawn next.
    if (contentClip)
        SetGUIClipRect(visible);
}

// Scales the image into the room available, sizes the combined block, aligns that block in c and
// then places both parts inside it. For c of 100 by 40 at the origin, an image of 20 by 20 on the
// left, text of 30 by 10 and alignment 4, the block is 50 by 20 at (25, 10); the image goes there
// and the text to (46, 15).
void GUIStyle::CalcContentRects(const Rectf& c, const Vector2f& imageSize, const Vector2f& textSize, int imagePosition, int alignment,
                                const Vector2f& offset, Rectf& outImageRect, Rectf& outTextRect, Vector2f& outContentSize)
{
    const float iw = imageSize.x, ih = imageSize.y, tw = textSize.x, th = textSize.y;
    float scaledW = 0.0f, scaledH = 0.0f;
    // The test on iw also guards the divisions below; without an image the scaled size stays 0.
    if (iw > 0.0f && imagePosition >= kImageLeft && imagePosition <= kImageOnly)
    {
        float s = 0.0f;
        switch (imagePosition)
        {
        // The text keeps its full width and the image gets the rest, never enlarged. In 100 by 40
        // with text 60 wide, an image of 80 by 80 scales by 0.5. Text wider than c brings the
        // scale to 0.
        case kImageLeft: s = std::clamp(std::min((c.width - tw) / iw, c.height / ih), 0.0f, 1.0f); break;
        case kImageAbove: s = std::clamp(std::min(c.width / iw, (c.height - th) / ih), 0.0f, 1.0f); break;
        default: s = std::min(std::min(c.width / iw, c.height / ih), 1.0f); break;
        }
        scaledW = Round(iw * s);
        scaledH = Round(ih * s);
    }
    float W = 0.0f, H = 0.0f;
    switch (imagePosition)
    {
    case kImageLeft: W = scaledW + tw; H = std::max(scaledH, th); break;
    case kImageAbove: W = std::max(scaledW, tw); H = scaledH + th; break;
    case kImageOnly: W = scaledW; H = scaledH; break;
    case kTextOnly: W = tw; H = th; break;
    default: break;
    }
    outContentSize = Vector2f(W, H);

    float h = 0.0f, v = 0.0f;
    if (alignment >= 0 && alignment <= 8)
    {
        // Alignment counts three columns by three rows: 5 gives h = 1 and v = 0.5, the middle of
        // the right edge. Values outside 0 to 8 mean top left.
        h = (alignment % 3) * 0.5f;
        v = (alignment / 3) * 0.5f;
    }
    const float x0 = Round(c.x + (c.width - W) * h + offset.x);
    const float y0 = Round(c.y + (c.height - H) * v + offset.y);

    Rectf image(0.0f, 0.0f, 0.0f, 0.0f), text(0.0f, 0.0f, 0.0f, 0.0f);
    switch (imagePosition)
    {
    case kImageLeft:
        image = Rectf(x0, y0 + (H - scaledH) * 0.5f, scaledW, scaledH);
        // One pixel separates image and text, but only when an image is really shown.
        text = scaledW > 0.0f ? Rectf(x0 + scaledW + 1.0f, y0 + (H - th) * 0.5f, tw, th) : Rectf(x0, y0 + (H - th) * 0.5f, tw, th);
        break;
    case kImageAbove:
        image = Rectf(Round(x0 + (W - scaledW) * 0.5f), y0, scaledW, scaledH);
        text = Rectf(Round(x0 + (W - tw) * 0.5f), y0 + scaledH, tw, th);
        break;
    case kImageOnly:
        image = Rectf(Round(x0 + (W - scaledW) * 0.5f), y0, scaledW, scaledH);
        break;
    case kTextOnly:
        text = Rectf(x0, y0, tw, th);
        break;
    default:
        break;
    }
    // A part without positive width becomes a zero rect, so DrawContent can decide by the width
    // alone.
    outImageRect = image.width > 0.0f ? image : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    outTextRect = text.width > 0.0f ? text : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUIStyle::DrawForControl(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on) const
{
    const int hot = state.GetIDState().hotControl;
    const bool mouseInside = GUIRectContains(rect, state.GetEvent().mousePosition);
    bool isHover = false;
    // The mouse must be inside both the control's rect and the clip, or a control scrolled out of
    // view would light up.
    const bool usable = mouseInside && state.clip.mouseInside != 0;
    if (usable)
    {
        state.mouseUsed = 1;
        // While another control is hot, this one shows no hover, so dragging a press across the
        // window does not light up what it passes.
        isHover = hot == controlID || hot == 0;
    }
    // Moving off the control during a press drops the active look, and coming back restores it,
    // matching where a release counts as a click.
    const bool isActive = hot == controlID && state.enabled != 0 && mouseInside;
    const bool hasKeyboardFocus = state.keyboardControl == controlID && state.enabled != 0 && state.focusedWindow != 0;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    if (!content.tooltip.IsEmpty())
    {
        // The hot control keeps its tooltip even after the mouse has left it.
        if (hot == controlID || usable)
            state.SetMouseTooltip(&content.tooltip);
        if (hasKeyboardFocus)
            state.SetTooltip(&content.tooltip);
    }
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const
{
    float width, height;
    DrawSize(*this, rect, width, height);
    const Rectf r(Round(rect.x), Round(rect.y), Round(width), Round(height));
    const GUIStyleState& styleState = GetStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    // Selection and underline go between background and content, so the text stays readable on top
    // of them.
    DrawBackground(state, r, styleState);
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            DrawCompositionUnderline(state, r, content, first, last, styleState);
            // Collapses the range, so the next call draws a cursor at last instead of a selection
            // over the composition.
            first = last;
        }
        DrawTextSelection(state, r, content, first, last, cursorColor, selectionColor);
    }
    DrawContent(state, r, content, styleState);
}

void GUIStyle::DrawTextSelection(GUIState& state, const Rectf& r, const GUIContent& content, int first, int last, const ColorRGBAf& cursorColor,
                                 const ColorRGBAf& selectionColor) const
{
    if (state.enabled == 0)
        return;
    Texture* white = GetWhiteTexture();
    const float L = GetLineHeight();
    const Rectf savedClip = GetGUIClipRect();
    Rectf c = Inset(r, Padding());
    const bool clipped = SetTextClip(*this, state, c);
    const auto draw = [&](const Rectf& rect, const ColorRGBAf& color) { DrawGUITextureWithBorder(rect, white, 0, 0, 0, 0, color); };
    // An empty range is drawn as a cursor one pixel wide and one line high.
    if (first == last)
    {
        const ColorRGBAf color = Multiply(cursorColor, state.color);
        Vector2f p = GetCursorPixelPosition(r, content, first);
        // The position includes the clip offset, but DrawContent places text by the content offset
        // alone, so it is taken off again.
        p.x -= m_ClipOffset.x;
        p.y -= m_ClipOffset.y;
        // A cursor after the last character may fall on the right edge, just outside the rect; one
        // pixel back keeps it visible.
        if (first == content.text.GetLength() && p.x >= r.x + r.width)
            p.x -= 1.0f;
        draw(Rectf(p.x, p.y, 1.0f, L), color);
    }
    else
    {
        const ColorRGBAf color = Multiply(selectionColor, state.color);
        Vector2f p1 = GetCursorPixelPosition(r, content, std::min(first, last));
        Vector2f p2 = GetCursorPixelPosition(r, content, std::max(first, last));
        p1.x -= m_ClipOffset.x;
        p1.y -= m_ClipOffset.y;
        p2.x -= m_ClipOffset.x;
        p2.y -= m_ClipOffset.y;
        if (p1.y == p2.y)
            draw(Rectf(p1.x, p1.y, p2.x - p1.x + 1.0f, L), color);
        else
        {
            // A range over several lines takes up to three rects: the first line to the right
            // edge, the full lines between, and the last line up to p2. With L 16, p1.y 0 and p2.y
            // 48, the middle rect starts at 16 and is 32 high.
            draw(Rectf(p1.x, p1.y, c.x + c.width - p1.x, L), color);
            draw(Rectf(c.x, p1.y + L, c.width, p2.y - p1.y - L), color);
            // When the range ends at the left edge, nothing on that last line is selected.
            if (p2.x != c.x)
                draw(Rectf(c.x, p2.y, p2.x - c.x + 1.0f, L), color);
        }
    }
    if (clipped)
        SetGUIClipRect(savedClip);
}

void GUIStyle::DrawCompositionUnderline(GUIState& state, const Rectf& r, const GUIContent& content, int first, int last,
                                        const GUIStyleState& styleState) const
{
    if (state.enabled == 0)
        return;
    Texture* white = GetWhiteTexture();
    const Rectf savedClip = GetGUIClipRect();
    Rectf c = Inset(r, Padding());
    const bool clipped = SetTextClip(*this, state, c);
    const ColorRGBAf color = Multiply(Multiply(styleState.textColor, state.color), state.contentColor);
    const float L = GetLineHeight();
    // Three percent of the line height, but at least one pixel: L 20 gives 1 and L 50 gives 1.5.
    // The bar's lower edge lies at 95 percent of the line, so for L 20 it starts 18 below the top.
    const float thickness = std::max(1.0f, L * 0.03f);
    const float below = 0.95f * L - thickness;
    Vector2f p1 = GetCursorPixelPosition(r, content, std::min(first, last));
    Vector2f p2 = GetCursorPixelPosition(r, content, std::max(first, last));
    p1.x -= m_ClipOffset.x;
    p1.y -= m_ClipOffset.y;
    p2.x -= m_ClipOffset.x;
    p2.y -= m_ClipOffset.y;
    float x = p1.x, y = p1.y;
    // Bounded by the lines between the two positions.
    while (y < p2.y - 0.01f && L > 0.0f)
    {
        DrawGUITextureWithBorder(Rectf(x, y + below, c.x + c.width + 1.0f - x, thickness), white, 0, 0, 0, 0, color);
        // Each line before the last is underlined to the right edge, and later lines start at the
        // left one. With L 20, p1.y 0 and p2.y 40, the loop draws at 0 and 20, and the call after
        // it draws the line at 40.
        y += std::ceil(L);
        x = c.x;
    }
    DrawGUITextureWithBorder(Rectf(x, y + below, p2.x + 1.0f - x, thickness), white, 0, 0, 0, 0, color);
    if (clipped)
        SetGUIClipRect(savedClip);
}

// Draws the cursor alone, under whatever clip rect is in force, and takes rect as given, without
// the rounding that DrawWithTextSelection applies first.
void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const
{
    if (state.enabled == 0)
        return;
    const float L = GetLineHeight();
    const ColorRGBAf color = Multiply(cursorColor, state.color);
    Vector2f p = GetCursorPixelPosition(rect, content, index);
    DrawGUITextureWithBorder(Rectf(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1.0f, L), GetWhiteTexture(), 0, 0, 0, 0, color);
}

// The rect plays no part: the caller must already have tested the mouse against it, as DoLabel
// does.
void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf&)
{
    state.SetMouseTooltip(&tooltip);
}
