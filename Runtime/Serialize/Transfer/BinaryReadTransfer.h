#pragma once
// BinaryReadTransfer: fills an object's fields from a binary stream through its CacheWrapReader.
// The stream form is little-endian and has no padding of its own; class routines request
// alignment to 4 after the fields that need it (strings align themselves).
//
// Streams may come from downloaded files, so every count read from the data is checked against
// the bytes left in the reader's window before anything is allocated, and every resource-image
// (count, offset) pair against the image. A refused count logs the reader's "corrupted" message
// and stops the read: the container stays empty and every later field reads zeros.
//
// Use: construct, InitRead the reader, run the object's TransferRead, EndRead the reader.
#include "Runtime/Serialize/Transfer/CacheWrap.h"
#include "Runtime/Serialize/Transfer/LocalIdentifierConverter.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace torvane
{
namespace memory
{
    class Allocator;
}
}

static_assert(std::endian::native == std::endian::little, "object streams are little-endian and never swapped");

// The fewest stream bytes a T takes: known for primitives and containers; for records worked
// out once from their type tree. Never 0, so that a count of elements is always bounded by the
// bytes it claims.
template<class T>
size_t MinimumStreamSize()
{
    if constexpr (SerializeTraits<T>::kMinimumStreamSize != 0)
    {
        return SerializeTraits<T>::kMinimumStreamSize;
    }
    else
    {
        static const size_t size = []
        {
            TypeTree tree;
            T value = T();
            TypeTreeTransfer transfer(tree, 0, nullptr, 0);
            transfer.Transfer(value, "data");
            const size_t minimum = GetMinimumStreamSize(tree);
            return minimum != 0 ? minimum : size_t(1);
        }();
        return size;
    }
}

class BinaryReadTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapPPtrTransfer = false;
    static constexpr bool kIsTypeTreeTransfer = false;

    explicit BinaryReadTransfer(uint32_t flags = 0) : TransferBase(flags) {}

    CacheWrapReader& GetCachedReader() { return m_Reader; }

    // The animation library's allocator that the clip constant's arrays are read into (the clip
    // sets it before it reads its constant); null when none is set.
    void SetTorvaneAllocator(torvane::memory::Allocator* allocator) { m_TorvaneAllocator = allocator; }
    torvane::memory::Allocator* GetTorvaneAllocator() const { return m_TorvaneAllocator; }

    // Values whose stream form is their memory form (primitives, math values) move in one piece.
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kIsPlainData)
            m_Reader.Read(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T& data) { m_Reader.Read(data); }
    void TransferBasicData(bool& data)
    {
        uint8_t byte;
        m_Reader.Read(byte);
        data = byte != 0;
    }

    // Two SInt32: (file ID, path ID) converted to an instance ID when the stream belongs to a
    // file, else (instance ID, ignored). Reference is anything with SetInstanceID.
    template<class Reference>
    void TransferPPtr(Reference& reference) { reference.SetInstanceID(ReadPPtrInstanceID()); }
    void TransferPPtr(int32_t& instanceID) { instanceID = ReadPPtrInstanceID(); }

    // SInt32 count, then the elements; the container is resized to the count first.
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = 0);
    // SInt32 count, then (first, second) pairs.
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = 0);

    void ReadDirect(void* buffer, size_t size) { m_Reader.Read(buffer, size); }
    // Forward to the next multiple of 4.
    void Align() { m_Reader.Align(); }

    // Raw bytes: the SInt32 byte count (0 when it claims more than the window holds)...
    void TransferTypelessData(const char* name, int32_t& size, uint32_t metaFlags = 0);
    // ...then the bytes into buffer (skipped when buffer is null) and alignment; size 0 does
    // nothing. With an active resource image the bytes come from the image instead.
    void TransferTypelessDataBody(int32_t size, void* buffer);

    // For data streamed later from the active (streamed) resource image: reads the (count,
    // offset) pair, records it with the image's path and clears the active image. False, and
    // nothing read, without an active image.
    bool TransferStreamedResourceInfo(StreamingInfo& info);

    // Reads an element count and checks it against the bytes left for elements of at least
    // minimumElementSize bytes. On failure logs, stops the read and sets count to 0.
    bool ReadElementCount(int32_t& count, size_t minimumElementSize)
    {
        size_t leftInBlock;
        const int32_t read = m_Reader.ReadCount(leftInBlock);
        // Common case: the elements fit in what is left of the locked block, which lies inside
        // the window. read < 2^31 and the size < 2^32, so the product cannot overflow 64 bits.
        if (read >= 0 && minimumElementSize <= 0xffffffffu &&
            static_cast<uint64_t>(read) * minimumElementSize <= leftInBlock)
        {
            count = read;
            return true;
        }
        // Elements that run on past the block (or a bad count): the full check against the
        // window. By value: the count stays in a register on the common path.
        count = CheckElementCount(read, minimumElementSize);
        return count >= 0 ? true : (count = 0, false);
    }

