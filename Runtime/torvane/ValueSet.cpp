/*
 * Looks up, copies and blends the values of ValueSets, whose four typed arrays are described by
 * layout entries giving an identifier, a type and a slot index. Work between two layouts goes
 * through FindValueIndex; the matched entry's index then picks the slot, bounds-checked by SlotOf
 * or FloatSlot. CopyValueSet ignores layouts and goes by position. LerpFloatValues and
 * AddFloatValues share MixFloatValues, which reads one layout for both sets, so source and
 * destination must be arranged alike. The caller supplies marks and weightSums, one float per
 * layout entry.
 */
#include "Runtime/torvane/ValueSet.h"

#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>

namespace torvane
{
namespace
{
    // The bytes of the slot of an entry of this type, or null for a type without storage or a
    // slot outside the set's array.
    template<class Set>
    auto SlotOf(Set& set, uint32_t type, uint32_t index, size_t& size)
    {
        using Byte = std::conditional_t<std::is_const_v<Set>, const uint8_t, uint8_t>;
        Byte* slot = nullptr;
        // The size follows from the type alone, whatever the bounds check says. A caller can thus
        // tell two null results apart: size 0 means a type without storage, any other size an
        // index out of range.
        switch (type)
        {
            case kVectorType:
                size = sizeof(float4);
                if (index < set.m_VectorCount)
                    slot = reinterpret_cast<Byte*>(set.m_VectorValues.Get() + index);
                break;
            case kFloatType:
                size = sizeof(float);
                if (index < set.m_FloatCount)
                    slot = reinterpret_cast<Byte*>(set.m_FloatValues.Get() + index);
                break;
            case kIntType:
                size = sizeof(int32_t);
                if (index < set.m_IntCount)
                    slot = reinterpret_cast<Byte*>(set.m_IntValues.Get() + index);
                break;
            case kBoolType:
                size = sizeof(uint8_t);
                if (index < set.m_BoolCount)
                    slot = reinterpret_cast<Byte*>(set.m_BoolValues.Get() + index);
                break;
            default:
                size = 0;
                break;
        }
        return slot;
    }

    // Null for an index outside the float array; the const overload below keeps a source set
    // read-only.
    float* FloatSlot(ValueSet& set, uint32_t index)
    {
        return index < set.m_FloatCount ? set.m_FloatValues.Get() + index : nullptr;
    }
    const float* FloatSlot(const ValueSet& set, uint32_t index)
    {
        return index < set.m_FloatCount ? set.m_FloatValues.Get() + index : nullptr;
    }

    template<class T>
    void CopySlots(const OffsetPtr<T>& from, uint32_t fromCount, OffsetPtr<T>& to, uint32_t toCount)
    {
        const uint32_t count = fromCount < toCount ? fromCount : toCount;
        // memcpy requires valid pointers even for zero bytes, so an empty array must not reach it.
        // The two arrays must not overlap.
        if (count != 0)
            std::memcpy(static_cast<void*>(to.Get()), from.Get(), sizeof(T) * count);
    }

