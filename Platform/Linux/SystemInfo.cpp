/*
 * Answers processor and memory queries from sysconf and a meminfo text. ReadHostMemoryStatistics
 * loads the text from a path that tests can change, and ParseHostMemoryStatistics looks up each
 * field by name and converts its kilobytes to pages.
 */
#include "Platform/Linux/SystemInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int SystemInfo::GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count <= 0)
        return 0;
    return count > 0x7fffffff ? 0x7fffffff : static_cast<int>(count);
}

namespace
{
std::string s_StatisticsPath = "/proc/meminfo";

// The value in kB of the line "<name>: <value> kB"; false when there is no such line or its
// value is not a number that fits.
bool FindKilobytes(const char* text, size_t size, const char* name, uint64_t& kilobytes)
{
    const size_t nameLength = std::strlen(name);
    size_t line = 0;
    while (line < size)
    {
        size_t end = line;
        while (end < size && text[end] != '\n')
            ++end;
        // The colon must follow the name directly, so "Active" matches "Active: 100 kB" but not
        // "Active(anon): 60 kB".
        if (end - line > nameLength && std::memcmp(text + line, name, nameLength) == 0 && text[line + nameLength] == ':')
        {
            size_t i = line + nameLength + 1;
            while (i < end && text[i] == ' ')
                ++i;
            if (i == end || text[i] < '0' || text[i] > '9')
                return false;
            uint64_t value = 0;
            for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
            {
                // Below this bound value * 10 + 9 still fits in 64 bits, so the next digit cannot
                // wrap the result.
                if (value > (UINT64_MAX - 9) / 10)
                    return false;
                value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            }
            kilobytes = value;
            return true;
        }
        line = end + 1;
    }
    return false;
}
}

bool ParseHostMemoryStatistics(const char* text, size_t size, uint64_t pageSize, HostMemoryStatistics& statistics)
{
    if (pageSize == 0)
        return false;
    uint64_t freeKB, activeKB, inactiveKB;
    // All required fields are found before anything is stored, so a failure leaves statistics
    // untouched.
    if (!FindKilobytes(text, size, "MemFree", freeKB) || !FindKilobytes(text, size, "Active", activeKB) ||
        !FindKilobytes(text, size, "Inactive", inactiveKB))
        return false;
    uint64_t wiredKB = 0;
    for (const char* wired : {"Unevictable", "SUnreclaim", "KernelStack", "PageTables"})
    {
        uint64_t kilobytes = 0;
        if (FindKilobytes(text, size, wired, kilobytes))
            wiredKB += kilobytes;
    }
    // Dividing before multiplying keeps kilobytes * 1024 from overflowing, and the remainder term
    // keeps the result exact, rounded down. With 4096-byte pages, 4098 kB gives 1 * 1024 + 2 *
    // 1024 / 4096 = 1024 pages.
    const auto pages = [pageSize](uint64_t kilobytes) { return kilobytes / pageSize * 1024 + kilobytes % pageSize * 1024 / pageSize; };
    statistics.freePages = pages(freeKB);
    statistics.activePages = pages(activeKB);
    statistics.inactivePages = pages(inactiveKB);
    statistics.wiredPages = pages(wiredKB);
    statistics.pageSize = pageSize;
    return true;
}

int ReadHostMemoryStatistics(HostMemoryStatistics& statistics)
{
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pageSize <= 0)
        return EINVAL;
    FILE* file = std::fopen(s_StatisticsPath.c_str(), "re");
    if (file == nullptr)
        return errno;
    char text[8192];
    const size_t size = std::fread(text, 1, sizeof text, file);
    // The error flag has to be read before fclose, after which the stream is no longer valid.
    const int readError = std::ferror(file) ? EIO : 0;
    std::fclose(file);
    if (readError != 0)
        return readError;
    return ParseHostMemoryStatistics(text, size, static_cast<uint64_t>(pageSize), statistics) ? 0 : EINVAL;
}

void SetHostMemoryStatisticsPathForTests(const char* path)
{
    s_StatisticsPath = path != nullptr ? path : "/proc/meminfo";
}
