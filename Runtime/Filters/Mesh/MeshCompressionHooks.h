#pragma once
// Connects mesh compression to the mesh's stored form: a mesh whose compression level is 1 to 3
// writes its geometry as "m_CompressedMesh" (built from the mesh at that level) and reads it back
// through CompressedMesh::Decompress. Installed once at start-up by the mesh's class
// registration.
class Mesh;
struct MeshArrays;

void InstallMeshCompressionHooks();

// The mesh's channels, skin, bind poses and indices as plain arrays, and back: the arrays
// replace the mesh's vertices (laid out with full-precision formats in the streams the mesh uses;
// the load converts them to the device's formats afterwards), index buffer, skin and bind poses.
void GetMeshArrays(const Mesh& mesh, MeshArrays& out);
void SetMeshArrays(Mesh& mesh, const MeshArrays& arrays);
