// Meshes drawn on the OpenGL ES 2.0 device (Mesa pbuffer) through the device's own vertex
// buffers, pixels read back: submeshes of different topologies drawn one by one, a mesh that went
// through its stored form (plain and compressed) before the draw, and a changed mesh drawn again
// after its buffer was updated.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/Math/Color.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"
#include "tests/Runtime/GfxDevice/VertexDataBuilder.h"

#include <vector>

namespace
{
class MeshGLES20Test : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES20DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        ClearTo(0, 0, 0, 1);
        // No texture stage: the fixed-function pass shows the vertex colours.
        TextureCombinersHandle* none = m_Device->CreateTextureCombiners(0, nullptr, nullptr);
        m_Device->SetTextureCombiners(none, nullptr);
        m_Device->DeleteTextureCombiners(none);
    }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DeleteObjectWithLabel(mesh);
        m_Meshes.clear();
        GLES20DrawTest::TearDown();
    }

    Mesh& NewMesh()
    {
        Object* object = CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault);
        m_Meshes.push_back(static_cast<Mesh*>(object));
        return *m_Meshes.back();
    }

    // Two rectangles in pixel space: a red one (4..20) as a triangle list on submesh 0, a blue
    // one (32..60) as a triangle strip on submesh 1.
    Mesh& NewTwoRectangleMesh()
    {
        Mesh& mesh = NewMesh();
        const Vector3f positions[8] = {{4, 4, 0}, {4, 20, 0}, {20, 20, 0}, {20, 4, 0},
                                       {32, 32, 0}, {32, 60, 0}, {60, 32, 0}, {60, 60, 0}};
        const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
        const ColorRGBA32 colors[8] = {red, red, red, red, blue, blue, blue, blue};
        mesh.SetVertices(positions, 8);
        mesh.SetColors32(colors, 8);
        mesh.SetSubMeshCount(2);
        const uint32_t list[6] = {0, 1, 2, 0, 2, 3}, strip[4] = {4, 5, 6, 7};
        EXPECT_TRUE(mesh.SetIndicesComplex(list, 6, 0, kMeshTopologyTriangles, 0));
        EXPECT_TRUE(mesh.SetIndicesComplex(strip, 4, 1, kMeshTopologyTriangleStrip, 0));
        return mesh;
    }

    void ExpectRectangles(bool red, bool blue)
    {
        ExpectColor(ReadPixel(12, 12), red ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 0, 0, 255});
        ExpectColor(ReadPixel(46, 46), blue ? std::array<int, 4>{0, 0, 255, 255} : std::array<int, 4>{0, 0, 0, 255});
        ExpectColor(ReadPixel(26, 26), {0, 0, 0, 255});
        ExpectColor(ReadPixel(2, 2), {0, 0, 0, 255});
    }

    std::vector<Mesh*> m_Meshes;
};
} // namespace

TEST_F(MeshGLES20Test, EachSubmeshDrawsItsOwnTopologyThroughTheDeviceBuffer)
{
    Mesh& mesh = NewTwoRectangleMesh();
    const Quelvar::ChannelAssigns channels = PositionColorChannels();
    DrawMeshSubset(channels, mesh, 0);
    ExpectRectangles(true, false);
    DrawMeshSubset(channels, mesh, 1);
    ExpectRectangles(true, true);
    EXPECT_NE(mesh.GetSharedVBO(kPositionColorChannels), nullptr) << "the draw made the mesh's device buffer";
}

TEST_F(MeshGLES20Test, AStoredMeshDrawsTheSamePixelsPlainAndCompressed)
{
    for (int compression : {0, 3})
    {
        SCOPED_TRACE(compression);
        Mesh& source = NewTwoRectangleMesh();
        source.SetMeshCompression(compression);
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(source, bytes, 0);
        Mesh& loaded = NewMesh();
        ReadObjectFromVector(loaded, bytes, 0);
        loaded.AfterLoad(kAfterLoadFromDisk);
        ASSERT_EQ(loaded.GetVertexCount(), 8u);

        ClearTo(0, 0, 0, 1);
        const Quelvar::ChannelAssigns channels = PositionColorChannels();
        DrawMeshSubset(channels, loaded, 0);
        DrawMeshSubset(channels, loaded, 1);
        ExpectRectangles(true, true);
    }
}

TEST_F(MeshGLES20Test, AChangedMeshIsDrawnFromItsUpdatedBuffer)
{
    Mesh& mesh = NewTwoRectangleMesh();
    const Quelvar::ChannelAssigns channels = PositionColorChannels();
    DrawMeshSubset(channels, mesh, 1);
    ExpectRectangles(false, true);

    // Move the blue rectangle onto the red one's place and make it green.
    const Vector3f positions[8] = {{4, 4, 0}, {4, 20, 0}, {20, 20, 0}, {20, 4, 0},
                                   {4, 4, 0}, {4, 20, 0}, {20, 4, 0}, {20, 20, 0}};
    const ColorRGBA32 green(0, 255, 0, 255);
    const ColorRGBA32 colors[8] = {green, green, green, green, green, green, green, green};
    mesh.SetVertices(positions, 8);
    mesh.SetColors32(colors, 8);
    ClearTo(0, 0, 0, 1);
    DrawMeshSubset(channels, mesh, 1);
    ExpectColor(ReadPixel(12, 12), {0, 255, 0, 255});
    ExpectColor(ReadPixel(46, 46), {0, 0, 0, 255});
}
