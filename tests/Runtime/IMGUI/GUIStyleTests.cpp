// GUI styles with a static font made in the test and real Texture2D objects on a null device:
// measuring (CalcSize, CalcHeight, content rects), the state choice, and what Draw,
// DrawWithTextSelection and DrawForControl hand to the GUI texture drawing (seen through the
// draw observer): culling, colours, selection rectangles, hover, active, focus and tooltips.
// Also the font fallback and the toggle's events.
#include "Runtime/IMGUI/Style/GUIStyle.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/Style/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Formats a rect so that a failed comparison reads as numbers: Rectf(23, 27, 20, 16) gives "(23,27
// 20x16)". The %g conversions keep six significant digits, so two rects that differ only by float
// rounding compare equal as text.
std::string Describe(const Rectf& r)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g,%g %gx%g)", r.x, r.y, r.width, r.height);
    return buffer;
}

// An image of 0 stands for no image. Images are passed by instance ID, the form in which
// GUIContent and the style states hold their textures.
GUIContent Content(const char* text, int32_t image = 0, const char* tooltip = "")
{
    GUIContent content;
    content.text = UTF16String(text);
    content.tooltip = UTF16String(tooltip);
    content.image = image;
    return content;
}

// Each test gets a fresh fixture whose SetUp has already opened a repaint event and the root clip,
// so a test can call style.Draw directly and then look at draws. Tests that need another event or
// mouse position set them and open their own BeginOnGUI and EndOnGUI pair.
class GUIStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        // The manager is made only when the process has none yet. TearDown does not remove it, so
        // later tests find it already registered.
        if (GetTimeManagerPtr() == nullptr)
        {
            TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kTimeManagerSlot, time);
        }
        // The device has to be in place before a test creates its first texture. It points at a
        // member of the fixture, which is why TearDown has to take it out again.
        SetGfxDevice(&m_Device);
        // Flushed here and again in TearDown, so that no text layout is carried over from one
        // test's font to the next.
        TextMeshGenerator2::Flush();
        style.m_Font = m_Font->GetInstanceID();
        SetGUIDrawObserver(&Record, this);
        // A repaint inside the root clip.
        state.GetEvent().type = InputEvent::kRepaint;
        // Far from the rects the tests draw, so nothing counts as hovered until a test moves the
        // mouse.
        state.GetEvent().mousePosition = Vector2f(-1000, -1000);
        GUIClip::BeginOnGUI(state);
    }
    void TearDown() override
    {
        // The observer goes first: it holds a raw pointer to this fixture, which is destroyed
        // right after TearDown.
        SetGUIDrawObserver(nullptr, nullptr);
        TextMeshGenerator2::Flush();
        // The textures are deleted while the device is still set; the device is cleared only after
        // them.
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
        SetGfxDevice(nullptr);
    }

    // The observer is a plain function with a user pointer, so the fixture comes back through
    // self. Each record is copied and appended in drawing order; the tests rely on that order when
    // they index draws or look at its last element.
    static void Record(const GUIDrawRecord& record, void* self) { static_cast<GUIStyleTest*>(self)->draws.push_back(record); }

    // The fixture owns the texture and deletes it in TearDown, so a test must not delete it
    // itself. No pixels are written, since the tests check only which texture is drawn, where and
    // in which colour.
    Texture2D* NewTexture(int width, int height)
    {
        Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        m_Objects.push_back(texture);
        return texture;
    }
    // For style states and contents, which refer to a texture by ID. A draw record holds the
    // object pointer instead, so tests comparing against a record keep the pointer or resolve the
    // ID with InstanceIDToObject.
    int32_t NewTextureID(int width, int height) { return NewTexture(width, height)->GetInstanceID(); }

    // The text size the layout gives (the style's own parameters, unwrapped).
    Vector2f TextSize(const char* text)
    {
        const Rectf& r = TextMeshGenerator2::Get(UTF16String(text), m_Font.Get(), 0, 3, 0, 16, 1, true, true).GetTextRect();
        return Vector2f(r.width, r.height);
    }

    // Returns copies in drawing order, so the result stays valid after draws.clear(). Filtering by
    // kind lets a test count highlights or backgrounds without regard to the text record among
    // them.
    std::vector<GUIDrawRecord> Draws(int kind) const
    {
        std::vector<GUIDrawRecord> out;
        for (const GUIDrawRecord& d : draws)
            if (d.kind == kind)
                out.push_back(d);
        return out;
    }

    GfxDeviceNull m_Device;
    TestFont m_Font;
    // Filled by NewTexture and emptied of live objects only in TearDown, so an ID handed to a
    // style stays resolvable for the whole test.
    std::vector<Object*> m_Objects;
    GUIState state;
    GUIStyle style;
    // Records pile up over all draw calls of a test, so a test clears this before each call whose
    // output it checks by count or index.
    std::vector<GUIDrawRecord> draws;
};

// The expected numbers in the tests below rest on these metrics: 10 pixels per letter and 16 per
// line, so "abcd" is 4 x 10 = 40 wide. If this test fails, the other size and rect failures are
// likely to follow from it.
TEST_F(GUIStyleTest, TheTestFontLaysOutTenPixelGlyphsOnSixteenPixelLines)
{
    EXPECT_EQ(TextSize("ab"), Vector2f(20, 16));
    EXPECT_EQ(TextSize("abcd"), Vector2f(40, 16));
    EXPECT_FLOAT_EQ(style.GetLineHeight(), 16);
}

