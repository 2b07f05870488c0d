/*
 * Packs a quaternion curve into bit vectors and rebuilds it, with some loss of precision.
 * Compression splits the keys into three parallel streams, namely time deltas, 32-bit rotations
 * and slopes, and copies wrap modes and path beside them. Decompression first checks that the
 * streams are long enough and agree on the key count, then unpacks into local arrays and only at
 * the end writes to the curve. The slope count itself tells whether out slopes were stored, so
 * both directions must keep the same slope layout.
 */
#include "Runtime/Filters/Mesh/Compression/CompressedAnimationCurve.h"

#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---- Packed quaternions --------------------------------------------------------------------------

namespace
{
    // Bits of the code of component `index` when `dropped` is the dropped component.
    int QuaternionCodeBits(int index, int dropped)
    {
        // The widths fill the word exactly: with w (3) dropped, x gets 9 bits and y and z get 10
        // each, and the 3 header bits bring the total to 32.
        return index == (dropped + 1) % 4 ? 9 : 10;
    }

    uint32_t EncodeQuaternion(const Quaternionf& q)
    {
        // Dropping the largest component keeps the rebuilt one well away from zero, where a square
        // root would magnify rounding errors.
        int dropped = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(q[i]) > std::fabs(q[dropped]))   // ties keep the lower index
                dropped = i;

        uint32_t word = static_cast<uint32_t>(dropped) | (q[dropped] < 0.0f ? 4u : 0u);
        int position = 3;
        for (int i = 0; i < 4; ++i)
        {
            if (i == dropped)
                continue;
            const int bits = QuaternionCodeBits(i, dropped);
            const float maximum = static_cast<float>((1u << bits) - 1u);
            // Maps -1..1 to 0..1 before scaling to the code range.
            float t = (q[i] + 1.0f) * 0.5f;
            if (!(t >= 0.0f))
                t = 0.0f;   // also NaN
            t = std::min(t, 1.0f);
            // The cast truncates: a component of 0 in 10 bits gives 511.5, stored as 511, and
            // decodes to 511 / 511.5 - 1, about -0.001.
            word |= static_cast<uint32_t>(t * maximum) << position;
            position += bits;
        }
        return word;
    }

    Quaternionf DecodeQuaternion(uint32_t word)
    {
        const int dropped = static_cast<int>(word & 3u);
        const bool negative = (word & 4u) != 0;
        Quaternionf q(0.0f, 0.0f, 0.0f, 0.0f);
        // The fields carry no index of their own, so this walk must use the same order and widths
        // as EncodeQuaternion.
        int position = 3;
        float sumOfSquares = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == dropped)
                continue;
            const int bits = QuaternionCodeBits(i, dropped);
            const uint32_t maximum = (1u << bits) - 1u;
            const uint32_t code = (word >> position) & maximum;
            position += bits;
            q[i] = static_cast<float>(code) / (static_cast<float>(maximum) * 0.5f) - 1.0f;
            sumOfSquares += q[i] * q[i];
        }
        // Codes whose squares sum above 1 leave nothing for the dropped component.
        const float rest = std::sqrt(1.0f - std::min(sumOfSquares, 1.0f));
        q[dropped] = negative ? -rest : rest;
        return q;
    }
}

void PackedQuatVector::PackQuaternions(const Quaternionf* data, int count)
{
    // A negative count is taken as an empty list.
    m_NumItems = count > 0 ? static_cast<uint32_t>(count) : 0u;
    m_Data.assign(static_cast<size_t>(m_NumItems) * 4, 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        WritePackedBits(m_Data.data(), static_cast<uint64_t>(i) * 32, EncodeQuaternion(data[i]), 32);
}

// The destination must have room for GetNumItems() quaternions. Stored data should pass
// IsConsistent first.
void PackedQuatVector::UnpackQuaternions(Quaternionf* destination) const
{
    for (uint32_t i = 0; i < m_NumItems; ++i)
        destination[i] = DecodeQuaternion(ReadPackedBits(m_Data.data(), m_Data.size(), static_cast<uint64_t>(i) * 32, 32));
}

bool PackedQuatVector::IsConsistent(std::string* problem) const
{
    // Computed in 64 bits because 0x40000000 items times 4 would wrap to 0 in 32 bits and pass the
    // check. Surplus bytes are accepted.
    const uint64_t needed = static_cast<uint64_t>(m_NumItems) * 4;
    if (needed <= m_Data.size())
        return true;
    if (problem != nullptr)
        *problem = FormatString("%u quaternions need %llu bytes but the data holds %zu", m_NumItems, static_cast<unsigned long long>(needed),
                                m_Data.size());
    return false;
}

// ---- Key times -----------------------------------------------------------------------------------

void PackKeyTimes(PackedBitVector& times, const AnimationCurveQuat::KeyframeContainer& keys)
{
    // Starting from 0 means only negative times shift the origin. Times 1.0 and 1.5 become 100 and
    // 150, stored as deltas 100 and 50.
    float t0 = 0.0f;
    for (const AnimationCurveQuat::KeyframeType& key : keys)
        t0 = std::min(t0, key.time);

    std::vector<uint32_t> deltas(keys.size());
    uint32_t previous = 0;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const float hundredths = (keys[i].time - t0) * 100.0f;
        // Times are finite and from t0 on; anything else is kept within the 32-bit range.
        uint32_t u = 0;
        // As a float this constant is 2^32, so whatever stays below it fits the cast; converting a
        // larger float would be undefined. NaN fails both tests and stays 0.
        if (hundredths >= 4294967295.0f)
            u = std::numeric_limits<uint32_t>::max();
        else if (hundredths > 0.0f)
            u = static_cast<uint32_t>(hundredths);
        // Unsigned differences: keys out of order wrap, and the wrapping sum of UnpackKeyTimes
        // gives their times back.
        deltas[i] = u - previous;
        previous = u;
    }
    times.PackInts(deltas.data(), static_cast<int>(deltas.size()));
}

