#pragma once
// Stand-in for the application layer of UIKit: an application object, its delegate, and the
// entry that runs the application with a delegate class chosen by name.
//
// Delegate classes register themselves by name before main runs (UIKitDelegateRegistration).
// UIApplicationMain creates the named delegate, sends it the launch callback, runs the main run
// loop until the application is asked to end (UIApplicationTerminate: the user closed it), then
// sends the termination callback and returns.

class UIApplication;

// What the launch options dictionary holds for the shell: nothing on this system yet.
struct UIApplicationLaunchOptions
{
};

class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() {}
    // application:didFinishLaunchingWithOptions:
    virtual bool ApplicationDidFinishLaunchingWithOptions(UIApplication& application, const UIApplicationLaunchOptions& options) = 0;
    // applicationWillTerminate:
    virtual void ApplicationWillTerminate(UIApplication& application) {}
};

class UIApplication
{
public:
    UIApplicationDelegate* GetDelegate() const { return m_Delegate; }

private:
    friend int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
    UIApplicationDelegate* m_Delegate = nullptr;
};

typedef UIApplicationDelegate* (*UIApplicationDelegateFactory)();

// Makes a delegate class known under a name (a later registration of the name replaces it).
void UIKitRegisterDelegateClass(const char* name, UIApplicationDelegateFactory factory);

// Registers a delegate class at static initialisation: `static UIKitDelegateRegistration r("Name", factory);`
struct UIKitDelegateRegistration
{
    UIKitDelegateRegistration(const char* name, UIApplicationDelegateFactory factory) { UIKitRegisterDelegateClass(name, factory); }
};

// principalClassName: null for UIApplication itself (the only class here). Returns 0 after the
// application ended; 1 when no delegate class of that name is registered.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

// Ends the running application as the system does when the user closes it: the main run loop
// stops after the work in progress and the delegate hears applicationWillTerminate. Any thread.
void UIApplicationTerminate();

// The system version ("6.1" unless the environment variable MIREL_SYSTEM_VERSION names another),
// and whether it orders at or after version, comparing the dot-separated numbers.
const char* UIDeviceGetSystemVersion();
bool UIDeviceSystemVersionAtLeast(const char* version);
