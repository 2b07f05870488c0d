#pragma once
// What tests set and read of SCNetworkReachability beyond its product interface; only tests and the
// implementation include this.
#include "Platform/SystemConfiguration/SCNetworkReachability.h"

// Tests: every target answers with these (false: the flags cannot be read) until reset.
void SCNetworkReachabilitySetFlagsForTests(bool readable, uint32_t flags);
void SCNetworkReachabilityResetForTests();
