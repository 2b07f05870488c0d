/*
 * Computes CRC-32 name hashes from a table built at run time, and finds names by identifier.
 * ComputeNameHash gets the table through GetNameHashTable, which runs the fill under a call-once
 * flag, so concurrent first callers wait until the table is complete.
 */
#include "Runtime/Animation/Clips/TorvaneSupport.h"


#include <mutex>

namespace
{
uint32_t s_NameHashTable[256];
std::once_flag s_NameHashTableOnce;
bool s_NameHashTableReady = false;

uint32_t ReverseBits(uint32_t value, int bits)
{
    uint32_t result = 0;
    for (int i = 0; i < bits; ++i)
        if (value & (1u << i))
            result |= 1u << (bits - 1 - i);
    return result;
}

// Each entry computed most significant bit first with 0x04C11DB7, then bit-reversed and stored
// at the bit-reversed index: the table of the reflected polynomial 0xEDB88320.
void FillNameHashTable()
{
    for (uint32_t index = 0; index < 256; ++index)
    {
        // For index 1 the bit reaches the top after seven shifts and the eighth gives 0x04C11DB7;
        // reversed, that is 0xEDB88320, stored at entry 128.
        uint32_t crc = index << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        s_NameHashTable[ReverseBits(index, 8)] = ReverseBits(crc, 32);
    }
    s_NameHashTableReady = true;
}
}

void BuildNameHashTable()
{
    std::call_once(s_NameHashTableOnce, FillNameHashTable);
}

bool IsNameHashTableReady()
{
    return s_NameHashTableReady;
}

const uint32_t* GetNameHashTable()
{
    BuildNameHashTable();
    return s_NameHashTable;
}

uint32_t ComputeNameHash(const char* bytes, size_t length)
{
    const uint32_t* table = GetNameHashTable();
    // Starting from all ones makes leading zero bytes change the hash; a start of 0 would ignore
    // them.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::string LookupPelmorName(const PelmorNameTable& table, uint32_t identifier)
{
    const auto found = table.find(identifier);
    return found != table.end() ? found->second : std::string();
}
