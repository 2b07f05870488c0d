/*
 * Passes URLs on to the UIKit layer, whose own list the test functions read and clear, and keeps
 * the copy buffer in one static string that is copied out and replaced only under
 * s_CopyBufferLock.
 */
#include "PlatformDependent/iPhonePlayer/StandIn/SystemServices.h"

#include "Platform/UIKit/UIApplication.h"

#include <mutex>

void OpenURL(const std::string& url)
{
    UIApplicationOpenURL(url);
}

std::vector<std::string> GetOpenedURLsForTests()
{
    return UIApplicationGetOpenedURLs();
}

void ClearOpenedURLsForTests()
{
    UIApplicationClearOpenedURLs();
}

namespace
{
std::mutex s_CopyBufferLock;
std::string& CopyBuffer()
{
    static std::string text;
    return text;
}
}

std::string GetSystemCopyBuffer()
{
    std::lock_guard<std::mutex> lock(s_CopyBufferLock);
    return CopyBuffer();
}

void SetSystemCopyBuffer(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_CopyBufferLock);
    CopyBuffer() = text;
}
