// The screen manager base and the iOS screen manager: pending requests applied once, the
// full-screen capability, the option setters, orientations, and the surface handler that the
// shell installs to re-create its drawing surface.
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what reaches the platform's virtual operations.
class RecordingScreenManager : public ScreenManager
{
public:
    // Each call becomes one string, so a single vector comparison checks count, order and
    // arguments together. A 1024x768 full-screen request at 30 reads "SetResolution 1024x768 full
    // 30".
    bool SetResolution(int width, int height, bool fullscreen, int refreshRate) override
    {
        calls.push_back("SetResolution " + std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full " : " window ") +
                        std::to_string(refreshRate));
        return true;
    }
    void SetWindowOption0(bool value) override { calls.push_back(std::string("option0 ") + (value ? "1" : "0")); }
    void SetWindowOption1(bool value) override { calls.push_back(std::string("option1 ") + (value ? "1" : "0")); }
    std::vector<std::string> calls;
};

// Kept at file scope because RecordSurface is handed over as a plain function address and can
// capture nothing. The list outlives a test, so a test that reads it has to clear it first.
std::vector<std::pair<int, int>> s_Surfaces;
void RecordSurface(int width, int height)
{
    s_Surfaces.emplace_back(width, height);
}
}

TEST(ScreenManagerTest, StartsWithNoRequestsAndTheDocumentedDefaults)
{
    RecordingScreenManager screen;
    EXPECT_EQ(screen.GetWidth(), 0);
    // A requested side of -1 means that nothing is pending, which keeps it apart from the current
    // width that starts at 0.
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedHeight(), -1);
    EXPECT_FALSE(screen.IsFullscreen());
    EXPECT_EQ(screen.GetScreenOrientation(), 1);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_TRUE(screen.GetResolutions().empty());
    // Applying with nothing pending must reach none of the recorded operations.
    screen.ApplyPendingChanges();
    EXPECT_TRUE(screen.calls.empty());
}

TEST(ScreenManagerTest, APendingResolutionIsAppliedOnceAndCleared)
{
    RecordingScreenManager screen;
    screen.RequestResolution(1024, 768, true, 30);
    EXPECT_EQ(screen.GetRequestedWidth(), 1024);
    screen.ApplyPendingChanges();
    // The second call shows that the first one consumed the request. A request left pending would
    // add a second, equal entry to the log.
    screen.ApplyPendingChanges();
    EXPECT_EQ(screen.calls, (std::vector<std::string> {"SetResolution 1024x768 full 30"}));
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedHeight(), -1);
}

