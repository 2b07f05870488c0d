#include "Runtime/Math/Gradient/Gradient.h"

#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <utility>

namespace
{
    // Every field of the gradient carries meta flag 1 in the type tree.
    const uint32_t kGradientFieldMetaFlags = 1;

    const char* const kKeyNames[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    const char* const kColorTimeNames[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
    const char* const kAlphaTimeNames[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};

    template<class TransferFunction>
    void TransferGradientFields(Gradient& gradient, TransferFunction& transfer)
    {
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(gradient.key[i], kKeyNames[i], kGradientFieldMetaFlags);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(gradient.ctime[i], kColorTimeNames[i], kGradientFieldMetaFlags);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(gradient.atime[i], kAlphaTimeNames[i], kGradientFieldMetaFlags);
        transfer.Transfer(gradient.m_NumColorKeys, "m_NumColorKeys", kGradientFieldMetaFlags);
        transfer.Transfer(gradient.m_NumAlphaKeys, "m_NumAlphaKeys", kGradientFieldMetaFlags);
        transfer.Align();
    }

    // Key counts as the arrays can hold them: a count above 8 in memory reads eight keys.
    int UsableKeyCount(uint8_t count) { return std::min<int>(count, Gradient::kMaxKeys); }

    // The weight (0..256 for ascending times) of time t between key times t0 and t1, in the
    // unsigned arithmetic the blend is defined in.
    uint32_t KeyWeight(uint32_t t, uint32_t t0, uint32_t t1)
    {
        uint32_t span = t1 - t0;
        if (span == 0)
            span = 1;
        return (((t - t0) * 65536u) / span) / 256u;
    }

    // c0 + floor((c1 - c0) * w / 256), kept to 8 bits: for w <= 256 the unsigned wrap-around of a
    // falling byte gives the same low byte as the floored signed result.
    unsigned char BlendByte(unsigned char c0, unsigned char c1, uint32_t w)
    {
        const uint32_t difference = static_cast<uint32_t>(c1) - static_cast<uint32_t>(c0);
        return static_cast<unsigned char>(c0 + ((difference * w) / 256u));
    }

    // Index of the first key from 1 on whose time is at least t; 0 when there is none.
    int FindUpperKey(const uint16_t* times, int count, uint32_t t)
    {
        for (int i = 1; i < count; ++i)
            if (times[i] >= t)
                return i;
        return 0;
    }
}

void Gradient::TransferWrite(BinaryWriteTransfer& transfer)
{
    TransferGradientFields(*this, transfer);
}

void Gradient::TransferRead(BinaryReadTransfer& transfer)
{
    TransferGradientFields(*this, transfer);
    // The arrays hold eight keys; a larger stored count would make every user read past them.
    m_NumColorKeys = static_cast<uint8_t>(UsableKeyCount(m_NumColorKeys));
    m_NumAlphaKeys = static_cast<uint8_t>(UsableKeyCount(m_NumAlphaKeys));
    RepairKeyCounts();
}

void Gradient::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferGradientFields(*this, transfer);
}

void Gradient::RepairKeyCounts()
{
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        key[1] = key[0];
        ctime[0] = 0;
        ctime[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        key[1].a = key[0].a;
        atime[0] = 0;
        atime[1] = 65535;
    }
}

void Gradient::Evaluate(ColorRGBA32& out, const Gradient& gradient, float t)
{
    out = ColorRGBA32(255, 255, 255, 255);

    if (t < 0.0f)
        t = 0.0f;
    const float scaled = (t > 1.0f ? 65535.0f : t * 65535.0f) + 0.5f;
    // A NaN time fails every comparison and counts as 0.
    const uint32_t time = scaled >= 0.0f ? static_cast<uint32_t>(scaled) : 0u;

    const int colorKeys = UsableKeyCount(gradient.m_NumColorKeys);
    if (colorKeys >= 2)
    {
        uint32_t tc = std::max<uint32_t>(time, gradient.ctime[0]);
        tc = std::min<uint32_t>(tc, gradient.ctime[colorKeys - 1]);
        const int i = FindUpperKey(gradient.ctime, colorKeys, tc);
        if (i != 0)
        {
            const uint32_t w = KeyWeight(tc, gradient.ctime[i - 1], gradient.ctime[i]);
            const ColorRGBA32& c0 = gradient.key[i - 1];
            const ColorRGBA32& c1 = gradient.key[i];
            out = ColorRGBA32(BlendByte(c0.r, c1.r, w), BlendByte(c0.g, c1.g, w), BlendByte(c0.b, c1.b, w), BlendByte(c0.a, c1.a, w));
        }
    }

    const int alphaKeys = UsableKeyCount(gradient.m_NumAlphaKeys);
    if (alphaKeys >= 2)
    {
        uint32_t ta = std::max<uint32_t>(time, gradient.atime[0]);
        ta = std::min<uint32_t>(ta, gradient.atime[alphaKeys - 1]);
        const int j = FindUpperKey(gradient.atime, alphaKeys, ta);
        if (j != 0)
        {
            const uint32_t w = KeyWeight(ta, gradient.atime[j - 1], gradient.atime[j]);
            out.a = BlendByte(gradient.key[j - 1].a, gradient.key[j].a, w);
        }
    }
}

void Gradient::BakeColorKeys(const Gradient& gradient, GradientKeyTable& table)
{
    uint32_t* times = table.times;
    int n = 0;
    const int colorKeys = UsableKeyCount(gradient.m_NumColorKeys);
    const int alphaKeys = UsableKeyCount(gradient.m_NumAlphaKeys);
    for (int i = 0; i < colorKeys; ++i)
        times[n++] = gradient.ctime[i];
    for (int i = 0; i < alphaKeys; ++i)
        times[n++] = gradient.atime[i];

    // Remove duplicates: every later copy of times[j-1] is swapped with the last entry and dropped.
    if (n >= 2)
    {
        for (int j = 1; j <= n - 1; ++j)
        {
            for (int l = j; l < n;)
            {
                if (times[l] == times[j - 1])
                {
                    std::swap(times[l], times[n - 1]);
                    --n;
                }
                else
                    ++l;
            }
        }
    }

    // At most 16 entries: an adjacent-exchange sort is enough.
    for (int i = 0; i + 1 < n;)
    {
        if (times[i] > times[i + 1])
        {
            std::swap(times[i], times[i + 1]);
            i = i == 0 ? 1 : i - 1;
        }
        else
            ++i;
    }

    for (int m = 0; m < n; ++m)
        Evaluate(table.colours[m], gradient, static_cast<float>(times[m]) / 65535.0f);
    for (int m = n; m < GradientKeyTable::kMaxKeys; ++m)
    {
        table.colours[m] = ColorRGBA32(0, 0, 0, 0);
        table.times[m] = 0;
    }

    table.count = n;
    for (int k = 0; k < GradientKeyTable::kMaxKeys; ++k)
        table.inverseSpans[k] = 0;
    for (int k = 1; k < n; ++k)
    {
        uint32_t span = times[k] - times[k - 1];
        if (span == 0)
            span = 1;
        table.inverseSpans[k] = 0x1000000u / span + 1u;
    }
}
