// A text field in the player: the player's engine draws on an OpenGL ES 2.0 pbuffer (Mesa), a
// level the data builder writes holds an OnGUI script with one text field in the built-in skin,
// a touch fed through the player's input layer presses the field, which opens the on-screen
// keyboard, and what the user types on it shows in the field in the engine's next screenshot.
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "PlatformDependent/iPhonePlayer/StandIn/DeviceQueries.h"
#include "PlatformDependent/iPhonePlayer/StandIn/iPhoneInput.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/ScriptLevel.h"
#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <memory>
#include <string>

namespace
{
constexpr int kFieldShotWidth = 320, kFieldShotHeight = 240;

GfxDevice* MakeTextFieldPbufferDevice()
{
    gGraphicsCaps = GraphicsCaps();
    ResetDeviceQueriesForTests();
    ResetGLExtensionString();
    static std::unique_ptr<EAGLContext> s_Context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kFieldShotWidth, kFieldShotHeight));
    if (s_Context == nullptr)
        return nullptr;
    GfxDevice* device = CreateGLES20GfxDevice();
    if (device != nullptr)
        device->SetViewport(0, 0, kFieldShotWidth, kFieldShotHeight);
    return device;
}

class TextFieldPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerEngineSuite& engine = SharedPlayerEngine(&MakeTextFieldPbufferDevice);
        ASSERT_TRUE(engine.started) << engine.printed;
        ASSERT_TRUE(engine.loaded);
        ASSERT_TRUE(IsGfxDevicePresent());
        GetScreenManager()->SetSize(kFieldShotWidth, kFieldShotHeight);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kFieldShotWidth, kFieldShotHeight));
        iPhoneInput::SetTouchViewSize(kFieldShotWidth, kFieldShotHeight);
        SetApplicationFolder(kDocumentsFolder, m_Documents.Path());
        UIKeyboardResetForTests();
    }

    void TearDown() override
    {
        WaitForScreenshotWriter();
        SetApplicationFolder(kDocumentsFolder, "");
        UIKeyboardResetForTests();
    }

    // One frame with the touch's change (phase -1: none), as the view and the frame driver hand
    // it on: the touch callbacks, the mouse emulation, then the player loop.
    void Frame(int touchPhase = -1, float x = 0, float y = 0)
    {
        if (touchPhase >= 0)
        {
            UITouch touch;
            touch.id = 1;
            touch.phase = static_cast<UITouchPhase>(touchPhase);
            touch.x = touch.previousX = x;
            touch.y = touch.previousY = y;
            const UITouchSet touches = {touch};
            UIEvent event;
            event.allTouches = touches;
            if (touchPhase == UITouchPhaseBegan)
                iPhoneInput::TouchesBegan(touches, event);
            else
                iPhoneInput::TouchesEnded(touches, event);
        }
        iPhoneInput::UpdateMouseEmulation();
        PlayerLoop();
    }

    PNGReadBack Screenshot(const char* name)
    {
        QueueScreenshot(name, 0);
        const std::string path = GetPendingScreenshotPath();
        CaptureScreenshotToFile();
        WaitForScreenshotWriter();
        return ReadPNGFile(path);
    }

    static std::string FieldText()
    {
        MonoObject* value = InvokeTestStatic("TextFieldBehaviour", "Text", nullptr, 0);
        return value != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(value)) : "<null>";
    }

    TempFolder m_Documents;
};

// Pixels of the block (GUI coordinates, y down) that differ between the two shots by more than
// the rasteriser's rounding.
int ChangedPixels(const PNGReadBack& a, const PNGReadBack& b, int x0, int y0, int width, int height)
{
    int changed = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
        {
            const uint8_t* p = a.PixelFromBottom(x, a.height - 1 - y);
            const uint8_t* q = b.PixelFromBottom(x, b.height - 1 - y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > 3)
                {
                    ++changed;
                    break;
                }
        }
    return changed;
}
}

TEST_F(TextFieldPlayerTest, WhatIsTypedOnTheKeyboardShowsInTheFieldInTheNextFrame)
{
    InvokeTestStatic("TextFieldBehaviour", "Reset", nullptr, 0);
    LoadScriptLevel("textfield-level", "TextFieldBehaviour", "Text field");
    GameObject* holder = FindLevelObject("Text field");
    ASSERT_NE(holder, nullptr);
    Frame();
    const PNGReadBack before = Screenshot("empty.png");
    ASSERT_TRUE(before.ok);
    ASSERT_EQ(before.width, kFieldShotWidth);
    EXPECT_FALSE(UIKeyboardIsVisible());

    // The field is (20, 20, 200, 40): the finger goes down and up on it.
    Frame(UITouchPhaseBegan, 100, 40);
    Frame(UITouchPhaseEnded, 100, 40);
    ASSERT_TRUE(UIKeyboardIsVisible()) << "the press opens the keyboard";
    EXPECT_EQ(UIKeyboardGetText(), "");
    Frame();
    const PNGReadBack pressed = Screenshot("pressed.png");
    ASSERT_TRUE(pressed.ok);

    UIKeyboardInsertText("WWWW");
    Frame();
    EXPECT_EQ(FieldText(), "WWWW");
    const PNGReadBack typed = Screenshot("typed.png");
    ASSERT_TRUE(typed.ok);

    // The text shows inside the field, left-aligned after its padding; nothing changes outside
    // the field.
    EXPECT_GT(ChangedPixels(pressed, typed, 22, 22, 120, 36), 30) << "the typed text is drawn";
    EXPECT_EQ(ChangedPixels(pressed, typed, 0, 70, kFieldShotWidth, kFieldShotHeight - 70), 0);
    EXPECT_EQ(ChangedPixels(pressed, typed, 230, 0, kFieldShotWidth - 230, 70), 0);

    // Done: the field keeps the text and draws it the same.
    UIKeyboardPressReturn();
    Frame();
    EXPECT_EQ(FieldText(), "WWWW");
    const PNGReadBack done = Screenshot("done.png");
    ASSERT_TRUE(done.ok);
    EXPECT_EQ(ChangedPixels(typed, done, 22, 22, 120, 36), 0);

    DestroyObjectWithChecks(holder);
}