    // Folds a null layout into a null entry array, so callers need a single test.
    const ValueConstant* Entries(const ValueArrayConstant* layout)
    {
        return layout != nullptr ? layout->m_ValueArray.Get() : nullptr;
    }
}

int32_t FindValueIndex(const ValueArrayConstant* layout, uint32_t id)
{
    const ValueConstant* values = Entries(layout);
    if (values == nullptr)
        return -1;
    // Four entries at a time: the identifiers (each 16-byte entry's first word) of four entries
    // gathered into one vector and compared at once; the lowest matching lane is the first
    // entry. Searches for identifiers a layout lacks (the controller's values in a clip's
    // bindings) run to the end, so the pass over the whole layout is what costs.
    static_assert(sizeof(ValueConstant) == 16 && offsetof(ValueConstant, m_ID) == 0);
    const uint32_t count = layout->m_Count;
    const __m128i key = _mm_set1_epi32(static_cast<int>(id));
    const __m128i* entries = reinterpret_cast<const __m128i*>(values);
    uint32_t i = 0;
    // With 10 entries this loop takes 0 to 3 and 4 to 7 and leaves 8 and 9 to the scalar loop, so
    // no load reads past the last entry.
    for (; i + 4 <= count; i += 4)
    {
        const __m128i a = _mm_loadu_si128(entries + i), b = _mm_loadu_si128(entries + i + 1);
        const __m128i c = _mm_loadu_si128(entries + i + 2), d = _mm_loadu_si128(entries + i + 3);
        // The inner unpacks give (a0, b0, a1, b1) and (c0, d0, c1, d1), the outer one (a0, b0, c0,
        // d0): lane order is entry order. A first match in the third lane at i = 4 sets bit 2, so
        // the result is 4 + 2 = 6.
        const __m128i ids = _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
        const int lanes = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(ids, key)));
        if (lanes != 0)
            return static_cast<int32_t>(i + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(lanes))));
    }
    for (; i < count; ++i)
        if (values[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

void CopyValueSet(const ValueSet& source, ValueSet& destination)
{
    CopySlots(source.m_BoolValues, source.m_BoolCount, destination.m_BoolValues, destination.m_BoolCount);
    CopySlots(source.m_IntValues, source.m_IntCount, destination.m_IntValues, destination.m_IntCount);
    CopySlots(source.m_FloatValues, source.m_FloatCount, destination.m_FloatValues, destination.m_FloatCount);
    CopySlots(source.m_VectorValues, source.m_VectorCount, destination.m_VectorValues, destination.m_VectorCount);
}

void CopyValuesById(const ValueArrayConstant* sourceLayout, const ValueSet& source, const uint32_t* sourceEntries, uint32_t count,
                    const ValueArrayConstant* destinationLayout, ValueSet& destination, float* marks)
{
    const ValueConstant* to = Entries(destinationLayout);
    if (to == nullptr)
        return;
    // Cleared before the source layout is tested, so a null source layout leaves marks of 0, not
    // stale ones.
    if (marks != nullptr)
        for (uint32_t j = 0; j < destinationLayout->m_Count; ++j)
            marks[j] = 0.0f;
    const ValueConstant* from = Entries(sourceLayout);
    if (from == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t entry = sourceEntries != nullptr ? sourceEntries[i] : i;
        if (entry >= sourceLayout->m_Count)
            continue;
        const ValueConstant& value = from[entry];
        const int32_t match = FindValueIndex(destinationLayout, value.m_ID);
        // Only the first entry with the identifier counts: if its type differs, a later duplicate
        // of the right type is not tried.
        if (match < 0 || to[match].m_Type != value.m_Type)
            continue;
        size_t size = 0, unused = 0;
        const uint8_t* read = SlotOf(source, value.m_Type, value.m_Index, size);
        uint8_t* write = SlotOf(destination, value.m_Type, to[match].m_Index, unused);
        if (size != 0)
        {
            if (read == nullptr || write == nullptr)
                continue;   // a slot outside its set: nothing to copy, not marked
            // Source entries are taken in order, so when several share an identifier and type, the
            // last one copied wins.
            std::memcpy(write, read, size);
        }
        // Marks of 0 and 1 have the form of entryWeights: given to LerpFloatValues with the
        // destination layout, they leave finite values of unmarked entries unchanged.
        if (marks != nullptr)
            marks[match] = 1.0f;
    }
}

void BlendFloatValuesWeighted(const ValueArrayConstant* const* sourceLayouts, const ValueSet* const* sources, const float* weights,
                              uint32_t count, const ValueArrayConstant& layout, const ValueSet& defaults, ValueSet& destination,
                              float* weightSums)
{
    const ValueConstant* entries = layout.m_ValueArray.Get();
    if (entries == nullptr)
        return;
    // The float slots are zeroed before any source is read, so destination must not share its
    // float array with a source or with defaults: those reads would yield 0.
    for (uint32_t j = 0; j < layout.m_Count; ++j)
    {
        weightSums[j] = 0.0f;
        if (entries[j].m_Type == kFloatType)
            if (float* slot = FloatSlot(destination, entries[j].m_Index))
                *slot = 0.0f;
    }
    for (uint32_t j = 0; j < layout.m_Count; ++j)
    {
        const ValueConstant& entry = entries[j];
        if (entry.m_Type != kFloatType)
            continue;
        float* slot = FloatSlot(destination, entry.m_Index);
        const float* fallback = FloatSlot(defaults, entry.m_Index);
        // The result is not divided by the sum. Weights 0.25 and 0.75, a first source holding 2
        // and a second lacking the identifier with default 4 give 0.5 + 3 = 3.5 and sum 1.
        float value = 0.0f, sum = 0.0f;
        // Slots of one clip share its layout: the entry found for the previous slot is reused.
        const ValueArrayConstant* searched = nullptr;
        int32_t found = -1;
        for (uint32_t k = 0; k < count; ++k)
        {
            const float* read = fallback;
            // Only the previous layout is remembered: the order A, A, B, A costs three searches
            // per entry, so sources sharing a layout are cheapest side by side.
            if (k == 0 || sourceLayouts[k] != searched)
            {
                searched = sourceLayouts[k];
                found = FindValueIndex(searched, entry.m_ID);
            }
            if (found >= 0)
                read = FloatSlot(*sources[k], sourceLayouts[k]->m_ValueArray.Get()[found].m_Index);
            // The default stands in only for a missing identifier. An entry that is found but
            // whose slot is out of range reads as 0, and its weight still enters the sum.
            value += (read != nullptr ? *read : 0.0f) * weights[k];
            sum += weights[k];
        }
        weightSums[j] = sum;
        if (slot != nullptr)
            *slot = value;
    }
}

namespace
{
    // The walk common to both float mixes; mix receives the current value, the source value and
    // the final weight h, and returns the new value. h is not clamped.
    template<class Mix>
    void MixFloatValues(const ValueArrayConstant& layout, ValueSet& destination, const ValueSet& source, float weight,
                        const float* entryWeights, const uint8_t* mask, Mix mix)
    {
        const ValueConstant* entries = layout.m_ValueArray.Get();
        if (entries == nullptr)
            return;
        for (uint32_t i = 0; i < layout.m_Count; ++i)
        {
            if (entries[i].m_Type != kFloatType || (mask != nullptr && mask[i] == 0))
                continue;
            float* to = FloatSlot(destination, entries[i].m_Index);
            const float* from = FloatSlot(source, entries[i].m_Index);
            if (to == nullptr || from == nullptr)
                continue;
            // Weight 0.5 with an entry weight of 0.5 gives h = 0.25.
            const float h = entryWeights != nullptr ? weight * entryWeights[i] : weight;
            *to = mix(*to, *from, h);
        }
    }
}

void LerpFloatValues(const ValueArrayConstant& layout, ValueSet& destination, const ValueSet& source, float weight, const float* entryWeights,
                     const uint8_t* mask)
{
    // With h 0.25, destination 8 and source 4 give 1 + 6 = 7. For finite values, h = 1 yields
    // exactly the source and h = 0 keeps the destination.
    MixFloatValues(layout, destination, source, weight, entryWeights, mask, [](float to, float from, float h) { return h * from + (1.0f - h) * to; });
}

void AddFloatValues(const ValueArrayConstant& layout, ValueSet& destination, const ValueSet& source, float weight, const float* entryWeights,
                    const uint8_t* mask)
{
    // The source acts as an offset: with h 0.25, destination 8 and source 4 give 9, and the old
    // value is not scaled down.
    MixFloatValues(layout, destination, source, weight, entryWeights, mask, [](float to, float from, float h) { return to + from * h; });
}
}
