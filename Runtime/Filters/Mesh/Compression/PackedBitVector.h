#pragma once
// PackedBitVector: a run of fixed-width items in a bit stream, in two forms.
//   float form: each item is a quantised float, value = start + q / (mask * (1 / range)) with
//               mask = 2^bitSize - 1 (PackFloats / UnpackFloats);
//   integer form: each item is an unsigned integer of bitSize bits (PackInts / UnpackInts).
// Bit stream: items one after the other, each least significant bit first, filling each byte
// from its least significant bit; an item may span bytes; (bitSize * numItems + 7) / 8 bytes,
// unused bits zero.
//
// Streams read from files are outside data: IsConsistent says whether the bit size and item
// count fit the bytes, and every unpack reads only bits that lie inside the data (a short stream
// reads as zeros, never past its end).
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PackedBitVector
{
public:
    // Packs itemCount items of `components` floats each; item i starts `stride` bytes after
    // item i - 1, its floats 4 bytes apart. With adjustBitSize the bit size grows by
    // ceil(log2(range)) of the values (no change when all values are equal). Bit sizes are
    // kept within 0..32.
    void PackFloats(const float* data, int components, int stride, int itemCount, int bitSize, bool adjustBitSize);
    // Writes `itemCount` groups (-1: as many as the items hold) of `components` floats, reading
    // from float item firstItem on (bit firstItem * bitSize), floats 4 bytes apart, groups
    // `stride` bytes apart. Never writes more groups than the items hold.
    void UnpackFloats(float* destination, int components, int stride, int firstItem = 0, int itemCount = -1) const;

    // Packs count 32-bit (16-bit) values with the fewest bits that hold the largest of them.
    void PackInts(const uint32_t* values, int count);
    void PackInts16(const uint16_t* values, int count);
    // Writes every item out, each masked to the bit size.
    void UnpackInts(uint32_t* destination) const;
    void UnpackInts16(uint16_t* destination) const;
    // The integer at item index (0 past the data).
    uint32_t GetInt(uint32_t index) const;

    uint32_t GetNumItems() const { return m_NumItems; }
    int GetBitSize() const { return m_BitSize; }
    float GetRange() const { return m_Range; }
    float GetStart() const { return m_Start; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }
    bool IsEmpty() const { return m_NumItems == 0; }

    // True when the bit size is at most 32 and the data holds numItems items of it. On false,
    // `problem` says what does not fit.
    bool IsConsistent(std::string* problem = nullptr) const;
    // Back to the empty vector (no items, no data, range and start 0).
    void Clear();

    // Direct access for the stored form and for tests that build damaged streams.
    void SetRaw(uint32_t numItems, int bitSize, std::vector<uint8_t> data, float range = 0.0f, float start = 0.0f);

    template<class TransferFunction>
    void TransferFloatForm(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferIntForm(TransferFunction& transfer);

private:
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

// "m_NumItems" UInt32, "m_Range" float, "m_Start" float, "m_Data" vector of UInt8, align,
// "m_BitSize" UInt8, align.
template<class TransferFunction>
void PackedBitVector::TransferFloatForm(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(m_NumItems, "m_NumItems", "UInt32");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

// "m_NumItems" UInt32, "m_Data" vector of UInt8, align, "m_BitSize" UInt8, align.
template<class TransferFunction>
void PackedBitVector::TransferIntForm(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(m_NumItems, "m_NumItems", "UInt32");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

// The two stored forms as record types (type name "PackedBitVector" for both).
struct PackedFloatVector : PackedBitVector
{
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferFloatForm(transfer); }
};

struct PackedIntVector : PackedBitVector
{
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferIntForm(transfer); }
};

// Bit-stream primitives shared by the packed forms: append `bitSize` bits of value at bit
// position `bitPosition` (the bytes must already be there and zero), and read them back (bits
// past `byteCount` read as zero).
void WritePackedBits(uint8_t* data, uint64_t bitPosition, uint32_t value, int bitSize);
uint32_t ReadPackedBits(const uint8_t* data, size_t byteCount, uint64_t bitPosition, int bitSize);
// (bitSize * itemCount + 7) / 8 without overflow.
uint64_t PackedByteCount(uint64_t itemCount, int bitSize);
