#pragma once
// The managed records of the mesh bindings as the runtime lays them out.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/ScriptingTypes.h"

// One element of the managed CombineInstance array of Mesh.CombineMeshes: the source mesh's
// wrapper (may be null), its sub-mesh index and the matrix that places it (column-major).
struct MeshCombineEntry
{
    MonoObject* mesh;
    int subMeshIndex;
    Matrix4x4f transform;
};
