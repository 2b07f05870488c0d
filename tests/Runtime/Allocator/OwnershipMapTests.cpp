/*
 * Checks two sets of block addresses, one used from a single thread and one that several threads
 * may change at once. Both are run against a std::set that receives the same inserts and removes,
 * and any differing answer fails the test. The addresses are invented numbers and are never
 * dereferenced, so they can be spread over the address range at will. Further tests cover
 * neighbouring units, addresses that must be refused, and threads working on shared leaves.
 */
#include "Runtime/Allocator/OwnershipMap.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <vector>

namespace
{
    const void* Address(uintptr_t value) { return reinterpret_cast<const void*>(value); }

    // 16-byte aligned addresses from a pool of 65536 that spans separate nodes on every level,
    // small enough that inserts and removes of the same address keep alternating.
    uintptr_t RandomAddress(std::mt19937_64& random)
    {
        // The three fields do not overlap, and the low seven bits stay zero. Draws of 1, 2 and 3
        // give 0x1080000180.
        return ((random() % 8) << 36) | ((random() % 4) << 30) | ((random() % 2048) << 7);
    }
}

TEST(OwnershipMap, MatchesASetUnderRandomInsertsAndRemoves)
{
    OwnershipMap map;
    std::set<uintptr_t> oracle;
    std::mt19937_64 random(77);
    for (int step = 0; step < 50000; ++step)
    {
        const uintptr_t address = RandomAddress(random);
        if (oracle.count(address) == 0)
        {
            ASSERT_TRUE(map.Insert(Address(address)));
            oracle.insert(address);
        }
        else
        {
            map.Remove(Address(address));
            oracle.erase(address);
        }
        // A second, unrelated address is probed at each step, so a change that disturbs some other
        // entry is noticed as well.
        const uintptr_t probe = RandomAddress(random);
        ASSERT_EQ(oracle.count(probe) != 0, map.Contains(Address(probe)));
        ASSERT_EQ(oracle.count(address) != 0, map.Contains(Address(address)));
    }
    EXPECT_GT(map.GetNodeBytes(), 0u);
    for (uintptr_t address : oracle)
        map.Remove(Address(address));
    // Removing the last address must also give back the nodes, not just clear their bits.
    EXPECT_EQ(0u, map.GetNodeBytes());
}

TEST(OwnershipMap, NeighbouringUnitsAreIndependent)
{
    OwnershipMap map;
    const uintptr_t base = uintptr_t(0x7f1234560000);
    ASSERT_TRUE(map.Insert(Address(base)));
    EXPECT_FALSE(map.Contains(Address(base + 16)));
    // base - 16 is 0x7f123455fff0, so this neighbour differs in higher bits too, while base + 16
    // differs in a single low bit.
    EXPECT_FALSE(map.Contains(Address(base - 16)));
    ASSERT_TRUE(map.Insert(Address(base + 16)));
    map.Remove(Address(base));
    EXPECT_FALSE(map.Contains(Address(base)));
    EXPECT_TRUE(map.Contains(Address(base + 16)));
}

TEST(OwnershipMap, RejectsAddressesThatCannotBeBlocks)
{
    // The first two are not multiples of 16. The last two are aligned but need more than 47 bits.
    const uintptr_t bad[] = {0x1008, 0x1001, uintptr_t(1) << 47, ~uintptr_t(15)};
    OwnershipMap map;
    ConcurrentOwnershipMap concurrent;
    for (uintptr_t address : bad)
    {
        SCOPED_TRACE(address);
        EXPECT_FALSE(map.Insert(Address(address)));
        EXPECT_FALSE(map.Contains(Address(address)));
        EXPECT_FALSE(concurrent.Insert(Address(address)));
        EXPECT_FALSE(concurrent.Contains(Address(address)));
    }
    EXPECT_EQ(0u, map.GetNodeBytes());
}

TEST(ConcurrentOwnershipMap, MatchesASet)
{
    ConcurrentOwnershipMap map;
    std::set<uintptr_t> oracle;
    std::mt19937_64 random(5);
    for (int step = 0; step < 20000; ++step)
    {
        const uintptr_t address = RandomAddress(random);
        // insert reports true only for a new address, so one call both tests and updates the
        // oracle.
        if (oracle.insert(address).second)
            ASSERT_TRUE(map.Insert(Address(address)));
        else
        {
            map.Remove(Address(address));
            oracle.erase(address);
        }
        const uintptr_t probe = RandomAddress(random);
        ASSERT_EQ(oracle.count(probe) != 0, map.Contains(Address(probe)));
    }
}

TEST(ConcurrentOwnershipMap, ThreadsSharingLeavesKeepEachOthersBits)
{
    // Four threads own interleaved units of the same leaves and churn them concurrently.
    static ConcurrentOwnershipMap map;
    const uintptr_t base = uintptr_t(0x7f0000000000);
    const int kThreads = 4;
    const int kUnits = 4096;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([=] {
            // Even rounds insert and odd rounds remove; round 19 is the last, so each thread's
            // units end up clear.
            for (int round = 0; round < 20; ++round)
                for (int i = t; i < kUnits; i += kThreads)
                {
                    const void* p = Address(base + uintptr_t(i) * 16);
                    if (round % 2 == 0)
                        map.Insert(p);
                    else
                        map.Remove(p);
                }
            // Leave this thread's even units set.
            for (int i = t; i < kUnits; i += kThreads)
                if (i % 2 == 0)
                    map.Insert(Address(base + uintptr_t(i) * 16));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kUnits; ++i)
        ASSERT_EQ(i % 2 == 0, map.Contains(Address(base + uintptr_t(i) * 16))) << i;
}
