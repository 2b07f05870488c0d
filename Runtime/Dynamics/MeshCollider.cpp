/*
 * Cooks the assigned mesh into a kit convex or triangle mesh when the base class builds a shape,
 * and owns that kit mesh until the next cook or its own destruction.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Dynamics/Stream/MemoryStream.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>

MeshCollider::~MeshCollider()
{
    // The shape goes before the kit mesh it was made from. Leaving it to the base destructor would
    // reverse that order, as that one runs after this body.
    ReleaseShape();
    ReleaseKitMeshes();
}

void MeshCollider::ReleaseKitMeshes()
{
    if (m_ConvexMesh != nullptr)
        GetPhysicsSDK()->ReleaseConvexMesh(*m_ConvexMesh);
    if (m_TriangleMesh != nullptr)
        GetPhysicsSDK()->ReleaseTriangleMesh(*m_TriangleMesh);
    m_ConvexMesh = nullptr;
    m_TriangleMesh = nullptr;
}

void MeshCollider::SetSharedMesh(Mesh* mesh)
{
    // On an active, enabled collider a null mesh still reaches CreateShape, which drops the old
    // shape and then gets false from FillShapeDesc.
    m_Mesh = mesh;
    RecreateWithRigidbody(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    RecreateIfHasShape();
}

bool MeshCollider::FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale)
{
    ReleaseKitMeshes();
    if (m_Mesh == nullptr)
        return false;
    // The kit shape holds its own copy of the points, so the kit mesh lives until the next cook.
    MemoryStream stream;
    // The mesh is cooked unscaled, with the identity matrix; the world scale travels separately in
    // desc.meshScale.
    if (!CookCollisionMesh(*m_Mesh, m_Convex, Matrix4x4f::identity, 0, stream))
    {
        ErrorStringObject("The mesh collider's mesh cooks to nothing (no triangles, collinear points or indices past the points)", GetInstanceID());
        return false;
    }
    desc.meshScale = scale;
    if (m_Convex)
    {
        m_ConvexMesh = GetPhysicsSDK()->CreateConvexMesh(stream);
        desc.type = kPhysicsShapeConvex;
        desc.convexMesh = m_ConvexMesh;
        return m_ConvexMesh != nullptr;
    }
    m_TriangleMesh = GetPhysicsSDK()->CreateTriangleMesh(stream);
    desc.type = kPhysicsShapeTriangleMesh;
    desc.triangleMesh = m_TriangleMesh;
    return m_TriangleMesh != nullptr;
}
