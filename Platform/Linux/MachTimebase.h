#pragma once
// The ratio of the Mach absolute clock's ticks to nanoseconds (what mach_timebase_info gives on
// the device). Ticks on this platform are nanoseconds of the monotonic clock: 1 / 1.
#include <cstdint>
#include <ctime>

struct MachTimebaseInfo
{
    uint32_t numer;
    uint32_t denom;
};

MachTimebaseInfo GetMachTimebaseInfo();

// The Mach absolute clock: ticks (here nanoseconds) of the monotonic clock.
inline uint64_t GetMachAbsoluteTime()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}
