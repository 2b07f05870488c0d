/*
 * Checks a radix sort that returns an order of indices, its ranks, and leaves the keys where they
 * are. Rank i holds the index of the i-th smallest key, and equal keys keep their earlier order. A
 * sorter carries its ranks from one Sort to the next, which lets several sorts build a multi-key
 * order, until ResetRanks returns it to 0, 1, 2 and so on. The expected orders come from the
 * standard library's sorts or are written out by hand.
 */
#include "Runtime/Geometry/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

namespace
{
    std::vector<uint32_t> Ranks(const RadixSort& sorter, size_t count)
    {
        return std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + count);
    }

    // Starting from ascending indices, the stable sort leaves equal keys in index order, as a
    // fresh sorter must.
    template<class Key>
    std::vector<uint32_t> StableOrder(const std::vector<Key>& keys)
    {
        std::vector<uint32_t> order(keys.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        return order;
    }
}

TEST(RadixSortTest, MatchesAStableSortOfSignedAndUnsignedKeys)
{
    struct Case
    {
        const char* name;
        uint32_t range;     // keys below range (0 = full 32 bits)
        size_t count;
    };
    const Case cases[] = {
        {"small range, many equal keys", 4, 500},
        {"one byte", 256, 1000},
        {"two bytes", 65536, 1000},
        {"full width", 0, 2000},
        {"one key", 0, 1},
        {"none", 0, 0},
    };
    std::mt19937 rng(3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> keys(c.count);
        for (uint32_t& k : keys)
            k = c.range == 0 ? uint32_t(rng()) : uint32_t(rng() % c.range);
        // A new sorter for each run, because ranks left by an earlier sort would decide the order
        // of equal keys.
        RadixSort unsignedSorter;
        ASSERT_TRUE(unsignedSorter.Sort(keys.data(), uint32_t(keys.size()), false));
        EXPECT_EQ(StableOrder(keys), Ranks(unsignedSorter, keys.size()));

        // The same bits as signed keys, spread around zero.
        std::vector<int32_t> signedKeys(c.count);
        // Subtracting half the range puts keys on both sides of zero: range 4 turns 0..3 into
        // -2..1. At full width the bits are only reinterpreted, so the upper half becomes
        // negative.
        for (size_t i = 0; i < c.count; ++i)
            signedKeys[i] = int32_t(keys[i] - (c.range == 0 ? 0 : c.range / 2));
        RadixSort signedSorter;
        ASSERT_TRUE(signedSorter.Sort(signedKeys.data(), uint32_t(signedKeys.size())));
        EXPECT_EQ(StableOrder(signedKeys), Ranks(signedSorter, signedKeys.size()));
    }
}

TEST(RadixSortTest, ChainedSortsOrderLexicographicallyByTheLastKeysFirst)
{
    std::mt19937 rng(8);
    const size_t count = 3000;
    std::vector<uint32_t> a(count), b(count), c(count);
    for (size_t i = 0; i < count; ++i)
    {
        a[i] = rng() % 7;
        b[i] = rng() % 300;
        // About one key in five has the top bit set. Read as signed, these would sort before the
        // small keys instead of after them.
        c[i] = rng() % 5 == 0 ? 0x80000000u + rng() % 3 : rng() % 40;
    }
    RadixSort sorter;
    // The least important key goes first: each later sort keeps the earlier order among its equal
    // keys, so the last sort, by a, dominates.
    ASSERT_TRUE(sorter.Sort(c.data(), count, false));
    ASSERT_TRUE(sorter.Sort(b.data(), count, false));
    ASSERT_TRUE(sorter.Sort(a.data(), count, false));

    std::vector<uint32_t> expected(count);
    std::iota(expected.begin(), expected.end(), 0u);
    std::sort(expected.begin(), expected.end(), [&](uint32_t x, uint32_t y) {
        // The index is the final tie-breaker, because std::sort is not stable while the chained
        // sorts leave full ties in index order.
        return std::tie(a[x], b[x], c[x], x) < std::tie(a[y], b[y], c[y], y);
    });
    EXPECT_EQ(expected, Ranks(sorter, count));
}

TEST(RadixSortTest, KeysInOrderUnderThePermutationLeaveItAsItIs)
{
    const std::vector<uint32_t> first = {5, 3, 9, 1, 3};
    RadixSort sorter;
    ASSERT_TRUE(sorter.Sort(first.data(), 5, false));
    const std::vector<uint32_t> order = Ranks(sorter, 5);
    // Key 1 is at index 3, the two 3s at 1 and 4, 5 at 0 and 9 at 2.
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 4, 0, 2}), order);

    // All equal keys, and keys that ascend along the current order: nothing moves.
    const std::vector<uint32_t> equal(5, 42);
    ASSERT_TRUE(sorter.Sort(equal.data(), 5, false));
    EXPECT_EQ(order, Ranks(sorter, 5));
    // Read through the order 3, 1, 4, 0, 2 these keys are 0, 10, 20, 30, 40, although they are
    // unsorted in memory.
    const std::vector<uint32_t> along = {30, 10, 40, 0, 20};
    ASSERT_TRUE(sorter.Sort(along.data(), 5, false));
    EXPECT_EQ(order, Ranks(sorter, 5));

    sorter.ResetRanks();
    ASSERT_TRUE(sorter.Sort(equal.data(), 5, false));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4}), Ranks(sorter, 5));
}
