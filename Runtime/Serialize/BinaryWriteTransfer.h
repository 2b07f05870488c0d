#pragma once
// BinaryWriteTransfer: appends an object's fields to a binary stream through its
// CacheWrapWriter; the exact mirror of BinaryReadTransfer. Every test asset and every copy of an
// object through memory is written here.
//
// Use: construct, InitWrite the writer, run the object's TransferWrite, CompleteWriting.
#include "Runtime/Serialize/Transfer/CacheWrap.h"
#include "Runtime/Serialize/Transfer/LocalIdentifierConverter.h"
#include "Runtime/Serialize/TransferBase.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

class BinaryWriteTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsRemapPPtrTransfer = false;
    static constexpr bool kIsTypeTreeTransfer = false;

    explicit BinaryWriteTransfer(uint32_t flags = 0) : TransferBase(flags) {}

    CacheWrapWriter& GetCachedWriter() { return m_Writer; }

    // Values whose stream form is their memory form (primitives, math values) move in one piece.
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kIsPlainData)
            m_Writer.Write(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(const T& data) { m_Writer.Write(&data, sizeof(T)); }
    void TransferBasicData(const bool& data)
    {
        const uint8_t byte = data ? 1 : 0;
        m_Writer.Write(&byte, 1);
    }

    // Two SInt32: (file ID, path ID) when the stream belongs to a file, else (instance ID, 0).
    // Reference is anything with GetInstanceID.
    template<class Reference>
    void TransferPPtr(Reference& reference) { WritePPtrInstanceID(reference.GetInstanceID()); }
    void TransferPPtr(int32_t& instanceID) { WritePPtrInstanceID(instanceID); }

    // SInt32 count, then the elements in the container's order.
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = 0);
    // SInt32 count, then (first, second) pairs in the map's order.
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = 0);

    void WriteDirect(const void* bytes, size_t size) { m_Writer.Write(bytes, size); }
    // Zero bytes up to the next multiple of 4.
    void Align() { m_Writer.Align4(); }

    // Raw bytes: the SInt32 byte count...
    void TransferTypelessData(const char* name, int32_t& size, uint32_t metaFlags = 0) { m_Writer.Write(size); }
    // ...then the bytes and alignment; size 0 writes nothing (as the reader reads nothing).
    void TransferTypelessDataBody(int32_t size, const void* bytes)
    {
        if (size <= 0)
            return;
        m_Writer.Write(bytes, static_cast<size_t>(size));
        m_Writer.Align4();
    }

private:
    void WritePPtrInstanceID(int32_t instanceID)
    {
        int32_t pair[2] = {instanceID, 0};
        if (ConvertsFileLocalReferences())
        {
            const LocalIdentifier local = InstanceIDToLocalIdentifier(instanceID);
            pair[0] = local.fileID;
            pair[1] = local.pathID;
        }
        m_Writer.Write(pair, sizeof(pair));
    }
    void WriteCount(size_t count)
    {
        assert(count <= 0x7fffffff && "a container too large for the stream's SInt32 count");
        const int32_t stored = static_cast<int32_t>(count);
        m_Writer.Write(stored);
    }

    CacheWrapWriter m_Writer;
};

template<class Container>
void BinaryWriteTransfer::TransferSTLStyleArray(Container& data, uint32_t metaFlags)
{
    typedef typename Container::value_type Element;
    typedef SerializeTraits<Element> ElementTraits;
    WriteCount(data.size());
    if constexpr (ElementTraits::kIsPlainData && !SerializeDetail::IsSetContainer<Container>::value)
    {
        if (!data.empty())
            m_Writer.Write(&*data.begin(), data.size() * sizeof(Element));
    }
    else
    {
        for (auto& element : data)
            ElementTraits::Transfer(const_cast<Element&>(element), *this);   // set elements are const
    }
}

template<class Map>
void BinaryWriteTransfer::TransferSTLStyleMap(Map& data, uint32_t metaFlags)
{
    typedef typename Map::key_type Key;
    typedef typename Map::mapped_type Value;
    WriteCount(data.size());
    for (auto& element : data)
    {
        // Keys are const in a map; writing does not change them.
        SerializeTraits<Key>::Transfer(const_cast<Key&>(element.first), *this);
        SerializeTraits<Value>::Transfer(element.second, *this);
    }
}
