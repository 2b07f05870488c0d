/*
 * Answers device questions from three file-level values that the test hooks can set. Memory falls
 * back to asking the system, while an empty system version makes each range check false.
 */
#include "PlatformDependent/iPhonePlayer/StandIn/DeviceQueries.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
int s_Generation = 0;
std::string s_SystemVersion;
int s_PhysicalMemoryMB = -1;

// Compares dotted numeric versions part by part; missing parts count as 0.
int CompareVersions(const char* a, const char* b)
{
    // Parts compare as numbers, so "4.10" is above "4.9", and "4.3" equals "4.3.0" because the
    // part that ran out reads as 0.
    while (*a || *b)
    {
        char* endA = nullptr;
        char* endB = nullptr;
        const long partA = *a ? std::strtol(a, &endA, 10) : 0;
        const long partB = *b ? std::strtol(b, &endB, 10) : 0;
        if (partA != partB)
            return partA < partB ? -1 : 1;
        // strtol set the end pointer only for a text that still had characters; a finished one
        // stays at its terminator.
        a = *a ? endA : a;
        b = *b ? endB : b;
        if (*a == '.')
            ++a;
        if (*b == '.')
            ++b;
        // Stop on anything that is not a number part.
        if ((*a && (*a < '0' || *a > '9')) || (*b && (*b < '0' || *b > '9')))
            break;
    }
    return 0;
}
}

int GetDeviceGeneration()
{
    return s_Generation;
}

bool IsIOSVersionInRange(const char* from, const char* to)
{
    if (s_SystemVersion.empty() || from == nullptr || to == nullptr)
        return false;
    return CompareVersions(s_SystemVersion.c_str(), from) >= 0 && CompareVersions(s_SystemVersion.c_str(), to) < 0;
}

int SystemInfo::GetPhysicalMemoryMB()
{
    // A set value of 0 is returned as it is; only a negative one asks the system.
    if (s_PhysicalMemoryMB >= 0)
        return s_PhysicalMemoryMB;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, so the byte count does not overflow where long has 32 bits.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

void SetDeviceQueriesForTests(int generation, const char* systemVersion, int physicalMemoryMB)
{
    s_Generation = generation;
    s_SystemVersion = systemVersion ? systemVersion : "";
    s_PhysicalMemoryMB = physicalMemoryMB;
}

void ResetDeviceQueriesForTests()
{
    SetDeviceQueriesForTests(0, "", -1);
}
