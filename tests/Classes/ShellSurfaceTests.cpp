// The drawing surface on real Mesa OpenGL ES 2.0 (off-screen): its framebuffers, the
// lower-resolution target scaled up at present, the re-creation when the screen's size changes,
// the failure message of a layer without size; the interface orientation applied to the engine
// view; touches of the view reaching the input manager as the mouse.
#include "Classes/AppController.h"
#include "Classes/FrameDriver.h"
#include "Classes/GlesSupport.h"
#include "Classes/InterfaceOrientation.h"
#include "Classes/Sensors.h"
#include "Classes/ShellState.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIWindowBackend.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
// Runs each test against a freshly built window, engine view and off-screen GL surface, with the
// UIKit window backend switched off. SetUp makes the screen manager first, then the views, then
// GL, because the surface is built from the view. The tests mostly change the screen manager or
// the shell state, call a present, a re-creation or an orientation update, and then look at the
// one EAGLSurface behind GetMainSurface. Stdout stays captured during the test, so that a GL error
// printed on the way fails it. Globals that a test changes itself, such as game managers,
// capabilities and handlers, must be put back by that test.
class ShellSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIWindowBackendSetAllowed(false);
        UIDeviceResetSettings();
        InitializeScreenManager();
        // The capture starts before the views and GL exist, so messages printed while they are
        // created are searched too. gtest allows one stdout capture at a time, so each needs its
        // own GetCapturedStdout.
        testing::internal::CaptureStdout();
        int api = 0;
        CreateWindowAndViews();
        // Fills in the fixture's width and height. A failed assertion here skips the test body,
        // but gtest still calls TearDown, which closes the capture.
        ASSERT_TRUE(InitGLES(width, height, api)) << EAGLContext::GetLastError();
        DetectGLExtensions();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the surface goes while the view it was made from still exists.
        DestroyGLES();
        DestroyWindowAndViews();
        ReleaseScreenManager();
        UIWindowBackendSetAllowed(true);
        // Taken after everything is destroyed, so an error printed during the destruction counts
        // as well.
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.find("OpenGLES error"), std::string::npos) << output;
        // Failure messages went to the captured output too.
        if (HasFailure())
            std::fputs(output.c_str(), stderr);
    }

    // The colour the framebuffer holds at (x, y), as RGBA bytes.
    static uint32_t ReadPixel(unsigned framebuffer, int x, int y)
    {
        // Starts as zero, so a read that writes nothing gives 0 and cannot pass for an opaque
        // colour.
        uint8_t rgba[4] = {0, 0, 0, 0};
        // The framebuffer stays bound after the read; code that draws afterwards has to bind its
        // own.
        gles().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gles().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Red goes to the top byte and alpha to the lowest: opaque green, {0, 255, 0, 255},
        // becomes 0x00FF00FF.
        return (uint32_t(rgba[0]) << 24) | (uint32_t(rgba[1]) << 16) | (uint32_t(rgba[2]) << 8) | rgba[3];
    }

    static void ClearDefaultFramebuffer(float r, float g, float b)
    {
        // Asks for the default each time, because it is the lower-resolution target while one
        // exists and the system framebuffer otherwise.
        gles().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(GetDefaultFramebuffer()));
        gles().ClearColor(r, g, b, 1.0f);
        gles().Clear(GL_COLOR_BUFFER_BIT);
    }

    // The surface's size in pixels as InitGLES reports it, 640 x 960 here; zero until SetUp has
    // run.
    int width = 0, height = 0;
};

TEST_F(ShellSurfaceTest, TheSystemFramebufferHoldsTheLayersSizeAndIsTheDefault)
{
    const EAGLSurface& surface = GetMainSurface();
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 960);
    EXPECT_EQ(surface.width, 640u);
    EXPECT_EQ(surface.height, 960u);
    EXPECT_NE(surface.systemFramebuffer, 0u);
    EXPECT_NE(surface.systemColorRenderbuffer, 0u);
    EXPECT_NE(surface.depthRenderbuffer, 0u);
    // Without a lower-resolution target the engine draws straight into the system framebuffer,
    // which is why that one is the default below.
    EXPECT_EQ(surface.lowerResFramebuffer, 0u);
    EXPECT_EQ(GetDefaultFramebuffer(), static_cast<int>(surface.systemFramebuffer));
    gles().BindFramebuffer(GL_FRAMEBUFFER, surface.systemFramebuffer);
    EXPECT_EQ(gles().CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Mesa names the discard extension; it has no multisample resolve of its own kind.
    EXPECT_TRUE(IsDiscardSupported());
    EXPECT_FALSE(IsMultisampleSupported());
}

