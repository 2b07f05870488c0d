#include "PlatformDependent/iPhonePlayer/StandIn/SystemServices.h"

#include <mutex>

namespace
{
std::mutex s_URLLock;
std::vector<std::string>& OpenedURLs()
{
    static std::vector<std::string> urls;
    return urls;
}
}

void OpenURL(const std::string& url)
{
    std::lock_guard<std::mutex> lock(s_URLLock);
    OpenedURLs().push_back(url);
}

std::vector<std::string> GetOpenedURLsForTests()
{
    std::lock_guard<std::mutex> lock(s_URLLock);
    return OpenedURLs();
}

void ClearOpenedURLsForTests()
{
    std::lock_guard<std::mutex> lock(s_URLLock);
    OpenedURLs().clear();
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
