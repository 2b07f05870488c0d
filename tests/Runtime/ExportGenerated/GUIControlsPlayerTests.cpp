// The GUI controls in the player: the player's engine draws on an OpenGL ES 2.0 pbuffer (Mesa),
// a level the data builder writes holds an OnGUI script with a button and a toolbar in the
// built-in skin, and the engine's screenshots of its frames are compared with the skin's images
// (the first level's camera background around them). A touch fed through the player's input
// layer (the view's touch callbacks, the emulated mouse, the GUI's queued events) clicks the
// button, and the next frame shows the toolbar's next cell selected.
#include "Platform/Foundation/ApplicationFolders.h"
#include "PlatformDependent/iPhonePlayer/StandIn/iPhoneInput.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/PlayerEnginePbuffer.h"
#include "tests/Runtime/ExportGenerated/PlayerTouchFrame.h"
#include "tests/Runtime/ExportGenerated/ScriptLevel.h"
#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/BuiltinSkin.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr int kWidth = 320, kHeight = 240;

typedef std::array<int, 3> RGB;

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

class GUIControlsPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE((StartPlayerEngineOnPbuffer<kWidth, kHeight>()));
        iPhoneInput::SetTouchViewSize(kWidth, kHeight);
        SetApplicationFolder(kDocumentsFolder, m_Documents.Path());
    }

    void TearDown() override
    {
        WaitForScreenshotWriter();
        SetApplicationFolder(kDocumentsFolder, "");
    }

    void Frame(int touchPhase = -1, float x = 0, float y = 0) { PlayerFrameWithTouch(touchPhase, x, y); }
    PNGReadBack Screenshot(const char* name) { return PlayerScreenshot(name); }

    static int Script(const char* getter)
    {
        MonoObject* value = InvokeTestStatic("GUIControlsBehaviour", getter, nullptr, 0);
        return value != nullptr ? *static_cast<int32_t*>(mono_object_unbox(value)) : -1;
    }

    TempFolder m_Documents;
};

// Every pixel of the block (GUI coordinates, y down) is the colour, within the rasteriser's
// rounding; the message names the first one that is not.
::testing::AssertionResult BlockIs(const PNGReadBack& shot, int x0, int y0, int width, int height, const RGB& expected)
{
    for (int y = y0; y < y0 + height; ++y)
    {
        for (int x = x0; x < x0 + width; ++x)
        {
            const uint8_t* pixel = shot.PixelFromBottom(x, shot.height - 1 - y);
            for (int c = 0; c < 3; ++c)
            {
                if (std::abs(pixel[c] - expected[c]) > 3)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(pixel[0]) << ", " << int(pixel[1])
                                                         << ", " << int(pixel[2]) << "), expected (" << expected[0] << ", " << expected[1]
                                                         << ", " << expected[2] << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}
}

TEST_F(GUIControlsPlayerTest, AClickOnTheButtonSelectsTheToolbarsNextCellInTheNextFrame)
{
    InvokeTestStatic("GUIControlsBehaviour", "Reset", nullptr, 0);
    LoadScriptLevel("guicontrols-level", "GUIControlsBehaviour", "GUI controls");
    GameObject* holder = FindLevelObject("GUI controls");
    ASSERT_NE(holder, nullptr);
    Frame();

    const float* clear = DataBuilder::kPlayerScreenBackground;
    const RGB background = {static_cast<int>(std::lround(clear[0] * 255)), static_cast<int>(std::lround(clear[1] * 255)),
                            static_cast<int>(std::lround(clear[2] * 255))};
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

    expectFrame(Screenshot("before.png"), normal, 0);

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
