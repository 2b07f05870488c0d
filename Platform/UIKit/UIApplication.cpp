/*
 * Runs an application object through its life and keeps the system state around it: idle timer,
 * status bar, version and opened URLs. Delegate factories are registered by name before main;
 * UIApplicationMain picks one, launches and activates the delegate, blocks in the main run loop,
 * then terminates and deletes it. The background and foreground calls act on the running
 * application through g_Shared and do nothing without one. Most state belongs to the main thread;
 * the URL list and the count of running openers have their own locks, as they are used from other
 * threads.
 */
#include "Platform/UIKit/UIApplication.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIWindowBackend.h"

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
struct DelegateClass
{
    const char* name;
    UIApplicationDelegateFactory factory;
};

// Filled during static initialisation, read by UIApplicationMain on the main thread.
const int kMaxDelegateClasses = 8;
DelegateClass g_DelegateClasses[kMaxDelegateClasses];
// Constant-initialised like the table, so both are ready before any registration object's
// constructor runs, whatever the order of the source files.
int g_DelegateClassCount = 0;
UIApplication* g_Shared = nullptr;
UIApplicationLaunchOptions g_LaunchOptions;
bool s_IdleTimerDisabled = false;
bool s_StatusBarHidden = true;
std::mutex s_OpenedURLsLock;
std::vector<std::string> s_OpenedURLs;
}

UIApplication* UIApplication::GetShared()
{
    return g_Shared;
}

void UIApplicationSetLaunchOptions(const UIApplicationLaunchOptions& options)
{
    g_LaunchOptions = options;
}

void UIApplicationEnterBackground()
{
    // The active flag keeps the callbacks paired: a second call in a row, or one during the launch
    // callback, sends nothing.
    if (g_Shared == nullptr || !g_Shared->m_Active)
        return;
    g_Shared->m_Active = false;
    g_Shared->m_Delegate->ApplicationWillResignActive(*g_Shared);
    g_Shared->m_Delegate->ApplicationDidEnterBackground(*g_Shared);
}

void UIApplicationEnterForeground()
{
    if (g_Shared == nullptr || g_Shared->m_Active)
        return;
    g_Shared->m_Delegate->ApplicationWillEnterForeground(*g_Shared);
    g_Shared->m_Active = true;
    g_Shared->m_Delegate->ApplicationDidBecomeActive(*g_Shared);
}

void UIKitRegisterDelegateClass(const char* name, UIApplicationDelegateFactory factory)
{
    for (int i = 0; i < g_DelegateClassCount; ++i)
    {
        if (std::strcmp(g_DelegateClasses[i].name, name) == 0)
        {
            g_DelegateClasses[i].factory = factory;
            return;
        }
    }
    // The name's pointer is kept, not its text, so it must outlive the table, as a string literal
    // does. A ninth distinct name is not stored, and UIApplicationMain then returns 1 for it.
    if (g_DelegateClassCount < kMaxDelegateClasses)
        g_DelegateClasses[g_DelegateClassCount++] = DelegateClass{name, factory};
}

int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName)
{
    UIApplicationDelegateFactory factory = nullptr;
    for (int i = 0; i < g_DelegateClassCount; ++i)
        if (delegateClassName != nullptr && std::strcmp(g_DelegateClasses[i].name, delegateClassName) == 0)
            factory = g_DelegateClasses[i].factory;
    if (factory == nullptr)
    {
        std::fprintf(stderr, "UIApplicationMain: no delegate class named %s\n", delegateClassName != nullptr ? delegateClassName : "(null)");
        return 1;
    }

    UIApplication application;
    application.m_Delegate = factory();
    // Set before the launch callback so that the delegate can already reach the application
    // through GetShared. The object lives on this stack frame, hence the reset to null before
    // returning.
    g_Shared = &application;
    application.m_Delegate->ApplicationDidFinishLaunchingWithOptions(application, g_LaunchOptions);
    application.m_Active = true;
    application.m_Delegate->ApplicationDidBecomeActive(application);
    RunLoop::GetMain().Run();
    application.m_Delegate->ApplicationWillTerminate(application);
    delete application.m_Delegate;
    g_Shared = nullptr;
    return 0;
}

void UIApplicationTerminate()
{
    RunLoop::GetMain().Stop();
}

// UIDevice.cpp: the version set by UIDeviceSetSystemVersion, or null.
const char* UIDeviceSystemVersionSetting();

const char* UIDeviceGetSystemVersion()
{
    if (const char* set = UIDeviceSystemVersionSetting())
        return set;
    const char* version = std::getenv("MIREL_SYSTEM_VERSION");
    // An empty environment variable counts as unset.
    return version != nullptr && version[0] != '\0' ? version : "6.1";
}

void UIApplicationSetIdleTimerDisabled(bool disabled)
{
    s_IdleTimerDisabled = disabled;
    UIWindowBackendSetScreenSaverEnabled(!disabled);
}

