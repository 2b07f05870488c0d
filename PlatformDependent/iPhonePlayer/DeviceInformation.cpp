/*
 * Answers questions about the device by asking the platform layers and turning their raw strings,
 * flags and page counts into the codes and numbers the engine uses. The model string is the base:
 * the generation is looked up from it, and the screen density uses both. Model, generation,
 * language, identifier and memory size are kept in one shared cache, whose fields each have a
 * value that means "not computed yet". Reachability, system version and idle timer are asked of
 * the platform on every call. The conversions that take their input as arguments touch no cache,
 * so they can be called with made-up values.
 */
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"

#include "Platform/CommonCrypto/Md5Digest.h"
#include "Platform/Linux/SystemInfo.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"


#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Process-wide caches, filled on first use (main thread).
struct Caches
{
    // A separate flag, because an empty model string is also an answer and must not cause a new
    // query each time.
    bool modelKnown = false;
    std::string model;
    int generation = -1;       // -1: not computed
    int language = -1;         // -1: not computed
    std::string identifier;    // empty: not computed, or the last try failed
    int physicalMemoryMB = 0;  // 0: not computed
    // Negative means no override; 0 is a valid override and is returned as such.
    int testPhysicalMemoryMB = -1;
};
Caches s_Caches;

struct ExactModel
{
    const char* model;
    int generation;
};
const ExactModel kExactModels[] = {
    {"iPhone1,1", 1}, {"iPhone1,2", 2}, {"iPhone2,1", 3}, {"iPod1,1", 4}, {"iPod2,1", 5},
    {"iPod3,1", 6},   {"iPad1,1", 7},   {"iPod4,1", 9},
};
// Matched by their beginning. The comma belongs to the prefix, so "iPhone3," accepts "iPhone3,1"
// and "iPhone3,3" but not "iPhone31,1".
const ExactModel kModelPrefixes[] = {
    {"iPhone3,", 8}, {"iPhone4,", 11}, {"iPhone5,", 13}, {"iPod5,", 14},
};

// The number after a six-character prefix ("iPad2," and "iPad3,"): digits only, 0 when none.
long MinorNumber(const std::string& model)
{
    // "iPad2,5" gives 5. The loop stops adding digits once the value reaches 1000000, so a long
    // run of digits cannot overflow.
    long minor = 0;
    for (size_t i = 6; i < model.size() && std::isdigit(static_cast<unsigned char>(model[i])) && minor < 1000000; ++i)
        minor = minor * 10 + (model[i] - '0');
    return minor;
}

struct LanguagePrefix
{
    const char* prefix;
    int code;
};
// Several tags may share a code: "iw" and "he" both give 17, "in" and "id" both give 20, "sr" and
// "hr" both give 31. The search takes the first match, so each prefix should appear once.
const LanguagePrefix kLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"cs", 7},  {"da", 8},
    {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17},
    {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24},
    {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"hr", 31}, {"sk", 32},
    {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
const int kUnknownLanguage = 40;

// One step of the version comparison: the next number of the text (0 when none is left), and the
// text after it and its dot.
long NextVersionNumber(const char*& text)
{
    long number = 0;
    while (std::isdigit(static_cast<unsigned char>(*text)))
    {
        // Further digits are skipped once the number has nine of them, which keeps it within a
        // 32-bit long; the text pointer still moves past them.
        if (number < 100000000)
            number = number * 10 + (*text - '0');
        ++text;
    }
    // Anything else than a dot ends the version.
    if (*text == '.')
        ++text;
    else
        text += std::strlen(text);
    return number;
}

int CompareVersions(const char* a, const char* b)
{
    // Runs until both texts are used up, so a shorter version is filled with zeros: "5.1" and
    // "5.1.0" compare equal, while "5.1" is below "5.1.1". Numbers are compared, not characters,
    // so "4.10" is above "4.9". Each step moves a text that is not empty forward, which ends the
    // loop.
    while (*a != '\0' || *b != '\0')
    {
        const long partA = NextVersionNumber(a);
        const long partB = NextVersionNumber(b);
        if (partA != partB)
            return partA < partB ? -1 : 1;
    }
    return 0;
}

// The hardware address of "en0" in the steps of the platform's interface calls; the failing
// step's line printed (the address itself never is).
bool ReadEn0HardwareAddress(uint8_t address[6])
{
    const unsigned index = NetInterfaceIndex("en0");
    if (index == 0)
    {
        std::printf("Error: if_nametoindex error\n");
        return false;
    }
    // The record is read in two calls: the first, without a buffer, only learns the size to
    // allocate, and the second fills the buffer.
    size_t size = 0;
    if (!NetInterfaceLinkRecord(index, nullptr, &size))
    {
        std::printf("Error: sysctl, take 1\n");
        return false;
    }
    void* buffer = size > 0 ? std::malloc(size) : nullptr;
    if (buffer == nullptr)
    {
        std::printf("Could not allocate memory. error!\n");
        return false;
    }
    // The second call may change the size, so it is checked again before six bytes are copied.
    // Both outcomes go on to the free below.
    const bool read = NetInterfaceLinkRecord(index, buffer, &size) && size >= 6;
    if (read)
        std::memcpy(address, buffer, 6);
    else
        std::printf("Error: sysctl, take 2\n");
    std::free(buffer);
    return read;
}
}

