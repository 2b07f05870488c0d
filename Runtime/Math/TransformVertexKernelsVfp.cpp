// Scalar forms of the vertex-transform kernels, for processors without a vector unit; same
// operations in the same order as the vector forms.
#include "Runtime/Math/TransformVertexKernels.h"

#include <cstdint>
#include <cstring>

namespace
{
template<bool kNormal, bool kTangent, size_t kCopyBytes>
void TransformVerticesScalar(const void* vertexBegin, const void* vertexEnd, const void* copyData, const float* m, void* output,
                             size_t stride, const void* tangentData)
{
    const uint8_t* vertex = static_cast<const uint8_t*>(vertexBegin);
    const uint8_t* const end = static_cast<const uint8_t*>(vertexEnd);
    const uint8_t* copy = static_cast<const uint8_t*>(copyData);
    const uint8_t* tangent = static_cast<const uint8_t*>(tangentData);
    uint8_t* out = static_cast<uint8_t*>(output);

    for (; vertex < end; vertex += stride)
    {
        float p[3], r[3];
        std::memcpy(p, vertex, sizeof(p));
        for (int i = 0; i < 3; ++i)
            r[i] = ((m[12 + i] + m[i] * p[0]) + m[4 + i] * p[1]) + m[8 + i] * p[2];
        std::memcpy(out, r, sizeof(r));
        out += sizeof(r);

        if (kNormal)
        {
            std::memcpy(p, vertex + 12, sizeof(p));
            for (int i = 0; i < 3; ++i)
                r[i] = (m[i] * p[0] + m[4 + i] * p[1]) + m[8 + i] * p[2];
            std::memcpy(out, r, sizeof(r));
            out += sizeof(r);
        }

        if (kCopyBytes != 0)
        {
            std::memcpy(out, copy, kCopyBytes);
            out += kCopyBytes;
            copy += stride;
        }

        if (kTangent)
        {
            float t[4];
            std::memcpy(t, tangent, sizeof(t));
            for (int i = 0; i < 3; ++i)
                r[i] = (m[i] * t[0] + m[4 + i] * t[1]) + m[8 + i] * t[2];
            std::memcpy(out, r, sizeof(r));
            std::memcpy(out + 12, &t[3], sizeof(float));
            out += 16;
            tangent += stride;
        }
    }
}
} // namespace

#define MIREL_DEFINE_TRANSFORM_VERTICES_VFP(name, normal, tangent, copyBytes)                                                  \
    void name(const void* vertexBegin, const void* vertexEnd, const void* copyData, const float* matrix, void* output, size_t stride, \
              const void* tangentData)                                                                                         \
    {                                                                                                                          \
        TransformVerticesScalar<normal, tangent, copyBytes>(vertexBegin, vertexEnd, copyData, matrix, output, stride, tangentData); \
    }

MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy0, false, false, 0)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy4, false, false, 4)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy8, false, false, 8)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy12, false, false, 12)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy16, false, false, 16)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy20, false, false, 20)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy0, true, false, 0)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy4, true, false, 4)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy8, true, false, 8)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy12, true, false, 12)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy16, true, false, 16)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy20, true, false, 20)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy0, true, true, 0)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy4, true, true, 4)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy8, true, true, 8)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy12, true, true, 12)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy16, true, true, 16)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy20, true, true, 20)
