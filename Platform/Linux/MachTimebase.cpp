/*
 * Reports a tick ratio of 1/1, so scaling ticks to nanoseconds leaves them unchanged.
 */
#include "Platform/Linux/MachTimebase.h"

MachTimebaseInfo GetMachTimebaseInfo()
{
    return MachTimebaseInfo{1, 1};
}
