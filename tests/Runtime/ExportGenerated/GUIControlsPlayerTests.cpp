// The GUI controls in the player: the player's engine draws on an OpenGL ES 2.0 pbuffer (Mesa),
// a level the data builder writes holds an OnGUI script with a button and a toolbar in the
// built-in skin, and the engine's screenshots of its frames are compared with the skin's images
// (the first level's camera background around them). A touch fed through the player's input
// layer (the view's touch callbacks, the emulated mouse, the GUI's queued events) clicks the
// button, and the next frame shows the toolbar's next cell selected.
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/PlayerPbufferTest.h"
#include "tools/databuilder/BuiltinSkin.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = kPlayerPbufferWidth, kHeight = kPlayerPbufferHeight;

// The centre texel of a built-in skin image, as the data builder makes it.
RGB SkinImageFill(const char* image)
{
    Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
    const bool made = DataBuilder::MakeBuiltinSkinImage(*texture, (std::string("GameSkin/") + image).c_str());
    EXPECT_TRUE(made) << image;
    const ColorRGBAf c = made ? texture->GetPixel(0, texture->GetDataWidth() / 2, texture->GetDataHeight() / 2) : ColorRGBAf(0, 0, 0, 0);
    DeleteObjectWithLabel(texture);
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255))};
}

class GUIControlsPlayerTest : public PlayerPbufferTest
{
protected:
    static int Script(const char* getter)
    {
        MonoObject* value = InvokeTestStatic("GUIControlsBehaviour", getter, nullptr, 0);
        return value != nullptr ? *static_cast<int32_t*>(mono_object_unbox(value)) : -1;
    }
};

