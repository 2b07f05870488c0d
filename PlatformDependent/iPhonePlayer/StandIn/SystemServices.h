#pragma once
// Stand-in for the system services of the platform-services area that scripts reach through
// the application bindings: opening a URL, the network's reachability, the user's preferred
// language and the copy buffer. Replaced by the platform-services area.
#include <string>
#include <vector>

// Hands the URL to the system to open. This stand-in opens nothing: it keeps the URL (tests
// read it back) until the platform services come.
void OpenURL(const std::string& url);
// The URLs OpenURL was given, oldest first; ClearOpenedURLsForTests forgets them.
std::vector<std::string> GetOpenedURLsForTests();
void ClearOpenedURLsForTests();

// 0 not reachable, 1 reachable over the carrier data network, 2 reachable over the local
// network: 2 while an interface other than the loopback one is up with an address, else 0.
int GetInternetReachability();

// The language code (0 to 39, 40 for an unknown language) of a language tag by its first two
// letters in any case ("en_US.UTF-8" and "EN" both give 10).
int LanguageCodeForTag(const std::string& tag);
// The user's preferred language: the first entry of LANGUAGE, else LC_ALL, LC_MESSAGES or LANG
// (the first one set); 40 when none names a known language. Computed once.
int GetPreferredSystemLanguage();

// The process-wide copy buffer (UTF-8), "" until set. Any thread; the copy is taken under a
// lock.
std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);

namespace SystemInfo
{
inline int GetSystemLanguage() { return GetPreferredSystemLanguage(); }
}
