#pragma once
// Drawing one submesh of a mesh through its shared vertex buffer. Main thread only.
#include <cstdint>

class Mesh;
class VBO;
namespace Quelvar { struct ChannelAssigns; }

// Asks the mesh for its vertex buffer carrying the channels the assignment needs and draws the
// subset through it; nothing when the mesh has no buffer.
void DrawMeshSubset(const Quelvar::ChannelAssigns& channels, Mesh& mesh, int subsetIndex);
// Draws the subset (clamped to the last submesh; 0 without submeshes) through the given buffer.
void DrawMeshSubset(VBO& vbo, const Mesh& mesh, const Quelvar::ChannelAssigns& channels, int subsetIndex);
