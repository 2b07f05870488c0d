#include "Platform/UIKit/UIApplication.h"

#include <cstdio>
#include <cstring>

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
int g_DelegateClassCount = 0;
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
    UIApplicationLaunchOptions options;
    application.m_Delegate->ApplicationDidFinishLaunchingWithOptions(application, options);
    application.m_Delegate->ApplicationWillTerminate(application);
    delete application.m_Delegate;
    return 0;
}