private:
    // The full check against the window, and the report: the count, or -1 when refused.
    int32_t CheckElementCount(int32_t count, size_t minimumElementSize);
    int32_t ReadPPtrInstanceID()
    {
        int32_t pair[2];
        m_Reader.Read(pair, sizeof(pair));
        return ConvertsFileLocalReferences() ? LocalIdentifierToInstanceID(pair[0], pair[1]) : pair[0];
    }
    // With an active resource image an array is (count, offset) into the image: checks the
    // range, clears the active image and returns the bytes (null when refused).
    const uint8_t* ReadResourceImageRange(size_t elementSize, size_t& byteCount);
    template<class Container>
    void ReadArrayFromResourceImage(Container& data);

    CacheWrapReader m_Reader;
    torvane::memory::Allocator* m_TorvaneAllocator = nullptr;   // borrowed
    // Set between the two halves of raw bytes that live in a resource image.
    const uint8_t* m_TypelessImageData = nullptr;
    size_t m_TypelessImageSize = 0;
};

template<class Container>
void BinaryReadTransfer::ReadArrayFromResourceImage(Container& data)
{
    typedef typename Container::value_type Element;
    size_t byteCount = 0;
    const uint8_t* bytes = ReadResourceImageRange(SerializeTraits<Element>::kIsPlainData ? sizeof(Element) : MinimumStreamSize<Element>(), byteCount);
    if constexpr (SerializeDetail::IsExternalArray<Container>::value)
    {
        // The array refers to the image's elements; the image outlives the objects read from it.
        // Elements that do not lie at their alignment in the image are copied instead.
        Element* elements = reinterpret_cast<Element*>(const_cast<uint8_t*>(bytes));
        const size_t count = byteCount / sizeof(Element);
        if (bytes == nullptr)
            data.clear();
        else if (reinterpret_cast<uintptr_t>(bytes) % alignof(Element) == 0)
            data.assign_external(elements, elements + count);
        else
        {
            data.resize(count);
            if (count != 0)
                std::memcpy(static_cast<void*>(data.data()), bytes, count * sizeof(Element));
        }
    }
    else
    {
        // No container but the byte array keeps image data.
        data.clear();
    }
}

template<class Container>
void BinaryReadTransfer::TransferSTLStyleArray(Container& data, uint32_t metaFlags)
{
    typedef typename Container::value_type Element;
    typedef SerializeTraits<Element> ElementTraits;

    if (m_Reader.GetActiveResourceImage() != nullptr)
    {
        ReadArrayFromResourceImage(data);
        return;
    }

    int32_t count;
    if (!ReadElementCount(count, MinimumStreamSize<Element>()))
    {
        data.clear();
        return;
    }

    if constexpr (SerializeDetail::IsSetContainer<Container>::value)
    {
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element = Element();
            ElementTraits::Transfer(element, *this);
            data.insert(data.end(), std::move(element));
        }
    }
    else
    {
        if constexpr (std::is_same_v<Container, dynamic_array<Element>> && std::is_trivially_default_constructible_v<Element>)
            data.resize_uninitialized(static_cast<size_t>(count));
        else if constexpr (std::is_same_v<Container, dynamic_array<Element>> && ElementTraits::kIsPlainData &&
                           std::is_trivially_copyable_v<Element>)
            data.resize_for_overwrite(static_cast<size_t>(count));   // the block read below writes every element
        else
            data.resize(static_cast<size_t>(count));
        if constexpr (ElementTraits::kIsPlainData)
        {
            if (count != 0)
                ReadDirect(&*data.begin(), static_cast<size_t>(count) * sizeof(Element));
        }
        else
        {
            for (Element& element : data)
                ElementTraits::Transfer(element, *this);
        }
    }
}

template<class Map>
void BinaryReadTransfer::TransferSTLStyleMap(Map& data, uint32_t metaFlags)
{
    typedef std::pair<typename Map::key_type, typename Map::mapped_type> Element;

    if (m_Reader.GetActiveResourceImage() != nullptr)
    {
        size_t byteCount = 0;
        ReadResourceImageRange(MinimumStreamSize<Element>(), byteCount);
        data.clear();
        return;
    }

    int32_t count;
    data.clear();
    if (!ReadElementCount(count, MinimumStreamSize<Element>()))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        Element element = Element();
        SerializeTraits<Element>::Transfer(element, *this);
        // Stored maps are sorted: the hint makes each insert constant time.
        data.emplace_hint(data.end(), std::move(element.first), std::move(element.second));
    }
}
