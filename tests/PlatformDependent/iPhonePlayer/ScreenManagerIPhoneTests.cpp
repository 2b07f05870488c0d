// The iOS screen manager: orientation turns the size and the render window, a size that needs
// render textures of any size is refused without them, the sleep timeout is the idle timer.
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Checks how the screen manager turns orientation, resolution and sleep requests into its own
// size, the render window and the system's idle timer. The screen object is new for each test, but
// the graphics capabilities, render manager and device settings are global. SetUp therefore fixes
// a 640 x 960 native size without NPOT render textures, and TearDown restores the capability and
// resets the idle timer and device settings.
class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The class registration installs the render window's handler.
        InitializeEngineClassesOnce();
        hadNPOT = gGraphicsCaps.hasNPOTRenderTextures;
        gGraphicsCaps.hasNPOTRenderTextures = false;
        screen.SetNativeSize(640, 960);
    }
    void TearDown() override
    {
        gGraphicsCaps.hasNPOTRenderTextures = hadNPOT;
        UIApplicationSetIdleTimerDisabled(false);
        UIDeviceResetSettings();
        ResetDeviceInformationForTests();
    }
    static Rectf Window() { return GetRenderManager().GetWindowRect(); }

    ScreenManagerIPhone screen;
    bool hadNPOT = false;
};

TEST_F(ScreenManagerIPhoneTest, OrientationTurnsTheSizeAndTheRenderWindowFollows)
{
    struct Step
    {
        int orientation;
        int width, height, stored;
    };
    // The steps run on one screen, so each starts from the state the last one left. Orientations
    // 3, 4 and 5 swap 640 x 960 to 960 x 640; the values 6 and -1 are stored as 0 and leave the
    // size as it was.
    const Step steps[] = {
        {3, 960, 640, 3}, {4, 960, 640, 4}, {5, 960, 640, 5}, {1, 640, 960, 1}, {2, 640, 960, 2},
        {0, 640, 960, 0}, {6, 640, 960, 0}, {-1, 640, 960, 0}, {3, 960, 640, 3},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.orientation);
        screen.SetScreenOrientation(step.orientation);
        EXPECT_EQ(screen.GetScreenOrientation(), step.stored);
        EXPECT_EQ(screen.GetWidth(), step.width);
        EXPECT_EQ(screen.GetHeight(), step.height);
        // Orientation 5 swaps the size too, but the window is compared only for 1 to 4.
        if (step.stored == step.orientation && step.orientation >= 1 && step.orientation <= 4)
        {
            EXPECT_TRUE(Window() == Rectf(0, 0, static_cast<float>(step.width), static_cast<float>(step.height)));
        }
    }
    // The last step left the screen at 960 x 640, yet the native width is still the unturned 640.
    EXPECT_EQ(screen.GetNativeWidth(), 640);
}

TEST_F(ScreenManagerIPhoneTest, ANonNativeSizeWithoutNPOTRenderTexturesIsRefused)
{
    screen.SetScreenOrientation(1);
    // Gives the window a known value, so the check after the refused call shows that it was not
    // touched.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 960));
    ConsoleCapture console;
    EXPECT_FALSE(screen.SetResolution(320, 480, true, 60));
    EXPECT_EQ(console.Stop(), "NPOT RTs are not supported: ignoring SetResolution\n");
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 960);
    EXPECT_TRUE(Window() == Rectf(0, 0, 640, 960));

    gGraphicsCaps.hasNPOTRenderTextures = true;
    // The request is wide but orientation 1 is upright, so 480 x 320 is applied as 320 x 480.
    EXPECT_TRUE(screen.SetResolution(480, 320, true, 60)) << "turned to the portrait orientation";
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(screen.GetHeight(), 480);
    EXPECT_TRUE(Window() == Rectf(0, 0, 320, 480));
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 320);
    EXPECT_EQ(current.refreshRate, 60);
}

TEST_F(ScreenManagerIPhoneTest, TheSleepTimeoutIsTheIdleTimer)
{
    struct Step
    {
        int set, read;
        bool idleTimer;
    };
    // Only -1 turns the idle timer off, and it reads back as -1. The other values, 30, 0 and -2,
    // turn it on and all read back as 15, so the number passed in is not kept.
    const Step steps[] = {{-1, -1, false}, {30, 15, true}, {0, 15, true}, {-1, -1, false}, {-2, 15, true}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.set);
        screen.SetSleepTimeout(step.set);
        EXPECT_EQ(screen.GetSleepTimeout(), step.read);
        EXPECT_EQ(IsIdleTimerEnabled(), step.idleTimer);
        EXPECT_EQ(UIApplicationIsIdleTimerDisabled(), !step.idleTimer);
    }
}

TEST_F(ScreenManagerIPhoneTest, TheDensityIsTheDevices)
{
    UIDeviceSetHardwareModel("iPad2,5");
    UIScreenSetMain(768, 1024, 1.0f);
    // Comes after the model and screen are set, so that the density is worked out for this device
    // and not from anything read earlier.
    ResetDeviceInformationForTests();
    EXPECT_FLOAT_EQ(screen.GetDPI(), 167.0f);
}
}
