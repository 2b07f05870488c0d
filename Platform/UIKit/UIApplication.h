#pragma once
// Stand-in for the application layer of UIKit: an application object, its delegate, and the
// entry that runs the application with a delegate class chosen by name.
//
// Delegate classes register themselves by name before main runs (UIKitDelegateRegistration).
// UIApplicationMain creates the named delegate, sends it the launch callback, runs the main run
// loop until the application is asked to end (UIApplicationTerminate: the user closed it), then
// sends the termination callback and returns.

#include "Platform/UIKit/UIGeometry.h"

#include <memory>
#include <string>
#include <vector>

class NSDictionary;
class UIApplication;
class UIWindow;

// A notification as the platform hands it over: a local one's alert body; a remote one's payload
// dictionary (null when none came).
struct UINotification
{
    std::string text;
    std::shared_ptr<const NSDictionary> payload;
};

// What the launch options dictionary holds for the shell: the local or remote notification the
// application was started from, when any.
struct UIApplicationLaunchOptions
{
    bool hasLocalNotification = false;
    UINotification localNotification;
    bool hasRemoteNotification = false;
    UINotification remoteNotification;
};

class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() {}
    // application:didFinishLaunchingWithOptions:
    virtual bool ApplicationDidFinishLaunchingWithOptions(UIApplication& application, const UIApplicationLaunchOptions& options) = 0;
    // applicationWillTerminate:
    virtual void ApplicationWillTerminate(UIApplication&) {}
    virtual void ApplicationWillResignActive(UIApplication&) {}
    virtual void ApplicationDidBecomeActive(UIApplication&) {}
    virtual void ApplicationDidEnterBackground(UIApplication&) {}
    virtual void ApplicationWillEnterForeground(UIApplication&) {}
    virtual void ApplicationDidReceiveMemoryWarning(UIApplication&) {}
    virtual void ApplicationDidReceiveLocalNotification(UIApplication&, const UINotification&) {}
    virtual void ApplicationDidReceiveRemoteNotification(UIApplication&, const UINotification&) {}
    virtual void ApplicationDidRegisterForRemoteNotifications(UIApplication&, const std::string& /*deviceToken*/) {}
    virtual void ApplicationDidFailToRegisterForRemoteNotifications(UIApplication&, const std::string& /*error*/) {}
    // UIKit's mask of interface orientations the application allows in the window.
    virtual unsigned ApplicationSupportedInterfaceOrientationsForWindow(UIApplication&, UIWindow*) { return 30; }
};

class UIApplication
{
public:
    UIApplicationDelegate* GetDelegate() const { return m_Delegate; }
    // The running application (null outside UIApplicationMain).
    static UIApplication* GetShared();

    int GetStatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
    bool IsActive() const { return m_Active; }

private:
    friend int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
    friend void UIApplicationEnterBackground();
    friend void UIApplicationEnterForeground();
    UIApplicationDelegate* m_Delegate = nullptr;
    int m_StatusBarOrientation = 1;
    bool m_Active = false;
};

typedef UIApplicationDelegate* (*UIApplicationDelegateFactory)();

// Makes a delegate class known under a name (a later registration of the name replaces it).
void UIKitRegisterDelegateClass(const char* name, UIApplicationDelegateFactory factory);

// Registers a delegate class at static initialisation: `static UIKitDelegateRegistration r("Name", factory);`
struct UIKitDelegateRegistration
{
    UIKitDelegateRegistration(const char* name, UIApplicationDelegateFactory factory) { UIKitRegisterDelegateClass(name, factory); }
};

// principalClassName: null for UIApplication itself (the only class here). Sends the launch
// (with the launch options set by UIApplicationSetLaunchOptions) and then becomes active.
// Returns 0 after the application ended; 1 when no delegate class of that name is registered.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

// Ends the running application as the system does when the user closes it: the main run loop
// stops after the work in progress and the delegate hears applicationWillTerminate. Any thread.
void UIApplicationTerminate();

// The user leaving the application (home button, minimised window): resign active, then enter
// the background; and coming back: enter the foreground, then become active. Main thread.
void UIApplicationEnterBackground();
void UIApplicationEnterForeground();

// The launch options the next UIApplicationMain hands to the delegate.
void UIApplicationSetLaunchOptions(const UIApplicationLaunchOptions& options);

// The system idle timer (screen dimming and locking): disabled or not (enabled at start). With
// the desktop window open it is the desktop's screen saver switch.
void UIApplicationSetIdleTimerDisabled(bool disabled);
bool UIApplicationIsIdleTimerDisabled();

// The system version (UIDeviceSetSystemVersion's, else "6.1" unless the environment variable MIREL_SYSTEM_VERSION names another),
// and whether it orders at or after version, comparing the dot-separated numbers.
const char* UIDeviceGetSystemVersion();
bool UIDeviceSystemVersionAtLeast(const char* version);

// The status bar: shown or hidden (setStatusBarHidden:animated:; hidden at start, as the
// application's settings ask). Nothing is drawn here; the state is what the application asked.
void UIApplicationSetStatusBarHidden(bool hidden, bool animated);
bool UIApplicationIsStatusBarHidden();
// statusBarFrame, in screen points: empty while hidden; else 20 points across the top of the main
// screen, which in the landscape status-bar orientations (3, 4) is the screen's long side, so the
// frame is 20 wide and as high as the screen.
CGRect UIApplicationGetStatusBarFrame();

// openURL: hands an absolute http or https URL to the desktop's opener ("xdg-open", found on
// PATH) as the one argument of a program started directly (never through a shell), and does not
// wait for it. Anything else is refused: another scheme (a URL here comes from server data or a
// script, and other schemes would go to whatever program claims them), no host, an empty text or
// one with control characters. Every text is kept (oldest first, for tests). Any thread.
enum class UIApplicationOpenResult
{
    kOpened,
    kRefused,
    kNoOpener,   // the opener could not be started (errno says why)
};
UIApplicationOpenResult UIApplicationOpenURL(const std::string& url);
// Whether the text is a URL UIApplicationOpenURL opens.
bool UIApplicationIsOpenableURL(const std::string& url);
// Returns once every opener started so far has ended (tests).
void UIApplicationWaitForURLOpeners();
std::vector<std::string> UIApplicationGetOpenedURLs();
void UIApplicationClearOpenedURLs();
