#include "Runtime/BaseClasses/InstanceIDMap.h"

// dense_hash_map sizes itself for an expected element count: it picks the smallest power of two
// that keeps that many elements below half full. One element less than half the bucket count
// gives exactly kInitialBucketCount buckets.
InstanceIDMap::InstanceIDMap()
    : m_Map(kInitialBucketCount / 2 - 1)
{
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    // Storing a reserved key would corrupt the table (it would read as an empty or deleted slot).
    if (IsReservedKey(instanceID))
        return false;
    return m_Map.insert(Map::value_type(instanceID, object)).second;
}

void InstanceIDMap::Erase(int32_t instanceID)
{
    if (IsReservedKey(instanceID))
        return;
    if (m_Map.erase(instanceID) != 0)
        m_Erasures.fetch_add(1, std::memory_order_relaxed);
}

bool InstanceIDMap::EraseIfMapsTo(int32_t instanceID, const Object* object)
{
    if (IsReservedKey(instanceID))
        return false;
    Map::iterator found = m_Map.find(instanceID);
    if (found == m_Map.end() || found->second != object)
        return false;
    m_Map.erase(found);
    m_Erasures.fetch_add(1, std::memory_order_relaxed);
    return true;
}
