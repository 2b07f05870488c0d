#include "Runtime/Serialize/InstanceIDIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace
{
    // Every key the oracle holds is found with its value, and the sizes agree.
    void ExpectSameAs(InstanceIDIndex<int64_t>& index, const std::unordered_map<int32_t, int64_t>& oracle)
    {
        ASSERT_EQ(index.size(), oracle.size());
        for (const auto& [id, value] : oracle)
        {
            const int64_t* found = index.find(id);
            ASSERT_NE(found, nullptr) << "id " << id;
            EXPECT_EQ(*found, value) << "id " << id;
        }
    }
}

// Random inserts, look-ups and removals against std::unordered_map. Three key sets: dense IDs
// with the stride of a reserved range, negative run-time IDs, and IDs that differ only in their
// high bits (the bits the hash keeps), which probe long chains and wrap around the table's end.
TEST(InstanceIDIndexTest, MatchesAnOracleUnderRandomInsertsAndRemovals)
{
    struct Case
    {
        const char* name;
        int32_t (*key)(uint32_t r);
    };
    const Case cases[] = {
        {"even range", [](uint32_t r) { return static_cast<int32_t>(2 + 2 * (r % 3000)); }},
        {"negative", [](uint32_t r) { return -static_cast<int32_t>(1 + r % 3000); }},
        {"high bits", [](uint32_t r) { return static_cast<int32_t>((r % 3000) << 20); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        InstanceIDIndex<int64_t> index(kMemPoolAlloc);
        std::unordered_map<int32_t, int64_t> oracle;
        for (int step = 0; step < 40000; ++step)
        {
            const int32_t id = c.key(static_cast<uint32_t>(random()));
            switch (random() % 4)
            {
            case 0:
            case 1:
            {
                auto [value, added] = index.try_emplace(id);
                ASSERT_NE(value, nullptr);
                const bool known = oracle.count(id) != 0;
                ASSERT_EQ(added, !known) << "id " << id;
                if (added)
                    EXPECT_EQ(*value, 0);   // a new entry starts value-initialised
                else
                    EXPECT_EQ(*value, oracle[id]);
                *value = step;
                oracle[id] = step;
                break;
            }
            case 2:
                ASSERT_EQ(index.erase(id), oracle.erase(id) != 0) << "id " << id;
                break;
            default:
                ASSERT_EQ(index.contains(id), oracle.count(id) != 0) << "id " << id;
                break;
            }
            if (step % 5000 == 0)
                ExpectSameAs(index, oracle);
        }
        ExpectSameAs(index, oracle);

        // Cleared, it keeps its slots and finds nothing; it fills again as before.
        index.clear();
        EXPECT_TRUE(index.empty());
        for (const auto& entry : oracle)
            EXPECT_FALSE(index.contains(entry.first));
        for (const auto& entry : oracle)
            *index.try_emplace(entry.first).first = entry.second;
        ExpectSameAs(index, oracle);
    }
}

// Reserving for a batch and filling it never moves an entry: the pointers handed out while the
// batch fills stay valid (the loader keeps none, but growth in the middle would show here as a
// changed address).
TEST(InstanceIDIndexTest, AReservedBatchInsertsWithoutGrowing)
{
    InstanceIDIndex<int64_t> index(kMemPoolAlloc);
    index.reserve(1000);
    std::vector<int64_t*> slots;
    for (int32_t i = 0; i < 1000; ++i)
        slots.push_back(index.try_emplace(2 * (i + 1)).first);
    for (int32_t i = 0; i < 1000; ++i)
        EXPECT_EQ(index.find(2 * (i + 1)), slots[static_cast<size_t>(i)]);
    EXPECT_EQ(index.find(0), nullptr);
    EXPECT_FALSE(index.erase(0));
    EXPECT_EQ(index.size(), 1000u);

    // Integrated one by one (scattered order) until empty, then the next batch: nothing of the
    // first is found, all of the second is.
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(index.erase(2 * ((i * 7919) % 1000 + 1)));
    EXPECT_TRUE(index.empty());
    for (int32_t i = 0; i < 1000; ++i)
        *index.try_emplace(-2 * (i + 1)).first = i;
    for (int32_t i = 0; i < 1000; ++i)
    {
        EXPECT_FALSE(index.contains(2 * (i + 1)));
        ASSERT_NE(index.find(-2 * (i + 1)), nullptr);
        EXPECT_EQ(*index.find(-2 * (i + 1)), i);
    }
}
