// A window drawn by the player: the player's engine renders on an OpenGL ES 2.0 pbuffer (Mesa)
// over a Data folder the data builder writes; a second level holds an OnGUI script that declares
// a window with the built-in skin and draws a button inside it. The frame before the level and
// the frame after it are read back and compared pixel by pixel: outside the window nothing
// changed, inside it the skin's window image is blended over the frame before, and the button
// (in window coordinates) covers its part opaquely with the skin's button image. Pixels within
// three pixels of an edge, and the band of the window style's border, are left out (frames,
// borders and the rasteriser's rounding).
#include "Platform/EAGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/Scripts/ScriptDataBuilder.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace DataBuilder;

namespace
{
const int kScreen = 128;

// The window and the button of GUIWindowPixelBehaviour (GUI space: y down from the top).
struct GUIRect
{
    float x, y, width, height;
};
const GUIRect kWindow{24, 16, 96, 96};
const GUIRect kButton{24 + 16, 16 + 28, 40, 24};
// Inside the built-in window style's border (left 8, right 8, top 18, bottom 8) the window shows
// its image's middle, stretched: the fill, and where the border is larger than the 12-pixel image,
// shades between the fill and the darker frame. The border band itself is left out.
const GUIRect kWindowFill{24 + 8, 16 + 18, 96 - 16, 96 - 26};

// The built-in skin's images: the fill's grey level and opacity, the frame 0.6 of the fill.
const float kWindowGrey = 0.18f, kWindowAlpha = 0.95f, kButtonGrey = 0.35f, kFrameShade = 0.6f;

struct Frame
{
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int guiY) const { return &rgba[static_cast<size_t>(((kScreen - 1 - guiY) * kScreen + x) * 4)]; }
};

bool Inside(const GUIRect& r, float x, float y, float inset = 0)
{
    return x >= r.x + inset && x < r.x + r.width - inset && y >= r.y + inset && y < r.y + r.height - inset;
}

bool NearEdge(const GUIRect& r, float x, float y)
{
    return Inside(r, x, y, -3) && !Inside(r, x, y, 3);
}

int Byte(float value)
{
    return static_cast<int>(std::lround(value * 255.0f));
}

class GUIWindowPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureTestScriptingRuntime();
        s_Application = &NewProcessTempFolder();
        s_Data = *s_Application / "Data";
        CreateDirectoryRecursive(s_Data);
        const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + s_Data + "' > /dev/null";
        if (std::system(command.c_str()) != 0)
            return;
        gGraphicsCaps = GraphicsCaps();
        ResetDeviceInformationForTests();
        ResetGLExtensionString();
        s_Context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kScreen, kScreen);
        if (s_Context == nullptr)
            return;
        ConsoleCapture console;
        if (!PlayerInitEngineNoGraphics(s_Data, s_Application->Path()))
            return;
        s_Device = CreateGLES20GfxDevice();
        SetGfxDevice(s_Device);
        if (!PlayerInitEngineGraphics())
            return;
        if (ScreenManagerIPhone* screen = GetScreenManagerIPhone())
            screen->SetNativeSize(kScreen, kScreen);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreen, kScreen));
        PlayerLoadFirstLevel();
        console.Stop();

        ScopedWorkingFolder working(TestDataFolder());
        LogCapture loading;
        s_Manager = new MonoManager(std::vector<std::string>{"MirelEngine.dll", "MirelEditor.dll", "MirelTestScripts.dll"});
        s_Started = s_Manager->AfterLoad() == kReloadAssemblySuccess;
        s_WindowCallBackMissing = loading.Contains("CallWindowDelegate");
    }

    // Writes and loads (additively) a level with one game object carrying the window script.
    static bool LoadWindowLevel()
    {
        MonoScript* probe = MonoScript::CreateForClass(GetTestClass("GUIWindowPixelBehaviour"));
        if (probe == nullptr)
            return false;
        const std::string assembly = probe->GetAssemblyName();
        DestroyObjectWithChecks(probe);

        const std::string level = "guiwindow-level";
        {
            ObjectStore store;
            FileSet set;
            for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
                set.Add(level, store.Make(GetGameManagerTable().classIDs[slot]));
            set.Add(level + ".assets", store.Make<PreloadData>(), 1);
            MonoScript* script = MakeScript(store, "GUIWindowPixelBehaviour", "MirelTests", assembly);
            if (script == nullptr)
                return false;
            GameObject& holder = store.MakeGameObject("GUI window");
            AddScriptComponent(store, holder, *script, true);
            set.Add(level + ".assets", script);
            set.AddHierarchy(level, holder);
            for (const std::string& file : set.GetFiles())
                if (!set.Write(file, s_Data + "/" + file))
                    return false;
        }
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, level + ".assets", -1, kLevelLoadAdditive, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        PlayerLoop();
        const bool finished = operation->IsFinished();
        operation->Release();
        return finished;
    }

    static Frame Capture()
    {
        Frame frame;
        frame.rgba.resize(kScreen * kScreen * 4);
        EXPECT_TRUE(s_Device->CaptureScreenshot(0, 0, kScreen, kScreen, frame.rgba.data()));
        return frame;
    }

    static int Calls() { return *static_cast<int32_t*>(mono_object_unbox(InvokeTestStatic("GUIWindowPixelBehaviour", "FunctionCalls", nullptr, 0))); }

    static inline TempFolder* s_Application = nullptr;
    static inline std::string s_Data;
    static inline EAGLContext* s_Context = nullptr;
    static inline GfxDevice* s_Device = nullptr;
    static inline MonoManager* s_Manager = nullptr;
    static inline bool s_Started = false;
    // Whether loading the engine module logged that the window call-back is missing.
    static inline bool s_WindowCallBackMissing = true;
};
}