// Every pixel of the block (GUI coordinates, y down) is the colour, within the rasteriser's
// rounding; the message names the first one that is not.
::testing::AssertionResult BlockIs(const PNGReadBack& shot, int x0, int y0, int width, int height, const RGB& expected)
{
    for (int y = y0; y < y0 + height; ++y)
    {
        for (int x = x0; x < x0 + width; ++x)
        {
            if (!PixelIs(shot, x, y, expected))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << DescribePixel(shot, x, y) << ", expected ("
                                                     << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The glyph quads (GUI pixels) of every text drawn inside the clip of the toolbar at origin
// (its visible rect: (0, 0) and the toolbar's size).
struct ToolbarTexts
{
    Rectf toolbar;
    std::vector<Rectf> glyphs;

    static void Record(const GUIDrawRecord& record, void* userData)
    {
        ToolbarTexts& texts = *static_cast<ToolbarTexts*>(userData);
        const Rectf& t = texts.toolbar;
        if (record.kind != GUIDrawRecord::kText || record.clipRect != Rectf(0, 0, t.width, t.height))
            return;
        const Vector2f offset = record.generator->GetTextOffset(record.rect);
        const std::vector<TextVertex>& vertices = record.generator->GetGeometry().vertices;
        // Four vertices a character; the last four are the text's closing newline.
        for (size_t first = 0; first + 8 <= vertices.size(); first += 4)
        {
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            for (size_t i = first; i < first + 4; ++i)
            {
                minX = std::min(minX, vertices[i].position.x);
                maxX = std::max(maxX, vertices[i].position.x);
                minY = std::min(minY, vertices[i].position.y);
                maxY = std::max(maxY, vertices[i].position.y);
            }
            texts.glyphs.push_back(Rectf(t.x + offset.x + minX, t.y + offset.y + minY, maxX - minX, maxY - minY));
        }
    }
};

// The glyph's ink (the pixels of its quad, and one around it, that stand clearly off the fill)
// spans the quad's width: a glyph cut short shows only part of it, a missing one none.
::testing::AssertionResult GlyphDrawnWhole(const PNGReadBack& shot, const Rectf& quad, const RGB& fill)
{
    const int x0 = static_cast<int>(std::floor(quad.x)) - 1, x1 = static_cast<int>(std::ceil(quad.x + quad.width)) + 1;
    const int y0 = static_cast<int>(std::floor(quad.y)) - 1, y1 = static_cast<int>(std::ceil(quad.y + quad.height)) + 1;
    int minX = x1, maxX = x0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!PixelIs(shot, x, y, fill, 40))
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    if (maxX < minX)
        return ::testing::AssertionFailure() << "no ink in the glyph quad at x " << quad.x << " .. " << quad.x + quad.width;
    if (minX > quad.x + 2 || maxX + 1 < quad.x + quad.width - 2)
        return ::testing::AssertionFailure() << "ink in x " << minX << " .. " << maxX + 1 << ", the glyph quad spans " << quad.x << " .. "
                                             << quad.x + quad.width;
    return ::testing::AssertionSuccess();
}
}

TEST_F(GUIControlsPlayerTest, AClickOnTheButtonSelectsTheToolbarsNextCellInTheNextFrame)
{
    InvokeTestStatic("GUIControlsBehaviour", "Reset", nullptr, 0);
    LoadScriptLevel("guicontrols-level", "GUIControlsBehaviour", "GUI controls");
    GameObject* holder = FindLevelObject("GUI controls");
    ASSERT_NE(holder, nullptr);
    ToolbarTexts texts{Rectf(20, 180, 240, 40), {}};
    SetGUIDrawObserver(&ToolbarTexts::Record, &texts);
    Frame();
    SetGUIDrawObserver(nullptr, nullptr);

    const RGB background = ToRGB(DataBuilder::kPlayerScreenBackground);
    const RGB normal = SkinImageFill("button.png"), on = SkinImageFill("button on.png"), active = SkinImageFill("button active.png");
    ASSERT_NE(normal, on);
    ASSERT_NE(normal, active);

    // Button (10, 10, 120, 40); toolbar (20, 180, 240, 40): three cells of 80, joined. The
    // blocks keep off the one-pixel frames and the centred texts.
    struct Expected
    {
        const char* name;
        int x, y, width, height;
    };
    const Expected button = {"the button", 13, 14, 20, 32};
    const Expected cells[3] = {{"cell 0", 23, 184, 20, 32}, {"cell 1", 103, 184, 20, 32}, {"cell 2", 183, 184, 20, 32}};
    const Expected around[] = {{"above", 0, 0, 320, 8}, {"between", 140, 10, 180, 40}, {"below", 0, 224, 320, 16}, {"left of the toolbar", 0, 180, 18, 40}};
    auto expectFrame = [&](const PNGReadBack& shot, const RGB& buttonFill, int selected) {
        ASSERT_TRUE(shot.ok);
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        EXPECT_TRUE(BlockIs(shot, button.x, button.y, button.width, button.height, buttonFill)) << button.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(BlockIs(shot, cells[i].x, cells[i].y, cells[i].width, cells[i].height, i == selected ? on : normal)) << cells[i].name;
        for (const Expected& e : around)
            EXPECT_TRUE(BlockIs(shot, e.x, e.y, e.width, e.height, background)) << e.name;
    };

    const PNGReadBack before = Screenshot("before.png");
    expectFrame(before, normal, 0);
    // The cells' texts "A", "B" and "C", left to right (the selected cell draws last), each
    // drawn whole inside the toolbar's clip.
    ASSERT_EQ(texts.glyphs.size(), 3u);
    std::sort(texts.glyphs.begin(), texts.glyphs.end(), [](const Rectf& a, const Rectf& b) { return a.x < b.x; });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(GlyphDrawnWhole(before, texts.glyphs[i], i == 0 ? on : normal)) << cells[i].name;

    // The finger goes down on the button (view points, y down): the button holds the mouse and
    // draws active; nothing is selected yet.
    Frame(UITouchPhaseBegan, 70, 30);
    EXPECT_EQ(Script("Clicks"), 0);
    expectFrame(Screenshot("held.png"), active, 0);

    // Lifted over it: the click, and from then on the next cell is drawn selected.
    Frame(UITouchPhaseEnded, 70, 30);
    EXPECT_EQ(Script("Clicks"), 1);
    EXPECT_EQ(Script("Selected"), 1);
    Frame();
    expectFrame(Screenshot("after.png"), normal, 1);

    DestroyObjectWithChecks(holder);
}
