/*
 * Sorts indices and leaves the keys in place: one array holds the current order, a distributing
 * pass writes the next order into a second, and the two then swap roles. Sort sizes the arrays,
 * fills in the identity when no earlier order applies, returns early on ordered input, and
 * otherwise counts all four bytes in one scan before distributing.
 */
#include "Runtime/Geometry/RadixSort.h"

#include <cstring>
#include <new>
#include <utility>

RadixSort::~RadixSort()
{
    delete[] m_Ranks;
    delete[] m_Ranks2;
}

bool RadixSort::Resize(uint32_t count)
{
    // Ranks survive only while the count is unchanged, since an order of another length would miss
    // keys or index past them.
    if (count == m_Count && m_Ranks != nullptr)
        return true;
    delete[] m_Ranks;
    delete[] m_Ranks2;
    m_Ranks = new (std::nothrow) uint32_t[count == 0 ? 1 : count];
    m_Ranks2 = new (std::nothrow) uint32_t[count == 0 ? 1 : count];
    m_Count = count;
    m_RanksValid = false;
    if (m_Ranks == nullptr || m_Ranks2 == nullptr)
    {
        delete[] m_Ranks;
        delete[] m_Ranks2;
        m_Ranks = m_Ranks2 = nullptr;
        m_Count = 0;
        return false;
    }
    return true;
}

bool RadixSort::Sort(const uint32_t* keys, uint32_t count, bool signedKeys)
{
    if (!Resize(count))
        return false;
    if (!m_RanksValid)
    {
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
        m_RanksValid = true;
    }
    if (count < 2)
        return true;

    // Already in order under the current permutation: nothing to do.
    bool sorted = true;
    for (uint32_t i = 1; i < count && sorted; ++i)
    {
        const uint32_t previous = keys[m_Ranks[i - 1]];
        const uint32_t current = keys[m_Ranks[i]];
        sorted = signedKeys ? static_cast<int32_t>(previous) <= static_cast<int32_t>(current) : previous <= current;
    }
    if (sorted)
        return true;

    uint32_t histogram[4][256];
    std::memset(histogram, 0, sizeof(histogram));
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[i];
        ++histogram[0][key & 0xFF];
        ++histogram[1][(key >> 8) & 0xFF];
        ++histogram[2][(key >> 16) & 0xFF];
        ++histogram[3][key >> 24];
    }

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* counts = histogram[pass];
        const uint32_t firstByte = (keys[0] >> (pass * 8)) & 0xFF;
        if (counts[firstByte] == count)
            continue;   // every key has the same byte here

        uint32_t offsets[256];
        if (pass == 3 && signedKeys)
        {
            // The top byte carries the sign: 0x80..0xFF (negative) come before 0x00..0x7F.
            uint32_t running = 0;
            for (int b = 128; b < 256; ++b)
            {
                offsets[b] = running;
                running += counts[b];
            }
            for (int b = 0; b < 128; ++b)
            {
                offsets[b] = running;
                running += counts[b];
            }
        }
        else
        {
            uint32_t running = 0;
            for (int b = 0; b < 256; ++b)
            {
                offsets[b] = running;
                running += counts[b];
            }
        }

        for (uint32_t i = 0; i < count; ++i)
        {
            // Reading the ranks in order and advancing the slot after each write keeps equal bytes
            // in their previous order, on which later passes depend. Keys 5, 3, 5 from the
            // identity get offset 0 for 3 and 1 for 5, giving ranks 1, 0, 2.
            const uint32_t index = m_Ranks[i];
            m_Ranks2[offsets[(keys[index] >> (pass * 8)) & 0xFF]++] = index;
        }
        // Skipped passes make the number of swaps vary, so the pointers are exchanged each time to
        // keep the newest order in m_Ranks.
        std::swap(m_Ranks, m_Ranks2);
    }
    return true;
}
