#pragma once
// Operations on ValueSets (Records.h): lookup by identifier, plain copies, copies between two
// layouts matched by m_ID (never by position), and the float blends the controller mixes clip
// values with. Entries of types without storage (other than 0, 1, 3, 4) are skipped. A slot
// index outside its set's array is skipped too. Nothing here allocates.
#include "Runtime/torvane/Records.h"

#include <cstdint>

namespace torvane
{
    // The position of the first entry whose m_ID equals id; -1 for a null layout or none.
    int32_t FindValueIndex(const ValueArrayConstant* layout, uint32_t id);

    // Each of the four arrays slot by slot, as many slots as the smaller count of that type.
    void CopyValueSet(const ValueSet& source, ValueSet& destination);

    // For each of count source entries (entry sourceEntries[i], or i without a list): the first
    // destination entry of the same m_ID and the same m_Type receives the source value and its
    // mark 1 (types without storage copy nothing but are marked). Given marks (one float per
    // destination entry) are set to 0 first. A null destination layout does nothing.
    void CopyValuesById(const ValueArrayConstant* sourceLayout, const ValueSet& source, const uint32_t* sourceEntries, uint32_t count,
                        const ValueArrayConstant* destinationLayout, ValueSet& destination, float* marks);

    // The weighted mix of count sources into the float entries of layout: entry j receives the
    // sum over sources k of weights[k] times source k's value of the same m_ID (the default
    // set's value at entry j's slot when source k has none); weightSums[j] (one per entry of
    // layout) receives the sum of the weights. Other entries get weight sum 0 and are left.
    void BlendFloatValuesWeighted(const ValueArrayConstant* const* sourceLayouts, const ValueSet* const* sources, const float* weights,
                                  uint32_t count, const ValueArrayConstant& layout, const ValueSet& defaults, ValueSet& destination,
                                  float* weightSums);

    // For each float entry i not masked out (mask[i] 0; a null mask masks nothing):
    // h = weight * entryWeights[i] (1 without), destination = h * source + (1 - h) * destination.
    void LerpFloatValues(const ValueArrayConstant& layout, ValueSet& destination, const ValueSet& source, float weight,
                         const float* entryWeights, const uint8_t* mask);
    // As LerpFloatValues, destination += weight * source * entryWeights[i] (1 without).
    void AddFloatValues(const ValueArrayConstant& layout, ValueSet& destination, const ValueSet& source, float weight,
                        const float* entryWeights, const uint8_t* mask);
}
