#pragma once
// CollisionPlaneCache: planes that particle collision found earlier, by cell of a coarse 3-D grid
// and one of six axis directions, so that particles moving through the same region in the same
// general direction reuse a plane instead of casting a new physics ray.
//
// The key of a (cell, direction) pair is 64-bit: MurmurHash64A of the cell's three signed 32-bit
// coordinates (x, y, z, 12 bytes) with seed 0xDEADBEEF186726FE, the direction code XORed into
// the low 32 bits. Cells are cellSize wide and deep and four times as tall. The entries live in
// an open-addressing hash map (sparsehash dense_hash_map, quadratic probing, grows past half
// full, at least 32 buckets) on the STL memory label. Not thread-safe: one owner.
#include "Runtime/Math/Plane.h"

#include <cstddef>
#include <cstdint>

class CollisionPlaneCache
{
public:
    // Marks empty buckets; never stored (see InsertByKey).
    static constexpr uint64_t kEmptyKey = ~0ull;

    CollisionPlaneCache();
    ~CollisionPlaneCache();
    CollisionPlaneCache(const CollisionPlaneCache&) = delete;
    CollisionPlaneCache& operator=(const CollisionPlaneCache&) = delete;

    // True and the cached plane of the cell of position and the direction code of direction.
    bool Find(const Vector3f& position, const Vector3f& direction, Plane& planeOut, float cellSize) const;
    // Stores plane under the key of (position, direction), replacing the plane already there.
    void Insert(const Vector3f& position, const Vector3f& direction, const Plane& plane, float cellSize);

    // The same on a key made by MakeKey. The one key that cannot be stored (kEmptyKey) is never
    // cached: InsertByKey ignores it and FindByKey answers false.
    bool FindByKey(uint64_t key, Plane& planeOut) const;
    void InsertByKey(uint64_t key, const Plane& plane);

    // Every entry dropped; the table restarts at 32 buckets (grows past 16 entries, shrinks
    // below 6), as a new cache.
    void Reset();

    size_t GetEntryCount() const;
    size_t GetBucketCount() const;

    struct Cell
    {
        int32_t x, y, z;
    };
    // The cell of position: (floor(x / s), floor(y / 4s), floor(z / s)). Values outside the
    // 32-bit range saturate and NaN gives 0, as the device's float-to-int conversion does.
    static Cell GetCell(const Vector3f& position, float cellSize);
    // 0/1 for +x/-x, 2/3 for +y/-y, 4/5 for +z/-z: the axis of direction's largest component
    // (x before y before z on ties) and its sign.
    static uint32_t GetDirectionCode(const Vector3f& direction);
    static uint64_t MakeKey(const Cell& cell, uint32_t directionCode);

private:
    struct Map;
    Map* m_Map; // on the STL label
};

// MurmurHash64A, the 64-bit variant of MurmurHash2 for 64-bit platforms: the 8-byte blocks are
// read little-endian, the tail bytes folded in as the reference does.
uint64_t MurmurHash64A(const void* key, size_t length, uint64_t seed);
