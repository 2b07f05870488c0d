#pragma once
// The 1D blend arithmetic both the general tree walk (BlendTree.cpp) and a state's flat blend
// tree (FlatBlendTree.h) use, so that the two give the same bits.
#include <cstdint>

namespace torvane
{
    // The weight of child index among count children with increasing thresholds at x (see
    // BlendWeight1D in BlendTree.h).
    inline float Weight1DOf(const float* thresholds, uint32_t count, uint32_t index, float x)
    {
        const float own = thresholds[index];
        if (x >= own)
        {
            if (index + 1 == count)
                return 1.0f;
            const float next = thresholds[index + 1];
            if (x > next)
                return 0.0f;
            if (next == own)
                return 0.0f;   // x equals both: the later child takes the weight
            return (x - next) / (own - next);
        }
        if (index == 0)
            return 1.0f;
        const float before = thresholds[index - 1];
        if (x < before)
            return 0.0f;
        return (x - before) / (own - before);
    }

    // fmax(low, fmin(p, high)) by comparisons, without the libm calls: a parameter that is not
    // a number takes high.
    inline float ClampToThresholds(float p, float low, float high)
    {
        const float upper = p <= high ? p : high;
        return upper < low ? low : upper;
    }
}
