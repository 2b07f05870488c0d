#pragma once
// Gradient: a colour ramp of up to eight colour keys and eight alpha keys on a 16-bit time axis
// (0..65535 for 0.0..1.0). Colour key i uses the r, g, b bytes of key[i]; alpha key i uses the
// a byte of key[i]. A plain value type: construction leaves the fields as the owner puts them.
#include "Runtime/Math/Color.h"

#include <cstdint>

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

// The baked form of a gradient for fast per-particle lookup: the merged colour and alpha key
// times, ascending and without duplicates, with the gradient's colour at each.
struct GradientKeyTable
{
    enum { kMaxKeys = 16 };
    ColorRGBA32 colours[kMaxKeys];
    uint32_t times[kMaxKeys];           // 0..65535, ascending
    uint32_t inverseSpans[kMaxKeys];    // k >= 1: 0x1000000 / (times[k] - times[k-1], at least 1) + 1; entry 0 is 0
    int32_t count;                      // entries in use, at most 16
};

class Gradient
{
public:
    enum { kMaxKeys = 8 };

    Gradient() = default;
    ~Gradient() = default;

    // Binary stream: eight UInt32 colours, eight UInt16 colour times, eight UInt16 alpha times,
    // the two counts as bytes, then alignment to 4. Reading repairs counts below 2 (RepairKeyCounts)
    // and clamps counts above 8 to 8.
    void TransferWrite(BinaryWriteTransfer& transfer);
    void TransferRead(BinaryReadTransfer& transfer);
    // Adds the fields' nodes ("key0".."key7", "ctime0".., "atime0".., the counts) to the active node.
    void TransferTypeTree(TypeTreeTransfer& transfer);

    // Fewer than two colour keys become keys 0 and 1 at 0 and 65535 with key[0]'s colour; then
    // fewer than two alpha keys become alpha keys 0 and 1 at 0 and 65535 with key[0]'s alpha.
    void RepairKeyCounts();

    // The colour at time t (clamped to [0, 1]); opaque white where the gradient has too few keys.
    static void Evaluate(ColorRGBA32& out, const Gradient& gradient, float t);
    // Fills table with the gradient evaluated at its merged key times.
    static void BakeColorKeys(const Gradient& gradient, GradientKeyTable& table);

    ColorRGBA32 key[kMaxKeys];
    uint16_t ctime[kMaxKeys];
    uint16_t atime[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

static_assert(sizeof(Gradient) == 66, "66 bytes of fields, no padding");