bool UIApplicationIsIdleTimerDisabled()
{
    return s_IdleTimerDisabled;
}

void UIApplicationSetStatusBarHidden(bool hidden, bool /*animated*/)
{
    s_StatusBarHidden = hidden;
}

bool UIApplicationIsStatusBarHidden()
{
    return s_StatusBarHidden;
}

CGRect UIApplicationGetStatusBarFrame()
{
    if (s_StatusBarHidden)
        return CGRect();
    const float thickness = 20.0f;
    const CGRect screen = UIScreenGetMainBounds();
    const UIApplication* application = UIApplication::GetShared();
    // Without a running application the bar is laid out for orientation 1. On a 320 x 480 screen
    // that gives 320 x 20, and orientations 3 and 4 give 20 x 480.
    const int orientation = application != nullptr ? application->GetStatusBarOrientation() : 1;
    if (orientation == 3 || orientation == 4)
        return CGRectMake(0.0f, 0.0f, thickness, screen.height);
    return CGRectMake(0.0f, 0.0f, screen.width, thickness);
}

namespace
{
// Openers still running: each has a thread that reaps it.
std::mutex s_OpenersLock;
std::condition_variable s_OpenersDone;
int s_RunningOpeners = 0;

bool IsSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
} // namespace

bool UIApplicationIsOpenableURL(const std::string& url)
{
    for (const char c : url)
    {
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from turning negative where char is
        // signed and being taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
    {
        if (!IsSchemeCharacter(url[i], i == 0))
            return false;
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return false;
    // "//" and a host: the authority runs to the first "/", "?" or "#".
    if (url.compare(colon + 1, 2, "//") != 0)
        return false;
    const size_t authority = colon + 3;
    const size_t end = url.find_first_of("/?#", authority);
    std::string host = url.substr(authority, end == std::string::npos ? std::string::npos : end - authority);
    const size_t at = host.rfind('@');
    if (at != std::string::npos)
        host.erase(0, at + 1);
    return !host.empty() && host[0] != ':';
}

UIApplicationOpenResult UIApplicationOpenURL(const std::string& url)
{
    {
        std::lock_guard<std::mutex> lock(s_OpenedURLsLock);
        // Recorded before the check, so refused texts are in the list too.
        s_OpenedURLs.push_back(url);
    }
    if (!UIApplicationIsOpenableURL(url))
        return UIApplicationOpenResult::kRefused;
    char program[] = "xdg-open";
    std::string argument = url;
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
    if (error != 0)
    {
        // posix_spawnp returns its error instead of setting errno, so it is copied there for the
        // caller.
        errno = error;
        return UIApplicationOpenResult::kNoOpener;
    }
    {
        std::lock_guard<std::mutex> lock(s_OpenersLock);
        // Counted before the thread starts; otherwise UIApplicationWaitForURLOpeners could see
        // zero while this opener is still running.
        ++s_RunningOpeners;
    }
    std::thread([child] {
        int status = 0;
        // Waiting for the child keeps it from staying a zombie, and a wait interrupted by a signal
        // is repeated. The exit status is dropped: kOpened only says that the opener started.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        std::lock_guard<std::mutex> lock(s_OpenersLock);
        --s_RunningOpeners;
        s_OpenersDone.notify_all();
    }).detach();
    return UIApplicationOpenResult::kOpened;
}

void UIApplicationWaitForURLOpeners()
{
    std::unique_lock<std::mutex> lock(s_OpenersLock);
    s_OpenersDone.wait(lock, [] { return s_RunningOpeners == 0; });
}

std::vector<std::string> UIApplicationGetOpenedURLs()
{
    std::lock_guard<std::mutex> lock(s_OpenedURLsLock);
    return s_OpenedURLs;
}

void UIApplicationClearOpenedURLs()
{
    std::lock_guard<std::mutex> lock(s_OpenedURLsLock);
    s_OpenedURLs.clear();
}

bool UIDeviceSystemVersionAtLeast(const char* version)
{
    // Number by number; a missing number counts as 0 ("6" orders before "6.1").
    const char* system = UIDeviceGetSystemVersion();
    for (;;)
    {
        char* systemEnd = nullptr;
        char* versionEnd = nullptr;
        const long a = std::strtol(system, &systemEnd, 10);
        const long b = std::strtol(version, &versionEnd, 10);
        if (a != b)
            return a > b;
        // Ends only when both texts have run out of numbers. For system "6.1" and version "6.1.3"
        // the third round reads 0 from the exhausted text against 3 and returns false; "6.10"
        // against "6.9" compares 10 with 9 and returns true.
        if (*systemEnd != '.' && *versionEnd != '.')
            return true;
        system = *systemEnd == '.' ? systemEnd + 1 : systemEnd;
        version = *versionEnd == '.' ? versionEnd + 1 : versionEnd;
    }
}
