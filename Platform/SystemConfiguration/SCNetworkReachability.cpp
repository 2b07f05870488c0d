/*
 * Answers whether the machine has a network by looking at its interfaces at the moment of the
 * call; no packet is sent and nothing is cached. A target is made by the create call, passed to
 * the flags query as often as needed, and must be released once by its owner. An answer set by
 * tests is held in two atomics shared by all targets and is looked at before the interfaces.
 */
#include "Platform/SystemConfiguration/SCNetworkReachability.h"
#include "Platform/SystemConfiguration/SCNetworkReachabilityTestHooks.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>

struct SCNetworkReachability
{
    uint32_t address = 0;
    uint16_t port = 0;
};

namespace
{
// Tests' answer: 0 none, 1 readable flags, 2 unreadable.
std::atomic<int> s_TestAnswer {0};
std::atomic<uint32_t> s_TestFlags {0};

bool IsCarrierInterface(const char* name)
{
    return std::strncmp(name, "wwan", 4) == 0 || std::strncmp(name, "ppp", 3) == 0;
}

bool ReadInterfaceFlags(uint32_t& flags)
{
    flags = 0;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    // onlyCarrier starts true and one ordinary interface clears it for good, so it means something
    // only together with reachable. With ppp0 alone the flags are 2 | 0x40000 = 0x40002; with eth0
    // up as well they are 2.
    bool reachable = false, onlyCarrier = true;
    for (const ifaddrs* each = interfaces; each != nullptr; each = each->ifa_next)
    {
        if (each->ifa_addr == nullptr || each->ifa_name == nullptr || (each->ifa_flags & IFF_UP) == 0 ||
            (each->ifa_flags & IFF_RUNNING) == 0 || (each->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const int family = each->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        reachable = true;
        onlyCarrier = onlyCarrier && IsCarrierInterface(each->ifa_name);
    }
    freeifaddrs(interfaces);
    if (reachable)
        flags = kSCNetworkReachabilityFlagsReachable | (onlyCarrier ? kSCNetworkReachabilityFlagsIsWWAN : 0u);
    // Finding no usable interface is still a successful read: true with flags 0 means unreachable,
    // while false means the list could not be obtained.
    return true;
}
}

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(uint32_t ipv4Address, uint16_t port)
{
    SCNetworkReachability* target = new SCNetworkReachability();
    target->address = ipv4Address;
    target->port = port;
    return target;
}

bool SCNetworkReachabilityGetFlags(SCNetworkReachabilityRef target, uint32_t* flags)
{
    uint32_t found = 0;
    bool readable = false;
    if (target != nullptr)
    {
        const int answer = s_TestAnswer.load();
        if (answer == 0)
            readable = ReadInterfaceFlags(found);
        else
        {
            readable = answer == 1;
            found = readable ? s_TestFlags.load() : 0u;
        }
    }
    if (flags != nullptr)
        *flags = found;
    return readable;
}

void SCNetworkReachabilityRelease(SCNetworkReachabilityRef target)
{
    delete target;
}

void SCNetworkReachabilitySetFlagsForTests(bool readable, uint32_t flags)
{
    // The flags are stored before the answer that announces them, so a thread that sees answer 1
    // does not pick up the flags from before this call.
    s_TestFlags.store(flags);
    s_TestAnswer.store(readable ? 1 : 2);
}

void SCNetworkReachabilityResetForTests()
{
    s_TestAnswer.store(0);
    s_TestFlags.store(0);
}
