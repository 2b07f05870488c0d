/*
 * Turns the nested begin and end calls of a transfer routine into a tree of nodes. The active node
 * is the cursor: opening a node appends a child below it, and closing one adds the child's size to
 * its father and moves back up. Leaves set their own size between the two calls, while arrays are
 * set to -1, which spreads to each ancestor as it closes. The calls must therefore pair up
 * exactly.
 */
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

#include <cassert>

TypeTreeTransfer::TypeTreeTransfer(TypeTree& root, uint32_t flags, const void* objectBase, size_t instanceSize)
    : TransferBase(flags)
    , m_Root(root)
    , m_ObjectBase(static_cast<const char*>(objectBase))
    , m_InstanceSize(instanceSize)
{
}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, const void* data, uint32_t metaFlags)
{
    TypeTree* node;
    if (m_Active == nullptr)
    {
        // With no father, closing the root leaves no active node.
        node = &m_Root;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        node = &m_Active->m_Children.emplace_back();
        node->m_Father = m_Active;
        // Children inherit their father's flags, except the mark that one of his children aligns.
        node->m_MetaFlag = metaFlags | (m_Active->m_MetaFlag & ~uint32_t(kTransferMetaAnyChildAligns));
    }
    node->m_Type = typeName;
    node->m_Name = name;
    // Starts at 0 so that closing children can add to it; the -1 of a fresh node would count as
    // variable-sized.
    node->m_ByteSize = 0;

    // A skipped node uses up no number, so the numbered ones stay consecutive in opening order.
    if ((node->m_MetaFlag & kTransferMetaUnnumbered) != 0 && (m_Flags & kTransferSkipUnnumbered) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_NextIndex++;

    if (m_ObjectBase != nullptr && data != nullptr)
    {
        const char* field = static_cast<const char*>(data);
        // Addresses outside the instance, such as those of locals, keep the offset -1. The order
        // test comes first so that the cast never sees a negative difference.
        if (field >= m_ObjectBase && static_cast<size_t>(field - m_ObjectBase) < m_InstanceSize)
            node->m_ByteOffset = static_cast<int32_t>(field - m_ObjectBase);
    }
    node->m_DirectPointer = const_cast<void*>(data);
    m_Active = node;
}

void TypeTreeTransfer::EndTransfer()
{
    assert(m_Active != nullptr && "EndTransfer without a matching BeginTransfer");
    TypeTree* child = m_Active;
    TypeTree* father = child->m_Father;
    m_Active = father;
    if (father == nullptr)
        return;
    // Two 4-byte children make 8; a variable-sized third makes the father -1, and later children
    // cannot undo that.
    if (child->m_ByteSize == -1 || father->m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += child->m_ByteSize;
    if ((child->m_MetaFlag & kTransferMetaAnyChildAligns) != 0)
        father->m_MetaFlag |= kTransferMetaAnyChildAligns;
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Active->m_IsArray = 1;
    // The count is no field of the object: the node gets no address.
    TransferSInt32Leaf("size");
}

void TypeTreeTransfer::TransferSInt32Leaf(const char* name, uint32_t metaFlags)
{
    BeginTransfer(name, "SInt32", nullptr, metaFlags);
    m_Active->m_ByteSize = 4;
    EndTransfer();
}

void TypeTreeTransfer::EndArrayTransfer()
{
    // Replaces the sum, which for a count and one UInt8 element would be 5 whatever the real
    // element count.
    m_Active->m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeTransfer::Align()
{
    if (m_Active == nullptr || m_Active->m_Children.empty())
        return;
    // The mark goes to the child closed last, so call this after that child's EndTransfer.
    m_Active->m_Children.back().m_MetaFlag |= kTransferMetaAlignBytes;
    m_Active->m_MetaFlag |= kTransferMetaAnyChildAligns;
}

void TypeTreeTransfer::TransferTypelessData(const char* name, int32_t& size, uint32_t metaFlags)
{
    int32_t count = 0;
    BeginArrayTransfer(name, "TypelessData", count, metaFlags);
    uint8_t byte = 0;
    Transfer(byte, "data");
    // Must run before the array closes, while m_Active is still its node.
    ForgetElementAddresses(m_Active->m_Children.back());
    m_RawBytesPending = true;
    EndArrayTransfer();
    // The array is closed by now, so it gets the mark, not its "data" child.
    Align();
}

void TypeTreeTransfer::ForgetElementAddresses(TypeTree& node)
{
    node.m_DirectPointer = nullptr;
    node.m_ByteOffset = -1;
    for (TypeTree& child : node.m_Children)
        ForgetElementAddresses(child);
}

void TypeTreeTransfer::TransferHiddenPPtr(const char* name, const char* typeName, uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    TransferSInt32Leaf("m_FileID", kTransferMetaHidden);
    TransferSInt32Leaf("m_PathID", kTransferMetaHidden);
    EndTransfer();
}

void TypeTreeTransfer::TransferHiddenString(const char* name, uint32_t metaFlags)
{
    BeginTransfer(name, "string", nullptr, metaFlags);
    int32_t size = 0;
    // The "size" and "data" nodes inherit the hidden flag from the array, so the element itself
    // passes 0.
    BeginArrayTransfer("Array", "Array", size, kTransferMetaHidden);
    BeginTransfer("data", "char", nullptr, 0);
    m_Active->m_ByteSize = 1;
    EndTransfer();
    EndArrayTransfer();
    Align();
    EndTransfer();
}
