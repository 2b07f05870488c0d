#include "PlatformDependent/iPhonePlayer/StandIn/SystemServices.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace
{
std::mutex s_URLLock;
std::vector<std::string>& OpenedURLs()
{
    static std::vector<std::string> urls;
    return urls;
}

struct LanguagePrefix
{
    const char* prefix;
    int code;
};

const LanguagePrefix kLanguages[] = {
    {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"cs", 7},
    {"da", 8}, {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15},
    {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21},
    {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29},
    {"ru", 30}, {"sr", 31}, {"hr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36},
    {"tr", 37}, {"uk", 38}, {"vi", 39},
};
const int kUnknownLanguage = 40;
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

int GetInternetReachability()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return 0;
    int reachability = 0;
    for (ifaddrs* each = interfaces; each != nullptr; each = each->ifa_next)
    {
        if (each->ifa_addr == nullptr || (each->ifa_flags & IFF_UP) == 0 || (each->ifa_flags & IFF_RUNNING) == 0 ||
            (each->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const int family = each->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6)
        {
            reachability = 2;
            break;
        }
    }
    freeifaddrs(interfaces);
    return reachability;
}

int LanguageCodeForTag(const std::string& tag)
{
    if (tag.size() < 2)
        return kUnknownLanguage;
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[0])));
    const char second = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[1])));
    for (const LanguagePrefix& language : kLanguages)
        if (language.prefix[0] == first && language.prefix[1] == second)
            return language.code;
    return kUnknownLanguage;
}

int GetPreferredSystemLanguage()
{
    static const int s_Language = [] {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        {
            const char* value = std::getenv(name);
            if (value == nullptr || *value == '\0')
                continue;
            std::string tag(value);
            // LANGUAGE lists several, separated by ':'.
            tag = tag.substr(0, tag.find(':'));
            return LanguageCodeForTag(tag);
        }
        return kUnknownLanguage;
    }();
    return s_Language;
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
