#pragma once
// The ratio of the Mach absolute clock's ticks to nanoseconds (what mach_timebase_info gives on
// the device). Ticks on this platform are nanoseconds of the monotonic clock: 1 / 1.
#include <cstdint>

struct MachTimebaseInfo
{
    uint32_t numer;
    uint32_t denom;
};

MachTimebaseInfo GetMachTimebaseInfo();
