/*
 * Keeps a byte stream in one memory block with separate read and write ends: stores append at the
 * length, reads advance the position, and both start at 0. The typed reads and stores all pass
 * through ReadBytes and StoreBytes, so bounds and growth are handled there alone. The block is
 * either owned and released by the destructor, or borrowed until a store replaces it with an owned
 * one. A refused read or store leaves the stream as it was.
 */
#include "Runtime/Dynamics/Stream/MemoryStream.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <climits>
#include <cstring>

namespace
{
uint8_t* AllocateStreamBytes(int size)
{
    if (size <= 0)
        return nullptr;
    void* memory = MallocAlignedWithLabel(static_cast<size_t>(size), 16, kMemFile, 0, __FILE__, __LINE__);
    // Reads are bounded by the capacity, so bytes not yet written are read as zeros, never as
    // whatever the allocator left there.
    if (memory != nullptr)
        std::memset(memory, 0, static_cast<size_t>(size));
    return static_cast<uint8_t*>(memory);
}
}

MemoryStream::MemoryStream(const void* data, int size) : m_OwnsBuffer(data == nullptr)
{
    const int capacity = size > 0 ? size : 0;
    if (data != nullptr)
        m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    else
        m_Buffer = AllocateStreamBytes(capacity);
    // A failed allocation gives capacity 0, so reads of one byte or more are refused and the next
    // store allocates again.
    m_Capacity = m_Buffer != nullptr ? capacity : 0;
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        FreeWithLabel(m_Buffer, kMemFile);
}

MemoryStream::MemoryStream(MemoryStream&& other) noexcept
    : m_OwnsBuffer(other.m_OwnsBuffer), m_Position(other.m_Position), m_Length(other.m_Length), m_Capacity(other.m_Capacity), m_Buffer(other.m_Buffer)
{
    // The source must give up ownership, or both destructors would free the same block.
    other.m_OwnsBuffer = false;
    other.m_Buffer = nullptr;
    other.m_Position = other.m_Length = other.m_Capacity = 0;
}

bool MemoryStream::ReadBytes(void* out, size_t count)
{
    // Position + count within the capacity, without overflow.
    if (count > static_cast<size_t>(m_Capacity - m_Position))
        return false;
    // The buffer can be null at capacity 0, and memcpy must not get a null pointer even for zero
    // bytes.
    if (count != 0)
        std::memcpy(out, m_Buffer + m_Position, count);
    m_Position += static_cast<int>(count);
    return true;
}

MemoryStream& MemoryStream::StoreBytes(const void* data, size_t count)
{
    // Checked before the cast below, so n fits an int and m_Length + n cannot overflow.
    if (count > static_cast<size_t>(INT_MAX - m_Length))
    {
        ErrorString("MemoryStream::StoreBytes: the stream cannot hold that many bytes");
        return *this;
    }
    const int n = static_cast<int>(count);
    // A write that would fill the buffer exactly grows it too. Borrowed bytes are the caller's
    // (cooked data being loaded) and read-only: a write first moves to an owned buffer.
    if (m_Length + n >= m_Capacity || !m_OwnsBuffer)
    {
        // On an empty stream without a buffer, 10 bytes give a capacity of 4096 and 5000 bytes
        // give 10000; the INT_MAX case keeps 2 * n from overflowing.
        const int growth = n <= 4096 ? 4096 : (n > INT_MAX / 2 ? INT_MAX : 2 * n);
        if (growth > INT_MAX - m_Capacity)
        {
            ErrorString("MemoryStream::StoreBytes: the stream cannot grow that far");
            return *this;
        }
        // Allocated before the old block is touched, so running out of memory loses nothing
        // already stored.
        uint8_t* grown = AllocateStreamBytes(m_Capacity + growth);
        if (grown == nullptr)
        {
            ErrorString("MemoryStream::StoreBytes: out of memory");
            return *this;
        }
        if (m_Length != 0)
            std::memcpy(grown, m_Buffer, static_cast<size_t>(m_Length));
        if (m_OwnsBuffer && m_Buffer != nullptr)
            FreeWithLabel(m_Buffer, kMemFile);
        m_Buffer = grown;
        m_OwnsBuffer = true;
        m_Capacity += growth;
    }
    if (n != 0)
        std::memcpy(m_Buffer + m_Length, data, count);
    m_Length += n;
    return *this;
}

template<class T>
T MemoryStream::ReadValue()
{
    // Starts at zero because a read that does not fit writes nothing: ReadDword with 3 bytes left
    // returns 0 and the position stays.
    T value {};
    ReadBytes(&value, sizeof(value));
    return value;
}

template<class T>
MemoryStream& MemoryStream::StoreValue(T value)
{
    return StoreBytes(&value, sizeof(value));
}

uint8_t MemoryStream::ReadByte() { return ReadValue<uint8_t>(); }
uint16_t MemoryStream::ReadWord() { return ReadValue<uint16_t>(); }
uint32_t MemoryStream::ReadDword() { return ReadValue<uint32_t>(); }
float MemoryStream::ReadFloat() { return ReadValue<float>(); }
double MemoryStream::ReadDouble() { return ReadValue<double>(); }
MemoryStream& MemoryStream::StoreByte(uint8_t value) { return StoreValue(value); }
MemoryStream& MemoryStream::StoreWord(uint16_t value) { return StoreValue(value); }
MemoryStream& MemoryStream::StoreDword(uint32_t value) { return StoreValue(value); }
MemoryStream& MemoryStream::StoreFloat(float value) { return StoreValue(value); }
MemoryStream& MemoryStream::StoreDouble(double value) { return StoreValue(value); }

PhysicsStream* ConstructMemoryStream()
{
    return new MemoryStream();
}

PhysicsSDK* GetPhysicsSDK()
{
    static PhysicsSDK* sdk = new PhysicsSDK();
    return sdk;
}
