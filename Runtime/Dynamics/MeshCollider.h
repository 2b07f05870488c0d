#pragma once
// MeshCollider: a collider over a mesh, cooked through the kit's cooking path into a triangle
// mesh (or a convex hull when convex), scaled by the Transform's world scale. A mesh that cooks
// to nothing (no triangles, collinear points, indices past the points) is logged and the
// collider has no shape. Made in code only (answers class 56).
#include "Runtime/Dynamics/Collider.h"

class Mesh;
class PhysicsConvexMesh;
class PhysicsTriangleMesh;

class MeshCollider : public Collider
{
public:
    using Collider::Collider;
    ~MeshCollider() override;

    // The mesh is read when the shape is made (it must outlive that call only).
    void SetSharedMesh(Mesh* mesh);
    Mesh* GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }

protected:
    bool FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale) override;

private:
    void ReleaseKitMeshes();

    Mesh* m_Mesh = nullptr;
    bool m_Convex = false;
    PhysicsConvexMesh* m_ConvexMesh = nullptr;
    PhysicsTriangleMesh* m_TriangleMesh = nullptr;
};
