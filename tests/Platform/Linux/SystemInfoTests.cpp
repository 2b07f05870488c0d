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
    EXPECT_NE(0, std::memcmp(a, b, 16));
    for (const unsigned char* uuid : {a, b})
    {
        EXPECT_EQ(0x40, uuid[6] & 0xF0) << "version 4";
        EXPECT_EQ(0x80, uuid[8] & 0xC0) << "RFC 4122 variant";
    }
}