TEST_F(GUIStyleTest, CalcSizeByImagePositionPaddingAndWrap)
{
    const int32_t image = NewTextureID(12, 30);
    // With the 12 x 30 image and the 20 x 16 text, side by side gives 12 + 20 = 32 by max(30, 16)
    // = 30, and stacked gives max(12, 20) = 20 by 30 + 16 = 46. Padding is left, right, top,
    // bottom, so {1, 2, 3, 4} adds 3 to the width and 7 to the height. Empty text still takes a
    // line, 16 + 7 = 23, but an image-only style without an image is just its padding.
    struct Case
    {
        const char* name;
        int imagePosition;
        RectOffset padding;
        bool wrap;
        const char* text;
        bool withImage;
        Vector2f size;
    } const cases[] = {
        {"image left", 0, {}, false, "ab", true, Vector2f(32, 30)},
        {"image left, padded", 0, {1, 2, 3, 4}, false, "ab", true, Vector2f(35, 37)},
        {"image above", 1, {}, false, "ab", true, Vector2f(20, 46)},
        {"image above, padded", 1, {1, 2, 3, 4}, false, "ab", true, Vector2f(23, 53)},
        {"image only", 2, {}, false, "ab", true, Vector2f(12, 30)},
        {"image only, padded", 2, {1, 2, 3, 4}, false, "ab", true, Vector2f(15, 37)},
        {"text only", 3, {}, false, "ab", true, Vector2f(20, 16)},
        {"text only, padded", 3, {1, 2, 3, 4}, false, "ab", true, Vector2f(23, 23)},
        {"image left, no image", 0, {}, false, "ab", false, Vector2f(20, 16)},
        // Wrapped without horizontal padding: the wrap width is 0, no wrapping.
        {"wrapped, unpadded", 3, {}, true, "ab cd", false, Vector2f(45, 16)},
        // With horizontal padding the wrap width is negative: every character on its own line
        // after an empty first one.
        {"wrapped, padded", 3, {1, 1, 0, 0}, true, "ab", false, Vector2f(12, 48)},
        {"wrapped, image only", 2, {1, 1, 0, 0}, true, "ab", true, Vector2f(14, 30)},
        {"empty content", 0, {1, 2, 3, 4}, false, "", false, Vector2f(3, 23)},
        {"empty content, image only", 2, {1, 2, 3, 4}, false, "", false, Vector2f(3, 7)},
    };
    // One style serves all the cases, so every field that a case varies is written each time and
    // nothing carries over from the case before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        style.m_ImagePosition = c.imagePosition;
        style.Padding() = c.padding;
        style.m_WordWrap = c.wrap;
        EXPECT_EQ(style.CalcSize(Content(c.text, c.withImage ? image : 0)), c.size);
    }
    // Fixed sizes win, one or both.
    style = GUIStyle();
    // Assigning a new GUIStyle also drops the font, which has to be set again or the style would
    // measure with the fallback font.
    style.m_Font = m_Font->GetInstanceID();
    // Each fixed dimension replaces only its own measured one: the width alone gives 7 x 16, with
    // the height still taken from the text, and both together give 7 x 9.
    style.m_FixedWidth = 7;
    EXPECT_EQ(style.CalcSize(Content("ab")), Vector2f(7, 16));
    style.m_FixedHeight = 9;
    EXPECT_EQ(style.CalcSize(Content("ab")), Vector2f(7, 9));
}

