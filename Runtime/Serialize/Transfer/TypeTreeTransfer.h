#pragma once
// TypeTreeTransfer: runs a transfer routine to build the TypeTree of its fields. Each field
// becomes a node (name, type name, meta flags) whose byte size is the sum of its children's, or
// -1 when any of them is variable-sized (strings, containers); alignment requests mark the node
// they follow with kTransferMetaAlignBytes and its ancestors with kTransferMetaAnyChildAligns.
//
// Lives on the caller's stack for one tree.
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

class TypeTreeTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapPPtrTransfer = false;
    static constexpr bool kIsTypeTreeTransfer = true;

    // Fills root; objectBase and instanceSize (both may be 0) give the nodes their byte offsets.
    TypeTreeTransfer(TypeTree& root, uint32_t flags, const void* objectBase, size_t instanceSize);

    // Opens a node and makes it active. Without an active node the root itself is filled.
    void BeginTransfer(const char* name, const char* typeName, const void* data, uint32_t metaFlags);
    // Closes the active node; its father becomes active and takes over its size and align mark.
    void EndTransfer();
    // Opens an array node (isArray 1) with its "size" child ("SInt32", 4 bytes).
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags);
    // Closes the array node as variable-sized.
    void EndArrayTransfer();
    void SetVersion(int version)
    {
        assert(m_Active != nullptr && "SetVersion outside a node");
        if (m_Active != nullptr)
            m_Active->m_Version = version;
    }
    // Marks the last child of the active node as followed by alignment.
    void Align();

    // A field: a node (name, the type's type name) with the type's fields as children.
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        m_Active->m_MetaFlag |= SerializeTraits<T>::kNodeMetaFlags;
        EndTransfer();
    }

    // The leaf of a primitive: its width.
    template<class T>
    void TransferBasicData(T& data) { m_Active->m_ByteSize = static_cast<int32_t>(sizeof(T)); }

    // An object reference: "m_FileID" and "m_PathID", "SInt32" each.
    template<class Reference>
    void TransferPPtr(Reference& reference);

    // Nodes whose inner parts are marked kTransferMetaHidden (the form script fields and GUI
    // styles describe): a reference node (name, typeName) with "m_FileID" and "m_PathID", and a
    // "string" node whose "Array" of "char" is followed by alignment.
    void TransferHiddenPPtr(const char* name, const char* typeName, uint32_t metaFlags);
    void TransferHiddenString(const char* name, uint32_t metaFlags);

    // A container: "Array" node with "size" and one "data" child describing the element type.
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = 0);
    // A map: as a container whose "data" element is a "pair" of "first" and "second".
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = 0);

    // Raw bytes: a "TypelessData" array node with "size" and "data" ("UInt8"), then alignment.
    void TransferTypelessData(const char* name, int32_t& size, uint32_t metaFlags = 0);
    void TransferTypelessDataBody(int32_t size, void* data) { m_RawBytesPending = false; }

    bool IsRawBytesPending() const { return m_RawBytesPending; }

private:
    void TransferSInt32Leaf(const char* name, uint32_t metaFlags = 0);
    // Array elements are described by a value of the transfer's own: its address is no field.
    void ForgetElementAddresses(TypeTree& node);

    TypeTree& m_Root;
    TypeTree* m_Active = nullptr;     // the active node; null before the root is opened
    const char* m_ObjectBase;
    size_t m_InstanceSize;
    int32_t m_NextIndex = 0;
    bool m_RawBytesPending = false;
};

template<class Reference>
void TypeTreeTransfer::TransferPPtr(Reference& reference)
{
    // The pair exists only in the stream: its nodes get no address.
    TransferSInt32Leaf("m_FileID");
    TransferSInt32Leaf("m_PathID");
}

template<class Container>
void TypeTreeTransfer::TransferSTLStyleArray(Container& data, uint32_t metaFlags)
{
    typedef typename Container::value_type Element;
    int32_t size = 0;
    BeginArrayTransfer("Array", "Array", size, metaFlags);
    Element element = Element();
    Transfer(element, "data");
    ForgetElementAddresses(m_Active->m_Children.back());
    EndArrayTransfer();
}

template<class Map>
void TypeTreeTransfer::TransferSTLStyleMap(Map& data, uint32_t metaFlags)
{
    std::pair<typename Map::key_type, typename Map::mapped_type> element = {};
    int32_t size = 0;
    BeginArrayTransfer("Array", "Array", size, metaFlags);
    Transfer(element, "data");
    ForgetElementAddresses(m_Active->m_Children.back());
    EndArrayTransfer();
}
