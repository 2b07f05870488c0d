/*
 * Appends values to a byte vector and reads them back from a separate offset. Wider writes are
 * built from narrower ones, high half first, which gives big-endian order on any host. Reads that
 * combine several parts check the full size first or step back on failure.
 */
#include "Platform/RakNet/BitStream.h"

#include <cstring>

void BitStream::WriteUInt16(uint16_t value)
{
    WriteUInt8(static_cast<uint8_t>(value >> 8));
    WriteUInt8(static_cast<uint8_t>(value));
}

void BitStream::WriteUInt32(uint32_t value)
{
    WriteUInt16(static_cast<uint16_t>(value >> 16));
    WriteUInt16(static_cast<uint16_t>(value));
}

// Sends the bit pattern as a 64-bit integer: 1.0 goes out as 3F F0 and six zero bytes.
void BitStream::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteUInt32(static_cast<uint32_t>(bits >> 32));
    WriteUInt32(static_cast<uint32_t>(bits));
}

void BitStream::WriteBytes(const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Data.insert(m_Data.end(), bytes, bytes + length);
}

void BitStream::WriteString(const std::string& text)
{
    WriteUInt32(static_cast<uint32_t>(text.size()));
    WriteBytes(text.data(), text.size());
}

void BitStream::WriteAddress(const SystemAddress& address)
{
    WriteUInt32(~address.address);
    WriteUInt16(address.port);
}

bool BitStream::ReadBytes(void* out, size_t length)
{
    // Compares with the bytes left instead of adding to the offset, so a huge length cannot wrap
    // around and pass.
    if (length > GetNumberOfUnreadBytes())
        return false;
    // An empty destination may have a null pointer, which memcpy must not be given.
    if (length > 0)
        std::memcpy(out, m_Data.data() + m_ReadOffset, length);
    m_ReadOffset += length;
    return true;
}

bool BitStream::IgnoreBytes(size_t count)
{
    if (count > GetNumberOfUnreadBytes())
        return false;
    m_ReadOffset += count;
    return true;
}

bool BitStream::ReadUInt8(uint8_t& value)
{
    return ReadBytes(&value, 1);
}

bool BitStream::ReadUInt16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return true;
}

bool BitStream::ReadUInt32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
}

bool BitStream::ReadDouble(double& value)
{
    // Checked for both halves at once, so the reads below cannot fail halfway with the offset
    // moved.
    if (GetNumberOfUnreadBytes() < 8)
        return false;
    uint32_t high = 0, low = 0;
    ReadUInt32(high);
    ReadUInt32(low);
    const uint64_t bits = uint64_t(high) << 32 | low;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool BitStream::ReadString(std::string& text, size_t maxLength)
{
    const size_t start = m_ReadOffset;
    uint32_t length = 0;
    if (!ReadUInt32(length))
        return false;
    if (length > maxLength || length > GetNumberOfUnreadBytes())
    {
        // The count is already consumed; stepping back lets the caller see the stream as before.
        m_ReadOffset = start;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(m_Data.data() + m_ReadOffset), length);
    m_ReadOffset += length;
    return true;
}

bool BitStream::ReadAddress(SystemAddress& address)
{
    if (GetNumberOfUnreadBytes() < 6)
        return false;
    uint32_t complemented = 0;
    uint16_t port = 0;
    ReadUInt32(complemented);
    ReadUInt16(port);
    address.address = ~complemented;
    address.port = port;
    return true;
}
