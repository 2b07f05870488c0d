#pragma once
// RadixSort: the stable ascending order of 32-bit keys, least significant byte first in four
// passes of 256 buckets. The result is a permutation (ranks) kept by the sorter; a later call
// over the same number of keys starts from it, so that sorting by keys C, then B, then A orders
// lexicographically by (A, B, C).
//
// A pass whose byte is the same for all keys is skipped, and keys that are already in order
// under the current permutation leave it unchanged. Memory comes from operator new; a failed
// allocation makes Sort answer false.
#include <cstdint>

class RadixSort
{
public:
    RadixSort() = default;
    ~RadixSort();
    RadixSort(const RadixSort&) = delete;
    RadixSort& operator=(const RadixSort&) = delete;

    // Sorts count keys; signedKeys orders them as SInt32 (negative first), else as UInt32.
    bool Sort(const uint32_t* keys, uint32_t count, bool signedKeys);
    bool Sort(const int32_t* keys, uint32_t count) { return Sort(reinterpret_cast<const uint32_t*>(keys), count, true); }

    // Indices of the keys in ascending order; count entries, valid until the next Sort.
    const uint32_t* GetRanks() const { return m_Ranks; }
    // Forgets the permutation: the next Sort starts from the identity.
    void ResetRanks() { m_RanksValid = false; }

private:
    bool Resize(uint32_t count);

    uint32_t* m_Ranks = nullptr;
    uint32_t* m_Ranks2 = nullptr;
    uint32_t m_Count = 0;
    bool m_RanksValid = false;
};