TEST_F(GUIStyleTest, CalcHeightWrapsAtTheWidthLessPadding)
{
    const int32_t image = NewTextureID(12, 30);
    // "ab cd ef" is 6 x 10 + 2 x 5 = 70 wide. At 30 pixels not even "ab cd" (45) fits, which makes
    // three lines, 48 high. With 5 + 5 padding a width of 40 leaves the same 30, and the vertical
    // padding 2 + 3 makes it 53. Above an image the text keeps the full 50, so "ab cd" stays
    // together: two lines, 32 + 30 = 62.
    struct Case
    {
        const char* name;
        int imagePosition;
        RectOffset padding;
        bool wrap;
        const char* text;
        bool withImage;
        float width;
        float height;
    } const cases[] = {
        {"unwrapped", 3, {}, false, "ab cd ef", false, 30, 16},
        {"wrapped", 3, {}, true, "ab cd ef", false, 30, 48},
        {"wrapped inside padding", 3, {5, 5, 2, 3}, true, "ab cd ef", false, 40, 53},
        {"wider than the text", 3, {5, 5, 2, 3}, true, "ab cd ef", false, 200, 21},
        {"image left", 0, {}, false, "ab", true, 100, 30},
        // The wrap width leaves room for the image: 50 - 12 = 38 takes "ab cd" (45) apart.
        {"wrapped beside an image", 0, {}, true, "ab cd ef", true, 50, 48},
        {"wrapped above an image", 1, {}, true, "ab cd ef", true, 50, 62},
        {"image above", 1, {0, 0, 1, 1}, false, "ab", true, 100, 48},
        {"image only", 2, {}, false, "ab", true, 100, 30},
        {"text only", 3, {}, false, "ab", true, 100, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        style.m_ImagePosition = c.imagePosition;
        style.Padding() = c.padding;
        style.m_WordWrap = c.wrap;
        EXPECT_FLOAT_EQ(style.CalcHeight(Content(c.text, c.withImage ? image : 0), c.width), c.height);
    }
    // The fixed height wins over the measured 16, whatever width is passed.
    style.m_FixedHeight = 5;
    EXPECT_FLOAT_EQ(style.CalcHeight(Content("ab"), 10), 5);
}

TEST_F(GUIStyleTest, ContentRectsPlaceImageAndTextByPositionAndAlignment)
{
    // The content rect spans x 10 to 110 and y 20 to 60; the expected positions below are worked
    // out from these edges.
    const Rectf c(10, 20, 100, 40);
    // Alignment counts row by row from 0, upper left, to 8, lower right. For the centred case the
    // block is 32 x 30, so the image starts at 10 + (100 - 32) / 2 = 44 and 20 + (40 - 30) / 2 =
    // 25, and the text at 44 + 12 + 1 = 57. The one-pixel gap moves the text but is not part of
    // the size. An image that is too big shrinks in proportion: 20 x 80 becomes 10 x 40, and 200 x
    // 40 becomes 100 x 20.
    struct Case
    {
        const char* name;
        Vector2f image, text;
        int position, alignment;
        Rectf imageRect, textRect;
        Vector2f size;
    } const cases[] = {
        {"image left, text one pixel right of it", {12, 30}, {20, 16}, 0, 0, {10, 20, 12, 30}, {23, 27, 20, 16}, {32, 30}},
        {"image left, centred", {12, 30}, {20, 16}, 0, 4, {44, 25, 12, 30}, {57, 32, 20, 16}, {32, 30}},
        {"image left, scaled to the height", {20, 80}, {20, 16}, 0, 0, {10, 20, 10, 40}, {21, 32, 20, 16}, {30, 40}},
        {"image left without image", {0, 0}, {20, 16}, 0, 0, {0, 0, 0, 0}, {10, 20, 20, 16}, {20, 16}},
        {"image above, centred column", {12, 20}, {20, 16}, 1, 0, {14, 20, 12, 20}, {10, 40, 20, 16}, {20, 36}},
        {"image only, lower right", {12, 30}, {20, 16}, 2, 8, {98, 30, 12, 30}, {0, 0, 0, 0}, {12, 30}},
        {"image only, shrunk", {200, 40}, {0, 0}, 2, 0, {10, 20, 100, 20}, {0, 0, 0, 0}, {100, 20}},
        {"text only, middle right", {12, 30}, {20, 16}, 3, 5, {0, 0, 0, 0}, {90, 32, 20, 16}, {20, 16}},
        {"unknown position", {12, 30}, {20, 16}, 7, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Rectf imageRect, textRect;
        Vector2f size;
        GUIStyle::CalcContentRects(c, k.image, k.text, k.position, k.alignment, Vector2f(0, 0), imageRect, textRect, size);
        EXPECT_EQ(Describe(imageRect), Describe(k.imageRect));
        EXPECT_EQ(Describe(textRect), Describe(k.textRect));
        EXPECT_EQ(size, k.size);
    }
    // The content offset moves the block.
    Rectf imageRect, textRect;
    Vector2f size;
    // The text lands on a whole pixel: 10 + 3.4 = 13.4 comes out as 13, while y is 20 - 2 = 18.
    // The size of the text is not changed by the offset.
    GUIStyle::CalcContentRects(c, Vector2f(0, 0), Vector2f(20, 16), 3, 0, Vector2f(3.4f, -2), imageRect, textRect, size);
    EXPECT_EQ(Describe(textRect), Describe(Rectf(13, 18, 20, 16)));
}

// Every flag combination with a background on every state: active needs hover, focus beats
// hover, a disabled GUI shows normal (on-normal in the on group).
TEST_F(GUIStyleTest, TheStateChoiceForEveryFlagCombination)
{
    // A state without a background would be passed over, so each one gets a texture and the choice
    // depends on the flags alone.
    for (GUIStyleState& s : style.m_States)
        s.background = NewTextureID(4, 4);
    // Five flags give 32 combinations, one bit for each flag.
    for (int bits = 0; bits < 32; ++bits)
    {
        const bool hover = bits & 1, active = bits & 2, on = bits & 4, focus = bits & 8, enabled = bits & 16;
        SCOPED_TRACE(::testing::Message() << "hover " << hover << " active " << active << " on " << on << " focus " << focus << " enabled " << enabled);
        state.enabled = enabled;
        int expected = GUIStyle::kNormal;
        // The order of these tests is the rule being checked. Bits 27 (enabled, focus, active,
        // hover) expect active; 26, the same without hover, expects focused; 18, only enabled and
        // active, stays normal.
        if (enabled && hover && active)
            expected = GUIStyle::kActive;
        else if (enabled && focus)
            expected = GUIStyle::kFocused;
        else if (enabled && hover)
            expected = GUIStyle::kHover;
        // The on states follow the off states in the same order, so adding kOnNormal moves any
        // choice to its counterpart in the on group.
        if (on)
            expected += GUIStyle::kOnNormal;
        // Addresses are compared, not contents, so the test sees exactly which element of m_States
        // was chosen even when two states look alike.
        EXPECT_EQ(&style.GetStyleState(state, hover, active, on, focus), &style.m_States[expected]);
    }
}

TEST_F(GUIStyleTest, AStateWithoutBackgroundDoesNotCount)
{
    const int32_t texture = NewTextureID(4, 4);
    // withBackground lists the states that have a texture; all others are cleared for each case.
    // With focus set and only a hover background, the choice is hover although the mouse is not
    // over the control. With on set but no on-normal background, the choice stays in the off
    // group.
    struct Case
    {
        const char* name;
        std::vector<int> withBackground;
        bool hover, active, on, focus;
        int expected;
    } const cases[] = {
        {"hover without background: normal (and its text colour)", {GUIStyle::kNormal}, true, false, false, false, GUIStyle::kNormal},
        {"focus falls back to hover", {GUIStyle::kHover}, false, false, false, true, GUIStyle::kHover},
        {"active without background keeps hover", {GUIStyle::kHover}, true, true, false, false, GUIStyle::kHover},
        {"on group without on-normal background: normal", {GUIStyle::kNormal}, false, false, true, false, GUIStyle::kNormal},
        {"on hover without background: on-normal", {GUIStyle::kOnNormal}, true, false, true, false, GUIStyle::kOnNormal},
        {"nothing with a background: normal", {}, true, true, true, true, GUIStyle::kNormal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (GUIStyleState& s : style.m_States)
            s.background = 0;
        for (int index : c.withBackground)
            style.m_States[index].background = texture;
        EXPECT_EQ(&style.GetStyleState(state, c.hover, c.active, c.on, c.focus), &style.m_States[c.expected]);
    }
}

TEST_F(GUIStyleTest, DrawSnapsCullsVerticallyAndHalvesAlphaWhenDisabled)
{
    Texture2D* background = NewTexture(8, 8);
    Texture2D* image = NewTexture(10, 10);
    style.m_States[GUIStyle::kNormal].background = background->GetInstanceID();
    style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0.5f, 0, 1);
    style.Border() = {1, 2, 3, 4};
    // Overflow is left, right, top, bottom like the border. It grows the snapped 60 x 20 rect at
    // (10, 21) to 62 x 24 at (9, 19).
    style.Overflow() = {1, 1, 2, 2};
    // The three tints have different channels, so each expected colour shows which of them were
    // multiplied in. The text, for instance, is general x content x state colour: blue is 1 x 0.5
    // x 0 = 0, and alpha is 0.8, or 0.4 when disabled.
    state.color = ColorRGBAf(1, 1, 1, 0.8f);
    state.backgroundColor = ColorRGBAf(0.5f, 1, 1, 1);
    state.contentColor = ColorRGBAf(1, 1, 0.5f, 1);
    const GUIContent content = Content("ab", image->GetInstanceID());

    struct Case
    {
        const char* name;
        int enabled;
        float alphaFactor;
    } const cases[] = {{"enabled", 1, 1.0f}, {"disabled", 0, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        draws.clear();
        state.enabled = c.enabled;
        style.Draw(state, Rectf(10.4f, 20.6f, 59.8f, 20.0f), content, false, false, false, false);
        // Asserted rather than expected, because the checks below index three records.
        ASSERT_EQ(draws.size(), 3u);
        // Background: snapped (10, 21) - (70, 41), grown by the overflow, nine-sliced.
        EXPECT_EQ(draws[0].kind, GUIDrawRecord::kTexture);
        EXPECT_EQ(draws[0].texture, background);
        EXPECT_EQ(Describe(draws[0].rect), Describe(Rectf(9, 19, 62, 24)));
        EXPECT_EQ((std::vector<int>{draws[0].left, draws[0].right, draws[0].top, draws[0].bottom}), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(draws[0].color, ColorRGBAf(0.5f, 1, 1, 0.8f * c.alphaFactor));
        // Text, then the image; both in the content colour, the text also in the state's.
        EXPECT_EQ(draws[1].kind, GUIDrawRecord::kText);
        EXPECT_EQ(draws[1].color, ColorRGBAf(1, 0.5f, 0, 0.8f * c.alphaFactor));
        EXPECT_EQ(draws[2].texture, image);
        // Image and text form a block 16 high, in which the 10-pixel image is centred: 21 + (16 -
        // 10) / 2 = 24. The text starts one pixel right of the image, at 10 + 10 + 1 = 21.
        EXPECT_EQ(Describe(draws[2].rect), Describe(Rectf(10, 24, 10, 10)));
        EXPECT_EQ(Describe(draws[1].rect), Describe(Rectf(21, 21, 20, 16)));
        EXPECT_EQ(draws[2].color, ColorRGBAf(1, 1, 0.5f, 0.8f * c.alphaFactor));
        EXPECT_EQ((std::vector<int>{draws[2].left, draws[2].right, draws[2].top, draws[2].bottom}), (std::vector<int>{0, 0, 0, 0}));
    }

    // Inside a clip whose visible rect is (0, 0) - (100, 50) in local space.
    state.enabled = 1;
    GUIClip::Push(state, Rectf(0, 0, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // The edges count as visible: a rect from -20 with height 20 ends exactly at 0 and is still
    // drawn, while one from -30 ends at -10 and is skipped. At the bottom 50 is drawn and 51 is
    // not.
    struct Cull
    {
        const char* name;
        Rectf rect;
        bool drawn;
    } const culls[] = {
        {"bottom above the visible rect", Rectf(0, -30, 50, 20), false},
        {"bottom on the top edge", Rectf(0, -20, 50, 20), true},
        {"top below the visible rect", Rectf(0, 51, 50, 20), false},
        {"top on the bottom edge", Rectf(0, 50, 50, 20), true},
        {"left of it (no horizontal culling)", Rectf(-500, 10, 50, 20), true},
    };
    for (const Cull& c : culls)
    {
        SCOPED_TRACE(c.name);
        draws.clear();
        style.Draw(state, c.rect, content, false, false, false, false);
        EXPECT_EQ(!draws.empty(), c.drawn);
        // Cleared again so that the next check sees only what DrawWithTextSelection draws, not
        // what is left from Draw.
        draws.clear();
        style.DrawWithTextSelection(state, c.rect, content, false, false, false, false, false, 0, 0, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
        EXPECT_FALSE(draws.empty()) << "never culled";
    }
    GUIClip::Pop(state);
}

TEST_F(GUIStyleTest, TextClippingSetsTheContentClipAndSkipsAnEmptyOne)
{
    style.m_TextClipping = 1;
    GUIClip::Push(state, Rectf(0, 0, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    draws.clear();
    // "abcdef" is 60 wide in a 30-pixel rect: clipped to the padded rect.
    style.Padding() = {2, 2, 0, 0};
    // The padding leaves 34 - 2 - 2 = 30 pixels from x = 12, and that padded rect becomes the clip
    // while the text is drawn.
    style.Draw(state, Rectf(10, 10, 34, 20), Content("abcdef"), false, false, false, false);
    ASSERT_EQ(Draws(GUIDrawRecord::kText).size(), 1u);
    EXPECT_EQ(Describe(Draws(GUIDrawRecord::kText)[0].clipRect), Describe(Rectf(12, 10, 30, 20)));
    EXPECT_EQ(Describe(GetGUIClipRect()), Describe(state.clip.visibleRect)) << "set back afterwards";
    // Entirely right of the visible rect: the content clip is empty, nothing is drawn.
    draws.clear();
    // Vertically the rect is inside the visible part, so the vertical culling does not apply. It
    // is the empty intersection of x 202 to 232 with 0 to 100 that drops the text.
    style.Draw(state, Rectf(200, 10, 34, 20), Content("abcdef"), false, false, false, false);
    EXPECT_TRUE(Draws(GUIDrawRecord::kText).empty());
    // Fitting text is not clipped beyond the visible rect.
    draws.clear();
    style.Draw(state, Rectf(10, 10, 100, 20), Content("ab"), false, false, false, false);
    ASSERT_EQ(Draws(GUIDrawRecord::kText).size(), 1u);
    EXPECT_EQ(Describe(Draws(GUIDrawRecord::kText)[0].clipRect), Describe(state.clip.visibleRect));
    GUIClip::Pop(state);
}

TEST_F(GUIStyleTest, SelectionRectanglesOneLineIsOnePixelWiderAndSeveralLinesTakeThree)
{
    const ColorRGBAf cursor(0, 1, 0, 1), selection(0, 0, 1, 0.5f);
    // The general alpha multiplies into both colours: the cursor's 1 becomes 0.5 and the
    // selection's 0.5 becomes 0.25.
    state.color = ColorRGBAf(1, 1, 1, 0.5f);
    // Positions are string indices in which a line break counts as one. In "ab\ncd", 1 to 4 runs
    // from x = 20 to the rect's right edge at 50, then over a middle rect of height 0, as no full
    // line lies between, then over "c" plus one pixel. When the end is at the start of a line, the
    // third rect is left out. A cursor at index 4 would sit at x = 50, the right edge, and is
    // drawn at 49 to stay inside.
    struct Case
    {
        const char* name;
        const char* text;
        int first, last;
        std::vector<Rectf> rects;
        ColorRGBAf color;
    } const cases[] = {
        // Glyphs 10 wide from x = 10, lines 16 high from y = 20.
        {"cursor", "abcd", 2, 2, {Rectf(30, 20, 1, 16)}, ColorRGBAf(0, 1, 0, 0.5f)},
        {"cursor at the end of a full rect", "abcd", 4, 4, {Rectf(49, 20, 1, 16)}, ColorRGBAf(0, 1, 0, 0.5f)},
        {"one line", "abcd", 1, 3, {Rectf(20, 20, 21, 16)}, ColorRGBAf(0, 0, 1, 0.25f)},
        {"one line, reversed", "abcd", 3, 1, {Rectf(20, 20, 21, 16)}, ColorRGBAf(0, 0, 1, 0.25f)},
        {"two lines", "ab\ncd", 1, 4, {Rectf(20, 20, 30, 16), Rectf(10, 36, 40, 0), Rectf(10, 36, 11, 16)}, ColorRGBAf(0, 0, 1, 0.25f)},
        {"three lines", "ab\ncd\nef", 1, 7, {Rectf(20, 20, 30, 16), Rectf(10, 36, 40, 16), Rectf(10, 52, 11, 16)}, ColorRGBAf(0, 0, 1, 0.25f)},
        {"ending at a line start", "ab\ncd", 1, 3, {Rectf(20, 20, 30, 16), Rectf(10, 36, 40, 0)}, ColorRGBAf(0, 0, 1, 0.25f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        draws.clear();
        // The fourth flag is the keyboard focus, without which no highlight is drawn; the fifth
        // marks the range as composed text, which gets an underline instead of a selection.
        style.DrawWithTextSelection(state, Rectf(10, 20, 40, 60), Content(c.text), false, false, false, true, false, c.first, c.last, cursor, selection);
        // The style has no background in this test, so the texture records are the cursor or
        // selection rects alone.
        const std::vector<GUIDrawRecord> textures = Draws(GUIDrawRecord::kTexture);
        ASSERT_EQ(textures.size(), c.rects.size());
        for (size_t i = 0; i < c.rects.size(); ++i)
        {
            EXPECT_EQ(Describe(textures[i].rect), Describe(c.rects[i])) << i;
            EXPECT_EQ(textures[i].color, c.color);
        }
        // The text comes last, over the highlight.
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.back().kind, GUIDrawRecord::kText);
    }
    // Without keyboard focus, or with the GUI disabled, no cursor or selection.
    draws.clear();
    style.DrawWithTextSelection(state, Rectf(10, 20, 40, 60), Content("abcd"), false, false, false, false, false, 1, 3, cursor, selection);
    EXPECT_TRUE(Draws(GUIDrawRecord::kTexture).empty());
    state.enabled = 0;
    draws.clear();
    style.DrawWithTextSelection(state, Rectf(10, 20, 40, 60), Content("abcd"), false, false, false, true, false, 1, 3, cursor, selection);
    // DrawCursor takes no focus flag, but a disabled GUI suppresses it as well; the check below
    // covers both calls.
    style.DrawCursor(state, Rectf(10, 20, 40, 60), Content("abcd"), 1, cursor);
    EXPECT_TRUE(Draws(GUIDrawRecord::kTexture).empty());
}

TEST_F(GUIStyleTest, DrawForControlDerivesHoverActiveAndFocus_AndRoutesTheTooltip)
{
    const int kID = 42;
    for (GUIStyleState& s : style.m_States)
        s.background = NewTextureID(4, 4);
    // Finds the state that was drawn from its texture: every state has its own, and the background
    // is the first texture recorded. Gives -1 when no texture was drawn, which matches no expected
    // state.
    const auto drawnState = [&]() -> int {
        const std::vector<GUIDrawRecord> textures = Draws(GUIDrawRecord::kTexture);
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            if (!textures.empty() && textures[0].texture == InstanceIDToObject(style.m_States[i].background))
                return i;
        return -1;
    };
    // The rect covers 10 to 30 both ways, so (15, 15) is inside. The mouse counts as used over the
    // control even when another one is hot or the GUI is disabled; only the look stays normal. A
    // hot control keeps its mouse tooltip with the mouse outside, but does not look active.
    // Keyboard focus counts only while the window is focused.
    struct Case
    {
        const char* name;
        Vector2f mouse;
        int hot, keyboard, enabled, focusedWindow;
        int expectedState;
        int mouseUsed;
        bool mouseTooltip, tooltip;
    } const cases[] = {
        {"idle", Vector2f(500, 500), 0, 0, 1, 1, GUIStyle::kNormal, 0, false, false},
        {"hover", Vector2f(15, 15), 0, 0, 1, 1, GUIStyle::kHover, 1, true, false},
        {"hover while another is hot", Vector2f(15, 15), 7, 0, 1, 1, GUIStyle::kNormal, 1, true, false},
        {"pressed", Vector2f(15, 15), kID, 0, 1, 1, GUIStyle::kActive, 1, true, false},
        {"hot, mouse outside", Vector2f(500, 500), kID, 0, 1, 1, GUIStyle::kNormal, 0, true, false},
        {"keyboard focus", Vector2f(500, 500), 0, kID, 1, 1, GUIStyle::kFocused, 0, false, true},
        {"keyboard focus in an unfocused window", Vector2f(500, 500), 0, kID, 1, 0, GUIStyle::kNormal, 0, false, false},
        {"disabled, pressed", Vector2f(15, 15), kID, kID, 0, 1, GUIStyle::kNormal, 1, true, false},
    };
    const int hotBefore = state.GetIDState().hotControl;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        draws.clear();
        state.GetEvent().type = InputEvent::kRepaint;
        state.GetEvent().mousePosition = c.mouse;
        GUIClip::BeginOnGUI(state);
        state.GetIDState().hotControl = c.hot;
        state.keyboardControl = c.keyboard;
        state.enabled = c.enabled;
        state.focusedWindow = c.focusedWindow;
        state.mouseUsed = 0;
        // Both tooltips live in the state shared by the cases, so one set by a hover case would
        // otherwise still be there in the keyboard case.
        state.SetMouseTooltip(nullptr);
        state.SetTooltip(nullptr);
        style.DrawForControl(state, Rectf(10, 10, 20, 20), Content("", 0, "tip"), kID, false);
        EXPECT_EQ(drawnState(), c.expectedState);
        EXPECT_EQ(state.mouseUsed, c.mouseUsed);
        EXPECT_EQ(state.GetMouseTooltip() != nullptr, c.mouseTooltip);
        // The keyboard's tooltip is counted only when there is no mouse tooltip, so this column
        // shows which of the two ways set it.
        EXPECT_EQ(state.GetTooltip() != nullptr && state.GetMouseTooltip() == nullptr, c.tooltip);
        GUIClip::EndOnGUI(state);
    }
    // A mouse inside the rect but outside the current clip is not hovering.
    draws.clear();
    state.enabled = 1;
    state.GetIDState().hotControl = 0;
    state.keyboardControl = 0;
    state.mouseUsed = 0;
    state.GetEvent().mousePosition = Vector2f(15, 15);
    GUIClip::BeginOnGUI(state);
    GUIClip::Push(state, Rectf(100, 100, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // Local (-90, -90) in the clip at (100, 100) is (10, 10) in GUI space, so the rect does
    // contain the mouse at (15, 15). Only the clip, which starts at 100, keeps the control from
    // being hovered.
    style.DrawForControl(state, Rectf(-90, -90, 20, 20), Content("x"), kID, false);
    EXPECT_EQ(state.mouseUsed, 0);
    GUIClip::Pop(state);
    GUIClip::EndOnGUI(state);
    state.GetIDState().hotControl = hotBefore;
}

TEST_F(GUIStyleTest, TheToggleByEvent)
{
    const int kID = 77;
    // A press only takes the hot control and leaves the value alone. The release gives the hot
    // control back in either place, but flips the value and sets changed only inside the rect.
    // Events that belong to another hot control, and key events, pass through with their type
    // unchanged.
    struct Case
    {
        const char* name;
        int type;
        bool inside;
        int hotBefore;
        bool value;
        bool result;
        int hotAfter;
        int typeAfter;
        int changed;
    } const cases[] = {
        {"press inside", InputEvent::kMouseDown, true, 0, false, false, kID, InputEvent::kUsed, 0},
        {"press outside", InputEvent::kMouseDown, false, 0, false, false, 0, InputEvent::kMouseDown, 0},
        {"release inside", InputEvent::kMouseUp, true, kID, false, true, 0, InputEvent::kUsed, 1},
        {"release inside, on", InputEvent::kMouseUp, true, kID, true, false, 0, InputEvent::kUsed, 1},
        {"release outside", InputEvent::kMouseUp, false, kID, true, true, 0, InputEvent::kUsed, 0},
        {"release of another", InputEvent::kMouseUp, true, 5, false, false, 5, InputEvent::kMouseUp, 0},
        {"drag while hot", InputEvent::kMouseDrag, false, kID, false, false, kID, InputEvent::kUsed, 0},
        {"drag of another", InputEvent::kMouseDrag, true, 5, false, false, 5, InputEvent::kMouseDrag, 0},
        {"key down", InputEvent::kKeyDown, true, 0, true, true, 0, InputEvent::kKeyDown, 0},
    };
    const int hotBefore = state.GetIDState().hotControl;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state.GetEvent().type = c.type;
        state.GetEvent().mousePosition = c.inside ? Vector2f(5, 5) : Vector2f(50, 50);
        GUIClip::BeginOnGUI(state);
        state.GetIDState().hotControl = c.hotBefore;
        state.changed = 0;
        // The toggle stores nothing: the new value is the result, and the caller has to keep it.
        EXPECT_EQ(IMGUI::DoToggle(state, Rectf(0, 0, 10, 10), c.value, Content("t"), style, kID), c.result);
        EXPECT_EQ(state.GetIDState().hotControl, c.hotAfter);
        EXPECT_EQ(state.GetEvent().type, c.typeAfter);
        EXPECT_EQ(state.changed, c.changed);
        GUIClip::EndOnGUI(state);
    }
    // A repaint draws the toggle in its on state when the value is set.
    style.m_States[GUIStyle::kOnNormal].background = NewTextureID(4, 4);
    state.GetIDState().hotControl = 0;
    state.GetEvent().type = InputEvent::kRepaint;
    GUIClip::BeginOnGUI(state);
    draws.clear();
    // Only the on-normal state has a background here, so a first record with that texture shows
    // that the on group was chosen.
    EXPECT_TRUE(IMGUI::DoToggle(state, Rectf(0, 0, 10, 10), true, Content("t"), style, kID));
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].texture, InstanceIDToObject(style.m_States[GUIStyle::kOnNormal].background));
    GUIClip::EndOnGUI(state);
    state.GetIDState().hotControl = hotBefore;
}

// A press and a release of one click through the button: the click happens only when both are
// inside. The button's ID comes from the current list with the button hint.
TEST_F(GUIStyleTest, TheButtonClicksOnlyForAPressAndAReleaseInside_ItsIDIsStable)
{
    // The list outlives the single passes, so an ID given out in the layout pass can be found
    // again by the events after it.
    BehaviourGUIState list;
    // Runs one event through the button, with the ID list opened outside the clip stack and closed
    // after it. Either output may be null when the caller does not need it.
    const auto pass = [&](int type, Vector2f mouse, bool* clicked, int* id) {
        state.GetEvent().type = type;
        state.GetEvent().mousePosition = mouse;
        state.BeginOnGUI(list);
        GUIClip::BeginOnGUI(state);
        // Read before the button runs, while the index still points at the entry the button is
        // about to take. The ID itself is fetched afterwards, since the entry may be added only by
        // the button.
        const int next = static_cast<int>(list.index);
        const bool result = IMGUI::DoButton(state, Rectf(0, 0, 10, 10), Content("b"), style);
        if (clicked != nullptr)
            *clicked = result;
        if (id != nullptr && next < static_cast<int>(list.entries.size()))
            *id = list.entries[next].id;
        GUIClip::EndOnGUI(state);
        state.EndOnGUI();
    };
    const Vector2f inside(5, 5), outside(50, 50);
    struct Case
    {
        const char* name;
        Vector2f press, release;
        bool clicked;
    } const cases[] = {
        {"inside, inside", inside, inside, true},
        {"inside, outside", inside, outside, false},
        {"outside, inside", outside, inside, false},
    };
    int firstID = -1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int layoutID = -1, pressID = -1, repaintID = -1;
        bool clicked = false;
        // The layout pass comes first in every case and sets the ID that the press and the repaint
        // are then compared with.
        pass(InputEvent::kLayout, c.press, nullptr, &layoutID);
        pass(InputEvent::kMouseDown, c.press, &clicked, &pressID);
        EXPECT_FALSE(clicked);
        pass(InputEvent::kMouseUp, c.release, &clicked, nullptr);
        EXPECT_EQ(clicked, c.clicked);
        EXPECT_EQ(state.GetIDState().hotControl, 0) << "the release clears the hot control";
        pass(InputEvent::kRepaint, c.release, &clicked, &repaintID);
        // The press stores this ID as the hot control and the release compares against it, so an
        // ID that changed between events would lose the click.
        EXPECT_EQ(pressID, layoutID);
        EXPECT_EQ(repaintID, layoutID);
        // The first case sets the reference; the later cases run on the same list and must get the
        // same ID.
        if (firstID == -1)
            firstID = layoutID;
        EXPECT_EQ(layoutID, firstID);
    }
}

TEST_F(GUIStyleTest, ALabelsTooltipCountsOnlyInsideTheVisibleRect)
{
    // The clip starts at (100, 100), so the mouse at (120, 110) is (20, 10) for the label. In the
    // second case the label covers local y -40 to 20 and the mouse is over its visible part. At
    // (120, 95) the local y is -5: inside that label but above the clip, so no tooltip.
    struct Case
    {
        const char* name;
        Vector2f mouse;
        Rectf labelRect;
        bool tooltip;
    } const cases[] = {
        {"under the mouse", Vector2f(120, 110), Rectf(10, 0, 30, 20), true},
        {"scrolled out of the visible part", Vector2f(120, 110), Rectf(10, -40, 30, 60), true},
        {"mouse outside the label", Vector2f(160, 110), Rectf(10, 0, 30, 20), false},
        // The clip shows local y 0 .. 50; the label reaches above it, the mouse is above the clip.
        {"mouse over the hidden part", Vector2f(120, 95), Rectf(10, -40, 30, 60), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state.GetEvent().type = InputEvent::kRepaint;
        state.GetEvent().mousePosition = c.mouse;
        // Cleared for each case, or the tooltip of an earlier one would still be set when none is
        // expected.
        state.SetMouseTooltip(nullptr);
        GUIClip::BeginOnGUI(state);
        GUIClip::Push(state, Rectf(100, 100, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
        IMGUI::DoLabel(state, c.labelRect, Content("l", 0, "tip"), style);
        EXPECT_EQ(state.GetMouseTooltip() != nullptr, c.tooltip);
        GUIClip::Pop(state);
        GUIClip::EndOnGUI(state);
    }
}

TEST_F(GUIStyleTest, TheFontFallsBackToTheDefaultFontThenToTheBuiltInOne)
{
    // The default font is static and outlives the test, so it is set back to null below, before
    // this local font is destroyed.
    TestFont defaultFont;
    EXPECT_EQ(style.GetFont(), m_Font.Get());
    style.m_Font = 0;
    GUIStyle::SetDefaultFont(defaultFont.Get());
    EXPECT_EQ(style.GetFont(), defaultFont.Get());
    // A style font that no longer resolves counts as absent.
    style.m_Font = 987654;
    EXPECT_EQ(style.GetFont(), defaultFont.Get());
    // No default and no built-in font: logged, null, and nothing measured breaks.
    GUIStyle::SetDefaultFont(nullptr);
    LogCapture log;
    EXPECT_EQ(style.GetFont(), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't load default font or font material!"));
    EXPECT_FLOAT_EQ(style.GetLineHeight(), 0.0f);
}
} // namespace

namespace
{
// After the missing case above: a static font put into the built-in resources as "Arial.ttf"
// is the last fallback, also for a default font set to null.
TEST_F(GUIStyleTest, TheBuiltInArialIsFoundByNameInTheBuiltInResources)
{
    // Static, so that the manager is made at most once per process and stays for the tests that
    // follow.
    static PathNamePersistentManager* const persistentManager = GetPersistentManager() == nullptr ? new PathNamePersistentManager(0, 2) : nullptr;
    (void)persistentManager;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (!resources.AreAllResourcesAvailable())
        resources.RegisterBuiltinResources();
    // The font has to be created at exactly the instance ID that the built-in path and file ID map
    // to, because the lookup by name ends at that ID.
    const int32_t id = GetPersistentManager()->GetInstanceIDFromPathAndFileID(resources.GetResourcePath(), 10102);
    Font* arial = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), id, kMemFont, kCreateObjectDefault));
    ASSERT_NE(arial, nullptr);
    arial->Reset();
    // Different from the 16 of the test fonts, so the line height checked below shows which font
    // answered. It is set before AfterLoad, as a loaded value would be.
    arial->m_LineSpacing = 21;
    arial->AfterLoad(kAfterLoadFromDisk);

    style.m_Font = 0;
    GUIStyle::SetDefaultFont(nullptr);
    EXPECT_EQ(GUIStyle::GetDefaultFont(), arial);
    EXPECT_EQ(style.GetFont(), arial);
    EXPECT_FLOAT_EQ(style.GetLineHeight(), 21);
    TestFont other;
    GUIStyle::SetDefaultFont(other.Get());
    EXPECT_EQ(style.GetFont(), other.Get());
    // Taken out again before the local font goes out of scope, which also brings the built-in font
    // back as the fallback.
    GUIStyle::SetDefaultFont(nullptr);
    EXPECT_EQ(GUIStyle::GetBuiltinDefaultFont(), arial);
    // This font is not in m_Objects, so the test deletes it itself. The lookup must then give null
    // rather than the old pointer.
    DeleteObjectWithLabel(arial);
    EXPECT_EQ(GUIStyle::GetDefaultFont(), nullptr) << "a deleted font no longer resolves";
}

// Composing text: the underline under the composed part, then the cursor at its end instead of
// a selection.
TEST_F(GUIStyleTest, CompositionUnderlineAndCursor)
{
    style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    state.contentColor = ColorRGBAf(1, 1, 1, 0.5f);
    const ColorRGBAf cursor(0, 1, 0, 1);
    style.DrawWithTextSelection(state, Rectf(10, 20, 40, 60), Content("abcd"), false, false, false, true, true, 1, 3, cursor, ColorRGBAf(0, 0, 1, 1));
    const std::vector<GUIDrawRecord> textures = Draws(GUIDrawRecord::kTexture);
    ASSERT_EQ(textures.size(), 2u);
    // Line height 16: thickness 1, top 0.95 x 16 - 1 below the line's top.
    EXPECT_EQ(Describe(textures[0].rect), Describe(Rectf(20, 20 + 15.2f - 1, 21, 1)));
    // The underline has the text colour times the content colour, hence alpha 1 x 0.5. The cursor
    // below keeps its own colour: the content colour does not touch it.
    EXPECT_EQ(textures[0].color, ColorRGBAf(1, 0, 0, 0.5f));
    // The cursor stands at index 3, the end of the composed part: 10 + 3 x 10 = 40.
    EXPECT_EQ(Describe(textures[1].rect), Describe(Rectf(40, 20, 1, 16)));
    EXPECT_EQ(textures[1].color, cursor);
    // Over two lines: to the end of the first line (plus one), then to the end of the part.
    draws.clear();
    style.DrawWithTextSelection(state, Rectf(10, 20, 40, 60), Content("ab\ncd"), false, false, false, true, true, 1, 4, cursor, ColorRGBAf(0, 0, 1, 1));
    const std::vector<GUIDrawRecord> lines = Draws(GUIDrawRecord::kTexture);
    ASSERT_EQ(lines.size(), 3u);
    // From x = 20 to the rect's right edge at 50 is 30, plus one makes 31. The second underline
    // lies one line lower, 34.2 + 16 = 50.2, and covers "c" plus one pixel. The third record is
    // the cursor.
    EXPECT_EQ(Describe(lines[0].rect), Describe(Rectf(20, 34.2f, 31, 1)));
    EXPECT_EQ(Describe(lines[1].rect), Describe(Rectf(10, 50.2f, 11, 1)));
}

TEST_F(GUIStyleTest, CursorPositionsAndIndicesFollowTheContentAndClipOffsets)
{
    style.Padding() = {2, 0, 3, 0};
    style.m_ContentOffset = Vector2f(1, 1);
    style.m_ClipOffset = Vector2f(4, 0);
    const GUIContent content = Content("abcd");
    const Rectf rect(10, 20, 100, 30);
    // Glyph 2 starts at 10 + 2 + 20, moved by both offsets.
    EXPECT_EQ(style.GetCursorPixelPosition(rect, content, 2), Vector2f(37, 24));
    // The way back from a pixel to an index has to undo the same offsets, so the position found
    // above gives index 2 again.
    EXPECT_EQ(style.GetCursorStringIndex(rect, content, Vector2f(37, 24)), 2);
    // The text ends at 10 + 2 + 40 + 5 = 57, so a point past it gives the index after the last
    // character.
    EXPECT_EQ(style.GetCursorStringIndex(rect, content, Vector2f(58, 24)), 4);
    // A wrapped image-only style has no layout.
    style.m_WordWrap = true;
    style.m_ImagePosition = GUIStyle::kImageOnly;
    EXPECT_EQ(style.GetCursorPixelPosition(rect, content, 2), Vector2f(0, 0));
    EXPECT_EQ(style.GetCursorStringIndex(rect, content, Vector2f(37, 24)), 0);
}
} // namespace
