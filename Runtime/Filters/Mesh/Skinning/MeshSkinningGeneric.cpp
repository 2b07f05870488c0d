// The scalar skinning kernels: any strides and channel offsets. The arithmetic is the vector
// kernels' (Runtime/Math/SkinningKernels.cpp), operation for operation, so both paths give the
// same bits: the blend w0*S0 + w1*S1 (+ w2*S2 + w3*S3) accumulated left to right, points as
// ((c0*x + c1*y) + c2*z) + c3, directions as (c0*x + c1*y) + c2*z.
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"

#include <cstring>

namespace
{
// A blended matrix, column-major. All 16 elements are blended although row 3 is never read: a
// whole contiguous matrix is a loop the compiler turns into vector code (about three times the
// speed of blending only the 12 used elements, measured with bench_skinning).
struct BlendedMatrix
{
    float m[16];
};

template<int kCount>
inline void BlendInto(BlendedMatrix& out, const float* bones, const int32_t* index, const float* weight)
{
    const float* b = bones + 16 * index[0];
    const float w0 = weight[0];
    for (int e = 0; e < 16; ++e)
        out.m[e] = b[e] * w0;
    for (int i = 1; i < kCount; ++i)
    {
        const float* bone = bones + 16 * index[i];
        const float w = weight[i];
        for (int e = 0; e < 16; ++e)
            out.m[e] = out.m[e] + bone[e] * w;
    }
}

// The vertex's matrix: one bone's own (no copy), else the blend written into `scratch`.
inline const float* MatrixOf(const float* bones, const int32_t* influences, size_t v, BlendedMatrix&)
{
    return bones + 16 * influences[v];
}
inline const float* MatrixOf(const float* bones, const BoneInfluence2* influences, size_t v, BlendedMatrix& scratch)
{
    BlendInto<2>(scratch, bones, influences[v].boneIndex, influences[v].weight);
    return scratch.m;
}
inline const float* MatrixOf(const float* bones, const BoneInfluence* influences, size_t v, BlendedMatrix& scratch)
{
    BlendInto<4>(scratch, bones, influences[v].boneIndex, influences[v].weight);
    return scratch.m;
}

inline void TransformPointInto(const float* m, const uint8_t* in, uint8_t* out)
{
    float p[3];
    std::memcpy(p, in, sizeof(p));
    const float r[3] = {
        ((m[0] * p[0] + m[4] * p[1]) + m[8] * p[2]) + m[12],
        ((m[1] * p[0] + m[5] * p[1]) + m[9] * p[2]) + m[13],
        ((m[2] * p[0] + m[6] * p[1]) + m[10] * p[2]) + m[14],
    };
    std::memcpy(out, r, sizeof(r));
}

inline void TransformDirectionInto(const float* m, const uint8_t* in, uint8_t* out)
{
    float d[3];
    std::memcpy(d, in, sizeof(d));
    const float r[3] = {
        (m[0] * d[0] + m[4] * d[1]) + m[8] * d[2],
        (m[1] * d[0] + m[5] * d[1]) + m[9] * d[2],
        (m[2] * d[0] + m[6] * d[1]) + m[10] * d[2],
    };
    std::memcpy(out, r, sizeof(r));
}

template<bool kNormals, bool kTangents, class Influence>
void SkinGeneric(const SkinMeshInfo& info, const Influence* influences)
{
    const float* bones = info.skinMatrices->GetPtr();
    const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
    uint8_t* out = static_cast<uint8_t*>(info.outVertices);
    const size_t inStride = static_cast<size_t>(info.inStride);
    const size_t outStride = static_cast<size_t>(info.outStride);
    const size_t normalOffset = static_cast<size_t>(info.normalOffset);
    const size_t tangentOffset = static_cast<size_t>(info.tangentOffset);
    const size_t count = static_cast<size_t>(info.vertexCount);
    BlendedMatrix scratch;
    for (size_t v = 0; v < count; ++v, in += inStride, out += outStride)
    {
        const float* m = MatrixOf(bones, influences, v, scratch);
        TransformPointInto(m, in, out);
        if (kNormals)
            TransformDirectionInto(m, in + normalOffset, out + normalOffset);
        if (kTangents)
        {
            // Read w before the xyz store: source and destination may be the same vertex.
            uint32_t w;
            std::memcpy(&w, in + tangentOffset + 3 * sizeof(float), sizeof(w));
            TransformDirectionInto(m, in + tangentOffset, out + tangentOffset);
            std::memcpy(out + tangentOffset + 3 * sizeof(float), &w, sizeof(w));
        }
    }
}

template<class Influence>
void SkinGenericChannels(const SkinMeshInfo& info)
{
    const Influence* influences = static_cast<const Influence*>(info.influences);
    if (!info.skinNormals)
        SkinGeneric<false, false>(info, influences); // tangents without normals are not written
    else if (info.skinTangents)
        SkinGeneric<true, true>(info, influences);
    else
        SkinGeneric<true, false>(info, influences);
}
} // namespace

void DeformSkinnedMeshGeneric(const SkinMeshInfo& info)
{
    switch (info.bonesPerVertex)
    {
    case 1: SkinGenericChannels<int32_t>(info); break;
    case 2: SkinGenericChannels<BoneInfluence2>(info); break;
    case 4: SkinGenericChannels<BoneInfluence>(info); break;
    default: break;
    }
}
