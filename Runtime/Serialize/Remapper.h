#pragma once
// Remapper: hands out the instance IDs of objects stored in serialized files and translates
// between an instance ID and its serialized identifier (file index, path ID), where the file
// index is the persistent manager's global number of the file.
//
// IDs handed out are positive and even, counting up from the highest so far in steps of 2. A
// reserved range numbers a whole file arithmetically (start + 2 * path ID) without map entries.
//
// Thread: no lock of its own; used only under the persistent manager's main mutex.
#include "Runtime/Serialize/PoolAllocator.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstdint>
#include <map>
#include <utility>

struct SerializedObjectIdentifier
{
    int32_t fileIndex = -1;
    int32_t pathID = 0;

    bool operator<(const SerializedObjectIdentifier& other) const
    {
        return fileIndex != other.fileIndex ? fileIndex < other.fileIndex : pathID < other.pathID;
    }
    bool operator==(const SerializedObjectIdentifier& other) const = default;
};

class Remapper
{
public:
    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // 0 for file index -1; the range ID in the reserved file; else the known or a new ID.
    int32_t GetOrCreateInstanceID(int32_t fileIndex, int32_t pathID);
    // False (file index -1, path ID 0) for an ID the remapper does not know.
    bool InstanceIDToIdentifier(int32_t instanceID, int32_t& fileIndex, int32_t& pathID) const;
    // Forgets the ID and its identifier; nothing for an unknown ID.
    void Remove(int32_t instanceID);

    // Numbers file fileIndex from a fresh range [start, start + 2 * highestPathID]. The caller
    // checks that the range fits below INT32_MAX (CanReserveRange).
    bool CanReserveRange(int32_t highestPathID) const
    {
        return highestPathID >= 0 && int64_t(m_HighestInstanceID) + 2 + 2 * int64_t(highestPathID) <= INT32_MAX;
    }
    void ReserveRange(int32_t fileIndex, int32_t highestPathID);
    // After the release, IDs of the range are no longer translated.
    void ReleaseRange();
    bool IsInReservedRange(int32_t instanceID) const
    {
        return m_ReservedFileIndex != -1 && instanceID >= m_RangeStart && instanceID <= m_RangeEnd;
    }
    int32_t GetReservedRangeStart() const { return m_RangeStart; }
    int32_t GetReservedRangeEnd() const { return m_RangeEnd; }

    // Raises the highest handed-out ID to 10000 when it is lower.
    void EnsureMinimumInstanceID();
    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }

    // Forgets every ID and releases the pool's memory.
    void Clear();

    size_t GetCount() const { return m_IDToIdentifier.size(); }

private:
    typedef std::map<SerializedObjectIdentifier, int32_t, std::less<SerializedObjectIdentifier>,
                     PoolAllocator<std::pair<const SerializedObjectIdentifier, int32_t>>> IdentifierToID;
    typedef std::map<int32_t, SerializedObjectIdentifier, std::less<int32_t>,
                     PoolAllocator<std::pair<const int32_t, SerializedObjectIdentifier>>> IDToIdentifier;

    MemoryPool m_Pool;   // "Remapper pool": the nodes of both maps
    IdentifierToID m_IdentifierToID;
    IDToIdentifier m_IDToIdentifier;
    int32_t m_HighestInstanceID = 0;
    int32_t m_RangeStart = 0;
    int32_t m_RangeEnd = 0;
    int32_t m_ReservedFileIndex = -1;
};
