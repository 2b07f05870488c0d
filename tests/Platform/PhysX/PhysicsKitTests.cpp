// The built-in physics kit: cooked records round-trip into meshes (strides, index widths, the
// flip), unusable descriptions are refused, streams that are short or of the other kind make no
// mesh, and the SDK counts what it releases.
#include "Platform/PhysX/PhysicsKit.h"

#include "Runtime/Dynamics/Stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
// The physics integration's memory stream over bytes the caller keeps (as loading reads them).
MemoryStream StreamOf(const std::vector<uint8_t>& bytes)
{
    return MemoryStream(bytes.data(), static_cast<int>(bytes.size()));
}

// What a stream has written.
std::vector<uint8_t> WrittenBytes(const MemoryStream& stream)
{
    // A stream nothing was written to has length 0, so this gives an empty vector, which is how
    // the refusal test sees that no byte was written.
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
}

// Points padded to 16 bytes and 16-bit triangles padded to 8, so the strides are honoured.
struct PaddedPoint
{
    Vector3f point;
    // Filled with 9, which no point contains. A reader that ignored the stride would take it for a
    // coordinate and read the second point as (9, 1, 0) instead of (1, 0, 0).
    float pad;
};
struct PaddedTriangle
{
    uint16_t index[3];
    // Filled with 7, which is no valid index for four points. Read without the stride, the second
    // triangle would come out as 7, 0, 2.
    uint16_t pad;
};

const PaddedPoint kPoints[4] = {{Vector3f(0, 0, 0), 9}, {Vector3f(1, 0, 0), 9}, {Vector3f(0, 1, 0), 9}, {Vector3f(0, 0, 1), 9}};
const PaddedTriangle kTriangles[2] = {{{0, 1, 2}, 7}, {{0, 2, 3}, 7}};

// A valid description that the tests then alter one aspect at a time. It points at the file's
// constant arrays, so its pointers stay good after the return.
PhysicsTriangleMeshDesc TriangleDesc()
{
    PhysicsTriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.pointStrideBytes = sizeof(PaddedPoint);
    desc.triangleStrideBytes = sizeof(PaddedTriangle);
    desc.points = kPoints;
    desc.triangles = kTriangles;
    // Tells the cooker how wide the indices are. With this flag cleared, the next test passes
    // 32-bit ones.
    desc.flags = kPhysicsMesh16BitIndices;
    // 0.25 has an exact float value, so the round trip can be compared with plain equality.
    desc.convexEdgeThreshold = 0.25f;
    return desc;
}
} // namespace

TEST(PhysicsKitTest, TriangleMeshesRoundTripWithStridesAndTheFlip)
{
    for (bool flip : {false, true})
    {
        SCOPED_TRACE(flip);
        PhysicsTriangleMeshDesc desc = TriangleDesc();
        // The flip swaps the second and third index of each triangle: 0, 1, 2 becomes 0, 2, 1 and
        // 0, 2, 3 becomes 0, 3, 2. The points keep their order.
        if (flip)
            desc.flags |= kPhysicsMeshFlipNormals;
        MemoryStream stream;
        ASSERT_TRUE(PhysicsCookTriangleMesh(desc, stream));
        PhysicsSDK sdk;
        // The stream just written is passed on as it is: creation reads from the record's start
        // without a rewind here.
        PhysicsTriangleMesh* mesh = sdk.CreateTriangleMesh(stream);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetPoints(), (std::vector<Vector3f> {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}));
        EXPECT_EQ(mesh->GetTriangles(), flip ? (std::vector<uint32_t> {0, 2, 1, 0, 3, 2}) : (std::vector<uint32_t> {0, 1, 2, 0, 2, 3}));
        EXPECT_EQ(mesh->GetConvexEdgeThreshold(), 0.25f);
        EXPECT_EQ(sdk.GetTriangleMeshCount(), 1);
        // The mesh must not be used after this call; the SDK's count falls from 1 back to 0.
        sdk.ReleaseTriangleMesh(*mesh);
        EXPECT_EQ(sdk.GetTriangleMeshCount(), 0);
    }
}

