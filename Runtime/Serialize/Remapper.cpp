/*
 * Keeps two maps that are inverses of each other, with the nodes of both in one pool. Translation
 * in either direction tries the reserved range by arithmetic first and falls back to the maps.
 * Single IDs and ranges both advance m_HighestInstanceID, so a new range starts above every ID
 * handed out before it.
 */
#include "Runtime/Serialize/Remapper.h"

namespace
{
    // Map nodes on 64-bit hold three links, a colour word and the value: 48 bytes.
    constexpr int kRemapperNodeSize = 48;
    constexpr int kRemapperBubbleSize = 16384;
}

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", kRemapperNodeSize, kRemapperBubbleSize, kMemPoolAlloc)
    , m_IdentifierToID(std::less<SerializedObjectIdentifier>(), IdentifierToID::allocator_type(&m_Pool, kMemPoolAlloc))
    , m_IDToIdentifier(std::less<int32_t>(), IDToIdentifier::allocator_type(&m_Pool, kMemPoolAlloc))
{
}

Remapper::~Remapper()
{
    Clear();
}

int32_t Remapper::GetOrCreateInstanceID(int32_t fileIndex, int32_t pathID)
{
    if (fileIndex == -1)
        return 0;
    // With a range start of 102, path ID 3 becomes 108, and InstanceIDToIdentifier gets back (108
    // - 102) / 2 = 3.
    if (fileIndex == m_ReservedFileIndex)
        return static_cast<int32_t>(static_cast<uint32_t>(m_RangeStart) + 2u * static_cast<uint32_t>(pathID));

    const SerializedObjectIdentifier identifier { fileIndex, pathID };
    // On a miss, lower_bound is also the insertion hint, which saves a second search.
    IdentifierToID::iterator found = m_IdentifierToID.lower_bound(identifier);
    if (found != m_IdentifierToID.end() && found->first == identifier)
        return found->second;

    const int32_t instanceID = m_HighestInstanceID + 2;
    m_HighestInstanceID = instanceID;
    m_IdentifierToID.emplace_hint(found, identifier, instanceID);
    m_IDToIdentifier.emplace_hint(m_IDToIdentifier.end(), instanceID, identifier);   // always the largest
    return instanceID;
}

bool Remapper::InstanceIDToIdentifier(int32_t instanceID, int32_t& fileIndex, int32_t& pathID) const
{
    if (IsInReservedRange(instanceID))
    {
        fileIndex = m_ReservedFileIndex;
        pathID = static_cast<int32_t>((static_cast<uint32_t>(instanceID) - static_cast<uint32_t>(m_RangeStart)) / 2u);
        return true;
    }
    IDToIdentifier::const_iterator found = m_IDToIdentifier.find(instanceID);
    if (found == m_IDToIdentifier.end())
    {
        fileIndex = -1;
        pathID = 0;
        return false;
    }
    fileIndex = found->second.fileIndex;
    pathID = found->second.pathID;
    return true;
}

void Remapper::Remove(int32_t instanceID)
{
    IDToIdentifier::iterator found = m_IDToIdentifier.find(instanceID);
    if (found == m_IDToIdentifier.end())
        return;
    // This erase comes first because its key lives in the node that the next line frees.
    m_IdentifierToID.erase(found->second);
    m_IDToIdentifier.erase(found);
}

// With a highest ID of 100 and highestPathID 5, the range is 102 to 112 and the next single ID is
// 114.
void Remapper::ReserveRange(int32_t fileIndex, int32_t highestPathID)
{
    m_RangeStart = m_HighestInstanceID + 2;
    m_RangeEnd = static_cast<int32_t>(static_cast<uint32_t>(m_RangeStart) + 2u * static_cast<uint32_t>(highestPathID));
    m_HighestInstanceID = m_RangeEnd;
    m_ReservedFileIndex = fileIndex;
}

void Remapper::ReleaseRange()
{
    // m_HighestInstanceID stays at the range's end, so released IDs are not handed out again.
    m_RangeStart = 0;
    m_RangeEnd = 0;
    m_ReservedFileIndex = -1;
}

void Remapper::EnsureMinimumInstanceID()
{
    if (m_HighestInstanceID < 10000)
        m_HighestInstanceID = 10000;
}

void Remapper::Clear()
{
    // The maps go before the pool, since clearing them walks nodes stored there.
    m_IdentifierToID.clear();
    m_IDToIdentifier.clear();
    m_Pool.DeallocateAll();
}
