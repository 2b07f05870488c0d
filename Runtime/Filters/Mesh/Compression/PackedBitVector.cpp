/*
 * Packs floats and unsigned integers into a byte stream at a fixed bit width and reads them back.
 * PackFloats and the two PackInts methods choose a width, size the bytes with PackedByteCount,
 * zero them and place the items through WritePackedBits; the unpack methods go through
 * ReadPackedBits with the stored width. The zeroing matters because writing only ORs bits in.
 * Reads stop at the end of the bytes, so a stream that IsConsistent rejects unpacks with zero bits
 * instead of reading past the data.
 */
#include "Runtime/Filters/Mesh/Compression/PackedBitVector.h"

#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

uint64_t PackedByteCount(uint64_t itemCount, int bitSize)
{
    // itemCount < 2^32 and bitSize <= 255: the product stays far below 2^64.
    return (itemCount * static_cast<uint64_t>(bitSize) + 7) / 8;
}

// Works from the low end of the value, one byte at a time. Five bits of 22 (binary 10110) at
// position 6 put the low two, 10, at the top of byte 0 as 0x80 and the other three, 101, into byte
// 1 as 0x05.
void WritePackedBits(uint8_t* data, uint64_t bitPosition, uint32_t value, int bitSize)
{
    int written = 0;
    while (written < bitSize)
    {
        const uint64_t byteIndex = bitPosition >> 3;
        const int bitInByte = static_cast<int>(bitPosition & 7);
        const int take = std::min(8 - bitInByte, bitSize - written);
        const uint32_t bits = (value >> written) & ((1u << take) - 1u);
        data[byteIndex] = static_cast<uint8_t>(data[byteIndex] | (bits << bitInByte));
        written += take;
        bitPosition += static_cast<uint64_t>(take);
    }
}

uint32_t ReadPackedBits(const uint8_t* data, size_t byteCount, uint64_t bitPosition, int bitSize)
{
    uint32_t value = 0;
    int read = 0;
    while (read < bitSize)
    {
        const uint64_t byteIndex = bitPosition >> 3;
        // Missing bits stay zero in the result while those already read keep their low places.
        // With a byteCount of 0 the data pointer is never touched.
        if (byteIndex >= byteCount)
            break;
        const int bitInByte = static_cast<int>(bitPosition & 7);
        const int take = std::min(8 - bitInByte, bitSize - read);
        const uint32_t bits = (static_cast<uint32_t>(data[byteIndex]) >> bitInByte) & ((1u << take) - 1u);
        value |= bits << read;
        read += take;
        bitPosition += static_cast<uint64_t>(take);
    }
    return value;
}

namespace
{
    // 2^bitSize - 1 for bitSize 0..32.
    uint32_t BitMask(int bitSize)
    {
        // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own.
        return bitSize >= 32 ? 0xffffffffu : (1u << bitSize) - 1u;
    }

    // The bits of the largest value: ceil(log2(max + 1)), computed exactly (a single-precision
    // log2 gives one bit too few for powers of two from 2^24 on).
    int IntBitSize(uint32_t largest)
    {
        // 255 gives 8 and 256 gives 9; 0 gives 0, so a list of zeros takes no data bytes at all.
        return static_cast<int>(std::bit_width(largest));
    }

    // The values 3, 5, 1 have 5 as the largest, so each takes 3 bits: 9 bits in 2 bytes, holding
    // 0x6b and 0x00.
    template<class Int>
    void PackIntValues(std::vector<uint8_t>& data, uint32_t& numItems, uint8_t& bitSize, const Int* values, int count)
    {
        const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0u;
        uint32_t largest = 0;
        for (uint32_t i = 0; i < n; ++i)
            largest = std::max<uint32_t>(largest, values[i]);
        const int bits = IntBitSize(largest);
        data.assign(static_cast<size_t>(PackedByteCount(n, bits)), 0);
        numItems = n;
        bitSize = static_cast<uint8_t>(bits);
        for (uint32_t i = 0; i < n; ++i)
            WritePackedBits(data.data(), static_cast<uint64_t>(i) * bits, values[i], bits);
    }
}

void PackedBitVector::Clear()
{
    m_NumItems = 0;
    m_Range = 0.0f;
    m_Start = 0.0f;
    m_Data.clear();
    m_BitSize = 0;
}

void PackedBitVector::SetRaw(uint32_t numItems, int bitSize, std::vector<uint8_t> data, float range, float start)
{
    m_NumItems = numItems;
    // Clamped before the cast: 256 would otherwise wrap to 0 and pass IsConsistent.
    m_BitSize = static_cast<uint8_t>(std::clamp(bitSize, 0, 255));
    m_Data = std::move(data);
    m_Range = range;
    m_Start = start;
}

bool PackedBitVector::IsConsistent(std::string* problem) const
{
    if (m_BitSize > 32)
    {
        if (problem != nullptr)
            *problem = FormatString("bit size %d is above 32", static_cast<int>(m_BitSize));
        return false;
    }
    // Three items of 11 bits make 33 bits and need 5 bytes. Spare bytes after them are accepted.
    const uint64_t needed = PackedByteCount(m_NumItems, m_BitSize);
    if (needed > m_Data.size())
    {
        if (problem != nullptr)
            *problem = FormatString("%u items of %d bits need %llu bytes but the data holds %zu", m_NumItems, static_cast<int>(m_BitSize),
                                    static_cast<unsigned long long>(needed), m_Data.size());
        return false;
    }
    return true;
}

