// The vector skinning path: the packed stream-0 layouts of skinned meshes through the vector
// skinning kernels of Runtime/Math (SSE on x86-64 under their ...Neon names), after
// prefetching the skin matrices and the first source vertices.
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"

#include <algorithm>
#include <cstddef>

namespace
{
enum
{
    kPositionBytes = 12,
    kPositionNormalBytes = 24,
    kPositionNormalTangentBytes = 40,
    kPackedNormalOffset = 12,
    kPackedTangentOffset = 24,
    kPrefetchStep = 32,
    kMaxMatrixPrefetch = 4096,
    kMaxVertexPrefetch = 512,
};

void PrefetchRange(const void* start, size_t bytes)
{
    const char* p = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes; offset += kPrefetchStep)
        __builtin_prefetch(p + offset);
}

// Whether the record's vertices are the packed layout the vector kernels read and write.
bool IsPackedLayout(const SkinMeshInfo& info)
{
    const int size = info.skinTangents ? kPositionNormalTangentBytes : info.skinNormals ? kPositionNormalBytes : kPositionBytes;
    if (info.inStride != size || info.outStride != size)
        return false;
    if (info.skinNormals && info.normalOffset != kPackedNormalOffset)
        return false;
    return !info.skinTangents || info.tangentOffset == kPackedTangentOffset;
}

enum Layout
{
    kLayoutPosition,
    kLayoutPositionNormal,
    kLayoutPositionNormalTangent,
};

template<class Influence>
using SkinKernel = void (*)(const float*, const void*, const void*, const Influence*, void*);

// Kernels by layout, one table per influence form.
const SkinKernel<int32_t> kOneBoneKernels[] = {SkinVerticesNeon1BonePosition, SkinVerticesNeon1BonePositionNormal,
                                               SkinVerticesNeon1BonePositionNormalTangent};
const SkinKernel<BoneInfluence2> kTwoBoneKernels[] = {SkinVerticesNeon2BonesPosition, SkinVerticesNeon2BonesPositionNormal,
                                                      SkinVerticesNeon2BonesPositionNormalTangent};
const SkinKernel<BoneInfluence> kFourBoneKernels[] = {SkinVerticesNeon4BonesPosition, SkinVerticesNeon4BonesPositionNormal,
                                                      SkinVerticesNeon4BonesPositionNormalTangent};

template<class Influence>
void RunKernel(const SkinKernel<Influence>* kernels, Layout layout, const SkinMeshInfo& info, const void* inEnd)
{
    kernels[layout](info.skinMatrices->GetPtr(), info.inVertices, inEnd, static_cast<const Influence*>(info.influences), info.outVertices);
}
} // namespace

bool DeformSkinnedMeshNeon(const SkinMeshInfo& info)
{
    if (info.skinTangents && !info.skinNormals)
        return false;
    // A stream with more channels than these (or a destination laid out otherwise) goes through
    // the generic kernels, which honour strides and offsets.
    if (!IsPackedLayout(info))
        return false;
    if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
        return true;
    if (info.vertexCount <= 0)
        return true;

    const size_t stride = static_cast<size_t>(info.inStride);
    const size_t count = static_cast<size_t>(info.vertexCount);
    PrefetchRange(info.skinMatrices, std::min<size_t>(static_cast<size_t>(info.boneCount) * sizeof(Matrix4x4f), kMaxMatrixPrefetch));
    const char* in = static_cast<const char*>(info.inVertices);
    PrefetchRange(in + stride, std::min<size_t>((count - 1) * stride, kMaxVertexPrefetch));

    const Layout layout = info.skinTangents ? kLayoutPositionNormalTangent : info.skinNormals ? kLayoutPositionNormal : kLayoutPosition;
    const void* inEnd = in + count * stride;
    switch (info.bonesPerVertex)
    {
    case 1: RunKernel(kOneBoneKernels, layout, info, inEnd); break;
    case 2: RunKernel(kTwoBoneKernels, layout, info, inEnd); break;
    default: RunKernel(kFourBoneKernels, layout, info, inEnd); break;
    }
    return true;
}
