// The ad delegates: content-size identifiers by framework level, the banner placed after a
// rotation, the hidden state kept across it, the last error, and the player paused around ad
// actions that stay in the application.
#include "PlatformDependent/iPhonePlayer/Ads/iPhoneAD.h"

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/PlayerControl/PlayerControl.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The player control's hooks are set to plain functions, so what they record or return is kept in
// statics. Strings in a list let a test check the order of the calls as well as their number.
std::vector<std::string> s_AdPauses;
void RecordApplicationPaused(bool paused) { s_AdPauses.push_back(paused ? "pause" : "resume"); }
// SetUp points this at the running test's drawing view, which is where a loaded banner is to be
// added.
UIView* s_AdDrawingView = nullptr;
UIView* AdDrawingView() { return s_AdDrawingView; }

// Each test gets a screen manager, recording hooks in the player control and the current framework
// level. All of these are global, so TearDown puts them back for the tests that follow.
class iPhoneADTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        // The capability flag is global: its value is saved here and restored at the end of
        // TearDown.
        hadNPOT = gGraphicsCaps.hasNPOTRenderTextures;
        gGraphicsCaps.hasNPOTRenderTextures = true;
        InitializeScreenManager();
        s_AdPauses.clear();
        s_AdDrawingView = &drawing;
        GetPlayerControl().setApplicationPaused = &RecordApplicationPaused;
        GetPlayerControl().drawingView = &AdDrawingView;
        ADSetFrameworkLevel(ADFrameworkLevel::kCurrent);
        // The level is set first, then the identifiers are reset, so that they are taken for that
        // level. The tests and TearDown keep the same order.
        ResetContentSizeIdentifiers();
    }
    void TearDown() override
    {
        // A test that delivered a load leaves the banner inside the drawing view. It is taken out
        // while both views still exist.
        banner.RemoveFromSuperview();
        ResetPlayerControl();
        ADSetFrameworkLevel(ADFrameworkLevel::kCurrent);
        ResetContentSizeIdentifiers();
        UIDeviceResetSettings();
        UIApplicationSetStatusBarHidden(true, false);
        ReleaseScreenManager();
        gGraphicsCaps.hasNPOTRenderTextures = hadNPOT;
    }
    // The screen in pixels with its orientation, the main screen's scale.
    static void Screen(int nativeWidth, int nativeHeight, int orientation, float scale)
    {
        // The cast is unchecked and relies on InitializeScreenManager having made the iPhone's
        // screen manager.
        ScreenManagerIPhone& screen = static_cast<ScreenManagerIPhone&>(*GetScreenManager());
        screen.SetNativeSize(nativeWidth, nativeHeight);
        screen.SetScreenOrientation(orientation);
        // Pixels become points by the scale: 640 by 960 at scale 2 is 320 by 480. The size is
        // passed in portrait order even for a landscape orientation, and an odd size gives half
        // points.
        UIScreenSetMain(nativeWidth / scale, nativeHeight / scale, scale);
    }

    // Declared before the banner, so it is destroyed after it.
    UIView drawing{CGRectMake(0, 0, 320, 480)};
    ADBannerView banner{CGRectMake(0, 0, 320, 50)};
    bool hadNPOT = false;
};
}

