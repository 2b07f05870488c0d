/*
 * Scales ticks by the timebase ratio, multiplying before dividing to keep the fraction: 24 ticks
 * at 125/3 give 1000.
 */
#include "Runtime/Serialize/Transfer/TicksToNanoseconds.h"

#include "Platform/Linux/MachTimebase.h"

uint64_t TicksToNanoseconds(uint64_t ticks, uint32_t numer, uint32_t denom)
{
    return denom != 0 ? ticks * numer / denom : 0;
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    static const MachTimebaseInfo timebase = GetMachTimebaseInfo();
    return TicksToNanoseconds(ticks, timebase.numer, timebase.denom);
}
