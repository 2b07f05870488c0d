#pragma once
// What tests set and read of NetworkInterfaces beyond its product interface; only tests and the
// implementation include this.
#include "Platform/SystemConfiguration/NetworkInterfaces.h"

// Tests: the interface of "en0" has this address (null: the machine's own), and the step of that
// number fails (0 none, 1 the index, 2 the size query, 3 the read) until reset.
void NetInterfacesSetForTests(const uint8_t* address, int failingStep);
void NetInterfacesResetForTests();