// Types 1 and 2 are portrait and landscape. Each level is checked in both directions, from type to
// identifier and back, together with the banner's height.
TEST_F(iPhoneADTest, ContentSizeIdentifiers_ByFrameworkLevel)
{
    const struct
    {
        const char* name;
        ADFrameworkLevel level;
        // A null pointer stands for a level that has no identifier.
        const char* portrait;
        const char* landscape;
        float portraitHeight, landscapeHeight;
    } cases[] = {
        {"current", ADFrameworkLevel::kCurrent, "ADBannerContentSizeIdentifierPortrait", "ADBannerContentSizeIdentifierLandscape", 50, 32},
        {"fixed sizes only", ADFrameworkLevel::kFixedSizes, "ADBannerContentSizeIdentifier320x50", "ADBannerContentSizeIdentifier480x32", 50, 32},
        {"no framework", ADFrameworkLevel::kNone, nullptr, nullptr, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ADSetFrameworkLevel(c.level);
        ResetContentSizeIdentifiers();
        // This comparison accepts null only against null, so the level without a framework needs
        // no branch of its own.
        EXPECT_STREQ(ContentSizeIdentifierForType(1), c.portrait);
        EXPECT_STREQ(ContentSizeIdentifierForType(2), c.landscape);
        EXPECT_EQ(ContentSizeIdentifierForType(0), nullptr) << "an unknown type has none";
        EXPECT_EQ(ContentSizeIdentifierForType(3), nullptr);
        // Without a framework this passes null, which must give 0 like an unknown name.
        EXPECT_EQ(ContentSizeTypeForIdentifier(c.portrait), c.portrait != nullptr ? 1 : 0);
        EXPECT_EQ(ContentSizeTypeForIdentifier(c.landscape), c.landscape != nullptr ? 2 : 0);
        EXPECT_EQ(ContentSizeTypeForIdentifier("ADBannerContentSizeIdentifierSquare"), 0);
        EXPECT_EQ(BannerSizeForType(1).height, c.portraitHeight);
        EXPECT_EQ(BannerSizeForType(2).height, c.landscapeHeight);
        // A type outside the two has a height of zero, not the height of a default banner.
        EXPECT_EQ(BannerSizeForType(7).height, 0.0f);
    }
}

// Each case puts the banner at a known place, runs one rotation through the observer and checks
// the frame and the identifier. A bottom banner's y is the screen's height in whole points less
// the height that belongs to its identifier.
TEST_F(iPhoneADTest, Rotation_PlacesTheBannerForItsLayout)
{
    const struct
    {
        const char* name;
        // Orientation 1 is portrait, where the native height counts: 960 / 2 - 50 = 430. In 3 and
        // 4 the sides swap, so 640 is the height.
        int nativeWidth, nativeHeight, orientation;
        float scale;
        // A banner that does not follow keeps its portrait identifier on the landscape screen, so
        // 50 and not 32 comes off: 320 - 50 = 270.
        bool follow;
        int layout;
        bool statusBarShown;
        // For 481 pixels at scale 2 the height is 240.5, cut to 240, and 240 - 50 = 190. A top
        // banner starts at 0, or at 20 below a shown status bar.
        float y;
        const char* identifier;
    } cases[] = {
        // 640 / 2 = 320 points high, minus the landscape banner's 32.
        {"bottom, landscape at scale 2", 640, 960, 3, 2.0f, true, kADBannerLayoutBottom, false, 288, "ADBannerContentSizeIdentifierLandscape"},
        {"bottom, portrait at scale 2", 640, 960, 1, 2.0f, true, kADBannerLayoutBottom, false, 430, "ADBannerContentSizeIdentifierPortrait"},
        {"bottom, odd height is cut to whole points", 321, 481, 1, 2.0f, true, kADBannerLayoutBottom, false, 190, "ADBannerContentSizeIdentifierPortrait"},
        {"top under the shown status bar, portrait", 640, 960, 1, 2.0f, true, 1, true, 20, "ADBannerContentSizeIdentifierPortrait"},
        {"top without the status bar", 640, 960, 4, 2.0f, true, 1, false, 0, "ADBannerContentSizeIdentifierLandscape"},
        {"not following keeps the identifier", 640, 960, 3, 2.0f, false, kADBannerLayoutBottom, false, 270, "ADBannerContentSizeIdentifierPortrait"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Screen(c.nativeWidth, c.nativeHeight, c.orientation, c.scale);
        UIApplicationSetStatusBarHidden(!c.statusBarShown, false);
        // The banner is shared by all cases, so its place and identifier are set again each time.
        // The starting point (5, 7) matches no expected place, which shows that the observer
        // really moved it.
        banner.SetPlacedFrame(CGRectMake(5, 7, 320, 50));
        banner.SetCurrentContentSizeIdentifier("ADBannerContentSizeIdentifierPortrait");
        iPhoneADBannerView record;
        record.view = &banner;
        record.followOrientation = c.follow;
        record.layout = c.layout;
        // The observer works on the record through a pointer, so the record is declared first and
        // outlives it.
        ADBannerViewObserver observer(&record);
        // The two calls belong together in this order: the first notes whether the banner was
        // shown and hides it, the second places it and restores that state.
        observer.orientationWillChange();
        observer.orientationDidChange();
        EXPECT_EQ(banner.GetPlacedFrame().x, 0.0f);
        EXPECT_EQ(banner.GetPlacedFrame().y, c.y);
        EXPECT_EQ(banner.GetPlacedFrame().width, 320.0f) << "the size stays";
        EXPECT_EQ(banner.GetPlacedFrame().height, 50.0f);
        EXPECT_EQ(banner.GetCurrentContentSizeIdentifier(), c.identifier);
    }
}

TEST_F(iPhoneADTest, Rotation_HidesTheBannerMeanwhile_AndKeepsAHiddenOneHidden)
{
    Screen(640, 960, 1, 2.0f);
    iPhoneADBannerView record;
    record.view = &banner;
    ADBannerViewObserver observer(&record);
    EXPECT_TRUE(observer.IsSavedVisible());
    banner.SetPlacedFrame(CGRectMake(5, 7, 320, 50));
    observer.orientationWillChange();
    EXPECT_TRUE(banner.hidden) << "hidden while turning";
    observer.orientationDidChange();
    EXPECT_FALSE(banner.hidden) << "shown again";
    EXPECT_EQ(banner.GetPlacedFrame().y, 7.0f) << "layout none leaves it where it was";

    // The observer saved "visible" in the rotation before. It must read the banner's state again
    // at the next one, or it would show a banner that was hidden in between.
    banner.hidden = true;
    observer.orientationWillChange();
    observer.orientationDidChange();
    EXPECT_TRUE(banner.hidden) << "hidden before the rotation, hidden after it";

    // A record without a view is allowed: it counts as not visible, and both rotation calls must
    // run without one.
    iPhoneADBannerView none;
    ADBannerViewObserver empty(&none);
    EXPECT_FALSE(empty.IsSavedVisible());
    empty.orientationWillChange();
    empty.orientationDidChange();
}

TEST_F(iPhoneADTest, BannerDelegate_KeepsTheLastError_AndALoadClearsIt)
{
    iPhoneADBannerViewDelegate delegate;
    banner.SetDelegate(&delegate);
    EXPECT_EQ(delegate.error(), nullptr);
    NSError failure;
    failure.code = 3;
    // Only the description is marked as present. The reason stays unmarked, which is the case
    // checked further down.
    failure.hasLocalizedDescription = true;
    failure.localizedDescription = "no inventory";
    banner.DeliverFailure(failure);
    // The pointer is asserted because the next lines read through it.
    ASSERT_NE(delegate.error(), nullptr);
    EXPECT_EQ(delegate.error()->code, 3);
    EXPECT_EQ(delegate.error()->description, "no inventory");
    EXPECT_EQ(delegate.error()->reason, "") << "a missing reason is empty";
    EXPECT_EQ(banner.GetSuperview(), nullptr);

    banner.DeliverLoad();
    EXPECT_EQ(delegate.error(), nullptr) << "a failed then loaded ad leaves no error";
    EXPECT_EQ(banner.GetSuperview(), &drawing) << "a loaded banner joins the drawing view";
    // A banner may load again while it is already on screen, so the delegate must not add it a
    // second time.
    banner.DeliverLoad();
    EXPECT_EQ(drawing.GetSubviews().size(), 1u) << "added once";

    iPhoneADInterstitialAdDelegate interstitialDelegate;
    ADInterstitialAd interstitial;
    interstitial.SetDelegate(&interstitialDelegate);
    // The same failure is reused with a reason added, so the interstitial's error covers the field
    // that was missing for the banner.
    failure.hasLocalizedFailureReason = true;
    failure.localizedFailureReason = "offline";
    interstitial.DeliverFailure(failure);
    ASSERT_NE(interstitialDelegate.error(), nullptr);
    EXPECT_EQ(interstitialDelegate.error()->reason, "offline");
    interstitial.DeliverLoad();
    EXPECT_EQ(interstitialDelegate.error(), nullptr);
}

// The banner and the interstitial follow different rules: a banner's action pauses at its start
// and resumes at its finish, while an interstitial reports nothing until it is unloaded.
TEST_F(iPhoneADTest, AdActions_PauseThePlayerOnlyWhenTheyStayInTheApplication)
{
    iPhoneADBannerViewDelegate delegate;
    banner.SetDelegate(&delegate);
    // The argument says whether the action leaves the application. False means the player stays
    // behind the ad and has to be paused.
    EXPECT_TRUE(banner.DeliverActionBegin(false));
    EXPECT_EQ(s_AdPauses, (std::vector<std::string>{"pause"}));
    banner.DeliverActionFinish();
    EXPECT_EQ(s_AdPauses, (std::vector<std::string>{"pause", "resume"}));

    // The list is emptied so that the check below sees only the calls of the second action.
    s_AdPauses.clear();
    EXPECT_TRUE(banner.DeliverActionBegin(true)) << "always allowed";
    EXPECT_TRUE(s_AdPauses.empty()) << "leaving the application does not pause here";

    iPhoneADInterstitialAdDelegate interstitialDelegate;
    ADInterstitialAd interstitial;
    interstitial.SetDelegate(&interstitialDelegate);
    EXPECT_TRUE(interstitial.DeliverActionBegin(false));
    interstitial.DeliverActionFinish();
    EXPECT_TRUE(s_AdPauses.empty()) << "an interstitial's action does not pause";
    interstitial.DeliverUnload();
    // The unload resumes the player even though this delegate recorded no pause before it.
    EXPECT_EQ(s_AdPauses, (std::vector<std::string>{"resume"}));
}
