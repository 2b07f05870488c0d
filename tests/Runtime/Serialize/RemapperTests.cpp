/*
 * Checks how Remapper pairs (file, path) identifiers with instance IDs in both directions. New IDs
 * go up in steps of two from the highest one handed out, and asking again for a known pair gives
 * its old ID. The tests depend on the order of their calls, since each creation, minimum or
 * reserved range moves the next ID. The last test replays random operations against two maps that
 * model the same rules.
 */
#include "Runtime/Serialize/Remapper.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

TEST(RemapperTest, HandsOutEvenIDsOnce)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrCreateInstanceID(0, 5), 2);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(1, 5), 4);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(0, 5), 2);
    // File -1 yields 0 and uses up no ID, so 6 is still unknown below.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(-1, 5), 0);
    int32_t file, path;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(4, file, path));
    EXPECT_EQ(file, 1);
    EXPECT_EQ(path, 5);
    // A failed lookup still writes its outputs, -1 and 0, over the values left from ID 4.
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(6, file, path));
    EXPECT_EQ(file, -1);
    EXPECT_EQ(path, 0);
}

TEST(RemapperTest, MinimumInstanceIDAndRemove)
{
    Remapper remapper;
    remapper.GetOrCreateInstanceID(0, 1);
    remapper.GetOrCreateInstanceID(0, 2);
    remapper.GetOrCreateInstanceID(0, 3);   // highest 6
    // Lifts the highest ID from 6 to 10000, so the next new one is 10002.
    remapper.EnsureMinimumInstanceID();
    EXPECT_EQ(remapper.GetOrCreateInstanceID(0, 4), 10002);
    remapper.EnsureMinimumInstanceID();     // already above
    remapper.Remove(10002);
    remapper.Remove(12345);                 // unknown: nothing
    int32_t file, path;
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(10002, file, path));
    // A removed ID is not handed out again: the same pair now gets 10004.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(0, 4), 10004);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(0, 1), 2);
}

TEST(RemapperTest, ReservedRange)
{
    Remapper remapper;
    // 5005 new pairs at two per ID bring the highest ID to 10010.
    for (int i = 0; i < 5005; ++i)
        remapper.GetOrCreateInstanceID(7, i);
    ASSERT_EQ(remapper.GetHighestInstanceID(), 10010);
    const size_t mapped = remapper.GetCount();

    // Five paths take ten numbers, 10012 up to the excluded end 10022. Path 4 gets 10012 + 2 * 4 =
    // 10020, and the odd 10021 also resolves to path 4.
    remapper.ReserveRange(3, 5);
    EXPECT_EQ(remapper.GetReservedRangeStart(), 10012);
    EXPECT_EQ(remapper.GetReservedRangeEnd(), 10022);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(3, 4), 10020);
    EXPECT_EQ(remapper.GetCount(), mapped);   // no map entries for the range
    int32_t file, path;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(10021, file, path));
    EXPECT_EQ(file, 3);
    EXPECT_EQ(path, 4);
    // Other files still get new IDs after the range.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(4, 1), 10024);

    remapper.ReleaseRange();
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(10020, file, path));
    EXPECT_TRUE(remapper.InstanceIDToIdentifier(10024, file, path));
    EXPECT_FALSE(remapper.CanReserveRange(-1));
    // Two numbers per path would go far beyond the 32-bit range, so this count must be refused.
    EXPECT_FALSE(remapper.CanReserveRange(0x7FFFFFFF));
    EXPECT_TRUE(remapper.CanReserveRange(1000));
}

// Random creates, lookups and removes against two std::maps.
TEST(RemapperTest, MatchesAnOracle)
{
    Remapper remapper;
    std::map<std::pair<int, int>, int> forward;
    std::map<int, std::pair<int, int>> backward;
    int highest = 0;
    std::mt19937 random(1234);
    for (int step = 0; step < 100000; ++step)
    {
        const int file = static_cast<int>(random() % 8);
        // Paths run from -50 to 349, so with 8 files there are 3200 pairs and many requests
        // repeat.
        const int path = static_cast<int>(random() % 400) - 50;
        if (random() % 4 == 0 && !backward.empty())
        {
            // Picks the first live ID at or above a random number, wrapping to the lowest one when
            // there is none.
            auto victim = backward.lower_bound(static_cast<int>(random() % (highest + 1)));
            if (victim == backward.end())
                victim = backward.begin();
            remapper.Remove(victim->first);
            forward.erase(victim->second);
            backward.erase(victim);
            continue;
        }
        const int id = remapper.GetOrCreateInstanceID(file, path);
        auto found = forward.find({file, path});
        if (found != forward.end())
        {
            ASSERT_EQ(id, found->second);
        }
        else
        {
            // The model never lowers highest on removal, so a removed pair must come back with a
            // fresh ID.
            highest += 2;
            ASSERT_EQ(id, highest);
            forward[{file, path}] = id;
            backward[id] = {file, path};
        }
    }
    for (const auto& [id, identifier] : backward)
    {
        int32_t file, path;
        ASSERT_TRUE(remapper.InstanceIDToIdentifier(id, file, path));
        ASSERT_EQ(std::make_pair(file, path), identifier);
    }
    EXPECT_EQ(remapper.GetCount(), backward.size());
}
