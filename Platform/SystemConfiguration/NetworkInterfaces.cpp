/*
 * Finds an interface's index by name and its hardware address by index, both through one walk over
 * the link-layer entries that getifaddrs lists. A caller turns a name into an index, asks for the
 * record's size with a null buffer, then reads the bytes with a buffer of at least that size.
 * Values set by tests take the place of the machine's interfaces; each query copies them once
 * under the lock, so it works on one consistent set throughout.
 */
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/SystemConfiguration/NetworkInterfacesTestHooks.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
struct TestSettings
{
    bool address = false;
    uint8_t bytes[6] = {};
    int failingStep = 0;
};
std::mutex s_TestLock;
TestSettings s_Test;
// The index tests give "en0" when they set its address.
const unsigned kTestInterfaceIndex = 1;

TestSettings Settings()
{
    std::lock_guard<std::mutex> lock(s_TestLock);
    return s_Test;
}

bool IsZero(const uint8_t* address)
{
    return std::all_of(address, address + 6, [](uint8_t byte) { return byte == 0; });
}

// The machine's interfaces with a 6-byte hardware address that is not all zeros (loopback
// excepted): the one of that name, or with name "en0" absent the first by name; its index and
// address. False when there is none.
bool FindInterface(const char* name, unsigned index, unsigned& foundIndex, uint8_t address[6])
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    std::string bestName;
    bool found = false, exact = false;
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        // An entry may come without an address, so the pointer is tested before the family; the
        // family in turn is what makes the cast to sockaddr_ll below valid.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || entry->ifa_name == nullptr ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6 || IsZero(link->sll_addr))
            continue;
        const bool byIndex = name == nullptr && static_cast<unsigned>(link->sll_ifindex) == index;
        const bool byName = name != nullptr && std::strcmp(entry->ifa_name, name) == 0;
        // With "wlan0" listed before "eth0" and no "en0", wlan0 is taken first and then replaced,
        // as "eth0" < "wlan0". The comparison goes by characters, so "eth10" comes before "eth2".
        const bool standIn = name != nullptr && std::strcmp(name, "en0") == 0 && !exact && (!found || entry->ifa_name < bestName);
        if (byIndex || byName || standIn)
        {
            found = true;
            exact = byIndex || byName;
            bestName = entry->ifa_name;
            foundIndex = static_cast<unsigned>(link->sll_ifindex);
            std::memcpy(address, link->sll_addr, 6);
            if (byIndex)
                break;
        }
    }
    freeifaddrs(interfaces);
    return found;
}
}

unsigned NetInterfaceIndex(const char* name)
{
    const TestSettings test = Settings();
    if (name == nullptr || test.failingStep == 1)
        return 0;
    if (test.address)
        return std::strcmp(name, "en0") == 0 ? kTestInterfaceIndex : 0;
    unsigned index = 0;
    uint8_t address[6];
    if (FindInterface(name, 0, index, address))
        return index;
    // Reached for names the walk rejects, such as the loopback interface: it gets its index here,
    // but NetInterfaceLinkRecord then finds no record for that index.
    return if_nametoindex(name);
}

bool NetInterfaceLinkRecord(unsigned index, void* buffer, size_t* size)
{
    const TestSettings test = Settings();
    if (size == nullptr || index == 0 || test.failingStep == (buffer == nullptr ? 2 : 3))
        return false;
    uint8_t address[6];
    if (test.address)
    {
        if (index != kTestInterfaceIndex)
            return false;
        std::memcpy(address, test.bytes, 6);
    }
    else
    {
        unsigned found = 0;
        if (!FindInterface(nullptr, index, found, address))
            return false;
    }
    if (buffer == nullptr)
    {
        *size = kNetInterfaceLinkRecordSize;
        return true;
    }
    // A buffer that is too small fails without a partial write, and *size keeps the caller's
    // value.
    if (*size < kNetInterfaceLinkRecordSize)
        return false;
    std::memcpy(buffer, address, kNetInterfaceLinkRecordSize);
    *size = kNetInterfaceLinkRecordSize;
    return true;
}

void NetInterfacesSetForTests(const uint8_t* address, int failingStep)
{
    std::lock_guard<std::mutex> lock(s_TestLock);
    s_Test.address = address != nullptr;
    if (address != nullptr)
        std::memcpy(s_Test.bytes, address, 6);
    s_Test.failingStep = failingStep;
}

void NetInterfacesResetForTests()
{
    std::lock_guard<std::mutex> lock(s_TestLock);
    s_Test = TestSettings();
}
