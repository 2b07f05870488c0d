/*
 * Tests a streaming CRC-32 against fixed values, a slow bitwise reference and zlib. The state
 * travels raw between calls: CrcInit starts it, CrcUpdate may run over the data in pieces of
 * different lengths, and CrcFinish inverts it at the end. FilesCrc, which the payload helpers
 * declare, is built on zlib and not on the functions tested here, so its value is an independent
 * one.
 */
#include "PlatformDependent/CommonWebPlugin/Crc32.h"

#include "tests/PlatformDependent/CommonWebPlugin/ContainerPayload.h"

#include <zlib.h>

#include <cstring>

uint32_t FilesCrc(const std::vector<PayloadFile>& files)
{
    uLong crc = crc32(0, nullptr, 0);
    // One checksum runs on across the files without a restart, so their order matters and the
    // directory bytes are not part of it.
    for (const PayloadFile& file : files)
        crc = crc32(crc, file.data.data(), uInt(file.data.size()));
    return uint32_t(crc);
}

namespace
{
    // Bit-at-a-time reference of the reflected CRC-32.
    uint32_t ReferenceCrc(const uint8_t* bytes, size_t length)
    {
        uint32_t state = 0xFFFFFFFFu;
        for (size_t i = 0; i < length; ++i)
        {
            state ^= bytes[i];
            // The mask is all ones when the low bit is set and zero otherwise, so the polynomial
            // is applied without a branch.
            for (int bit = 0; bit < 8; ++bit)
                state = (state >> 1) ^ (0xEDB88320u & (0u - (state & 1u)));
        }
        return ~state;
    }

    uint32_t Crc(const void* bytes, size_t length) { return CrcFinish(CrcUpdate(CrcInit(), bytes, length)); }
}

TEST(Crc32, PublishedCheckValues)
{
    struct Case { const char* name; const char* input; uint32_t expected; };
    const Case cases[] = {
        { "empty", "", 0x00000000u },
        { "digits", "123456789", 0xCBF43926u },
        { "abc", "abc", 0x352441C2u },
        { "single a", "a", 0xE8B7BE43u },
        { "fox", "The quick brown fox jumps over the lazy dog", 0x414FA339u },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Crc(c.input, std::strlen(c.input)), c.expected);
    }
}

TEST(Crc32, InitAndFinishAreTheRawState)
{
    EXPECT_EQ(CrcInit(), 0xFFFFFFFFu);
    EXPECT_EQ(CrcFinish(0x12345678u), 0xEDCBA987u);
    EXPECT_EQ(CrcUpdate(0x89ABCDEFu, "", 0), 0x89ABCDEFu);
}

TEST(Crc32, PiecewiseUpdatesMatchReferenceAndZlib)
{
    const Bytes data = MakeData(5000, 42);
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round)
    {
        const size_t length = random() % data.size();
        uint32_t state = CrcInit();
        size_t position = 0;
        while (position < length)
        {
            // Pieces are 0 to 96 bytes long, so empty updates are mixed in, and the cap ends the
            // last piece exactly at length.
            const size_t piece = std::min<size_t>(random() % 97, length - position);
            state = CrcUpdate(state, data.data() + position, piece);
            position += piece;
        }
        SCOPED_TRACE(length);
        const uint32_t expected = ReferenceCrc(data.data(), length);
        ASSERT_EQ(CrcFinish(state), expected);
        ASSERT_EQ(uint32_t(crc32(0, data.data(), uInt(length))), expected);
    }
}
