#pragma once
// The system services that scripts reach through the application bindings: opening a URL and
// the copy buffer. (The network's reachability and the preferred language are in
// DeviceInformation.h.)
#include <string>
#include <vector>

// Opens an absolute http or https URL with the desktop's opener (UIApplicationOpenURL). Any other
// text is refused with one warning that names only its scheme (a URL may carry a token); an
// opener that cannot be started gives one error line.
void OpenURL(const std::string& url);

// The process-wide copy buffer (UTF-8), "" until set; private to the process (the desktop's
// clipboard is not involved). Any thread; the copy is taken under a lock.
std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);
