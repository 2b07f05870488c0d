#pragma once
// InstanceIDMap: the engine-wide map from instance ID to live object.
//
// A sparsehash dense_hash_map (open addressing, one array of (ID, pointer) pairs, grows at half
// full) on the STL memory label, hashed with Robert Jenkins' 32-bit integer hash. Instance IDs
// are even, so -1 and -2 are free to serve as the empty and deleted keys; they can never be
// stored. Guarded by the object-creation lock except on the main thread (see Object.h).
// Object.h includes it: Object::FindByInstanceID, the first step of every reference
// dereference, is inline.
#include "Runtime/Allocator/STLAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include <sparsehash/dense_hash_map>

class Object;

struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const
    {
        uint32_t a = static_cast<uint32_t>(instanceID);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

class InstanceIDMap
{
public:
    typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                   STLAllocator<std::pair<const int32_t, Object*>>> Map;
    typedef Map::const_iterator const_iterator;

    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    // The map starts with this many buckets.
    static constexpr size_t kInitialBucketCount = 0x20000;

    InstanceIDMap();

    static bool IsReservedKey(int32_t instanceID) { return instanceID == kEmptyKey || instanceID == kDeletedKey; }

    // The object of instanceID, or null.
    Object* Find(int32_t instanceID) const
    {
        const_iterator found = m_Map.find(instanceID);
        return found != m_Map.end() ? found->second : nullptr;
    }
    bool Contains(int32_t instanceID) const { return m_Map.find(instanceID) != m_Map.end(); }

    // Inserts (instanceID, object) unless the key is present; an existing entry is not replaced.
    // The reserved keys are refused. True when inserted.
    bool Insert(int32_t instanceID, Object* object);
    // Removes the key; a missing key is harmless.
    void Erase(int32_t instanceID);
    // Removes the key only while it maps to object. True when removed.
    bool EraseIfMapsTo(int32_t instanceID, const Object* object);

    // How many entries were removed so far: while it stays the same, every ID found earlier
    // still maps to the object it did (an entry is never replaced).
    uint64_t GetErasureCount() const { return m_Erasures.load(std::memory_order_relaxed); }
    size_t size() const { return m_Map.size(); }
    size_t bucket_count() const { return m_Map.bucket_count(); }
    const_iterator begin() const { return m_Map.begin(); }
    const_iterator end() const { return m_Map.end(); }

private:
    Map m_Map;
    std::atomic<uint64_t> m_Erasures {0};
};