void PackedBitVector::PackFloats(const float* data, int components, int stride, int itemCount, int bitSize, bool adjustBitSize)
{
    Clear();
    if (components <= 0 || itemCount <= 0)
    {
        m_BitSize = static_cast<uint8_t>(std::clamp(bitSize, 0, 32));
        return;
    }

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    auto component = [&](int item, int c)
    {
        float value;
        // The stride counts bytes and may leave the floats unaligned, so each is copied out rather
        // than read through a float pointer.
        std::memcpy(&value, bytes + static_cast<size_t>(item) * stride + static_cast<size_t>(c) * sizeof(float), sizeof(float));
        return value;
    };

    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < itemCount; ++i)
        for (int c = 0; c < components; ++c)
        {
            const float value = component(i, c);
            // std::min and std::max keep their first argument when a comparison with NaN fails, so
            // NaN values leave the range alone.
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
        }
    if (minimum > maximum)
    {
        // Every value was NaN: nothing to measure a range on.
        minimum = 0.0f;
        maximum = 0.0f;
    }
    const float range = maximum - minimum;
    m_Range = range;
    m_Start = minimum;

    // All values equal (range 0): log2 is not defined and no adjustment is made.
    if (adjustBitSize && range > 0.0f && std::isfinite(range))
        bitSize += static_cast<int>(std::ceil(std::log2(range)));
    // The adjustment can go either way: a range of 10 adds 4 bits, a range of 0.25 takes 2 away,
    // so the sum may fall outside 0..32.
    bitSize = std::clamp(bitSize, 0, 32);
    m_BitSize = static_cast<uint8_t>(bitSize);

    m_NumItems = static_cast<uint32_t>(itemCount) * static_cast<uint32_t>(components);
    m_Data.assign(static_cast<size_t>(PackedByteCount(m_NumItems, bitSize)), 0);

    // Held in double because a float cannot represent 2^32 - 1: it would round up to 2^32, and the
    // largest item would no longer fit the cast to uint32_t.
    const double mask = static_cast<double>(BitMask(bitSize));
    const float scale = range > 0.0f ? 1.0f / range : 0.0f;
    uint64_t bitPosition = 0;
    for (int i = 0; i < itemCount; ++i)
        for (int c = 0; c < components; ++c)
        {
            float t = (component(i, c) - minimum) * scale;
            // NaN values (and infinities against an infinite range) quantise to the start.
            if (!(t >= 0.0f))
                t = 0.0f;
            t = std::min(t, 1.0f);
            // Truncates rather than rounds. With 8 bits and values from 0 to 10, a 5 becomes
            // 127.5, is stored as 127, and UnpackFloats returns about 4.98.
            const uint32_t q = static_cast<uint32_t>(static_cast<double>(t) * mask);
            WritePackedBits(m_Data.data(), bitPosition, q, bitSize);
            bitPosition += static_cast<uint64_t>(bitSize);
        }
}

void PackedBitVector::UnpackFloats(float* destination, int components, int stride, int firstItem, int itemCount) const
{
    if (components <= 0 || firstItem < 0 || static_cast<uint32_t>(firstItem) >= m_NumItems)
        return;
    // firstItem counts single floats, and an incomplete last group is dropped: 10 items read in
    // threes from item 4 give 2 groups.
    const uint32_t available = (m_NumItems - static_cast<uint32_t>(firstItem)) / static_cast<uint32_t>(components);
    uint32_t count = itemCount < 0 ? available : std::min(static_cast<uint32_t>(itemCount), available);

    // A stored width above 32 is capped so that the mask and the shifts stay defined.
    const int bitSize = std::min<int>(m_BitSize, 32);
    const uint32_t mask = BitMask(bitSize);
    // With no bits (or no range) every item is the start value.
    const double perStep = mask != 0 ? static_cast<double>(m_Range) / static_cast<double>(mask) : 0.0;
    uint64_t bitPosition = static_cast<uint64_t>(firstItem) * static_cast<uint64_t>(bitSize);
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count; ++i)
    {
        for (int c = 0; c < components; ++c)
        {
            const uint32_t q = ReadPackedBits(m_Data.data(), m_Data.size(), bitPosition, bitSize);
            bitPosition += static_cast<uint64_t>(bitSize);
            const float value = perStep != 0.0 ? static_cast<float>(m_Start + static_cast<double>(q) * perStep) : m_Start;
            std::memcpy(out + static_cast<size_t>(c) * sizeof(float), &value, sizeof(float));
        }
        out += stride;
    }
}

void PackedBitVector::PackInts(const uint32_t* values, int count)
{
    Clear();
    PackIntValues(m_Data, m_NumItems, m_BitSize, values, count);
}

void PackedBitVector::PackInts16(const uint16_t* values, int count)
{
    Clear();
    PackIntValues(m_Data, m_NumItems, m_BitSize, values, count);
}

uint32_t PackedBitVector::GetInt(uint32_t index) const
{
    const int bitSize = std::min<int>(m_BitSize, 32);
    return ReadPackedBits(m_Data.data(), m_Data.size(), static_cast<uint64_t>(index) * bitSize, bitSize);
}

// The destination needs room for GetNumItems values.
void PackedBitVector::UnpackInts(uint32_t* destination) const
{
    const int bitSize = std::min<int>(m_BitSize, 32);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = ReadPackedBits(m_Data.data(), m_Data.size(), static_cast<uint64_t>(i) * bitSize, bitSize);
}

void PackedBitVector::UnpackInts16(uint16_t* destination) const
{
    const int bitSize = std::min<int>(m_BitSize, 32);
    // Items wider than 16 bits keep only their low 16.
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = static_cast<uint16_t>(ReadPackedBits(m_Data.data(), m_Data.size(), static_cast<uint64_t>(i) * bitSize, bitSize));
}
