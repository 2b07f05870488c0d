/*
 * Runs the transfer routines of live objects for copying, comparing and collecting. A copy writes
 * the source to a temporary byte array and reads that into the destination, with the same flags on
 * both sides so that the layouts agree; script components have their type trees compared first.
 * Collection uses a functor that hands itself to a remap transfer and is called back for each
 * reference, with a set of known IDs and a pending list carrying the state between calls.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstring>

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t flags)
{
    data.clear_dealloc();
    MemoryCacheWriter cacher(data);
    BinaryWriteTransfer transfer(flags);
    CacheWrapWriter& writer = transfer.GetCachedWriter();
    writer.InitWrite(cacher);
    object.TransferWrite(transfer);
    const size_t position = writer.GetPosition();
    // The left side runs first, so data.size() is read after the writer has completed.
    if (!writer.CompleteWriting() || position != data.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags)
{
    MemoryCacheReader cacher(data);
    BinaryReadTransfer transfer(flags);
    CacheWrapReader& reader = transfer.GetCachedReader();
    reader.InitRead(cacher, 0, data.size());
    object.TransferRead(transfer);
    if (reader.EndRead() > data.size())
        ErrorString("Error while reading serialized data.");
}

bool CopySerializedData(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return false;
    }

    // Script components of one class may still hold different scripts.
    if (source.IsScriptComponent())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTree(source, sourceTree, kTransferCopySerializedData);
        GenerateTypeTree(destination, destinationTree, kTransferCopySerializedData);
        if (!TypeTreesMatch(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return false;
        }
    }

    dynamic_array<uint8_t> data(kMemSerializationTemp);
    WriteObjectToVector(source, data, kTransferCopySerializedData);
    ReadObjectFromVector(destination, data, kTransferCopySerializedData);
    destination.AfterLoad(kAfterLoadCopySerializedData);
    return true;
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    // The transfer appends children to the root without clearing it, so nodes of an earlier build
    // would otherwise remain.
    tree.Reset();
    const ClassInfo* info = Object::GetClassInfo(object.GetClassID());
    // Without class info the size is 0, and each byte offset stays -1.
    TypeTreeTransfer transfer(tree, flags, &object, info != nullptr ? info->size : 0);
    object.TransferTypeTree(transfer);
}

bool TypeTreesMatch(const TypeTree& first, const TypeTree& second)
{
    if (first.m_ByteSize != second.m_ByteSize || first.m_Version != second.m_Version ||
        first.m_Name != second.m_Name || first.m_Type != second.m_Type)
        return false;
    if ((first.m_MetaFlag & kTransferMetaAlignBytes) != (second.m_MetaFlag & kTransferMetaAlignBytes))
        return false;
    // Equal counts let the second iterator advance in step below without an end check of its own.
    if (first.m_Children.size() != second.m_Children.size())
        return false;
    auto other = second.m_Children.begin();
    for (const TypeTree& child : first.m_Children)
    {
        if (!TypeTreesMatch(child, *other))
            return false;
        ++other;
    }
    return true;
}

const TypeTree* FindTypeTreeNodeByPath(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    const char* segment = path;
    for (;;)
    {
        const char* dot = std::strchr(segment, '.');
        // For "m_LocalPosition.x" the lengths are 15 and then 1; the last segment runs to the
        // terminator.
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - segment) : std::strlen(segment);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            // Comparing lengths first rejects mere prefixes and keeps memcmp within the name.
            // Among children of the same name the first one wins.
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), segment, length) == 0)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        node = found;
        // After a trailing dot the next segment is empty and matches only a child with an empty
        // name.
        if (dot == nullptr)
            return node;
        segment = dot + 1;
    }
}

void CollectReferencedInstanceIDs(Object& object, InstanceIDSet& set)
{
    IDCollectorFunctor collector(&set);
    // Treats the start object as the target of a followed reference, so it enters the set as well.
    // If its ID is already there, nothing is visited.
    collector.GenerateInstanceID(object.GetInstanceID(), kTransferMetaFollowReference);
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kTransferMetaFollowReference) == 0 || instanceID == 0)
        return instanceID;
    Object* object = Object::FindByInstanceID(instanceID);
    if (object == nullptr)
        object = LoadObjectForInstanceID(instanceID);
    if (object == nullptr)
        return instanceID;
    // Inserting before the visit ends cycles: if A refers to B and B back to A, the second A is
    // not inserted and goes no further. IDs in the set before the collection are not followed
    // either.
    if (!m_Set->insert(instanceID).second)
        return instanceID;

    m_Pending.push_back(instanceID);
    if (m_Visiting)
        return instanceID;      // the outermost call visits it

    // Objects are held by instance ID across visits and looked up again.
    m_Visiting = true;
    // If A refers to B and then C, visiting A only pushes both; C is visited next, then B, without
    // nesting one visit in another.
    while (!m_Pending.empty())
    {
        const int32_t next = m_Pending.back();
        // Removed before the visit, because the visit pushes onto the same list.
        m_Pending.pop_back();
        Object* found = Object::FindByInstanceID(next);
        if (found == nullptr)
            found = LoadObjectForInstanceID(next);
        if (found == nullptr)
            continue;
        // A new transfer per object starts with meta flags 0, so flags of the reference that led
        // here do not carry over. Write-back is off, which leaves the visited references
        // unchanged.
        RemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        found->TransferRemapPPtr(transfer);
    }
    m_Visiting = false;
    return instanceID;
}
