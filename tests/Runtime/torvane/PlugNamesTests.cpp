// The plug-name table against zlib's CRC-32 of each name, its one-time build (also from
// several threads at once), and the xform component slot a plug identifier addresses.
#include "Runtime/torvane/Internal/PlugNamesLocal.h"
#include "Runtime/torvane/PlugNames.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace torvane;

namespace
{
    uint32_t ZlibCRC32(const char* text)
    {
        return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text))));
    }
}

TEST(PlugNames, ConcurrentFirstCallsBuildTheTableOnce)
{
    // Run as its own process (one ctest test per case) nothing has asked for the table yet;
    // either way it is built exactly once.
    EXPECT_LE(PlugNameTableBuildCount(), 1u);
    constexpr int kThreads = 8;
    std::vector<const PlugNameEntry*> seen(kThreads, nullptr);
    std::vector<uint32_t> ids(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            seen[i] = PlugNameTable();
            ids[i] = PlugId(101);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1u, PlugNameTableBuildCount());
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(seen[0], seen[i]);
        EXPECT_EQ(ZlibCRC32("ScaleZ"), ids[i]);   // every caller saw the complete table
    }
    EXPECT_EQ(seen[0], PlugNameTable());   // a later call: the same table, nothing computed
    EXPECT_EQ(1u, PlugNameTableBuildCount());
}

TEST(PlugNames, EveryIdentifierIsTheStandardCRC32OfItsName)
{
    const PlugNameEntry* table = PlugNameTable();
    EXPECT_STREQ("T", table[0].m_Name);
    EXPECT_STREQ("GravityWeight", table[kPlugGravityWeight].m_Name);
    EXPECT_STREQ("PositionX", table[kPlugPositionX].m_Name);
    EXPECT_STREQ("ScaleZ", table[kPlugNameCount - 1].m_Name);
    EXPECT_EQ(ZlibCRC32("T"), PlugId(0));
    EXPECT_EQ(ZlibCRC32("ScaleZ"), PlugId(101));
    for (int i = 0; i < kPlugNameCount; ++i)
    {
        SCOPED_TRACE(table[i].m_Name);
        ASSERT_NE(nullptr, table[i].m_Name);
        EXPECT_EQ(ZlibCRC32(table[i].m_Name), table[i].m_ID);
        EXPECT_EQ(table[i].m_ID, PlugId(i));
        for (int j = 0; j < i; ++j)
            EXPECT_STRNE(table[j].m_Name, table[i].m_Name);
    }
    EXPECT_EQ(0u, ComputePlugCRC32("", 0));
    EXPECT_EQ(0xCBF43926u, ComputePlugCRC32("123456789", 9));   // the standard check value
}

TEST(PlugNames, TransformComponentSlots)
{
    struct Case
    {
        const char* name;
        uint32_t typeID;
        int slot;
    };
    const Case cases[] = {
        {"PositionX", PlugId(92), 0},   {"PositionZ", PlugId(94), 2},   {"QuaternionX", PlugId(95), 4}, {"QuaternionW", PlugId(98), 7},
        {"ScaleX", PlugId(99), 8},      {"ScaleZ", PlugId(101), 10},    {"T (not a component)", PlugId(0), -1},
        {"GravityWeight", PlugId(43), -1}, {"zero", 0u, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot, XformComponentSlot(c.typeID));
    }
}
