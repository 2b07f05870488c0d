// The application's life cycle as UIApplicationMain and the user drive it, the view tree and the
// touches delivered to the key window's front view, and the other stand-ins the shell stands on
// (accelerometer, motion manager, movie controller, bundle information and notifications).
#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/MediaPlayer/MPMoviePlayerViewController.h"
#include "Platform/UIKit/UIAccelerometer.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindowBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The delegate is created by its factory, out of the test's reach, so the calls are collected
// here. The test empties the list before it starts.
std::vector<std::string> s_Calls;

class RecordingDelegate : public UIApplicationDelegate
{
public:
    bool ApplicationDidFinishLaunchingWithOptions(UIApplication&, const UIApplicationLaunchOptions& options) override
    {
        s_Calls.push_back(options.hasLocalNotification ? "launch " + options.localNotification.text : "launch");
        // The user leaves and comes back, then closes the application.
        RunLoop::GetMain().Perform([]() {
            // These steps are handed to the main run loop, not called directly, so they run after
            // launching has finished. That is why "active" is expected before "resign".
            UIApplicationEnterBackground();
            UIApplicationEnterBackground();   // already in the background: nothing more
            UIApplicationEnterForeground();
            // Ends the run: UIApplicationMain then returns 0 to the test. The application is
            // active at this point, and "terminate" is expected with no further "resign" before
            // it.
            UIApplicationTerminate();
        });
        // The life cycle goes on after false: the expected calls continue with "active".
        return false;
    }
    void ApplicationWillResignActive(UIApplication&) override { s_Calls.push_back("resign"); }
    // The flag must already be set when this callback runs. Otherwise "active?" is recorded and
    // the comparison in the test fails.
    void ApplicationDidBecomeActive(UIApplication& application) override { s_Calls.push_back(application.IsActive() ? "active" : "active?"); }
    void ApplicationDidEnterBackground(UIApplication&) override { s_Calls.push_back("background"); }
    void ApplicationWillEnterForeground(UIApplication&) override { s_Calls.push_back("foreground"); }
    void ApplicationWillTerminate(UIApplication&) override { s_Calls.push_back("terminate"); }
};

UIApplicationDelegate* CreateRecordingDelegate()
{
    return new RecordingDelegate();
}
// The constructor of this file-level object runs before the tests start, so UIApplicationMain can
// find the factory by its name.
UIKitDelegateRegistration s_RecordingDelegate("RecordingDelegate", &CreateRecordingDelegate);

class TouchRecordingView : public UIView
{
public:
    using UIView::UIView;
    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override { Record("began", touches, event); }
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event) override { Record("moved", touches, event); }
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override { Record("ended", touches, event); }
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event) override { Record("cancelled", touches, event); }
    std::vector<std::string> calls;

private:
    // Writes the touches handed over and then those in the whole event: "began 1/2" is one touch
    // beginning while two are on the screen.
    void Record(const char* phase, const UITouchSet& touches, const UIEvent& event)
    {
        calls.push_back(std::string(phase) + " " + std::to_string(touches.size()) + "/" + std::to_string(event.allTouches.size()));
    }
};

CGRect Frame(float width, float height)
{
    CGRect frame;
    frame.width = width;
    frame.height = height;
    return frame;
}
}

TEST(UIApplicationTest, TheLifeCycleRunsInOrder)
{
    s_Calls.clear();
    UIApplicationLaunchOptions options;
    options.hasLocalNotification = true;
    options.localNotification.text = "wake up";
    // The options must be set before UIApplicationMain, which passes them to the delegate at
    // launch.
    UIApplicationSetLaunchOptions(options);
    char name[] = "test";
    char* argv[] = {name};
    EXPECT_EQ(UIApplicationMain(1, argv, nullptr, "RecordingDelegate"), 0);
    // Puts the default options back, so that a later launch in the same process does not see this
    // notification.
    UIApplicationSetLaunchOptions(UIApplicationLaunchOptions());
    const std::vector<std::string> expected = {"launch wake up", "active", "resign", "background", "foreground", "active", "terminate"};
    EXPECT_EQ(s_Calls, expected);
    // The shared application exists only while UIApplicationMain runs, and a delegate name that
    // was never registered makes it return 1.
    EXPECT_EQ(UIApplication::GetShared(), nullptr);
    EXPECT_EQ(UIApplicationMain(1, argv, nullptr, "NoSuchDelegate"), 1);
}

