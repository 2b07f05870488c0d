/*
 * Checks system facts against a second source: the processor count against get_nprocs, the memory
 * pages against sysinfo. The meminfo parser is also fed literal text, so that its page arithmetic
 * and its refusals can be checked with exact numbers before the real system is read.
 */
#include "Platform/Linux/SystemInfo.h"
#include "Platform/Linux/UUIDGenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/sysinfo.h>

TEST(SystemInfo, ProcessorCountIsTheOnlineProcessors)
{
    EXPECT_EQ(get_nprocs(), SystemInfo::GetProcessorCount());
    EXPECT_GT(SystemInfo::GetProcessorCount(), 0);
}

TEST(UUIDGenerator, GivesDistinctVersion4UUIDs)
{
    unsigned char a[16], b[16];
    ASSERT_TRUE(GenerateRandomUUID(a));
    ASSERT_TRUE(GenerateRandomUUID(b));
    // A version 4 UUID has 122 random bits, so two equal ones in a row would mean the generator
    // repeats itself.
    EXPECT_NE(0, std::memcmp(a, b, 16));
    for (const unsigned char* uuid : {a, b})
    {
        EXPECT_EQ(0x40, uuid[6] & 0xF0) << "version 4";
        EXPECT_EQ(0x80, uuid[8] & 0xC0) << "RFC 4122 variant";
    }
}

TEST(HostMemoryStatistics, PagesComeFromTheMeminfoFields)
{
    const char text[] =
        "MemTotal:       16000000 kB\n"
        "MemFree:           40960 kB\n"
        "Active:            81920 kB\n"
        "Inactive:          12288 kB\n"
        "Active(anon):   99999999 kB\n"
        "Unevictable:          16 kB\n"
        "SUnreclaim:         4096 kB\n"
        "KernelStack:         800 kB\n"
        "PageTables:         3280 kB\n";
    HostMemoryStatistics statistics;
    // The length leaves out the terminating zero. With pages of 4096 bytes a page is 4 kB, so
    // MemFree gives 40960 / 4 = 10240.
    ASSERT_TRUE(ParseHostMemoryStatistics(text, sizeof text - 1, 4096, statistics));
    EXPECT_EQ(statistics.freePages, 10240u);
    EXPECT_EQ(statistics.activePages, 20480u) << "Active, not Active(anon)";
    EXPECT_EQ(statistics.inactivePages, 3072u);
    // Four fields are summed before the division: 8192 kB / 4 = 2048 pages.
    EXPECT_EQ(statistics.wiredPages, (16u + 4096u + 800u + 3280u) / 4u);
    EXPECT_EQ(statistics.pageSize, 4096u);
}

TEST(HostMemoryStatistics, AMissingOrBadFieldIsRefused)
{
    const char* cases[] = {
        "",
        "MemFree: 1 kB\nActive: 2 kB\n",                     // no Inactive
        "MemFree: x kB\nActive: 2 kB\nInactive: 3 kB\n",     // not a number
        "MemFree: 99999999999999999999999 kB\nActive: 2 kB\nInactive: 3 kB\n",
        "MemFreeX: 1 kB\nActive: 2 kB\nInactive: 3 kB\n",    // another field's name
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        HostMemoryStatistics statistics;
        EXPECT_FALSE(ParseHostMemoryStatistics(text, std::strlen(text), 4096, statistics));
    }
    HostMemoryStatistics statistics;
    // The three lines take 14 + 13 + 14 = 41 bytes, so the given length ends at the last B.
    EXPECT_TRUE(ParseHostMemoryStatistics("MemFree: 4 kB\nActive: 4 kB\nInactive: 4 kB", 41, 4096, statistics))
        << "the last line needs no newline; the wired parts may be missing";
    EXPECT_EQ(statistics.wiredPages, 0u);
}

TEST(HostMemoryStatistics, TheSystemsStatisticsAreRead)
{
    HostMemoryStatistics statistics;
    ASSERT_EQ(ReadHostMemoryStatistics(statistics), 0);
    EXPECT_GT(statistics.freePages + statistics.activePages + statistics.inactivePages, 0u);
    struct sysinfo info;
    ASSERT_EQ(sysinfo(&info), 0);
    // totalram counts units of mem_unit bytes. Widening it first keeps the product from
    // overflowing where unsigned long has 32 bits.
    const uint64_t total = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    EXPECT_LE((statistics.freePages + statistics.activePages + statistics.inactivePages + statistics.wiredPages) * statistics.pageSize, total);
}
