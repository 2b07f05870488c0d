#pragma once
// Stand-in for the device identity queries of the iOS platform services: the device's unique
// identifier and the system's name and version. Replaced by the platform-services area.
#include <cstdint>
#include <string>

// 32 lower-case hexadecimal digits: the MD5 digest of the text of the "en0" network interface's
// hardware address, formatted "%02X:%02X:%02X:%02X:%02X:%02X". Computed once and cached.
// Linux has no "en0" as a rule: then the first interface by name (loopback excepted) with a
// hardware address that is not all zeros stands for it; without any the address is all zeros.
const std::string& GetDeviceUniqueIdentifier();

// The identifier of a given hardware address (what GetDeviceUniqueIdentifier computes).
std::string DeviceUniqueIdentifierOfHardwareAddress(const uint8_t address[6]);

namespace SystemInfo
{
// The system name and version joined as "%s %s".
std::string GetOperatingSystem();
}