void UnpackKeyTimes(const PackedBitVector& times, AnimationCurveQuat::KeyframeContainer& keys)
{
    // Only the times are filled in here; values and slopes are left to the caller.
    keys.resize(times.GetNumItems());
    uint32_t sum = 0;
    for (uint32_t i = 0; i < times.GetNumItems(); ++i)
    {
        // The sum wraps on purpose: 100 followed by 50 was stored as 100 and 4294967246, and
        // adding them gives 50 again.
        sum += times.GetInt(i);
        // The product is taken in double because a float cannot hold every 32-bit sum exactly.
        keys[i].time = static_cast<float>(static_cast<double>(sum) * 0.01);
    }
}

// ---- Curves --------------------------------------------------------------------------------------

void CompressedAnimationCurve::CompressQuaternionCurve(const QuaternionCurve& curve)
{
    const AnimationCurveQuat::KeyframeContainer& keys = curve.curve.GetKeys();
    const int count = static_cast<int>(keys.size());

    PackKeyTimes(m_Times, keys);

    std::vector<Quaternionf> values(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        values[i] = keys[i].value;
    m_Values.PackQuaternions(values.data(), count);

    // One NaN among the in slopes makes the whole curve store its out slopes too. Otherwise only
    // in slopes are stored, and decompression uses them for both sides.
    bool inSlopeHasNaN = false;
    for (const AnimationCurveQuat::KeyframeType& key : keys)
        for (int c = 0; c < 4; ++c)
            inSlopeHasNaN = inSlopeHasNaN || std::isnan(key.inSlope[c]);

    std::vector<float> slopes;
    slopes.reserve(keys.size() * (inSlopeHasNaN ? 8 : 4));
    // The slopes form two blocks, all in slopes and then all out slopes, not pairs per key. Three
    // keys give 12 floats, or 24 with out slopes.
    for (const AnimationCurveQuat::KeyframeType& key : keys)
        slopes.insert(slopes.end(), key.inSlope.GetPtr(), key.inSlope.GetPtr() + 4);
    if (inSlopeHasNaN)
        for (const AnimationCurveQuat::KeyframeType& key : keys)
            slopes.insert(slopes.end(), key.outSlope.GetPtr(), key.outSlope.GetPtr() + 4);
    m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), static_cast<int>(slopes.size()), 6, false);

    m_PreInfinity = static_cast<int>(curve.curve.GetPreInfinityInternal());
    m_PostInfinity = static_cast<int>(curve.curve.GetPostInfinityInternal());
    m_Path = curve.path;
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(QuaternionCurve& curve) const
{
    std::string problem;
    auto refuse = [this](const std::string& what)
    {
        ErrorString("Compressed rotation curve '" + m_Path + "' is corrupted: " + what + "; the curve is not loaded");
        return false;
    };
    // Consistency comes before any unpacking, since the item counts size the arrays below.
    if (!m_Times.IsConsistent(&problem))
        return refuse("m_Times: " + problem);
    if (!m_Values.IsConsistent(&problem))
        return refuse("m_Values: " + problem);
    if (!m_Slopes.IsConsistent(&problem))
        return refuse("m_Slopes: " + problem);

    // One value per key; the values' data bounds the key count.
    const uint32_t count = m_Times.GetNumItems();
    if (m_Values.GetNumItems() != count)
        return refuse(FormatString("%u values for %u keys", m_Values.GetNumItems(), count));
    const uint64_t slopeItems = m_Slopes.GetNumItems();
    // The 64-bit factors keep a huge key count from wrapping into a match.
    if (slopeItems != 4ull * count && slopeItems != 8ull * count)
        return refuse(FormatString("%llu slope items for %u keys", static_cast<unsigned long long>(slopeItems), count));

    AnimationCurveQuat::KeyframeContainer keys;
    UnpackKeyTimes(m_Times, keys);

    std::vector<Quaternionf> values(count);
    m_Values.UnpackQuaternions(values.data());
    std::vector<float> slopes(static_cast<size_t>(slopeItems));
    m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float));
    // With no keys, 0 slope items match both layouts, so the count is tested as well.
    const bool hasOutSlopes = slopeItems == 8ull * count && count != 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        AnimationCurveQuat::KeyframeType& key = keys[i];
        key.value = values[i];
        for (int c = 0; c < 4; ++c)
        {
            key.inSlope[c] = slopes[4 * static_cast<size_t>(i) + c];
            // The out block starts after 4 * count floats: with 3 keys, the out slope of key 1
            // begins at 4 * (3 + 1) = 16.
            key.outSlope[c] = hasOutSlopes ? slopes[4 * (static_cast<size_t>(count) + i) + c] : key.inSlope[c];
        }
    }

    curve.curve.GetKeysForEditing() = std::move(keys);
    curve.curve.SetPreInfinityInternal(static_cast<CurveWrap>(m_PreInfinity));
    curve.curve.SetPostInfinityInternal(static_cast<CurveWrap>(m_PostInfinity));
    // The keys were replaced directly through the editing access, so anything cached from the old
    // ones has to go.
    curve.curve.InvalidateCache();
    curve.path = m_Path;
    return true;
}