TEST(PhysicsKitTest, ThirtyTwoBitIndicesAndConvexHullsRoundTrip)
{
    const uint32_t wide[6] = {3, 2, 1, 0, 1, 2};
    PhysicsTriangleMeshDesc desc = TriangleDesc();
    desc.flags = 0;
    desc.triangles = wide;
    // Three 32-bit indices without padding, 3 * 4 = 12 bytes.
    desc.triangleStrideBytes = 12;
    MemoryStream triangles;
    ASSERT_TRUE(PhysicsCookTriangleMesh(desc, triangles));

    PhysicsConvexMeshDesc convexDesc;
    convexDesc.numVertices = 4;
    convexDesc.pointStrideBytes = sizeof(PaddedPoint);
    convexDesc.points = kPoints;
    // Asking for the hull lets the description leave out triangles. The refusal test cooks the
    // same points without this flag and must fail.
    convexDesc.flags = kPhysicsConvexComputeHull;
    MemoryStream convex;
    ASSERT_TRUE(PhysicsCookConvexMesh(convexDesc, convex));

    PhysicsSDK sdk;
    PhysicsTriangleMesh* mesh = sdk.CreateTriangleMesh(triangles);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTriangles(), std::vector<uint32_t>(wide, wide + 6));
    PhysicsConvexMesh* hull = sdk.CreateConvexMesh(convex);
    ASSERT_NE(hull, nullptr);
    // The four points are the corners of a tetrahedron, so a hull has to keep all of them.
    EXPECT_EQ(hull->GetPoints().size(), 4u);
    EXPECT_EQ(sdk.GetConvexMeshCount(), 1);
    // Meshes still alive go with the SDK.
}

TEST(PhysicsKitTest, UnusableDescriptionsAreRefusedAndWriteNothing)
{
    // Four points have the indices 0 to 3, so 4 is the first one out of range.
    const uint16_t pastTheEnd[3] = {0, 1, 4};
    struct Case
    {
        const char* name;
        std::function<void(PhysicsTriangleMeshDesc&)> change;
    };
    const Case cases[] = {
        {"no points", [](PhysicsTriangleMeshDesc& d) { d.numVertices = 0; }},
        {"null points", [](PhysicsTriangleMeshDesc& d) { d.points = nullptr; }},
        {"point stride below 12", [](PhysicsTriangleMeshDesc& d) { d.pointStrideBytes = 8; }},
        {"no triangles", [](PhysicsTriangleMeshDesc& d) { d.numTriangles = 0; }},
        {"triangle stride below 6", [](PhysicsTriangleMeshDesc& d) { d.triangleStrideBytes = 4; }},
        {"index past the points", [&](PhysicsTriangleMeshDesc& d)
         {
             // Count and stride change along with the pointer so that they fit the new array: one
             // triangle of 3 * 2 = 6 bytes. The index 4 is then the only thing left to refuse.
             d.triangles = pastTheEnd;
             d.numTriangles = 1;
             d.triangleStrideBytes = 6;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsTriangleMeshDesc desc = TriangleDesc();
        c.change(desc);
        MemoryStream stream;
        EXPECT_FALSE(PhysicsCookTriangleMesh(desc, stream));
        // A refused description must not leave a partial record behind, so the checks have to come
        // before the first write.
        EXPECT_TRUE(WrittenBytes(stream).empty());
    }

    // A convex description must either ask for the hull or give its triangles.
    PhysicsConvexMeshDesc convex;
    // Points and stride are valid here; with neither the hull flag nor triangles set, only the
    // missing faces can cause the refusal.
    convex.numVertices = 4;
    convex.pointStrideBytes = sizeof(PaddedPoint);
    convex.points = kPoints;
    MemoryStream stream;
    EXPECT_FALSE(PhysicsCookConvexMesh(convex, stream));
    EXPECT_TRUE(WrittenBytes(stream).empty());
}

TEST(PhysicsKitTest, StreamsThatDoNotHoldAMeshOfTheKindMakeNone)
{
    MemoryStream cooked;
    ASSERT_TRUE(PhysicsCookTriangleMesh(TriangleDesc(), cooked));
    // Kept apart from the stream, so that every attempt below can open a new stream over the same
    // record.
    const std::vector<uint8_t> bytes = WrittenBytes(cooked);
    PhysicsSDK sdk;
    {
        MemoryStream wrongKind = StreamOf(bytes);
        EXPECT_EQ(sdk.CreateConvexMesh(wrongKind), nullptr);
    }
    // Every cut short of the whole record fails.
    for (size_t length = 0; length < bytes.size(); length += 5)
    {
        SCOPED_TRACE(length);
        // Lengths 0, 5, 10 and so on make the cuts fall inside four-byte values as well as between
        // them.
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        MemoryStream cut = StreamOf(part);
        EXPECT_EQ(sdk.CreateTriangleMesh(cut), nullptr);
    }
    // An index rewritten past the points.
    std::vector<uint8_t> forged = bytes;
    const uint32_t big = 4;
    // The test relies on the record ending with a triangle index. The last one is 3, and 4 is the
    // smallest value that must be refused.
    std::memcpy(forged.data() + forged.size() - 4, &big, 4);
    MemoryStream forgedStream = StreamOf(forged);
    EXPECT_EQ(sdk.CreateTriangleMesh(forgedStream), nullptr);
    // The whole record still makes its mesh.
    MemoryStream whole = StreamOf(bytes);
    EXPECT_NE(sdk.CreateTriangleMesh(whole), nullptr);
    // Exactly one, so none of the failed creations above was counted.
    EXPECT_EQ(sdk.GetTriangleMeshCount(), 1);
    EXPECT_EQ(sdk.GetConvexMeshCount(), 0);
}
