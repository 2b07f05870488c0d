// The built-in primitive meshes the data builder writes: each is a closed or flat triangle mesh
// whose normals face outwards, it survives its stored form byte for byte, and the loaded copy
// uploads to the device.
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "tools/databuilder/BuiltinMeshes.h"

namespace
{
using BuiltinMeshesTest = MeshTestFixture;
}

// Takes each primitive through build, geometry checks, a store and load round trip, and the upload
// made by AfterLoad. It ends with a name the builder does not know.
TEST_F(BuiltinMeshesTest, PrimitivesAreWholeAndFaceOutwards)
{
    struct Case
    {
        const char* name;
        uint32_t vertices, triangles;
        Vector3f extent;
    };
    // The counts fit grids of two-triangle cells: the plane's 121 vertices are 11 by 11, giving 10
    // * 10 * 2 = 200 triangles, and the sphere's 17 * 25 vertices give 16 * 24 * 2 = 768. The
    // extents are half sizes, so the plane is 10 wide.
    const Case cases[] = {
        {"Cube.fbx", 24, 12, Vector3f(0.5f, 0.5f, 0.5f)},
        {"New-Plane.fbx", 121, 200, Vector3f(5, 0, 5)},
        {"New-Sphere.fbx", 17 * 25, 2 * 16 * 24, Vector3f(0.5f, 0.5f, 0.5f)},
        {"New-Capsule.fbx", 18 * 25, 2 * 17 * 24, Vector3f(0.5f, 1, 0.5f)},
        {"New-Cylinder.fbx", 6 * 25, 2 * 5 * 24, Vector3f(0.5f, 1, 0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMesh();
        ASSERT_TRUE(DataBuilder::BuildPrimitiveMesh(mesh, c.name));
        EXPECT_EQ(mesh.GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh.GetSubMeshFast(0).indexCount, 3 * c.triangles);
        EXPECT_NEAR(mesh.GetBounds().GetExtent().x, c.extent.x, 1e-5f);
        EXPECT_NEAR(mesh.GetBounds().GetExtent().y, c.extent.y, 1e-5f);
        EXPECT_NEAR(mesh.GetBounds().GetExtent().z, c.extent.z, 1e-5f);
        EXPECT_EQ(mesh.GetAvailableChannels(), kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskTexCoord0);

        // Every non-degenerate triangle's face normal points away from the centre (up for the
        // plane).
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.GetVertices(positions.data());
        Mesh::TemporaryIndexContainer triangles;
        mesh.GetAllTriangles(triangles);
        int inward = 0;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f a = positions[triangles[t]], b = positions[triangles[t + 1]], cc = positions[triangles[t + 2]];
            const Vector3f face = Cross(b - a, cc - a);
            // A triangle's centroid serves as its outward direction, which works for a convex
            // shape around the origin. A flat mesh has no such direction, so zero height selects
            // straight up instead.
            const Vector3f outward = mesh.GetBounds().GetExtent().y == 0 ? Vector3f(0, 1, 0) : (a + b + cc) * (1.0f / 3);
            // A collapsed triangle has a zero cross product, whose dot product of 0 would
            // otherwise count as inward.
            if (SqrMagnitude(face) > 1e-10f && Dot(face, outward) <= 0)
                ++inward;
        }
        EXPECT_EQ(inward, 0);

        dynamic_array<uint8_t> stored, again;
        WriteObjectToVector(mesh, stored, 0);
        Mesh& loaded = MakeMesh();
        ReadObjectFromVector(loaded, stored, 0);
        WriteObjectToVector(loaded, again, 0);
        // The four-iterator form also compares the lengths, so a shorter or longer second copy
        // fails.
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), again.begin(), again.end()));
        loaded.AfterLoad(kAfterLoadFromDisk);
        ASSERT_NE(m_Device.Last(), nullptr);
        EXPECT_EQ(m_Device.Last()->indexUpdates.back().count, int(3 * c.triangles));
    }
    Mesh& other = MakeMesh();
    EXPECT_FALSE(DataBuilder::BuildPrimitiveMesh(other, "Teapot.fbx"));
}
