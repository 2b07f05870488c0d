// The skinning benchmark's scalar reference: 4-bone skinning of packed vertices written from the
// arithmetic (tests/Runtime/Math/KernelReference.h), built with the vectorisers off (see
// bench/CMakeLists.txt) so that it stays scalar code.
#include "bench/SkinningBaselineScalar.h"

#include "tests/Runtime/Math/KernelReference.h"

#include <cstring>

void ScalarSkin4Bones(const float* bones, const float* in, const BoneInfluence* influences, float* out, size_t count, int floatsPerVertex)
{
    for (size_t v = 0; v < count; ++v, in += floatsPerVertex, out += floatsPerVertex)
    {
        float m[16];
        reference::BlendBones(bones, influences[v].boneIndex, influences[v].weight, 4, m);
        reference::SkinPoint(m, in, out);
        if (floatsPerVertex >= 6)
            reference::SkinDirection(m, in + 3, out + 3);
        if (floatsPerVertex == 10)
        {
            reference::SkinDirection(m, in + 6, out + 6);
            std::memcpy(out + 9, in + 9, sizeof(float));
        }
    }
}
