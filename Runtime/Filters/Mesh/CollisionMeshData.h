#pragma once
// A mesh as input of the physics kit: its positions welded (bitwise-equal positions merged, first
// occurrence kept) with a 16-bit triangle list, and the cooking of that into a convex or a
// triangle mesh. MeshPhysicsData is each mesh's holder of the results: meshes whose
// "m_MeshUsageFlags" ask for it are cooked on the loading thread while they load, and the cooked
// streams become the kit's meshes when the mesh finishes loading on the main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;
class Matrix4x4f;
struct Vector3f;
class PhysicsStream;
class PhysicsConvexMesh;
class PhysicsTriangleMesh;

// "m_MeshUsageFlags" bits.
enum
{
    kMeshUsageCookConvex = 2,   // cook a convex mesh at load
    kMeshUsageCookTriangles = 4 // cook a triangle mesh at load
};

// Positions, triangles (three indices each; strips turned into their non-degenerate triangles)
// and the remap table (old vertex index -> welded index), all on temporary labels. False without
// vertices (no message), for a mesh that no longer keeps its CPU vertices and for a submesh that
// is neither triangles nor a strip (both logged against the mesh).
bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles, dynamic_array<uint16_t>& remap);

// Extracts and cooks into stream: the vertices multiplied by the 3x3 part of matrix when
// transformFlags is non-zero; a lone triangle doubled; the triangles flipped when transformFlags
// has the negative-scale bit (4). False when extraction or cooking fails.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags, PhysicsStream& stream);

// One per mesh. The streams exist between the loading thread's cooking and AfterLoad; the kit's
// meshes from then until Release. Loading thread: PrepareThreaded only; everything else on the
// main thread.
class MeshPhysicsData
{
public:
    MeshPhysicsData() = default;
    ~MeshPhysicsData(); // releases what it still holds
    MeshPhysicsData(const MeshPhysicsData&) = delete;
    MeshPhysicsData& operator=(const MeshPhysicsData&) = delete;

    // Cooks the parts the mesh's usage flags ask for into new streams (Mesh::AfterLoadOnLoadingThread).
    // A failed cooking keeps its stream all the same.
    void PrepareThreaded(const Mesh& mesh);
    // Mesh::AfterLoad: dirty when there is data and the mesh was not read from disk (mode bit 1);
    // after a threaded load (mode bit 2) the streams become the kit's meshes.
    void AfterLoad(int loadMode);
    // The mesh's positions or indices changed: dirty, when there is data at all.
    void SetDirty();
    // The kit releases the meshes (mesh destruction); streams not yet turned are deleted.
    void Release();

    bool IsDirty() const { return m_Dirty; }
    bool HasData() const;
    const PhysicsStream* GetConvexStream() const { return m_ConvexStream; }
    const PhysicsStream* GetTriangleStream() const { return m_TriangleStream; }
    PhysicsConvexMesh* GetConvexMesh() const { return m_ConvexMesh; }
    PhysicsTriangleMesh* GetTriangleMesh() const { return m_TriangleMesh; }

private:
    // Owned; deleted once turned into a mesh.
    PhysicsStream* m_ConvexStream = nullptr;
    PhysicsStream* m_TriangleStream = nullptr;
    // Owned by the kit's SDK, released by Release.
    PhysicsConvexMesh* m_ConvexMesh = nullptr;
    PhysicsTriangleMesh* m_TriangleMesh = nullptr;
    bool m_Dirty = false;
};
