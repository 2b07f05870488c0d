#include "Platform/PhysX/PhysicsKit.h"

#include <algorithm>
#include <cstring>

// A cooked record: tag (4 bytes), version, point count, triangle count (0 for a convex mesh),
// convex edge threshold, then the points (three floats each) and the indices (32-bit each). All
// in the byte order of the machine that cooked it: the streams never leave the process.
namespace
{
constexpr uint32_t kConvexTag = 0x4D585643u;   // "CVXM"
constexpr uint32_t kTriangleTag = 0x4D495254u; // "TRIM"
constexpr uint32_t kRecordVersion = 1;

struct CookedHeader
{
    uint32_t tag;
    uint32_t version;
    uint32_t pointCount;
    uint32_t triangleCount;
    float convexEdgeThreshold;
};

bool GatherPoints(const void* points, uint32_t count, uint32_t stride, std::vector<Vector3f>& out)
{
    if (points == nullptr || count == 0 || stride < sizeof(Vector3f))
        return false;
    out.resize(count);
    const uint8_t* p = static_cast<const uint8_t*>(points);
    for (uint32_t i = 0; i < count; ++i, p += stride)
        std::memcpy(&out[i], p, sizeof(Vector3f));
    return true;
}

// Three indices per triangle, each below pointCount.
bool GatherTriangles(const void* triangles, uint32_t count, uint32_t stride, bool sixteenBit, uint32_t pointCount, std::vector<uint32_t>& out)
{
    const uint32_t indexSize = sixteenBit ? 2u : 4u;
    if (triangles == nullptr || count == 0 || stride < 3 * indexSize)
        return false;
    out.resize(3 * static_cast<size_t>(count));
    const uint8_t* p = static_cast<const uint8_t*>(triangles);
    for (uint32_t t = 0; t < count; ++t, p += stride)
    {
        for (uint32_t k = 0; k < 3; ++k)
        {
            uint32_t index;
            if (sixteenBit)
            {
                uint16_t small;
                std::memcpy(&small, p + 2 * k, 2);
                index = small;
            }
            else
                std::memcpy(&index, p + 4 * k, 4);
            if (index >= pointCount)
                return false;
            out[3 * static_cast<size_t>(t) + k] = index;
        }
    }
    return true;
}

void StoreRecord(PhysicsStream& stream, uint32_t tag, const std::vector<Vector3f>& points, const std::vector<uint32_t>& triangles, float threshold)
{
    const CookedHeader header = {tag, kRecordVersion, static_cast<uint32_t>(points.size()), static_cast<uint32_t>(triangles.size() / 3), threshold};
    stream.StoreBytes(&header, sizeof(header));
    stream.StoreBytes(points.data(), points.size() * sizeof(Vector3f));
    if (!triangles.empty())
        stream.StoreBytes(triangles.data(), triangles.size() * sizeof(uint32_t));
}

// Reads a record of the given kind; false when the stream is short, of another kind or holds
// indices past its points. Elements are read one by one, so a forged count cannot make a large
// allocation before the stream runs out.
bool ReadRecord(PhysicsStream& stream, uint32_t tag, std::vector<Vector3f>& points, std::vector<uint32_t>& triangles, float& threshold)
{
    CookedHeader header;
    if (!stream.ReadBytes(&header, sizeof(header)) || header.tag != tag || header.version != kRecordVersion || header.pointCount == 0)
        return false;
    for (uint32_t i = 0; i < header.pointCount; ++i)
    {
        Vector3f point;
        if (!stream.ReadBytes(&point, sizeof(point)))
            return false;
        points.push_back(point);
    }
    for (uint64_t i = 0; i < 3ull * header.triangleCount; ++i)
    {
        uint32_t index;
        if (!stream.ReadBytes(&index, sizeof(index)) || index >= header.pointCount)
            return false;
        triangles.push_back(index);
    }
    threshold = header.convexEdgeThreshold;
    return true;
}
// Some three points span a triangle of non-zero area: a hull of collinear or coincident points
// has no volume and no face, and Bullet cannot collide with it.
bool PointsSpanArea(const std::vector<Vector3f>& points)
{
    const Vector3f& origin = points[0];
    size_t far = 0;
    float farDistance = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const float d = SqrMagnitude(points[i] - origin);
        if (d > farDistance)
        {
            farDistance = d;
            far = i;
        }
    }
    if (!(farDistance > 0.0f))
        return false;
    const Vector3f axis = points[far] - origin;
    for (const Vector3f& p : points)
        if (SqrMagnitude(Cross(axis, p - origin)) > 1e-12f * farDistance * farDistance)
            return true;
    return false;
}

