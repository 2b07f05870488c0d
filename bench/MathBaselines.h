#pragma once
// Baselines for the math benchmark: the scalar reference code of the kernels, built twice from
// MathBaselines.inc: once as scalar code (vectorisers off) and once with the compiler's own
// vectorisation, so both comparisons come out of one run.
#include "Runtime/Math/SkinningKernels.h"

#include <cstddef>

#define MIREL_MATH_BASELINES                                                                                              \
    void MultiplyArray(const float* a, const float* b, float* out, size_t count);                                         \
    void MultiplyArrayWithBase(const float* base, const float* a, const float* b, float* out, size_t count);              \
    void TransformPositions(const float* m, const float* in, float* out, size_t count);                                   \
    void TransformPositionNormalCopy12(const float* m, const float* in, float* out, size_t count);                        \
    void TransformPositionNormalTangentCopy8(const float* m, const float* in, float* out, size_t count);                  \
    void Skin4BonesPositionNormal(const float* bones, const float* in, const BoneInfluence* influences, float* out, size_t count);

namespace scalar_baseline
{
MIREL_MATH_BASELINES
}
namespace vectorised_baseline
{
MIREL_MATH_BASELINES
}
#undef MIREL_MATH_BASELINES