TEST(UIViewTest, TouchesGoToTheFrontViewOfTheKeyWindow)
{
    // Keeps the test from opening a real window. The switch is global, so the last line of the
    // test turns it on again.
    UIWindowBackendSetAllowed(false);
    UIWindow window(Frame(320, 480));
    // Both views cover the same area, so only their order in the window decides which one is
    // touched. The one added last is in front.
    TouchRecordingView back(Frame(320, 480)), front(Frame(320, 480));
    window.AddSubview(&back);
    window.AddSubview(&front);
    window.MakeKeyAndVisible();
    EXPECT_FALSE(UIWindowBackendIsOpen());
    UITouch a, b;
    a.id = 1;
    b.id = 2;
    UIKitDeliverTouches(UITouchPhaseBegan, {a}, {a, b});
    // The receiver is chosen anew at each delivery and is not kept from the beginning of a touch:
    // touch 1 began on one view, and its end goes to the view that is now in front.
    window.BringSubviewToFront(&back);
    UIKitDeliverTouches(UITouchPhaseEnded, {a, b}, {a, b});
    EXPECT_EQ(front.calls, std::vector<std::string>{"began 1/2"});
    EXPECT_EQ(back.calls, std::vector<std::string>{"ended 2/2"});
    // A view removed from the tree no longer receives touches.
    back.RemoveFromSuperview();
    UIKitDeliverTouches(UITouchPhaseMoved, {a}, {a});
    EXPECT_EQ(front.calls.back(), "moved 1/1");
    EXPECT_EQ(back.calls.size(), 1u);
    UIWindowBackendSetAllowed(true);
}

TEST(UIAccelerometerTest, ReadingsReachOnlyADelegate)
{
    struct Delegate : UIAccelerometerDelegate
    {
        double x = 0;
        void AccelerometerDidAccelerate(const UIAcceleration& acceleration) override { x = acceleration.x; }
    } delegate;
    UIAcceleration reading;
    reading.x = 0.5;
    // Without a delegate the reading is dropped and the result is false.
    EXPECT_FALSE(UIAccelerometerDeliver(reading));
    UIAccelerometerSetDelegate(&delegate);
    EXPECT_TRUE(UIAccelerometerDeliver(reading));
    EXPECT_EQ(delegate.x, 0.5);
    // The delegate is a local variable, so its pointer must be withdrawn before the test returns.
    UIAccelerometerSetDelegate(nullptr);
}

TEST(CMMotionManagerTest, ReadingsOnlyWhileUpdatesRun)
{
    CMMotionResetSettings();
    CMMotionManager manager;
    // Fed before updates start, the reading is kept but hidden: it is null now and appears with y
    // = 2 once the gyro runs.
    CMMotionFeedGyroData(CMVector{1, 2, 3});
    EXPECT_EQ(manager.GetGyroData(), nullptr);
    manager.StartGyroUpdates();
    ASSERT_NE(manager.GetGyroData(), nullptr);
    EXPECT_EQ(manager.GetGyroData()->y, 2.0);
    // Starting the gyro does not start device motion, which still gives null.
    EXPECT_EQ(manager.GetDeviceMotion(), nullptr);
    manager.StopGyroUpdates();
    EXPECT_EQ(manager.GetGyroData(), nullptr);
    CMMotionResetSettings();
}

TEST(MPMoviePlayerViewControllerTest, AMovieCannotPlayAndFinishesAsPlayedToItsEnd)
{
    MPMoviePlayerViewController controller("Data/Raw/intro.mp4");
    int finished = 0;
    // Starts with a reason other than the expected one, so the check below can pass only if the
    // callback has set it.
    MPMovieFinishReason reason = MPMovieFinishReasonUserExited;
    controller.SetFinishedCallback([&](MPMovieFinishReason r) { ++finished; reason = r; });
    // The notice about the unplayed movie goes to standard output, so it is captured around both
    // calls.
    testing::internal::CaptureStdout();
    controller.Present();
    // The second call must not report the end again, which is why finished is expected to be 1.
    controller.Present();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(reason, MPMovieFinishReasonPlaybackEnded);
    EXPECT_NE(output.find("-> movie playback is not available on this system; \"Data/Raw/intro.mp4\" is not played\n"), std::string::npos) << output;
}

TEST(NSBundleTest, InformationValuesAndNotifications)
{
    // Bundle information is shared by the whole process, so it is cleared before and after use. A
    // missing key reads as an empty string.
    NSBundleClearInfo();
    EXPECT_EQ(NSBundleGetInfoString("UIInterfaceOrientation"), "");
    NSBundleSetInfoArray("UISupportedInterfaceOrientations", {"UIInterfaceOrientationPortrait"});
    EXPECT_EQ(NSBundleGetInfoArray("UISupportedInterfaceOrientations").size(), 1u);
    NSBundleClearInfo();
    EXPECT_EQ(NSBundlePathForResource("no such launch image", "png"), "");

    int heard = 0;
    // Only the address matters: it identifies the sender in the notifications below.
    const int object = 0;
    // Adds 1 when the sender matches and 0 otherwise. Of the three posts only the first counts:
    // the second has another name, and the third comes after the observer was removed.
    const int token = NSNotificationCenterAddObserver("kMirelViewDidRotate", [&](const char*, const void* from) { heard += from == &object; });
    NSNotificationCenterPost("kMirelViewDidRotate", &object);
    NSNotificationCenterPost("kMirelViewWillRotate", &object);
    NSNotificationCenterRemoveObserver(token);
    NSNotificationCenterPost("kMirelViewDidRotate", &object);
    EXPECT_EQ(heard, 1);
}
