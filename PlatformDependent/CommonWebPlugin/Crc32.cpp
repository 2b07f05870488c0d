#include "PlatformDependent/CommonWebPlugin/Crc32.h"

#include <zlib.h>

// zlib computes the same CRC-32; its crc32_z takes and returns the finished value, so the running
// state goes in and comes out complemented. zlib's table is built before use, without a race.
uint32_t CrcUpdate(uint32_t state, const void* bytes, size_t length)
{
    if (length == 0)
        return state;
    return ~static_cast<uint32_t>(crc32_z(~state & 0xFFFFFFFFu, static_cast<const Bytef*>(bytes), length));
}
