#pragma once
// Stand-in for SystemConfiguration's network reachability as the device services use it: a target
// for an address, its flags, release. The flags come from the Linux interfaces: reachable while an
// interface other than the loopback one is up and running with an IPv4 or IPv6 address, and
// through the carrier network as well when every such interface is a carrier one ("wwan…",
// "ppp…"); a connection is never required. Any thread.
#include <cstdint>

enum SCNetworkReachabilityFlagBits : uint32_t
{
    kSCNetworkReachabilityFlagsReachable = 2,
    kSCNetworkReachabilityFlagsConnectionRequired = 4,
    kSCNetworkReachabilityFlagsIsWWAN = 0x40000,
};

struct SCNetworkReachability;
typedef SCNetworkReachability* SCNetworkReachabilityRef;

// An IPv4 address in network byte order with its port (the zero address: the internet at large).
SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(uint32_t ipv4Address, uint16_t port);
// The target's flags now; false when they cannot be read (flags then 0).
bool SCNetworkReachabilityGetFlags(SCNetworkReachabilityRef target, uint32_t* flags);
void SCNetworkReachabilityRelease(SCNetworkReachabilityRef target);
