// A group holding a slider and a scroll view, drawn by an OnGUI C# script in a level the data
// builder writes, through the player loop on an OpenGL ES 2.0 pbuffer (Mesa): the frame read
// back is compared pixel by pixel with the frame the same script draws from plain style draws at
// the rects those controls must take (the viewport's content under a clip of its own), and with
// a frame without the script's drawing and one with the slider and the view moved, so that the
// comparison is neither between two empty frames nor blind to where things are.
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/ScriptDataBuilder.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace DataBuilder;

namespace
{
const int kWidth = 160, kHeight = 120;

// The player's engine over a Data folder of the data builder's, drawing on a pbuffer through the
// OpenGL ES 2.0 device, with the tests' scripts loaded; started once for the process.
struct GLPlayerEngine
{
    void Start()
    {
        EnsureTestScriptingRuntime();
        application = std::make_unique<TempFolder>();
        data = *application / "Data";
        CreateDirectoryRecursive(data);
        const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + data + "' > /dev/null";
        if (std::system(command.c_str()) != 0)
        {
            printed = "the data builder failed";
            return;
        }
        context.reset(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kWidth, kHeight));
        if (context == nullptr)
        {
            printed = std::string("no OpenGL ES 2.0 pbuffer: ") + EAGLContext::GetLastError();
            return;
        }
        ConsoleCapture console;
        started = PlayerInitEngineNoGraphics(data, application->Path());
        if (started)
        {
            SetGfxDevice(CreateGLES20GfxDevice());
            if (ScreenManager* screen = GetScreenManager())
                screen->SetSize(kWidth, kHeight);
            GetRenderManager().SetWindowRect(Rectf(0, 0, kWidth, kHeight));
            started = IsGfxDevicePresent() && PlayerInitEngineGraphics();
        }
        if (started)
            PlayerLoadFirstLevel();
        printed = console.Stop();

        ScopedWorkingFolder working(TestDataFolder());
        manager = new MonoManager(std::vector<std::string>{"MirelEngine.dll", "MirelEditor.dll", "MirelTestScripts.dll"});
        loaded = manager->AfterLoad() == kReloadAssemblySuccess;
    }

    std::unique_ptr<TempFolder> application;
    std::unique_ptr<EAGLContext> context;
    std::string data;
    MonoManager* manager = nullptr;
    bool started = false;
    bool loaded = false;
    std::string printed;
};

GLPlayerEngine& SharedGLPlayerEngine()
{
    static GLPlayerEngine* s_Engine = [] {
        GLPlayerEngine* engine = new GLPlayerEngine();
        engine->Start();
        return engine;
    }();
    return *s_Engine;
}

struct Frame
{
    std::vector<uint8_t> rgba;   // bottom row first, as the device reads back

    // GUI pixel (x right, y down).
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4]; }
    bool SameAt(const Frame& other, int x, int y, int tolerance = 0) const
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(At(x, y)[c] - other.At(x, y)[c]) > tolerance)
                return false;
        return true;
    }
};

class GUIScrollPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLPlayerEngine& engine = SharedGLPlayerEngine();
        ASSERT_TRUE(engine.started) << engine.printed;
        ASSERT_TRUE(engine.loaded);
    }

    // Writes and loads (additively) a level with one game object carrying the OnGUI script.
    static void LoadLevel()
    {
        MonoScript* probe = MonoScript::CreateForClass(GetTestClass("GUIScrollBehaviour"));
        const std::string assembly = probe->GetAssemblyName();
        DestroyObjectWithChecks(probe);

        const std::string level = "guiscroll-level";
        {
            ObjectStore store;
            FileSet set;
            for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
                set.Add(level, store.Make(GetGameManagerTable().classIDs[slot]));
            set.Add(level + ".assets", store.Make<PreloadData>(), 1);
            MonoScript* script = MakeScript(store, "GUIScrollBehaviour", "MirelTests", assembly);
            ASSERT_NE(script, nullptr);
            GameObject& holder = store.MakeGameObject("GUI scroll");
            AddScriptComponent(store, holder, *script, true);
            set.Add(level + ".assets", script);
            set.AddHierarchy(level, holder);
            for (const std::string& file : set.GetFiles())
                ASSERT_TRUE(set.Write(file, SharedGLPlayerEngine().data + "/" + file));
        }
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, level + ".assets", -1, kLevelLoadAdditive, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        PlayerLoop();
        ASSERT_TRUE(operation->IsFinished());
        operation->Release();
    }

    // One frame of the player loop with the script in the mode, read back.
    static Frame FrameIn(int mode)
    {
        void* arguments[] = {&mode};
        InvokeTestStatic("GUIScrollBehaviour", "Steer", arguments, 1);
        PlayerLoop();
        MonoObject* passes = InvokeTestStatic("GUIScrollBehaviour", "Passes", nullptr, 0);
        EXPECT_GT(*static_cast<int32_t*>(mono_object_unbox(passes)), 0) << "the player's GUI events reach the script";
        Frame frame;
        frame.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kWidth, kHeight, frame.rgba.data()));
        return frame;
    }
};
}

TEST_F(GUIScrollPlayerTest, AGroupWithASliderAndAScrollViewDrawsWhatItsPartsMustDraw)
{
    LoadLevel();
    LogCapture log;
    const Frame empty = FrameIn(2);
    const Frame controls = FrameIn(0);
    const Frame reference = FrameIn(1);
    const Frame moved = FrameIn(3);

    EXPECT_EQ(log.Count(), 0u) << log.Entries()[0].message;

    int differing = 0, drawn = 0, movedDiffering = 0;
    std::string firstDifference;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            if (!controls.SameAt(reference, x, y))
            {
                if (differing++ == 0)
                    firstDifference = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
            if (!controls.SameAt(empty, x, y))
                ++drawn;
            if (!moved.SameAt(reference, x, y))
                ++movedDiffering;
        }
    EXPECT_EQ(differing, 0) << differing << " pixels differ from the reference, the first at " << firstDifference;
    // Another slider value and scroll position show: the comparison sees where things are.
    EXPECT_GT(movedDiffering, 100);
    // The group's box alone covers 128 x 96 pixels.
    EXPECT_GT(drawn, 128 * 96 / 2);
    // Nothing outside the group.
    const int group[4] = {16, 12, 16 + 128, 12 + 96};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= group[0] && x < group[2] && y >= group[1] && y < group[3];
            if (!inside)
            {
                ASSERT_TRUE(controls.SameAt(empty, x, y)) << "(" << x << ", " << y << ") outside the group";
            }
        }

    // Nothing is drawn while the script draws nothing again.
    const Frame again = FrameIn(2);
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            changed += again.SameAt(empty, x, y) ? 0 : 1;
    EXPECT_EQ(changed, 0);
}
