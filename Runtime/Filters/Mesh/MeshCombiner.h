#pragma once
// CombineMeshes: merges one submesh of each of several meshes, each placed by its own matrix,
// into one destination mesh: one vertex set, and either one merged submesh or one submesh per
// instance. Scripts reach it through the mesh's combine call. Main thread only.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr; // may be null: the instance then contributes nothing
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    // Scale u, scale v, offset u, offset v applied to the second texture coordinates.
    Vector4f lightmapTilingOffset = Vector4f(1, 1, 0, 0);
    int vertexOffset = 0; // not read by CombineMeshes
};
typedef dynamic_array<CombineInstance> CombineInstances;

// Valid: a mesh, a submesh index in range, and CPU vertices still held. Invalid instances give
// neither vertices nor indices.
bool IsCombineInstanceValid(const CombineInstance& instance);

// Refuses (error, destination unchanged) a destination or a source that does not allow access,
// an instance of the destination itself and a total above the mesh's vertex limit; warns about null meshes and bad submesh indices.
// Then combines vertices and indices, recalculates the bounds ("OnDidModifyMeshBounds" to the
// destination's users) and applies the destination's stream formats.
void CombineMeshes(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes, bool useMatrices);

// The two steps of CombineMeshes, without its checks.
void CombineVertices(const CombineInstances& instances, Mesh& destination, bool useMatrices);
void CombineIndices(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes);