const std::string& GetHardwareModel()
{
    if (!s_Caches.modelKnown)
    {
        s_Caches.model = UIDeviceGetHardwareModel();
        s_Caches.modelKnown = true;
    }
    return s_Caches.model;
}

int DeviceGenerationForModel(const std::string& model)
{
    for (const ExactModel& exact : kExactModels)
        if (model == exact.model)
            return exact.generation;
    for (const ExactModel& prefix : kModelPrefixes)
        if (model.compare(0, std::strlen(prefix.model), prefix.model) == 0)
            return prefix.generation;
    // The number after the comma splits this family: "iPad2,4" gives 10 and "iPad2,5" gives 15.
    // With no digits there the number is 0, which selects the lower code.
    if (model.compare(0, 6, "iPad2,") == 0)
        return MinorNumber(model) < 5 ? 10 : 15;
    if (model.compare(0, 6, "iPad3,") == 0)
        return MinorNumber(model) < 4 ? 12 : 16;
    return 0;
}

int GetDeviceGeneration()
{
    if (s_Caches.generation < 0)
        s_Caches.generation = DeviceGenerationForModel(GetHardwareModel());
    return s_Caches.generation;
}

float GetScreenDPI()
{
    float dpi = 160.0f;
    if (GetHardwareModel().compare(0, 4, "iPad") == 0)
        dpi = GetDeviceGeneration() == 15 ? 167.0f : 130.0f;
    // An iPad of another generation than 15 with a screen scale of 2 gives 130 * 2 = 260; a screen
    // that cannot report a scale counts as 1.
    return dpi * (UIScreenRespondsToScale() ? UIScreenGetMainScale() : 1.0f);
}

int LanguageCodeForTag(const std::string& tag)
{
    if (tag.size() < 2)
        return kUnknownLanguage;
    // Only two letters are compared, so "en", "EN-us" and "en_GB" all give 10. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[0])));
    const char second = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[1])));
    for (const LanguagePrefix& language : kLanguages)
        if (language.prefix[0] == first && language.prefix[1] == second)
            return language.code;
    return kUnknownLanguage;
}

int GetPreferredSystemLanguage()
{
    if (s_Caches.language < 0)
    {
        // Stored before the platform is asked, so the cache already holds a valid code if that
        // call does not return normally.
        s_Caches.language = kUnknownLanguage;
        s_Caches.language = LanguageCodeForTag(UIDeviceGetFirstPreferredLanguage());
    }
    return s_Caches.language;
}