TEST_F(ShellSurfaceTest, ALowerResolutionTargetIsScaledOverTheScreenAtPresent)
{
    EAGLSurface& surface = GetMainSurface();
    // The reference is to the live surface, so these fields are what CreateExtraBuffers works
    // from. 480 x 720 is three quarters of 640 x 960 each way; a target that differs from the
    // surface's own size is what calls for the extra framebuffer.
    surface.targetWidth = 480;
    surface.targetHeight = 720;
    CreateExtraBuffers(surface);
    ASSERT_NE(surface.lowerResFramebuffer, 0u);
    ASSERT_NE(surface.lowerResTexture, 0u);
    EXPECT_EQ(GetDefaultFramebuffer(), static_cast<int>(surface.lowerResFramebuffer));
    gles().BindFramebuffer(GL_FRAMEBUFFER, surface.lowerResFramebuffer);
    EXPECT_EQ(gles().CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The screen manager agrees with the target, so the present re-creates nothing.
    GetScreenManagerIPhone()->SetNativeSize(480, 720);

    // The clear lands in the lower-resolution target, the default framebuffer at this point. Green
    // in the system framebuffer can then only have come from the present.
    ClearDefaultFramebuffer(0.0f, 1.0f, 0.0f);
    PresentSurface(surface);
    // The whole screen shows the target, corners included.
    EXPECT_EQ(ReadPixel(surface.systemFramebuffer, 0, 0), 0x00FF00FFu);
    // The last pixel of 640 x 960, opposite to (0, 0). A plain copy of 480 x 720 pixels would end
    // before it, so green here proves the scaling.
    EXPECT_EQ(ReadPixel(surface.systemFramebuffer, 639, 959), 0x00FF00FFu);
    // After the present the engine renders into the target again.
    EXPECT_EQ(GetDefaultFramebuffer(), static_cast<int>(surface.lowerResFramebuffer));
}

TEST_F(ShellSurfaceTest, AScreenSizeChangeRecreatesTheExtraBuffersAfterThePresent)
{
    EAGLSurface& surface = GetMainSurface();
    // Changes only the screen manager. The surface follows in PresentSurface, which notices the
    // difference, takes 320 x 480 into its target fields and builds the extra buffers.
    GetScreenManagerIPhone()->SetNativeSize(320, 480);
    PresentSurface(surface);
    EXPECT_EQ(surface.targetWidth, 320u);
    EXPECT_EQ(surface.targetHeight, 480u);
    EXPECT_NE(surface.lowerResFramebuffer, 0u);
    // Back to the full size: the extra target goes away.
    GetScreenManagerIPhone()->SetNativeSize(640, 960);
    PresentSurface(surface);
    EXPECT_EQ(surface.lowerResFramebuffer, 0u);
    EXPECT_EQ(GetDefaultFramebuffer(), static_cast<int>(surface.systemFramebuffer));
}

TEST_F(ShellSurfaceTest, RecreatingTheExtraBuffersDeletesTheDepthBufferTheyReplace)
{
    // The depth buffer of a surface without extra targets hangs on the system framebuffer; each
    // re-creation of the extra buffers (a screen size change) makes a new one, and the old one
    // must not stay behind as a GL object nobody names any more. Live renderbuffers are counted
    // by name (the context holds only the surface's own).
    typedef GLboolean (GL_APIENTRYP IsRenderbufferFunction)(GLuint);
    // Looked up by name through the context; without it the counting below has nothing to call,
    // hence the fatal check.
    const auto isRenderbuffer = reinterpret_cast<IsRenderbufferFunction>(EAGLContext::GetProcAddress("glIsRenderbuffer"));
    ASSERT_NE(isRenderbuffer, nullptr);
    // Probes the names 1 to 255, so the count is right only while GL hands out names in that
    // range. GL also answers no for a name that was generated but never bound.
    const auto liveRenderbuffers = [isRenderbuffer] {
        int count = 0;
        for (GLuint name = 1; name < 256; ++name)
            count += isRenderbuffer(name) ? 1 : 0;
        return count;
    };
    EAGLSurface& surface = GetMainSurface();
    ASSERT_EQ(surface.lowerResFramebuffer, 0u);
    ASSERT_NE(surface.depthRenderbuffer, 0u);
    // The colour storage and the depth buffer.
    const int live = liveRenderbuffers();
    EXPECT_EQ(live, 2);

    // First re-creation, from no extra target to one: the depth buffer moves from the system
    // framebuffer to the lower-resolution one.
    GetScreenManagerIPhone()->SetNativeSize(320, 480);
    PresentSurface(surface);
    ASSERT_NE(surface.lowerResFramebuffer, 0u);
    EXPECT_TRUE(isRenderbuffer(surface.depthRenderbuffer));
    // One depth buffer deleted and one made leaves 2 - 1 + 1 = 2. The target's colour lives in a
    // texture, so it adds no renderbuffer; a count of 3 would mean the old depth buffer is still
    // there.
    EXPECT_EQ(liveRenderbuffers(), live);

    GetScreenManagerIPhone()->SetNativeSize(640, 960);
    PresentSurface(surface);
    ASSERT_EQ(surface.lowerResFramebuffer, 0u);
    EXPECT_EQ(liveRenderbuffers(), live);
    // A direct call with no size change, so there is no extra target before or after it. The depth
    // buffer on the system framebuffer must be replaced in this case too, not added to.
    CreateExtraBuffers(surface);
    // The count alone would also hold if the field still named a deleted buffer, so the name
    // itself is checked as well.
    EXPECT_TRUE(isRenderbuffer(surface.depthRenderbuffer));
    EXPECT_EQ(liveRenderbuffers(), live);
    // The last re-creation attached a new depth buffer here; completeness shows that the
    // attachment fits the colour storage.
    gles().BindFramebuffer(GL_FRAMEBUFFER, surface.systemFramebuffer);
    EXPECT_EQ(gles().CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(ShellSurfaceTest, APausedApplicationPresentsNothing)
{
    EAGLSurface& surface = GetMainSurface();
    // Gives the present something to do: unpaused, this size change would build a lower-resolution
    // framebuffer. That none appears shows that the pause stopped the present before that step.
    GetScreenManagerIPhone()->SetNativeSize(320, 480);
    GetShellState().paused = true;
    PresentSurface(surface);
    // The shell state is global, so the flag is cleared before the test ends.
    GetShellState().paused = false;
    EXPECT_EQ(surface.lowerResFramebuffer, 0u);
}

TEST_F(ShellSurfaceTest, ALayerWithoutSizeGetsNoColourStorage)
{
    EAGLSurface& surface = GetMainSurface();
    CGRect empty;
    GetEAGLView()->SetBounds(empty);
    // Creates the surface again from the view that has lost its size. Both names have to be 0
    // afterwards, so that no caller binds a framebuffer without storage.
    CreateSurface(GetEAGLView(), surface);
    EXPECT_EQ(surface.systemColorRenderbuffer, 0u);
    EXPECT_EQ(surface.systemFramebuffer, 0u);
    // Ends the fixture's capture early in order to read the message.
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("FAILED allocating render buffer storage from gles context\n"), std::string::npos) << output;
    // TearDown ends a capture itself, so one must be running again. Only what is printed from here
    // on reaches its search for GL errors.
    testing::internal::CaptureStdout();
}

TEST_F(ShellSurfaceTest, ARequestedOrientationTurnsTheViewAtTheNextRepaint)
{
    ScreenManagerIPhone& screen = *GetScreenManagerIPhone();
    screen.SetNativeSize(640, 960);
    // The request is only stored; UpdateInterfaceOrientation carries it out.
    screen.SetRequestedOrientation(2);
    UpdateInterfaceOrientation();
    EXPECT_EQ(GetCurrentInterfaceOrientation(), 2);
    EXPECT_EQ(screen.GetScreenOrientation(), 2);
    // Orientation 2 is a half turn, and the cosine of 180 degrees puts -1 in a and d. The
    // tolerance allows for rounding in the sine and cosine.
    EXPECT_NEAR(GetEAGLView()->GetTransform().a, -1.0f, 1e-6f);
    EXPECT_NEAR(GetEAGLView()->GetTransform().d, -1.0f, 1e-6f);

    // Landscape: the view's bounds and the screen's size turn; the view asks for a new surface.
    GetShellState().surfaceNeedsRecreate = false;
    screen.SetRequestedOrientation(3);
    UpdateInterfaceOrientation();
    // The two sizes are in different units: the view turns from 320 x 480 to 480 x 320 points, the
    // screen from 640 x 960 to 960 x 640 pixels.
    EXPECT_EQ(GetEAGLView()->GetBounds().width, 480.0f);
    EXPECT_EQ(GetEAGLView()->GetBounds().height, 320.0f);
    EXPECT_EQ(screen.GetWidth(), 960);
    EXPECT_EQ(screen.GetHeight(), 640);
    EXPECT_TRUE(GetShellState().surfaceNeedsRecreate);
    // The test never runs the re-creation asked for, so the request is withdrawn.
    GetShellState().surfaceNeedsRecreate = false;

    // A pending orientation (the movie's rotation) wins over the request once.
    SetPendingOrientation(4);
    UpdateInterfaceOrientation();
    EXPECT_EQ(GetCurrentInterfaceOrientation(), 4);
    // The pending orientation was used up by the update before, so this one falls back to the
    // request for 3, which still stands.
    UpdateInterfaceOrientation();
    EXPECT_EQ(GetCurrentInterfaceOrientation(), 3);

    // No request leaves the interface as it is.
    screen.SetRequestedOrientation(0);
    UpdateInterfaceOrientation();
    EXPECT_EQ(GetCurrentInterfaceOrientation(), 3);
    // Turns the interface back to portrait so that no landscape is left behind for what runs next.
    ApplyInterfaceOrientation(1);
}

TEST_F(ShellSurfaceTest, RecreationTakesTheScreenManagersSizeAsTheTarget)
{
    GetScreenManagerIPhone()->SetNativeSize(320, 480);
    // The surface keeps the layer's 640 as its own width, while the target fields come from the
    // screen manager. Because the two differ, the lower-resolution framebuffer is built in the
    // same call.
    RecreateSurface(false);
    const EAGLSurface& surface = GetMainSurface();
    EXPECT_EQ(surface.width, 640u);
    EXPECT_EQ(surface.targetWidth, 320u);
    EXPECT_EQ(surface.targetHeight, 480u);
    EXPECT_NE(surface.systemColorRenderbuffer, 0u);
    EXPECT_NE(surface.lowerResFramebuffer, 0u);
}

TEST_F(ShellSurfaceTest, AResolutionTheScreenManagerAppliesBecomesTheSurfacesTarget)
{
    // A size other than the surface's own needs render textures of any size, as OpenGL ES 2.0 has.
    const bool hadNPOT = gGraphicsCaps.hasNPOTRenderTextures;
    gGraphicsCaps.hasNPOTRenderTextures = true;
    // The handler links the screen manager to the drawing surface. It is static, so it has to be
    // taken out again below.
    ScreenManagerIPhone::SetSurfaceHandler(&ResizeDrawingSurface);
    ScreenManagerIPhone& screen = *GetScreenManagerIPhone();
    screen.SetNativeSize(640, 960);
    GetShellState().surfaceNeedsRecreate = false;
    screen.RequestResolution(320, 480, true, 60);
    EXPECT_FALSE(GetShellState().surfaceNeedsRecreate) << "a request waits for the frame";
    // Carries out the stored request: the surface is marked for re-creation and the render
    // manager's window becomes 320 x 480. The buffers themselves change only in RecreateSurface.
    screen.ApplyPendingChanges();
    ScreenManagerIPhone::SetSurfaceHandler(nullptr);
    gGraphicsCaps.hasNPOTRenderTextures = hadNPOT;
    EXPECT_TRUE(GetShellState().surfaceNeedsRecreate);
    EXPECT_TRUE(GetRenderManager().GetWindowRect() == Rectf(0, 0, 320, 480));
    RecreateSurface(false);
    GetShellState().surfaceNeedsRecreate = false;
    const EAGLSurface& surface = GetMainSurface();
    EXPECT_EQ(surface.width, 640u);
    EXPECT_EQ(surface.targetWidth, 320u);
    EXPECT_EQ(surface.targetHeight, 480u);
    EXPECT_NE(surface.lowerResFramebuffer, 0u);
}

TEST_F(ShellSurfaceTest, TheSplashScreenShowsUntilTheEngineViewTakesOver)
{
    // The engine's classes must be registered before CreateObjectOfClass can make one of them.
    InitializeEngineClassesOnce();
    PlayerSettings* settings = static_cast<PlayerSettings*>(CreateObjectOfClass(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
    // The splash and engine view calls below read their options from the player settings in this
    // slot.
    SetGameManager(kPlayerSettingsSlot, settings);

    // The splash screen is there already: CreateWindowAndViews in SetUp made it, together with its
    // controller.
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    // "@2x" is the iOS suffix for images at two pixels a point, which suits 640 x 960 pixels on
    // 320 x 480 points.
    EXPECT_EQ(SplashScreen::Instance()->GetImageName(), "Default@2x");
    EXPECT_EQ(SplashScreen::Instance()->GetOrientation(), 1);
    EXPECT_EQ(GetWindow()->GetRootViewController(), SplashScreenController::Instance());
    EXPECT_EQ(GetWindow()->GetTouchTarget(), SplashScreen::Instance());
    // "iosShowActivityIndicatorOnLoading" -1 (the default): no indicator.
    ShowSplashScreen();
    EXPECT_EQ(GetActivityIndicator(), nullptr);

    // Removes the splash screen and its controller, so a pointer to either must not be kept across
    // this call. Root controller and touch target pass to the engine's own.
    ShowEngineView();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_EQ(GetWindow()->GetRootViewController(), GetMirelViewController());
    EXPECT_EQ(GetWindow()->GetTouchTarget(), GetEAGLView());
    // "useOSAutorotation" (on by default) switches view animations on.
    EXPECT_TRUE(UIViewAreAnimationsEnabled());

    // The slot is emptied before the object is deleted, so the table never points at a deleted
    // object, not even during TearDown.
    SetGameManager(kPlayerSettingsSlot, nullptr);
    DeleteObjectWithLabel(settings);
}

TEST_F(ShellSurfaceTest, AccelerationIsDeliveredInTheInterfaceOrientation)
{
    iPhoneInput::Init();
    ResetMotionSensors();
    EXPECT_FALSE(AccelerometerEventArrived());
    ApplyInterfaceOrientation(3);
    DidAccelerate(0.1, 0.2, 0.3, 12.5);
    // Portrait is back before the event is read, so the values below show that the rotation is
    // applied when the sample arrives, not when it is fetched.
    ApplyInterfaceOrientation(1);
    ASSERT_EQ(iPhoneInput::GetAccelerationEvents().size(), 1u);
    const AccelerationEvent& event = iPhoneInput::GetAccelerationEvents().back();
    // Orientation 3 maps (x, y) to (-y, x), so (0.1, 0.2) arrives as (-0.2, 0.1); z stays as it
    // was.
    EXPECT_FLOAT_EQ(event.acceleration.x, -0.2f);
    EXPECT_FLOAT_EQ(event.acceleration.y, 0.1f);
    EXPECT_FLOAT_EQ(event.acceleration.z, 0.3f);
    EXPECT_EQ(event.deltaTime, 0.0f) << "no sample before it";
    EXPECT_TRUE(AccelerometerEventArrived());
    // Without player settings the frequency is 0: registering leaves no delegate.
    RegisterAccelerometer(nullptr);
    EXPECT_FALSE(AccelerometerHasDelegate());
    ResetMotionSensors();
}

TEST_F(ShellSurfaceTest, FreshPlayerSettingsAllowEveryOrientationAndRequestPortrait)
{
    InitializeEngineClassesOnce();
    PlayerSettings* settings = static_cast<PlayerSettings*>(CreateObjectOfClass(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kPlayerSettingsSlot, settings);
    ApplyOrientationSettings();
    // One bit for each of the four orientations: 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(GetScreenManager()->GetAllowedOrientations(), 15);
    EXPECT_EQ(GetScreenManager()->GetRequestedOrientation(), 1);
    // Taking a bit away asks for a rotation check, which automatic rotation then runs.
    const int attempts = UIViewControllerGetRotationAttemptCount();
    GetScreenManager()->SetAllowedOrientation(2, false);
    // 5 requests automatic rotation, under which the next update acts on the check that the
    // removed bit asked for.
    GetScreenManager()->SetRequestedOrientation(5);
    UpdateInterfaceOrientation();
    EXPECT_EQ(UIViewControllerGetRotationAttemptCount(), attempts + 1);
    UpdateInterfaceOrientation();
    // The first update used up the request for a check, so a second one with nothing changed adds
    // no attempt.
    EXPECT_EQ(UIViewControllerGetRotationAttemptCount(), attempts + 1);
    SetGameManager(kPlayerSettingsSlot, nullptr);
    // The listener is static; one left in place would still be called in later tests.
    ScreenManager::SetOrientationListener(nullptr);
    DeleteObjectWithLabel(settings);
}

TEST_F(ShellSurfaceTest, TouchesOfTheViewBecomeTheMouse)
{
    InitializeEngineClassesOnce();
    InputManager* input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kInputManagerSlot, input);
    iPhoneInput::Init();
    GetScreenManagerIPhone()->SetNativeSize(640, 960);
    // Makes the engine view the window's touch target; until then touches go to the splash screen.
    ShowEngineView();
    ASSERT_EQ(GetWindow()->GetTouchTarget(), GetEAGLView());

    UITouch touch;
    // The same id in all three deliveries makes them one touch that begins, moves and ends.
    touch.id = 7;
    touch.x = 50;
    touch.y = 100;
    UIKitDeliverTouches(UITouchPhaseBegan, UITouchSet(1, touch), UITouchSet(1, touch));
    // Delivered touches are only collected; this call turns them into the frame's mouse state.
    // EndFrame then closes the frame, so that a press or release shows in one frame only.
    iPhoneInput::NewInputFrame();
    EXPECT_TRUE(input->GetKeyDown(kMouseButtonKeyCode));
    EXPECT_FLOAT_EQ(input->GetMousePosition()[0], 100.0f);
    // A point is two pixels, and the mouse counts y from the bottom: 960 - 100 * 2 = 760.
    EXPECT_FLOAT_EQ(input->GetMousePosition()[1], 760.0f);
    input->EndFrame();

    touch.phase = UITouchPhaseMoved;
    touch.x = 60;
    UIKitDeliverTouches(UITouchPhaseMoved, UITouchSet(1, touch), UITouchSet(1, touch));
    iPhoneInput::NewInputFrame();
    // (60 - 50) points * 2 = 20 pixels since the last frame.
    EXPECT_FLOAT_EQ(input->GetMouseDelta()[0], 20.0f);
    EXPECT_TRUE(input->GetKey(kMouseButtonKeyCode));
    input->EndFrame();

    touch.phase = UITouchPhaseEnded;
    UIKitDeliverTouches(UITouchPhaseEnded, UITouchSet(1, touch), UITouchSet(1, touch));
    iPhoneInput::NewInputFrame();
    EXPECT_TRUE(input->GetKeyUp(kMouseButtonKeyCode));
    EXPECT_FALSE(input->GetKey(kMouseButtonKeyCode));
    // No finger is down any more, yet the list of touches still holds the ended one for this
    // frame.
    EXPECT_EQ(iPhoneInput::GetActiveTouchCount(), 0);
    ASSERT_EQ(iPhoneInput::GetTouchCount(), 1) << "the ended touch is reported once more";
    Touch ended;
    ASSERT_TRUE(iPhoneInput::GetTouch(0, ended));
    // 3 is the value of UITouchPhaseEnded in UIKit.
    EXPECT_EQ(ended.phase, 3);

    SetGameManager(kInputManagerSlot, nullptr);
    DeleteObjectWithLabel(input);
}

TEST_F(ShellSurfaceTest, TouchesReachTheGUIEventQueueAsMouseEvents_EachReleaseFollowedByOneAtTheLargestFloat)
{
    InitializeEngineClassesOnce();
    InputManager* input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kInputManagerSlot, input);
    // Remembers whether the manager was there before, so that the test cleans up only one it
    // created itself.
    const bool hadGUI = GetGUIEventManagerPtr() != nullptr;
    GUIEventManager::Create();
    GUIEventManager& gui = GetGUIEventManager();
    // The queue may already hold events, so the checks compare differences instead of totals.
    const size_t queuedBefore = gui.GetQueuedEventCount();
    iPhoneInput::Init();
    GetScreenManagerIPhone()->SetNativeSize(640, 960);
    ShowEngineView();

    // The view is 320 x 480 points on a 640 x 960 screen: a point is two pixels.
    struct Step
    {
        const char* name;
        UITouchPhase phase;
        float x, y;
        int tapCount;
        std::vector<InputEvent> expected;   // type, position, click count, pressure
    };
    // Builds an expected event in pixels with y counted from the top: the touch at (50, 100)
    // points gives (100, 200), where InputManager reports y as 760. The drag and the press carry
    // the tap count 2, but the release carries 1.
    auto event = [](int type, float x, float y, int clicks, float pressure = 1.0f) {
        InputEvent e;
        e.type = type;
        e.mousePosition = Vector2f(x, y);
        e.clickCount = clicks;
        e.pressure = pressure;
        return e;
    };
    // The pointer starts at (0, 0): the first frame of the touch moves it there with the button
    // held (a drag) before the press. The far release carries nothing but its place.
    const Step steps[] = {
        {"touch begins: a drag to it and a press where it is", UITouchPhaseBegan, 50, 100, 2,
         {event(InputEvent::kMouseDrag, 100, 200, 2), event(InputEvent::kMouseDown, 100, 200, 2)}},
        {"touch stays: nothing", UITouchPhaseStationary, 50, 100, 2, {}},
        {"touch moves: a drag", UITouchPhaseMoved, 60, 90, 2, {event(InputEvent::kMouseDrag, 120, 180, 2)}},
        {"touch ends: a release, then one far away", UITouchPhaseEnded, 60, 90, 2,
         {event(InputEvent::kMouseUp, 120, 180, 1), event(InputEvent::kMouseUp, FLT_MAX, FLT_MAX, 0, 0.0f)}},
    };
    UITouch touch;
    touch.id = 3;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        touch.phase = step.phase;
        touch.x = step.x;
        touch.y = step.y;
        touch.tapCount = step.tapCount;
        const size_t before = gui.GetQueuedEventCount();
        UIKitDeliverTouches(step.phase, UITouchSet(1, touch), UITouchSet(1, touch));
        iPhoneInput::NewInputFrame();
        // Fatal, because the loop below reads one queued event for each expected one and would run
        // past the queue's end if there were fewer.
        ASSERT_EQ(gui.GetQueuedEventCount() - before, step.expected.size());
        for (size_t i = 0; i < step.expected.size(); ++i)
        {
            const InputEvent& queued = gui.GetQueuedEvent(before + i);
            const InputEvent& expected = step.expected[i];
            EXPECT_EQ(queued.type, expected.type) << i;
            EXPECT_EQ(queued.mousePosition, expected.mousePosition) << i;
            // The delta is zero for drags too; a drag tells of the movement by its position alone.
            EXPECT_EQ(queued.delta, Vector2f(0.0f, 0.0f)) << i;
            EXPECT_EQ(queued.clickCount, expected.clickCount) << i;
            EXPECT_EQ(queued.button, 0) << i;
            EXPECT_EQ(queued.pressure, expected.pressure) << i;
        }
        // Closes the frame, so that each step is a frame of its own and the next one starts
        // without this one's press or release.
        input->EndFrame();
    }
    EXPECT_EQ(gui.GetMouseButtonMask(), 0u);
    // 2 for the begin, 0 while it stays, 1 for the move and 2 for the end make 5.
    EXPECT_EQ(gui.GetQueuedEventCount() - queuedBefore, 5u);

    SetGameManager(kInputManagerSlot, nullptr);
    DeleteObjectWithLabel(input);
    if (!hadGUI)
        GUIEventManager::Cleanup();
}
}
