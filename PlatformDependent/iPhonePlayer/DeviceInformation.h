#pragma once
// Device and system information: the model and its generation, the screen density, the preferred
// language, network reachability, the device identifier, the system's name and version, memory,
// and the idle timer. Most answers are computed once and cached for the process (main thread; the
// caches are filled without locks). The device's own answers come from the platform layers:
// Platform/UIKit (model, system name and version, screen scale, idle timer, languages),
// Platform/SystemConfiguration (reachability, the interface list).
#include <cstdint>
#include <string>

// The hardware model string ("hw.machine"), e.g. "iPad2,5". Cached.
const std::string& GetHardwareModel();
// The device generation code of the model (0 for a model not in the table). Cached.
int GetDeviceGeneration();
int DeviceGenerationForModel(const std::string& model);

// Dots per inch: 160, or 130 on an iPad (167 for generation 15), times the main screen's scale
// when the screen answers "scale".
float GetScreenDPI();

// The language code (0 to 39; 40 for no entry or an unknown one) of the user's first preferred
// language, by its first two letters in any case. Cached after the first call.
int GetPreferredSystemLanguage();
int LanguageCodeForTag(const std::string& tag);

// 0 not reachable, 1 reachable over the carrier data network, 2 over the local network; read
// anew on every call.
int GetInternetReachability();
// The answer for reachability flags (readable false: the flags could not be read).
int InternetReachabilityForFlags(bool readable, uint32_t flags);

// 32 lower-case hexadecimal digits: the MD5 of "en0"'s hardware address written
// "%02X:%02X:%02X:%02X:%02X:%02X". An error prints one line to standard output and answers ""
// (the next call tries again). Neither the identifier nor the address is ever logged.
const std::string& GetDeviceUniqueIdentifier();
// The identifier of a given hardware address (what GetDeviceUniqueIdentifier computes).
std::string DeviceUniqueIdentifierOfHardwareAddress(const uint8_t address[6]);

// True when from <= the system version < to, comparing dot-separated numbers (a missing number
// counts as 0; null bounds answer false).
bool IsIOSVersionInRange(const char* from, const char* to);
// The same comparison for a given version text.
bool IsVersionInRange(const char* version, const char* from, const char* to);

// The system idle timer (screen dimming and locking): disabled exactly when the flag is false.
void SetIdleTimerEnabled(bool enabled);
bool IsIdleTimerEnabled();

namespace SystemInfo
{
// "%s %s" of the system name and version.
std::string GetOperatingSystem();
inline int GetSystemLanguage() { return GetPreferredSystemLanguage(); }
// Physical memory of the machine in megabytes; 0 when the system cannot tell (not cached then).
int GetPhysicalMemoryMB();
}
