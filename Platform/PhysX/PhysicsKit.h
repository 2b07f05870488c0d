#pragma once
// The physics kit's mesh cooking as the engine uses it: a convex or a triangle mesh described by
// the caller is cooked into a byte stream, and the kit's SDK object makes a mesh from such a
// stream and releases it again. The phone build links the vendor's kit behind this interface;
// this player has its own small kit: cooking checks the description, gathers the points and
// indices it names into a self-describing record, and mesh creation reads that record back
// (refusing a stream that is short or inconsistent). Convex cooking keeps the given points as
// the hull's points (it computes no hull). Cooking touches only its arguments, so it may run on
// any thread (the loading thread cooks meshes); mesh creation and release are main thread only.
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A byte stream the cooker writes to and mesh creation reads from. The typed reads answer 0
// when too few bytes remain; the typed stores return the stream.
class PhysicsStream
{
public:
    virtual ~PhysicsStream() = default;
    virtual uint8_t ReadByte() = 0;
    virtual uint16_t ReadWord() = 0;
    virtual uint32_t ReadDword() = 0;
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    // Reads the next count bytes; false (out untouched) when fewer remain.
    virtual bool ReadBytes(void* out, size_t count) = 0;
    virtual PhysicsStream& StoreByte(uint8_t value) = 0;
    virtual PhysicsStream& StoreWord(uint16_t value) = 0;
    virtual PhysicsStream& StoreDword(uint32_t value) = 0;
    virtual PhysicsStream& StoreFloat(float value) = 0;
    virtual PhysicsStream& StoreDouble(double value) = 0;
    virtual PhysicsStream& StoreBytes(const void* data, size_t count) = 0;
};

// Convex description flags.
constexpr uint32_t kPhysicsConvexComputeHull = 1u << 0; // the points are a cloud; the cooker makes the hull

// Triangle description flags.
constexpr uint32_t kPhysicsMeshFlipNormals = 1u << 0; // triangles wind the other way
constexpr uint32_t kPhysicsMesh16BitIndices = 1u << 1;

// Height-field axis of a triangle mesh (none: an ordinary mesh).
enum PhysicsHeightFieldAxis
{
    kPhysicsHeightFieldAxisNone = -1,
    kPhysicsHeightFieldAxisX = 0,
    kPhysicsHeightFieldAxisY = 1,
    kPhysicsHeightFieldAxisZ = 2,
};

// Points are three floats each; strides in bytes. The arrays belong to the caller and are read
// during the cooking call only. What both descriptions share:
struct PhysicsSimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 0;
    uint32_t triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr; // three indices per triangle (16-bit by the flag, else 32)
    uint32_t flags = 0;
};

// Triangles of a convex description are 32-bit; kPhysicsConvexComputeHull needs none.
struct PhysicsConvexMeshDesc : PhysicsSimpleTriangleMesh
{
};

struct PhysicsTriangleMeshDesc : PhysicsSimpleTriangleMesh
{
    PhysicsHeightFieldAxis heightFieldVerticalAxis = kPhysicsHeightFieldAxisNone;
    float convexEdgeThreshold = 0.001f;
};

// Cooks the description into the stream. False when the description is unusable (no points, a
// stride smaller than its element, triangles of a triangle mesh missing or pointing past the
// points, a convex description that neither gives triangles nor asks for the hull); a failed
// cooking may have written part of its record.
bool PhysicsCookConvexMesh(const PhysicsConvexMeshDesc& desc, PhysicsStream& stream);
bool PhysicsCookTriangleMesh(const PhysicsTriangleMeshDesc& desc, PhysicsStream& stream);

// A mesh made by the SDK from a cooked stream. Owned by the SDK until released.
class PhysicsConvexMesh
{
public:
    const std::vector<Vector3f>& GetPoints() const { return m_Points; }

private:
    friend class PhysicsSDK;
    std::vector<Vector3f> m_Points;
};

class PhysicsTriangleMesh
{
public:
    const std::vector<Vector3f>& GetPoints() const { return m_Points; }
    // Three per triangle, in the winding the mesh collides with (flipped when cooked so).
    const std::vector<uint32_t>& GetTriangles() const { return m_Triangles; }
    float GetConvexEdgeThreshold() const { return m_ConvexEdgeThreshold; }

private:
    friend class PhysicsSDK;
    std::vector<Vector3f> m_Points;
    std::vector<uint32_t> m_Triangles;
    float m_ConvexEdgeThreshold = 0.0f;
};

// The kit's SDK object: makes meshes from cooked streams and releases them; counts what lives.
class PhysicsSDK
{
public:
    PhysicsSDK() = default;
    ~PhysicsSDK(); // releases what is still alive
    PhysicsSDK(const PhysicsSDK&) = delete;
    PhysicsSDK& operator=(const PhysicsSDK&) = delete;

    // Null when the stream does not hold a cooked mesh of that kind.
    PhysicsConvexMesh* CreateConvexMesh(PhysicsStream& stream);
    PhysicsTriangleMesh* CreateTriangleMesh(PhysicsStream& stream);
    void ReleaseConvexMesh(PhysicsConvexMesh& mesh);
    void ReleaseTriangleMesh(PhysicsTriangleMesh& mesh);

    int GetConvexMeshCount() const { return static_cast<int>(m_ConvexMeshes.size()); }
    int GetTriangleMeshCount() const { return static_cast<int>(m_TriangleMeshes.size()); }

private:
    std::vector<PhysicsConvexMesh*> m_ConvexMeshes;
    std::vector<PhysicsTriangleMesh*> m_TriangleMeshes;
};
