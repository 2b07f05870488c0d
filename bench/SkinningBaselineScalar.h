#pragma once
// Scalar reference for the skinning benchmark (SkinningBaselineScalar.cpp).
#include "Runtime/Math/SkinningKernels.h"

#include <cstddef>

// Packed vertices of 3 (position), 6 (+ normal) or 10 (+ tangent) floats, 4 bones each.
void ScalarSkin4Bones(const float* bones, const float* in, const BoneInfluence* influences, float* out, size_t count, int floatsPerVertex);
