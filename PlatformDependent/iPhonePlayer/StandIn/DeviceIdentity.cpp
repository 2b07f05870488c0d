/*
 * Turns a network interface's hardware address into a stable text identifier, and reports the
 * system's name and release. FindHardwareAddress picks the address,
 * DeviceUniqueIdentifierOfHardwareAddress formats and hashes it, and GetDeviceUniqueIdentifier
 * joins the two and keeps the result.
 */
#include "PlatformDependent/iPhonePlayer/StandIn/DeviceIdentity.h"

#include "Platform/CommonCrypto/Md5Digest.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <array>
#include <map>

namespace
{
bool IsZero(const uint8_t address[6])
{
    return std::all_of(address, address + 6, [](uint8_t byte) { return byte == 0; });
}

// The hardware address of "en0", else of the first other usable interface by name.
void FindHardwareAddress(uint8_t address[6])
{
    std::memset(address, 0, 6);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return;
    // Sorted by name, so the fallback choice does not depend on the order in which the system
    // lists the interfaces.
    std::map<std::string, std::array<uint8_t, 6>> found;
    for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        // An interface can be listed once per address family, and ifa_addr may be null; only
        // AF_PACKET entries carry the hardware address.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || entry->ifa_name == nullptr)
            continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6)
            continue;
        std::array<uint8_t, 6> bytes;
        std::memcpy(bytes.data(), link->sll_addr, 6);
        if (!IsZero(bytes.data()))
            found.emplace(entry->ifa_name, bytes);
    }
    // The addresses were copied into the map, so the list can go before one is chosen.
    freeifaddrs(interfaces);
    if (found.empty())
        return;
    auto en0 = found.find("en0");
    const std::array<uint8_t, 6>& chosen = en0 != found.end() ? en0->second : found.begin()->second;
    std::memcpy(address, chosen.data(), 6);
}
}

std::string DeviceUniqueIdentifierOfHardwareAddress(const uint8_t address[6])
{
    // Six digit pairs, five colons and the terminator make 18.
    char text[18];
    std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3], address[4],
                  address[5]);
    uint8_t digest[kMd5DigestLength];
    Md5Digest(text, std::strlen(text), digest);
    // Each snprintf writes two digits and a terminator that the next pair overwrites; the extra
    // byte takes the last one.
    char hex[2 * kMd5DigestLength + 1];
    for (int i = 0; i < kMd5DigestLength; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return std::string(hex, 2 * kMd5DigestLength);
}

const std::string& GetDeviceUniqueIdentifier()
{
    // Computed on the first call only, so a later change of interfaces does not alter the
    // identifier while the process runs.
    static const std::string s_Identifier = [] {
        uint8_t address[6];
        FindHardwareAddress(address);
        return DeviceUniqueIdentifierOfHardwareAddress(address);
    }();
    return s_Identifier;
}

std::string SystemInfo::GetOperatingSystem()
{
    utsname names {};
    if (uname(&names) != 0)
        return std::string();
    return std::string(names.sysname) + " " + names.release;
}
