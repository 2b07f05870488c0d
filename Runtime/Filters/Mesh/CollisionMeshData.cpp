/*
 * Extracts a mesh's positions and triangles, welds them, and cooks them into a stream that later
 * becomes a mesh of the physics kit. CookCollisionMesh runs extraction, optional transform and
 * cooking in that order on temporary arrays. MeshPhysicsData carries the result across two steps:
 * PrepareThreaded fills the streams, then AfterLoad turns them into kit meshes and deletes them.
 * Release drops whatever is held at either stage.
 */
#include "Runtime/Filters/Mesh/CollisionMeshData.h"

#include "Runtime/Dynamics/Stream/MemoryStream.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/WeldVertices.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
// The negative-scale bit of a transform type: the triangles of such a mesh wind the other way.
constexpr int kCookNegativeScaleTransformBit = 4;
// Below this, two triangle-mesh edges count as one convex edge.
constexpr float kCookConvexEdgeThreshold = 0.001f;
} // namespace

bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles, dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    // Vertices are counted but their CPU copy is gone, so unlike the empty mesh above this is
    // reported.
    if (mesh.GetVertexData().GetDataPtr() == nullptr)
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", mesh.GetInstanceID());
        return false;
    }

    vertices.resize_uninitialized(vertexCount);
    mesh.GetVertices(vertices.data());
    triangles.clear();
    Mesh::TemporaryIndexContainer submeshTriangles(kMemGeometryTemp);
    for (unsigned s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const int topology = mesh.GetSubMeshFast(s).topology;
        if (topology != kMeshTopologyTriangles && topology != kMeshTopologyTriangleStrip)
        {
            ErrorStringObject("Failed to extract collision data: non-triangle mesh.", mesh.GetInstanceID());
            return false;
        }
        // A strip comes back as its non-degenerate triangles.
        mesh.GetTriangles(submeshTriangles, s);
        // Submeshes are appended to one list: with 6 and then 3 indices, the second starts at 6
        // and the list ends at 9.
        const size_t first = triangles.size();
        triangles.resize_uninitialized(first + submeshTriangles.size());
        for (size_t i = 0; i < submeshTriangles.size(); ++i)
            triangles[first + i] = static_cast<uint16_t>(submeshTriangles[i]);
    }

    // When nothing merges, the weld leaves vertices and indices as they are and the remap table
    // is the identity.
    WeldVertices(vertices, triangles, remap);
    // The welded arrays count only on true; a bad submesh returns false with vertices and
    // triangles already partly filled.
    return true;
}

bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags, PhysicsStream& stream)
{
    dynamic_array<Vector3f> vertices(kMemGeometryTemp);
    dynamic_array<uint16_t> triangles(kMemGeometryTemp);
    dynamic_array<uint16_t> remap(kMemGeometryTemp);
    if (!ExtractCollisionData(mesh, vertices, triangles, remap))
        return false;

    // The transform comes after the weld, so merging compares the mesh's own positions. With flags
    // of 0 the matrix is not read at all.
    if (transformFlags != 0)
        for (Vector3f& vertex : vertices)
            vertex = matrix.MultiplyVector3(vertex);
    // The kit refuses a mesh of one triangle.
    if (triangles.size() == 3)
    {
        // The three indices are copied out first because push_back can move the array while it
        // grows. The list then holds 6 indices, which is two triangles.
        const uint16_t first[3] = {triangles[0], triangles[1], triangles[2]};
        for (uint16_t index : first)
            triangles.push_back(index);
    }

    if (convex)
    {
        // The convex path hands over only the points and asks the kit to compute the hull; the
        // triangle list is not used.
        PhysicsConvexMeshDesc desc;
        desc.numVertices = static_cast<uint32_t>(vertices.size());
        desc.pointStrideBytes = sizeof(Vector3f);
        desc.points = vertices.data();
        desc.flags = kPhysicsConvexComputeHull;
        return PhysicsCookConvexMesh(desc, stream);
    }
    PhysicsTriangleMeshDesc desc;
    desc.numVertices = static_cast<uint32_t>(vertices.size());
    desc.numTriangles = static_cast<uint32_t>(triangles.size() / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    // Points and triangles refer to the local arrays, so the descriptor is good only until this
    // function returns.
    desc.points = vertices.data();
    desc.triangles = triangles.data();
    // Only bit 4 decides the flip: flags of 5 transform the vertices and flip, flags of 1
    // transform them without flipping.
    desc.flags = kPhysicsMesh16BitIndices | ((transformFlags & kCookNegativeScaleTransformBit) != 0 ? kPhysicsMeshFlipNormals : 0u);
    desc.heightFieldVerticalAxis = kPhysicsHeightFieldAxisNone;
    desc.convexEdgeThreshold = kCookConvexEdgeThreshold;
    return PhysicsCookTriangleMesh(desc, stream);
}

// ---- MeshPhysicsData ---------------------------------------------------------------------------

MeshPhysicsData::~MeshPhysicsData()
{
    Release();
}

bool MeshPhysicsData::HasData() const
{
    return m_ConvexStream != nullptr || m_TriangleStream != nullptr || m_ConvexMesh != nullptr || m_TriangleMesh != nullptr;
}

void MeshPhysicsData::PrepareThreaded(const Mesh& mesh)
{
    const int usage = mesh.GetMeshUsageFlags();
    // A mesh read again replaces the streams of its earlier read.
    if ((usage & kMeshUsageCookTriangles) != 0)
    {
        delete m_TriangleStream;
        m_TriangleStream = ConstructMemoryStream();
        // Identity and flags of 0 cook the mesh in its own space, without scale or flip.
        CookCollisionMesh(mesh, false, Matrix4x4f::identity, 0, *m_TriangleStream);
    }
    if ((usage & kMeshUsageCookConvex) != 0)
    {
        delete m_ConvexStream;
        m_ConvexStream = ConstructMemoryStream();
        CookCollisionMesh(mesh, true, Matrix4x4f::identity, 0, *m_ConvexStream);
    }
}

namespace
{
// A cooked stream becomes the kit's mesh (replacing one made by an earlier load); the stream goes.
template<class KitMesh>
void MakeKitMeshFromStream(PhysicsSDK* sdk, PhysicsStream*& stream, KitMesh*& mesh, KitMesh* (PhysicsSDK::*create)(PhysicsStream&),
                 void (PhysicsSDK::*release)(KitMesh&))
{
    // No stream means this kind was not cooked in this load, so a kit mesh from an earlier one
    // stays.
    if (stream == nullptr)
        return;
    // Without an SDK no mesh can be made and the old pointer stays as it is, but the stream is
    // still deleted below.
    if (sdk != nullptr)
    {
        if (mesh != nullptr)
            (sdk->*release)(*mesh);
        mesh = (sdk->*create)(*stream);
    }
    delete stream;
    stream = nullptr;
}
} // namespace

void MeshPhysicsData::AfterLoad(int loadMode)
{
    // This test has to come before the conversion, while the streams still count as data. Mode 0
    // only marks dirty, mode 2 marks dirty and converts, and mode 3 only converts.
    if (HasData() && (loadMode & 1) == 0)
        m_Dirty = true;
    if ((loadMode & 2) == 0)
        return;
    PhysicsSDK* sdk = GetPhysicsSDK();
    MakeKitMeshFromStream(sdk, m_TriangleStream, m_TriangleMesh, &PhysicsSDK::CreateTriangleMesh, &PhysicsSDK::ReleaseTriangleMesh);
    MakeKitMeshFromStream(sdk, m_ConvexStream, m_ConvexMesh, &PhysicsSDK::CreateConvexMesh, &PhysicsSDK::ReleaseConvexMesh);
}

void MeshPhysicsData::SetDirty()
{
    if (HasData())
        m_Dirty = true;
}

void MeshPhysicsData::Release()
{
    PhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk != nullptr && m_TriangleMesh != nullptr)
        sdk->ReleaseTriangleMesh(*m_TriangleMesh);
    if (sdk != nullptr && m_ConvexMesh != nullptr)
        sdk->ReleaseConvexMesh(*m_ConvexMesh);
    // The pointers are cleared so that the destructor can run after an explicit Release without
    // releasing anything twice.
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
    delete m_TriangleStream;
    delete m_ConvexStream;
    m_TriangleStream = nullptr;
    m_ConvexStream = nullptr;
}
