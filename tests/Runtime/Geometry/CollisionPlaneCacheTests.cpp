// The collision plane cache: the key hash, cells, direction codes, and the hash map against a
// std::unordered_map oracle.
#include "Runtime/Geometry/CollisionPlaneCache.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
// Compares the bytes, so a plane must come back exactly as stored: 0.0 and -0.0 count as
// different.
bool SamePlane(const Plane& a, const Plane& b)
{
    return std::memcmp(&a, &b, sizeof(Plane)) == 0;
}

// The reference verification of the hash's authors: hash keys {}, {0}, {0, 1}, ... {0 .. 254}
// with seeds 256, 255, ... 2, hash the 256 results with seed 0, and take the low 32 bits of the
// little-endian result. Covers every tail length and the block loop.
TEST(MurmurHash64ATest, MatchesThePublishedVerificationValue)
{
    unsigned char key[256];
    unsigned char hashes[256 * 8];
    for (int i = 0; i < 256; ++i)
    {
        // Byte i is stored before a hash that reads just the first i bytes, so it first counts in
        // the next round. Round 0 hashes nothing with seed 256, and round 255 hashes 255 bytes
        // with seed 1.
        key[i] = static_cast<unsigned char>(i);
        const uint64_t h = MurmurHash64A(key, static_cast<size_t>(i), static_cast<uint64_t>(256 - i));
        std::memcpy(hashes + i * 8, &h, 8);
    }
    const uint64_t final = MurmurHash64A(hashes, sizeof(hashes), 0);
    EXPECT_EQ(static_cast<uint32_t>(final), 0x1F0D3804u);
}

TEST(CollisionPlaneCacheTest, CellsAreFourTimesTallerThanWide)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case
    {
        const char* name;
        Vector3f position;
        float cellSize;
        CollisionPlaneCache::Cell expected;
    } cases[] = {
        {"upper corner of the origin cell", Vector3f(1.9f, 7.9f, 0.0f), 2.0f, {0, 0, 0}},
        {"lower corner of the origin cell", Vector3f(0.1f, 0.1f, 1.9f), 2.0f, {0, 0, 0}},
        {"next cell up", Vector3f(0.0f, 8.0f, 0.0f), 2.0f, {0, 1, 0}},
        {"x boundary belongs to the next cell", Vector3f(2.0f, 0.0f, 0.0f), 2.0f, {1, 0, 0}},
        {"negative coordinates floor down", Vector3f(-0.1f, -0.1f, -2.1f), 2.0f, {-1, -1, -2}},
        {"unit cells", Vector3f(3.5f, 9.0f, -4.5f), 1.0f, {3, 2, -5}},
        {"huge coordinates saturate", Vector3f(1e30f, -1e30f, 3e9f), 1.0f, {kMax, kMin, kMax}},
        {"NaN gives cell 0", Vector3f(kNaN, 5.0f, kNaN), 1.0f, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CollisionPlaneCache::Cell cell = CollisionPlaneCache::GetCell(c.position, c.cellSize);
        EXPECT_EQ(cell.x, c.expected.x);
        EXPECT_EQ(cell.y, c.expected.y);
        EXPECT_EQ(cell.z, c.expected.z);
    }
}

// The axis with the largest absolute value gives 0, 2 or 4, and 1 is added unless that component
// is above zero, so (-1, 0.5, -0.5) gives 1. Ties go to the earlier axis, which is why the zero
// vector ends on x and, not being positive, gets 1.
TEST(CollisionPlaneCacheTest, DirectionCodeIsTheDominantAxisAndItsSign)
{
    struct Case
    {
        const char* name;
        Vector3f direction;
        uint32_t expected;
    } cases[] = {
        {"+x", Vector3f(0.9f, 0.1f, 0.0f), 0},
        {"-x", Vector3f(-1.0f, 0.5f, -0.5f), 1},
        {"+y", Vector3f(0.1f, 2.0f, -1.0f), 2},
        {"-y", Vector3f(0.0f, -3.0f, 1.0f), 3},
        {"+z", Vector3f(0.2f, -0.3f, 0.5f), 4},
        {"-z", Vector3f(0.0f, 0.0f, -1.0f), 5},
        {"x wins a tie with y", Vector3f(1.0f, -1.0f, 0.0f), 0},
        {"x wins a tie with z", Vector3f(-1.0f, 0.0f, 1.0f), 1},
        {"y wins a tie with z", Vector3f(0.0f, 1.0f, 1.0f), 2},
        {"zero vector counts as -x", Vector3f(0.0f, 0.0f, 0.0f), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CollisionPlaneCache::GetDirectionCode(c.direction), c.expected);
    }
}