TEST_F(GUIWindowPixelTest, AWindowWithAButtonFromAnOnGUIScriptReachesTheFrame)
{
    ASSERT_NE(s_Context, nullptr) << "No OpenGL ES 2.0 pbuffer context: " << EAGLContext::GetLastError();
    ASSERT_TRUE(s_Started);
    EXPECT_FALSE(s_WindowCallBackMissing) << "the engine finds GUI.CallWindowDelegate";
    PlayerLoop();
    const Frame before = Capture();

    LogCapture log;
    ASSERT_TRUE(LoadWindowLevel());
    PlayerLoop();
    PlayerLoop();
    const Frame after = Capture();
    EXPECT_GT(Calls(), 0) << "the engine called the window function back";
    EXPECT_EQ(log.CountContaining("Unable to find method"), 0u);
    EXPECT_EQ(log.CountContaining("Exception"), 0u) << (log.Count() > 0 ? log.Entries()[0].message : "");

    const int kTolerance = 3;
    int compared[3] = {}; // outside, window, button
    int wrong = 0;
    std::string firstWrong;
    int wrongBox[4] = {kScreen, kScreen, -1, -1};   // the wrong pixels' extent: x0, y0, x1, y1
    for (int y = 0; y < kScreen; ++y)
    {
        for (int x = 0; x < kScreen; ++x)
        {
            const float px = x + 0.5f, py = y + 0.5f;
            if (NearEdge(kWindow, px, py) || NearEdge(kButton, px, py))
                continue;
            const bool inWindow = Inside(kWindow, px, py);
            if (inWindow && !Inside(kWindowFill, px, py, 3))
                continue;
            const bool inButton = Inside(kButton, px, py);
            const uint8_t* was = before.At(x, y);
            // The expected range of each channel.
            int low[3], high[3];
            for (int c = 0; c < 3; ++c)
            {
                if (inButton)
                {
                    low[c] = high[c] = Byte(kButtonGrey);
                }
                else if (inWindow)
                {
                    const float under = was[c] * (1.0f - kWindowAlpha);
                    low[c] = static_cast<int>(std::lround(Byte(kWindowGrey * kFrameShade) * kWindowAlpha + under));
                    high[c] = static_cast<int>(std::lround(Byte(kWindowGrey) * kWindowAlpha + under));
                }
                else
                {
                    low[c] = high[c] = was[c];
                }
            }
            const uint8_t* is = after.At(x, y);
            bool ok = true;
            for (int c = 0; c < 3; ++c)
                ok = ok && is[c] >= low[c] - kTolerance && is[c] <= high[c] + kTolerance;
            ++compared[inButton ? 2 : inWindow ? 1 : 0];
            if (!ok)
            {
                wrongBox[0] = std::min(wrongBox[0], x);
                wrongBox[1] = std::min(wrongBox[1], y);
                wrongBox[2] = std::max(wrongBox[2], x);
                wrongBox[3] = std::max(wrongBox[3], y);
            }
            if (!ok && wrong++ == 0)
                firstWrong = "GUI pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is (" + std::to_string(is[0]) + ", " +
                             std::to_string(is[1]) + ", " + std::to_string(is[2]) + "), expected (" + std::to_string(low[0]) + ".." + std::to_string(high[0]) + ", " +
                             std::to_string(low[1]) + ".." + std::to_string(high[1]) + ", " + std::to_string(low[2]) + ".." +
                             std::to_string(high[2]) + ")";
        }
    }
    EXPECT_EQ(wrong, 0) << wrong << " pixels differ, within (" << wrongBox[0] << ", " << wrongBox[1] << ") .. (" << wrongBox[2] << ", "
                        << wrongBox[3] << "); first: " << firstWrong;
    EXPECT_GT(compared[0], 5000);
    EXPECT_GT(compared[1], 2000);
    EXPECT_GT(compared[2], 400);
}
