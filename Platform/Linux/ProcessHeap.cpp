#include "Platform/Linux/ProcessHeap.h"

#include <malloc.h>

bool KeepFreedHeapMemory()
{
    constexpr int kTrimThreshold = 64 << 20;
    // Fixing the trim threshold also fixes the mapping threshold, which the C library would
    // otherwise raise as mapped blocks are freed; blocks below this come from the heap and are
    // reused rather than mapped and unmapped each time.
    constexpr int kMapThreshold = 4 << 20;
    const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    const bool map = mallopt(M_MMAP_THRESHOLD, kMapThreshold) == 1;
    return trim && map;
}