TEST(CollisionPlaneCacheTest, KeyHashesTheCellAndXorsTheDirectionIntoTheLowBits)
{
    const CollisionPlaneCache::Cell cell = {3, -7, 123456};
    const int32_t coordinates[3] = {cell.x, cell.y, cell.z}; // little-endian x, y, z in memory
    // MakeKey must use this same seed and layout; a change to either in the cache has to be made
    // here too.
    const uint64_t hash = MurmurHash64A(coordinates, sizeof(coordinates), 0xDEADBEEF186726FEull);
    for (uint32_t direction = 0; direction < 6; ++direction)
    {
        SCOPED_TRACE(direction);
        EXPECT_EQ(CollisionPlaneCache::MakeKey(cell, direction), hash ^ direction);
    }
    // Each coordinate takes part, in its own place.
    EXPECT_NE(CollisionPlaneCache::MakeKey({3, -7, 123456}, 0), CollisionPlaneCache::MakeKey({-7, 3, 123456}, 0));
    EXPECT_NE(CollisionPlaneCache::MakeKey({3, -7, 123456}, 0), CollisionPlaneCache::MakeKey({3, -7, 123457}, 0));
}

TEST(CollisionPlaneCacheTest, PositionsInOneCellWithOneGeneralDirectionShareAPlane)
{
    CollisionPlaneCache cache;
    const Plane plane(0.0f, 1.0f, 0.0f, -2.5f);
    // This position falls in cell {0, 0, 0} and the direction has code 0 (+x); each miss below
    // changes just one of the two.
    cache.Insert(Vector3f(1.9f, 7.9f, 0.0f), Vector3f(0.9f, 0.1f, 0.0f), plane, 2.0f);

    struct Case
    {
        const char* name;
        Vector3f position;
        Vector3f direction;
        bool expected;
    } cases[] = {
        {"same cell, same general direction", Vector3f(0.1f, 0.1f, 1.9f), Vector3f(1.0f, 0.5f, 0.5f), true},
        {"same cell, opposite direction", Vector3f(0.1f, 0.1f, 1.9f), Vector3f(-1.0f, 0.0f, 0.0f), false},
        {"cell above", Vector3f(0.0f, 8.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), false},
        {"cell to the left", Vector3f(-0.1f, 1.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts with values unlike the stored plane, so a hit that wrote nothing would fail the
        // comparison.
        Plane found(9.0f, 9.0f, 9.0f, 9.0f);
        ASSERT_EQ(cache.Find(c.position, c.direction, found, 2.0f), c.expected);
        if (c.expected)
        {
            EXPECT_TRUE(SamePlane(found, plane));
        }
    }
}

TEST(CollisionPlaneCacheTest, InsertingUnderAKeyTwiceKeepsOneEntryWithTheSecondPlane)
{
    CollisionPlaneCache cache;
    const Plane first(1.0f, 0.0f, 0.0f, 1.0f);
    const Plane second(0.0f, 0.0f, 1.0f, -4.0f);
    cache.Insert(Vector3f(5.0f, 5.0f, 5.0f), Vector3f(0.0f, 0.0f, 1.0f), first, 1.0f);
    // Both inserts give cell {5, 1, 5}, as 5.0 / 4 and 6.0 / 4 round down to 1, and both
    // directions have code 4 (+z). Equal keys replace the plane and leave the count at 1.
    cache.Insert(Vector3f(5.5f, 6.0f, 5.9f), Vector3f(0.1f, 0.2f, 0.9f), second, 1.0f);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    Plane found;
    ASSERT_TRUE(cache.Find(Vector3f(5.0f, 5.0f, 5.0f), Vector3f(0.0f, 0.0f, 1.0f), found, 1.0f));
    EXPECT_TRUE(SamePlane(found, second));
}

TEST(CollisionPlaneCacheTest, GrowsPastHalfFullOnTheSTLLabel)
{
    CollisionPlaneCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    // Multiples of 32 share their low five bits and so collide in a table of 32 buckets. The key
    // number is also stored as the distance, so a lookup that ended on the wrong entry would show.
    for (uint64_t key = 1; key <= 16; ++key)
        cache.InsertByKey(key * 32, Plane(0.0f, 0.0f, 0.0f, float(key))); // one start bucket: all probe
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    EXPECT_EQ(cache.GetEntryCount(), 16u);

    // Re-inserting a present key does not grow.
    cache.InsertByKey(32, Plane(0.0f, 0.0f, 0.0f, 100.0f));
    // 16 entries are the limit for 32 buckets. Replacing adds none, so the table stays as it is
    // until the seventeenth key below.
    EXPECT_EQ(cache.GetBucketCount(), 32u);

    BaseAllocator* stl = GetMemoryManager().GetAllocator(kMemSTL);
    ASSERT_NE(stl, nullptr);
    const size_t before = stl->GetAllocatedMemorySize();
    cache.InsertByKey(17 * 32, Plane(0.0f, 0.0f, 0.0f, 17.0f));
    const size_t after = stl->GetAllocatedMemorySize();
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    EXPECT_EQ(cache.GetEntryCount(), 17u);
    // 64 entries of key and plane replaced 32 on the STL label.
    EXPECT_GE(after - before, 32 * (sizeof(uint64_t) + sizeof(Plane)));

    for (uint64_t key = 1; key <= 17; ++key)
    {
        SCOPED_TRACE(key);
        Plane found;
        ASSERT_TRUE(cache.FindByKey(key * 32, found));
        EXPECT_EQ(found.distance, key == 1 ? 100.0f : float(key));
    }
}

// Random keys (many sharing their low bits, so lookups probe) against std::unordered_map; the
// bucket count follows its own model: at least 32, and on an insertion of a new key that would
// fill more than half, the smallest power of two (at least 32) whose half exceeds the new count.
TEST(CollisionPlaneCacheTest, MatchesAnUnorderedMapOracle)
{
    CollisionPlaneCache cache;
    std::unordered_map<uint64_t, Plane> oracle;
    std::mt19937_64 random(12345);
    std::vector<uint64_t> keys;
    size_t modelBuckets = 32;

    for (int step = 0; step < 5000; ++step)
    {
        uint64_t key;
        // One draw in four replaces a known key, one makes a key from a small set of low bits, and
        // two take a fully random key. While keys is empty, the first kind falls through to the
        // random one.
        const uint64_t choice = random() % 4;
        if (choice == 0 && !keys.empty())
            key = keys[random() % keys.size()]; // replace
        else if (choice == 1)
            key = (random() << 32) | (random() % 8); // same low bits, different high bits
        else
            key = random();
        // The cache drops this key while the oracle would keep it, and the two would then
        // disagree.
        if (key == CollisionPlaneCache::kEmptyKey)
            continue;
        // step makes each plane different, so a replacement that kept the old plane is noticed at
        // the end.
        const Plane plane(float(step), float(key & 0xff), float(choice), float(step) * 0.5f);

        if (oracle.find(key) == oracle.end())
        {
            keys.push_back(key);
            // Runs before oracle[key] is set, so size() + 1 is the new count. For the 17th key, 17
            // > 16 starts the search at 32; 16 <= 17 doubles it to 64, where 32 <= 17 fails and
            // the search ends.
            if (oracle.size() + 1 > modelBuckets / 2)
            {
                modelBuckets = 32;
                while (modelBuckets / 2 <= oracle.size() + 1)
                    modelBuckets *= 2;
            }
        }
        oracle[key] = plane;
        cache.InsertByKey(key, plane);
        ASSERT_EQ(cache.GetEntryCount(), oracle.size()) << "step " << step;
        ASSERT_EQ(cache.GetBucketCount(), modelBuckets) << "step " << step;
    }

    for (const auto& [key, plane] : oracle)
    {
        Plane found;
        ASSERT_TRUE(cache.FindByKey(key, found)) << key;
        EXPECT_TRUE(SamePlane(found, plane)) << key;
    }
    for (int i = 0; i < 2000; ++i)
    {
        const uint64_t key = random();
        Plane found;
        EXPECT_EQ(cache.FindByKey(key, found), oracle.count(key) == 1) << key;
    }
}

// kEmptyKey marks free buckets, so a search for it must report a miss rather than take a free
// bucket for an entry. Inserting it is ignored and leaves the count at 0.
TEST(CollisionPlaneCacheTest, TheEmptyMarkerKeyIsNeverCached)
{
    CollisionPlaneCache cache;
    cache.InsertByKey(CollisionPlaneCache::kEmptyKey, Plane(1.0f, 2.0f, 3.0f, 4.0f));
    Plane found;
    EXPECT_FALSE(cache.FindByKey(CollisionPlaneCache::kEmptyKey, found));
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    // The cache still works for every other key.
    cache.InsertByKey(CollisionPlaneCache::kEmptyKey - 1, Plane(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(cache.FindByKey(CollisionPlaneCache::kEmptyKey - 1, found));
}
} // namespace
