#pragma once
// What the engine asks of the device: the number of processors and the host's memory statistics.
#include <cstddef>
#include <cstdint>

namespace SystemInfo
{
    // Processors the system reports online; 0 when the query fails (which leaves the job
    // scheduler without workers).
    int GetProcessorCount();
}

// The host's memory statistics in pages, as a Mach host reports them: free, active (recently
// used), inactive (not recently used, reclaimable) and wired (never paged out: kernel memory
// and locked pages). On Linux they come from /proc/meminfo: MemFree, Active, Inactive, and
// Unevictable + SUnreclaim + KernelStack + PageTables for wired.
struct HostMemoryStatistics
{
    uint64_t freePages = 0;
    uint64_t activePages = 0;
    uint64_t inactivePages = 0;
    uint64_t wiredPages = 0;
    uint64_t pageSize = 0;   // bytes
};

// Reads the statistics; returns 0, or the system's error number (EINVAL when the text lacks
// one of the fields it needs).
int ReadHostMemoryStatistics(HostMemoryStatistics& statistics);

// The meminfo text's fields (kB values) in pages of pageSize bytes; false when MemFree, Active
// or Inactive is missing or unreadable (the wired parts that are missing count as 0).
bool ParseHostMemoryStatistics(const char* text, size_t size, uint64_t pageSize, HostMemoryStatistics& statistics);

// Tests: read the statistics from this file instead of /proc/meminfo (nullptr: the system's).
void SetHostMemoryStatisticsPathForTests(const char* path);
