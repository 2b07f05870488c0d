/*
 * Turns a position and a direction into one 64-bit key and keeps one plane under each key in a
 * hash table. Find and Insert derive the key the same way, GetCell and GetDirectionCode feeding
 * MakeKey, and then hand it to FindByKey and InsertByKey. The cell size is not remembered, so a
 * lookup meets an earlier insert only when both pass the same value. A table needs its empty key
 * set before its first use, which the constructor and Reset both do.
 */
#include "Runtime/Geometry/CollisionPlaneCache.h"

#include "Runtime/Allocator/STLAllocator.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

#include <sparsehash/dense_hash_map>

namespace
{
constexpr uint64_t kKeySeed = 0xDEADBEEF186726FEull;

// Lookups start at the key's low 32 bits masked by the bucket count: the keys are hashes already.
struct LowBitsHash
{
    size_t operator()(uint64_t key) const { return static_cast<uint32_t>(key); }
};

// Rounds toward minus infinity, so -0.5 lands in cell -1; a plain cast would give 0 and merge the
// cells on both sides of the origin. The range is checked before the cast because converting an
// out-of-range float is undefined.
int32_t FloorToCell(float value)
{
    const float floored = std::floor(value);
    // Only NaN differs from itself. It would fail both range comparisons below and reach the cast.
    if (!(floored == floored))
        return 0;
    if (floored <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    if (floored >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(floored);
}
} // namespace

struct CollisionPlaneCache::Map
{
    google::dense_hash_map<uint64_t, Plane, LowBitsHash, std::equal_to<uint64_t>,
                           STLAllocator<std::pair<const uint64_t, Plane>>> entries;
};

uint64_t MurmurHash64A(const void* key, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const unsigned char* data = static_cast<const unsigned char*>(key);
    uint64_t h = seed ^ (length * m);

    const size_t blocks = length / 8;
    for (size_t i = 0; i < blocks; ++i)
    {
        uint64_t k = 0;
        // Assembled from the highest byte down, so the block's value does not depend on the
        // machine's byte order or on the alignment of key.
        for (int b = 7; b >= 0; --b)
            k = (k << 8) | data[i * 8 + b];
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    const unsigned char* tail = data + blocks * 8;
    // The cases fall through on purpose. A 12-byte cell key has one full block (x and y) and
    // enters at case 4, folding in the four bytes of z.
    switch (length & 7)
    {
        case 7: h ^= uint64_t(tail[6]) << 48; [[fallthrough]];
        case 6: h ^= uint64_t(tail[5]) << 40; [[fallthrough]];
        case 5: h ^= uint64_t(tail[4]) << 32; [[fallthrough]];
        case 4: h ^= uint64_t(tail[3]) << 24; [[fallthrough]];
        case 3: h ^= uint64_t(tail[2]) << 16; [[fallthrough]];
        case 2: h ^= uint64_t(tail[1]) << 8; [[fallthrough]];
        case 1:
            h ^= uint64_t(tail[0]);
            h *= m;
            break;
        default: break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

CollisionPlaneCache::CollisionPlaneCache()
{
    void* memory = MIREL_MALLOC_ALIGNED(kMemSTL, sizeof(Map), alignof(Map) > 16 ? alignof(Map) : 16);
    // Built in raw memory, so the destructor must call ~Map itself before freeing the block.
    m_Map = new (memory) Map();
    m_Map->entries.set_empty_key(kEmptyKey);
}

CollisionPlaneCache::~CollisionPlaneCache()
{
    m_Map->~Map();
    MIREL_FREE(kMemSTL, m_Map);
}

CollisionPlaneCache::Cell CollisionPlaneCache::GetCell(const Vector3f& position, float cellSize)
{
    // With cellSize 2, position (3, 9, -1) gives cell (1, 1, -1): 3 / 2, 9 / 8 and -1 / 2, each
    // floored.
    return Cell{FloorToCell(position.x / cellSize), FloorToCell(position.y / (4.0f * cellSize)), FloorToCell(position.z / cellSize)};
}

uint32_t CollisionPlaneCache::GetDirectionCode(const Vector3f& direction)
{
    const float ax = std::fabs(direction.x), ay = std::fabs(direction.y), az = std::fabs(direction.z);
    // A zero vector passes this test as a tie and gets code 1, since its x is not above 0.
    if (ax >= ay && ax >= az)
        return direction.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return direction.y > 0.0f ? 2 : 3;
    return direction.z > 0.0f ? 4 : 5;
}

uint64_t CollisionPlaneCache::MakeKey(const Cell& cell, uint32_t directionCode)
{
    // Little-endian bytes of x, y, z, as the device lays the three ints out in memory.
    unsigned char bytes[12];
    const int32_t coordinates[3] = {cell.x, cell.y, cell.z};
    for (int c = 0; c < 3; ++c)
    {
        const uint32_t value = static_cast<uint32_t>(coordinates[c]);
        for (int b = 0; b < 4; ++b)
            bytes[c * 4 + b] = static_cast<unsigned char>(value >> (8 * b));
    }
    // The code changes only the lowest three bits, so the six directions of one cell have distinct
    // keys that start probing at different buckets.
    return MurmurHash64A(bytes, sizeof(bytes), kKeySeed) ^ directionCode;
}

bool CollisionPlaneCache::FindByKey(uint64_t key, Plane& planeOut) const
{
    // dense_hash_map must not be asked for its own empty key.
    if (key == kEmptyKey)
        return false;
    auto found = m_Map->entries.find(key);
    if (found == m_Map->entries.end())
        return false;
    planeOut = found->second;
    return true;
}

void CollisionPlaneCache::InsertByKey(uint64_t key, const Plane& plane)
{
    // The empty marker cannot be stored (the map would read the bucket as empty); a cache may
    // simply not remember that one key.
    if (key == kEmptyKey)
        return;
    m_Map->entries[key] = plane;
}

bool CollisionPlaneCache::Find(const Vector3f& position, const Vector3f& direction, Plane& planeOut, float cellSize) const
{
    return FindByKey(MakeKey(GetCell(position, cellSize), GetDirectionCode(direction)), planeOut);
}

void CollisionPlaneCache::Insert(const Vector3f& position, const Vector3f& direction, const Plane& plane, float cellSize)
{
    InsertByKey(MakeKey(GetCell(position, cellSize), GetDirectionCode(direction)), plane);
}

void CollisionPlaneCache::Reset()
{
    // A new table in the same memory, sized as the constructor's.
    m_Map->~Map();
    new (m_Map) Map();
    // The rebuilt table has lost its empty key, which must be set again before the next find or
    // insert.
    m_Map->entries.set_empty_key(kEmptyKey);
}

size_t CollisionPlaneCache::GetEntryCount() const
{
    return m_Map->entries.size();
}

size_t CollisionPlaneCache::GetBucketCount() const
{
    return m_Map->entries.bucket_count();
}