// Some triangle has a non-zero area.
bool AnyTriangleHasArea(const std::vector<Vector3f>& points, const std::vector<uint32_t>& triangles)
{
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f a = points[triangles[t + 1]] - points[triangles[t]];
        const Vector3f b = points[triangles[t + 2]] - points[triangles[t]];
        if (SqrMagnitude(Cross(a, b)) > 0.0f)
            return true;
    }
    return false;
}
} // namespace

bool PhysicsCookConvexMesh(const PhysicsConvexMeshDesc& desc, PhysicsStream& stream)
{
    std::vector<Vector3f> points;
    std::vector<uint32_t> triangles;
    if (!GatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
        return false;
    if ((desc.flags & kPhysicsConvexComputeHull) == 0 &&
        !GatherTriangles(desc.triangles, desc.numTriangles, desc.triangleStrideBytes, false, desc.numVertices, triangles))
        return false;
    if (!PointsSpanArea(points))
        return false;
    StoreRecord(stream, kConvexTag, points, {}, 0.0f);
    return true;
}

bool PhysicsCookTriangleMesh(const PhysicsTriangleMeshDesc& desc, PhysicsStream& stream)
{
    std::vector<Vector3f> points;
    std::vector<uint32_t> triangles;
    const bool sixteenBit = (desc.flags & kPhysicsMesh16BitIndices) != 0;
    if (!GatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points) ||
        !GatherTriangles(desc.triangles, desc.numTriangles, desc.triangleStrideBytes, sixteenBit, desc.numVertices, triangles))
        return false;
    if (!AnyTriangleHasArea(points, triangles))
        return false;
    if ((desc.flags & kPhysicsMeshFlipNormals) != 0)
        for (size_t t = 0; t < triangles.size(); t += 3)
            std::swap(triangles[t + 1], triangles[t + 2]);
    StoreRecord(stream, kTriangleTag, points, triangles, desc.convexEdgeThreshold);
    return true;
}

PhysicsSDK::~PhysicsSDK()
{
    for (PhysicsConvexMesh* mesh : m_ConvexMeshes)
        delete mesh;
    for (PhysicsTriangleMesh* mesh : m_TriangleMeshes)
        delete mesh;
}

PhysicsConvexMesh* PhysicsSDK::CreateConvexMesh(PhysicsStream& stream)
{
    PhysicsConvexMesh* mesh = new PhysicsConvexMesh();
    std::vector<uint32_t> noTriangles;
    float threshold;
    if (!ReadRecord(stream, kConvexTag, mesh->m_Points, noTriangles, threshold))
    {
        delete mesh;
        return nullptr;
    }
    m_ConvexMeshes.push_back(mesh);
    return mesh;
}

PhysicsTriangleMesh* PhysicsSDK::CreateTriangleMesh(PhysicsStream& stream)
{
    PhysicsTriangleMesh* mesh = new PhysicsTriangleMesh();
    if (!ReadRecord(stream, kTriangleTag, mesh->m_Points, mesh->m_Triangles, mesh->m_ConvexEdgeThreshold) || mesh->m_Triangles.empty())
    {
        delete mesh;
        return nullptr;
    }
    m_TriangleMeshes.push_back(mesh);
    return mesh;
}

namespace
{
// Deletes mesh when the SDK holds it; a mesh it does not hold is left alone.
template<class KitMesh>
void ReleaseHeldMesh(std::vector<KitMesh*>& held, KitMesh& mesh)
{
    auto it = std::find(held.begin(), held.end(), &mesh);
    if (it == held.end())
        return;
    held.erase(it);
    delete &mesh;
}
} // namespace

void PhysicsSDK::ReleaseConvexMesh(PhysicsConvexMesh& mesh)
{
    ReleaseHeldMesh(m_ConvexMeshes, mesh);
}

void PhysicsSDK::ReleaseTriangleMesh(PhysicsTriangleMesh& mesh)
{
    ReleaseHeldMesh(m_TriangleMeshes, mesh);
}
