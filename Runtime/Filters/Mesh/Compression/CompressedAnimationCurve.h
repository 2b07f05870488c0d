#pragma once
// Compressed rotation curves: the stored form of a clip's quaternion curves. Key times become
// deltas in hundredths of a second (integer bit vector), each key's rotation one 32-bit packed
// unit quaternion, and the slopes 6-bit floats. The animation system converts its curves with
// CompressQuaternionCurve / DecompressQuaternionCurve when it writes or reads such clips.
#include "Runtime/Animation/QuaternionCurve.h"
#include "Runtime/Filters/Mesh/Compression/PackedBitVector.h"

#include <cstdint>
#include <string>
#include <vector>

// One 32-bit code per unit quaternion, in the bit stream of PackedBitVector: 3 bits name the
// dropped (largest) component, x 0 .. w 3, plus 4 when it is negative; then the other three in
// index order, 9 bits for the one after the dropped index (mod 4), 10 bits for the other two. A
// code c of b bits stands for c / ((2^b - 1) * 0.5) - 1; the dropped component is rebuilt from the
// unit length.
class PackedQuatVector
{
public:
    void PackQuaternions(const Quaternionf* data, int count);
    // Writes every item out.
    void UnpackQuaternions(Quaternionf* destination) const;

    uint32_t GetNumItems() const { return m_NumItems; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }
    // True when the data holds 4 bytes for every item.
    bool IsConsistent(std::string* problem = nullptr) const;
    void SetRaw(uint32_t numItems, std::vector<uint8_t> data) { m_NumItems = numItems; m_Data = std::move(data); }

    // Stored under the type name of the bit vectors ("PackedBitVector").
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
};

// "m_NumItems" UInt32, "m_Data" vector of UInt8, align.
template<class TransferFunction>
void PackedQuatVector::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(m_NumItems, "m_NumItems", "UInt32");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
}

// Key times: t0 = min(0, first time); u = truncate((time - t0) * 100); the deltas of u are
// packed as integers. Unpacking resizes keys to the item count and sets times from 0 on (a
// negative t0 is not added back).
void PackKeyTimes(PackedBitVector& times, const AnimationCurveQuat::KeyframeContainer& keys);
void UnpackKeyTimes(const PackedBitVector& times, AnimationCurveQuat::KeyframeContainer& keys);

class CompressedAnimationCurve
{
public:
    void CompressQuaternionCurve(const QuaternionCurve& curve);
    // The wrap modes are the curve's stored values (CurveWrap), copied unchanged both ways.
    // Rebuilds the curve's keys, wrap modes (invalidating its caches) and path. Stored data is
    // outside data: vectors shorter than their items, or value and slope counts that do not
    // match the key count, are refused with an error; the curve is then left as it was.
    bool DecompressQuaternionCurve(QuaternionCurve& curve) const;

    DECLARE_SERIALIZE_NO_PPTR(CompressedAnimationCurve)

    std::string m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int m_PreInfinity = 0;
    int m_PostInfinity = 0;
};

template<class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}
