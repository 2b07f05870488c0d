/*
 * Turns a skinning record into a single call of a vertex kernel. The bone count per vertex picks
 * the kernel family and influence type, and the tangent and normal flags pick how much of the
 * vertex is skinned. The record is checked before a kernel runs, so a refused one leaves the
 * output untouched.
 */
#include "Runtime/Filters/Deformation/StandIn/SkinMeshInfo.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/SkinningKernels.h"

#include <cstdint>

void SkinMeshInfo::Release(SkinMeshInfo& info)
{
    if (info.allocatedBuffer != nullptr)
        MIREL_FREE(kMemVertexData, info.allocatedBuffer);
    // Clearing the pointer makes a second Release of the same record do nothing instead of freeing
    // twice.
    info.allocatedBuffer = nullptr;
}

bool DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.inVertices == nullptr || info.outVertices == nullptr || info.influences == nullptr || info.bones == nullptr || info.vertexCount <= 0)
        return false;
    const uint8_t* begin = static_cast<const uint8_t*>(info.inVertices);
    // One past the last source byte, widened to size_t before the multiplication: 100 vertices at
    // stride 40 end 4000 bytes after begin.
    const void* end = begin + static_cast<size_t>(info.inStride) * info.vertexCount;
    // Tangents take precedence: skinTangents alone already picks the position, normal and tangent
    // kernel, so such vertices must hold a normal too.
    const int channels = info.skinTangents ? 2 : (info.skinNormals ? 1 : 0);
    switch (info.bonesPerVertex)
    {
    case 1:
    {
        // With one bone the influence is a bare bone index, with no weight beside it.
        const int32_t* influences = static_cast<const int32_t*>(info.influences);
        if (channels == 0)
            SkinVerticesNeon1BonePosition(info.bones, begin, end, influences, info.outVertices);
        else if (channels == 1)
            SkinVerticesNeon1BonePositionNormal(info.bones, begin, end, influences, info.outVertices);
        else
            SkinVerticesNeon1BonePositionNormalTangent(info.bones, begin, end, influences, info.outVertices);
        return true;
    }
    case 2:
    {
        const BoneInfluence2* influences = static_cast<const BoneInfluence2*>(info.influences);
        if (channels == 0)
            SkinVerticesNeon2BonesPosition(info.bones, begin, end, influences, info.outVertices);
        else if (channels == 1)
            SkinVerticesNeon2BonesPositionNormal(info.bones, begin, end, influences, info.outVertices);
        else
            SkinVerticesNeon2BonesPositionNormalTangent(info.bones, begin, end, influences, info.outVertices);
        return true;
    }
    case 4:
    {
        const BoneInfluence* influences = static_cast<const BoneInfluence*>(info.influences);
        if (channels == 0)
            SkinVerticesNeon4BonesPosition(info.bones, begin, end, influences, info.outVertices);
        else if (channels == 1)
            SkinVerticesNeon4BonesPositionNormal(info.bones, begin, end, influences, info.outVertices);
        else
            SkinVerticesNeon4BonesPositionNormalTangent(info.bones, begin, end, influences, info.outVertices);
        return true;
    }
    default:
        return false;
    }
}
