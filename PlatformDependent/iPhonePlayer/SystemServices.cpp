/*
 * Opens URLs through the UIKit layer and turns each result into silence, a warning or an error in
 * the log, and keeps the process's copy buffer in one static string behind a lock.
 */
#include "PlatformDependent/iPhonePlayer/SystemServices.h"
#include "PlatformDependent/iPhonePlayer/SystemServicesTestHooks.h"

#include "Platform/UIKit/UIApplication.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <mutex>

void OpenURL(const std::string& url)
{
    switch (UIApplicationOpenURL(url))
    {
        case UIApplicationOpenResult::kOpened:
            break;
        case UIApplicationOpenResult::kRefused:
        {
            // The scheme alone: the rest of an address may hold a token.
            const size_t colon = url.find(':');
            std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, std::min<size_t>(colon, 32));
            for (char& c : scheme)
            {
                // Keeps a line break or other control character out of the log line. The cast
                // matters where char is signed: bytes from 0x80 up would be negative and count as
                // control characters.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    c = '?';
            }
            WarningString(FormatString("Not opening the URL (scheme \"%s\"): only absolute http and https addresses are opened", scheme.c_str()));
            break;
        }
        case UIApplicationOpenResult::kNoOpener:
            // Relies on errno still holding the value from the failed start, so no other call may
            // come in between.
            ErrorString(FormatString("Could not start the URL opener xdg-open: %s", std::strerror(errno)));
            break;
    }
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
    // The returned copy is made before the lock is released.
    return CopyBuffer();
}

void SetSystemCopyBuffer(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_CopyBufferLock);
    CopyBuffer() = text;
}