TEST(ScreenManagerTest, FullScreenRequestsNeedTheDevicesSupport)
{
    // The capabilities are one global that other tests read too, so the whole struct is saved here
    // and put back at the end. The EXPECT checks in the loop do not leave the function, so a
    // failed case still reaches the restoring line.
    const GraphicsCaps saved = gGraphicsCaps;
    struct Case
    {
        const char* name;
        bool supported, request;
        std::vector<std::string> expected;
    };
    // A full-screen request without device support counts as a request for a window, which is the
    // state already in force, so nothing is called. With support the request carries no size of
    // its own: the 320x480 set before it is used again, with refresh rate 0.
    const Case cases[] = {
        {"unsupported counts as false: no change", false, true, {}},
        {"supported: the size is applied again", true, true, {"SetResolution 320x480 full 0"}},
        {"already windowed", true, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.hasFullscreenSupport = c.supported;
        RecordingScreenManager screen;
        // Gives the manager a current size without leaving an entry in the log, which the empty
        // expected lists depend on.
        screen.SetSize(320, 480);
        screen.RequestFullscreen(c.request);
        screen.ApplyPendingChanges();
        screen.ApplyPendingChanges();
        EXPECT_EQ(screen.calls, c.expected);
    }
    gGraphicsCaps = saved;
}

TEST(ScreenManagerTest, OptionSettersCallTheWindowOptions)
{
    RecordingScreenManager screen;
    screen.SetStoredOption(true);
    EXPECT_TRUE(screen.GetStoredOption());
    screen.SetOptionAndReset(true);
    screen.SetOptionAndReset(false);
    // Three setter calls leave two entries, so at least one of them reaches neither window option.
    // The comparison fixes the order of the two as well as their values.
    EXPECT_EQ(screen.calls, (std::vector<std::string> {"option0 1", "option1 0"}));
}

TEST(ScreenManagerTest, AllowedOrientationChangesTellTheListener)
{
    // A static local can be used by a lambda that captures nothing. It keeps its value between
    // runs of the test in one process, hence the separate reset to 0.
    static int heard = 0;
    heard = 0;
    ScreenManager::SetOrientationListener([] { ++heard; });
    RecordingScreenManager screen;
    // The allowed set goes 1, 1, 9, 8 over these four calls. The second call changes nothing and
    // stays silent, so the listener hears three changes.
    screen.SetAllowedOrientation(1, true);
    screen.SetAllowedOrientation(1, true);
    screen.SetAllowedOrientation(8, true);
    screen.SetAllowedOrientation(1, false);
    // The listener belongs to the class and not to this object, so it would stay installed for
    // later tests if it were not removed here.
    ScreenManager::SetOrientationListener(nullptr);
    EXPECT_EQ(screen.GetAllowedOrientations(), 8);
    EXPECT_EQ(heard, 3);
    // The query takes an orientation number while the setter takes a mask bit. With just bit 8
    // left, orientation 4 is allowed and 1 is not, which fits bit 1 << (n - 1).
    EXPECT_TRUE(screen.IsOrientationAllowed(4));
    EXPECT_FALSE(screen.IsOrientationAllowed(1));
}

TEST(ScreenManagerIPhoneTest, AnAppliedResolutionResizesTheScreenAndReachesTheShellsSurface)
{
    // A size other than the surface's own needs render textures of any size, as OpenGL ES 2.0 has.
    const bool hadNPOT = gGraphicsCaps.hasNPOTRenderTextures;
    gGraphicsCaps.hasNPOTRenderTextures = true;
    s_Surfaces.clear();
    ScreenManagerIPhone::SetSurfaceHandler(&RecordSurface);
    ScreenManagerIPhone screen;
    screen.SetNativeSize(640, 960);
    // The iOS manager reports full screen from the start, before any request is made.
    EXPECT_TRUE(screen.IsFullscreen());
    screen.RequestResolution(320, 480, true, 60);
    EXPECT_EQ(screen.GetWidth(), 640) << "nothing changes before the frame applies it";
    screen.ApplyPendingChanges();
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(screen.GetHeight(), 480);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);
    // A size below 1 is refused whole.
    screen.RequestResolution(0, 100, true, 60);
    screen.ApplyPendingChanges();
    EXPECT_EQ(screen.GetWidth(), 320);
    // The handler and the capability flag are shared state, so both are put back before the last
    // check.
    ScreenManagerIPhone::SetSurfaceHandler(nullptr);
    gGraphicsCaps.hasNPOTRenderTextures = hadNPOT;
    // The single entry also shows that neither setting the native size nor the refused 0x100
    // request called the handler.
    EXPECT_EQ(s_Surfaces, (std::vector<std::pair<int, int>> {{320, 480}}));
}

TEST(ScreenManagerIPhoneTest, TurningBetweenPortraitAndLandscapeTurnsTheSize)
{
    ScreenManagerIPhone screen;
    screen.SetNativeSize(640, 960);
    // Orientations 1 and 2 share the upright 640x960 size, so this turn swaps nothing. Going to 3
    // swaps the sides to 960x640, and going from 3 to 4 stays in landscape, where a second swap
    // would wrongly bring 640 back.
    screen.SetScreenOrientation(2);
    EXPECT_EQ(screen.GetWidth(), 640);
    screen.SetScreenOrientation(3);
    EXPECT_EQ(screen.GetWidth(), 960);
    EXPECT_EQ(screen.GetHeight(), 640);
    screen.SetScreenOrientation(4);
    EXPECT_EQ(screen.GetWidth(), 960);
    EXPECT_EQ(screen.GetScreenOrientation(), 4);
}