int InternetReachabilityForFlags(bool readable, uint32_t flags)
{
    if (!readable || flags == 0 || (flags & kSCNetworkReachabilityFlagsReachable) == 0)
        return 0;
    const bool carrier = (flags & kSCNetworkReachabilityFlagsIsWWAN) != 0;
    // A connection that must first be set up counts as unreachable, except on the carrier network,
    // where it still answers 1.
    if ((flags & kSCNetworkReachabilityFlagsConnectionRequired) != 0 && !carrier)
        return 0;
    return carrier ? 1 : 2;
}

int GetInternetReachability()
{
    SCNetworkReachabilityRef target = SCNetworkReachabilityCreateWithAddress(0, 0);
    uint32_t flags = 0;
    const bool readable = SCNetworkReachabilityGetFlags(target, &flags);
    SCNetworkReachabilityRelease(target);
    return InternetReachabilityForFlags(readable, flags);
}

std::string DeviceUniqueIdentifierOfHardwareAddress(const uint8_t address[6])
{
    // Six pairs of digits, five colons and the terminator make exactly 18 characters. The digest
    // depends on this exact spelling, so changing the case or separator would change every
    // device's identifier.
    char text[18];
    std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3], address[4],
                  address[5]);
    uint8_t digest[kMd5DigestLength];
    Md5Digest(text, std::strlen(text), digest);
    char hex[2 * kMd5DigestLength + 1];
    // Each step writes two digits and a terminator, and the next step overwrites that terminator;
    // the last one takes the extra character of the array.
    for (int i = 0; i < kMd5DigestLength; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return std::string(hex, 2 * kMd5DigestLength);
}

const std::string& GetDeviceUniqueIdentifier()
{
    if (s_Caches.identifier.empty())
    {
        uint8_t address[6];
        if (ReadEn0HardwareAddress(address))
            s_Caches.identifier = DeviceUniqueIdentifierOfHardwareAddress(address);
    }
    return s_Caches.identifier;
}

bool IsVersionInRange(const char* version, const char* from, const char* to)
{
    if (version == nullptr || from == nullptr || to == nullptr)
        return false;
    // The lower bound is included and the upper one is not: for "5.0" to "6.0", version "5.0" and
    // "5.1.1" are inside and "6.0" is outside.
    return CompareVersions(from, version) <= 0 && CompareVersions(version, to) < 0;
}

bool IsIOSVersionInRange(const char* from, const char* to)
{
    return IsVersionInRange(UIDeviceGetSystemVersion(), from, to);
}

void SetIdleTimerEnabled(bool enabled)
{
    UIApplicationSetIdleTimerDisabled(!enabled);
}

bool IsIdleTimerEnabled()
{
    return !UIApplicationIsIdleTimerDisabled();
}

std::string SystemInfo::GetOperatingSystem()
{
    return std::string(UIDeviceGetSystemName()) + " " + UIDeviceGetSystemVersion();
}

int SystemInfo::GetPhysicalMemoryMB()
{
    if (s_Caches.testPhysicalMemoryMB >= 0)
        return s_Caches.testPhysicalMemoryMB;
    if (s_Caches.physicalMemoryMB > 0)
        return s_Caches.physicalMemoryMB;
    // The pages the host counts as in use or free; a failed statistics call answers 0 and
    // caches nothing, so the next call asks again.
    HostMemoryStatistics statistics;
    if (ReadHostMemoryStatistics(statistics) != 0)
        return 0;
    // For example, 131072 pages of 4096 bytes give 512 megabytes. The product is formed in 64
    // bits, and a result too large for an int is held at the largest int.
    const uint64_t pages = statistics.freePages + statistics.activePages + statistics.inactivePages + statistics.wiredPages;
    const uint64_t megabytes = pages * statistics.pageSize / (1024 * 1024);
    s_Caches.physicalMemoryMB = megabytes > 0x7fffffff ? 0x7fffffff : static_cast<int>(megabytes);
    return s_Caches.physicalMemoryMB;
}

void ResetDeviceInformationForTests(int physicalMemoryMB)
{
    // References returned earlier by GetHardwareModel and GetDeviceUniqueIdentifier stay valid,
    // but the strings they refer to become empty until the next query.
    s_Caches = Caches();
    s_Caches.testPhysicalMemoryMB = physicalMemoryMB;
}
