/*
 * Deforms vertices by bone matrices and, separately, computes smooth normals from triangles.
 * AllocateBoneMatrices gives a record its matrix block and Release frees it; the matrices must be
 * filled in between, before the record is skinned. DeformSkinnedMesh checks the record, tries the
 * NEON routine and falls back to the generic one when that returns false. SkinMeshJob is the same
 * call behind an untyped pointer.
 */
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/StrideIterator.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>
#include <cstring>
#include <string>

void SkinMeshInfo::Clear()
{
    *this = SkinMeshInfo();
}

// Frees an earlier block first, so a record can be used again. A count of 0 or less leaves
// boneCount 0 and no block; new matrices are not initialised.
void SkinMeshInfo::AllocateBoneMatrices(int count)
{
    Release();
    boneCount = count > 0 ? count : 0;
    if (boneCount > 0)
        skinMatrices = static_cast<Matrix4x4f*>(MIREL_MALLOC_ALIGNED(kMemSkinning, sizeof(Matrix4x4f) * static_cast<size_t>(boneCount), 64));
}

void SkinMeshInfo::Release()
{
    if (skinMatrices != nullptr)
        MIREL_FREE(kMemSkinning, skinMatrices);
    skinMatrices = nullptr;
}

namespace
{
// Whether a channel of `bytes` at `offset` lies inside a vertex of `stride` bytes.
bool FitsInVertex(int offset, int bytes, int stride)
{
    // Subtracting from the stride avoids an overflow in offset + bytes. In a 24-byte vertex a
    // 12-byte normal fits up to offset 12.
    return offset >= 0 && offset <= stride - bytes;
}

// What makes the record unsafe to skin, or null when it is sound.
const char* SkinRecordFault(const SkinMeshInfo& info)
{
    if (info.vertexCount < 0)
        return "a negative vertex count";
    if (info.inVertices == nullptr || info.outVertices == nullptr)
        return "no source or destination vertices";
    if (info.influences == nullptr)
        return "no bone influences";
    if (info.skinMatrices == nullptr || info.boneCount <= 0)
        return "no skin matrices";
    // One offset has to be valid in both source and destination, so the smaller stride decides.
    const int stride = info.inStride < info.outStride ? info.inStride : info.outStride;
    if (!FitsInVertex(0, 3 * sizeof(float), stride))
        return "a vertex stride smaller than a position";
    if (info.skinNormals && !FitsInVertex(info.normalOffset, 3 * sizeof(float), stride))
        return "a normal outside the vertex stride";
    if (info.skinNormals && info.skinTangents && !FitsInVertex(info.tangentOffset, 4 * sizeof(float), stride))
        return "a tangent outside the vertex stride";
    return nullptr;
}
} // namespace

bool DeformSkinnedMesh(SkinMeshInfo& info)
{
    // An empty record succeeds before its pointers are looked at, so they may be null.
    if (info.vertexCount == 0)
        return true;
    if (const char* fault = SkinRecordFault(info))
    {
        ErrorString(std::string("Skinning record with ") + fault + " was not skinned.");
        return false;
    }
    if (!DeformSkinnedMeshNeon(info))
        DeformSkinnedMeshGeneric(info);
    return true;
}

int32_t SkinMeshJob(void* userData)
{
    // userData must point to a SkinMeshInfo; the result is 1 on success and 0 for a refused
    // record.
    return DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(userData)) ? 1 : 0;
}

void ComputeSmoothNormals(StrideIterator positions, const uint32_t* triangles, int vertexCount, int triangleCount, StrideIterator& normals)
{
    // The output channel is the caller's writable vertex data; the iterator type is the mesh's
    // read-only view of a channel.
    uint8_t* const first = const_cast<uint8_t*>(normals.pointer);
    const size_t stride = normals.stride;
    const size_t count = vertexCount > 0 ? static_cast<size_t>(vertexCount) : 0;
    auto normalAt = [&](size_t v) { return reinterpret_cast<float*>(first + stride * v); };
    auto positionAt = [&](uint32_t v) {
        float p[3];
        std::memcpy(p, positions.pointer + positions.stride * v, sizeof(p));
        return Vector3f(p[0], p[1], p[2]);
    };

    for (size_t v = 0; v < count; ++v)
        std::memset(normalAt(v), 0, 3 * sizeof(float));
    for (int t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
        // One index out of range drops the whole triangle, before any position is read.
        if (i0 >= count || i1 >= count || i2 >= count)
            continue;
        const Vector3f p0 = positionAt(i0);
        // Left unnormalised, so larger faces weigh more: right-angled edges of 2 and 3 give length
        // 6, twice the area.
        const Vector3f face = Cross(positionAt(i1) - p0, positionAt(i2) - p0);
        for (uint32_t i : {i0, i1, i2})
        {
            float* n = normalAt(i);
            n[0] += face.x;
            n[1] += face.y;
            n[2] += face.z;
        }
    }
    for (size_t v = 0; v < count; ++v)
    {
        float* n = normalAt(v);
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A vertex without faces, or whose faces cancel out, keeps a zero normal instead of being
        // divided by zero.
        if (length == 0.0f)
            continue;
        const float scale = 1.0f / length;
        n[0] *= scale;
        n[1] *= scale;
        n[2] *= scale;
    }
    // Leaves the caller's iterator one past the last normal.
    normals.pointer = first + stride * count;
}
