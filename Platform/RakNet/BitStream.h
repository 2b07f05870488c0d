#pragma once
// The kit's bit stream: a byte buffer written and read in order. Integers are big-endian;
// an address is its 32-bit address complemented, then its 16-bit port; a string is a 32-bit
// byte count, then the bytes. Every read checks what is left first and answers false, leaving
// the value and the read position unchanged, when the stream is too short.
#include "Platform/RakNet/RakNetTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class BitStream
{
public:
    BitStream() = default;
    // Reads data (copied).
    BitStream(const uint8_t* data, size_t length) : m_Data(data, data + length) {}

    void WriteUInt8(uint8_t value) { m_Data.push_back(value); }
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteDouble(double value);
    void WriteBytes(const void* data, size_t length);
    void WriteString(const std::string& text);
    void WriteAddress(const SystemAddress& address);

    bool ReadUInt8(uint8_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadDouble(double& value);
    bool ReadBytes(void* out, size_t length);
    // At most maxLength bytes; a longer count fails.
    bool ReadString(std::string& text, size_t maxLength);
    bool ReadAddress(SystemAddress& address);
    // Skips bytes (false when fewer are left).
    bool IgnoreBytes(size_t count);

    size_t GetNumberOfUnreadBytes() const { return m_Data.size() - m_ReadOffset; }
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetNumberOfBytesUsed() const { return m_Data.size(); }

private:
    std::vector<uint8_t> m_Data;
    size_t m_ReadOffset = 0;
};
