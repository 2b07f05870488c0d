/*
 * Turns a submesh number into one draw call on a vertex buffer: the first overload gets the buffer
 * from the mesh, the second picks the submesh and passes its index and vertex ranges on.
 */
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"

#include "External/quelvar/State/ChannelAssigns.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"

void DrawMeshSubset(const Quelvar::ChannelAssigns& channels, Mesh& mesh, int subsetIndex)
{
    VBO* vbo = mesh.GetSharedVBO(channels.sourceMask);
    if (vbo == nullptr)
        return;
    DrawMeshSubset(*vbo, mesh, channels, subsetIndex);
}

void DrawMeshSubset(VBO& vbo, const Mesh& mesh, const Quelvar::ChannelAssigns& channels, int subsetIndex)
{
    const int last = mesh.GetSubMeshCount() == 0 ? 0 : static_cast<int>(mesh.GetSubMeshCount()) - 1;
    if (mesh.GetSubMeshCount() == 0)
        return; // nothing to draw: a mesh without submeshes has no index range
    // With 3 submeshes last is 2, so -1 draws submesh 0 and 7 draws submesh 2.
    const int subset = subsetIndex < 0 ? 0 : subsetIndex > last ? last : subsetIndex;
    const SubMesh& sub = mesh.GetSubMeshFast(static_cast<unsigned>(subset));
    vbo.DrawVBO(channels, sub.firstByte, sub.indexCount, static_cast<GfxPrimitiveType>(sub.topology), sub.firstVertex, sub.vertexCount);
}
