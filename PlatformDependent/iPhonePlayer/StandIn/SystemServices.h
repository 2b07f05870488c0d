#pragma once
// Stand-in for the system services of the platform-services area that scripts reach through
// the application bindings: opening a URL and the copy buffer. Replaced by the platform-services
// area. (The network's reachability and the preferred language are in DeviceInformation.h.)
#include <string>
#include <vector>

// Hands the URL to the system to open (UIApplicationOpenURL): nothing opens on this system; the
// URL is kept, and tests read it back.
void OpenURL(const std::string& url);
// The URLs OpenURL was given, oldest first; ClearOpenedURLsForTests forgets them.
std::vector<std::string> GetOpenedURLsForTests();
void ClearOpenedURLsForTests();

// The process-wide copy buffer (UTF-8), "" until set. Any thread; the copy is taken under a
// lock.
std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);
