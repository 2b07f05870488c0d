// Drawing one submesh: the subset index clamped to the last submesh, the submesh's range handed
// to the buffer, nothing drawn without a buffer; and the matrix stack's start and limits.
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include "External/quelvar/State/ChannelAssigns.h"
#include "Runtime/Filters/Mesh/MatrixStack.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"

namespace
{
using MeshSubsetDrawingTest = MeshTestFixture;
}

TEST_F(MeshSubsetDrawingTest, SubsetIndexIsClampedToTheLastSubmesh)
{
    Mesh& mesh = MakeMeshWith(6);
    mesh.SetSubMeshCount(2);
    // The two submeshes share no vertices: the first uses 0 to 2, the second 3 to 5, so a draw
    // with the wrong range shows up in firstVertex.
    const uint32_t a[3] = {0, 1, 2}, b[6] = {3, 4, 5, 5, 4, 3};
    ASSERT_TRUE(mesh.SetIndicesComplex(a, 3, 0, kMeshTopologyTriangles, 0));
    ASSERT_TRUE(mesh.SetIndicesComplex(b, 6, 1, kMeshTopologyTriangleStrip, 0));
    Quelvar::ChannelAssigns channels;
    channels.Bind(kVertexChannelVertex, 0);
    struct Case
    {
        int subset;
        // Submesh 1 starts at byte 6, after three indices of 2 bytes each. Its vertexCount is 3
        // although it has six indices, because it covers vertices 3 to 5.
        uint32_t firstByte, indexCount, firstVertex, vertexCount;
        GfxPrimitiveType topology;
    };
    // Index 5 falls back to submesh 1, the last one, and -1 to submesh 0.
    const Case cases[] = {
        {0, 0, 3, 0, 3, kPrimitiveTriangles},
        {1, 6, 6, 3, 3, kPrimitiveTriangleStrip},
        {5, 6, 6, 3, 3, kPrimitiveTriangleStrip},
        {-1, 0, 3, 0, 3, kPrimitiveTriangles},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subset);
        DrawMeshSubset(channels, mesh, c.subset);
        RecordingVBO* vbo = m_Device.Last();
        ASSERT_NE(vbo, nullptr);
        ASSERT_FALSE(vbo->draws.empty());
        // The same buffer records the draws of every case, so only the newest entry belongs to
        // this one.
        const RecordingVBO::Draw& draw = vbo->draws.back();
        EXPECT_EQ(draw.firstIndexByte, c.firstByte);
        EXPECT_EQ(draw.indexCount, c.indexCount);
        EXPECT_EQ(draw.firstVertex, c.firstVertex);
        EXPECT_EQ(draw.vertexCount, c.vertexCount);
        EXPECT_EQ(draw.topology, c.topology);
    }
    EXPECT_EQ(m_Device.created.size(), 1u) << "one shared buffer";
}

TEST_F(MeshSubsetDrawingTest, NoBufferDrawsNothing)
{
    Mesh& mesh = MakeMeshWith(3); // no indices: the mesh makes no buffer
    Quelvar::ChannelAssigns channels;
    channels.Bind(kVertexChannelVertex, 0);
    DrawMeshSubset(channels, mesh, 0);
    EXPECT_TRUE(m_Device.created.empty());

    // A buffer given for a mesh without submeshes is not drawn from.
    Mesh& empty = MakeMeshWith(3, {0, 1, 2});
    // The mesh had indices when it was made; removing its submeshes leaves no range to draw.
    empty.SetSubMeshCount(0);
    // Passed in directly, so this overload is tested without depending on whether the mesh would
    // make a buffer.
    RecordingVBO vbo;
    DrawMeshSubset(vbo, empty, channels, 0);
    EXPECT_TRUE(vbo.draws.empty());
}

TEST(MatrixStack, StartsWithIdentityAndKeepsItsBounds)
{
    MatrixStack stack;
    EXPECT_EQ(stack.GetDepth(), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stack.GetMatrix().GetPtr()[i], Matrix4x4f::identity.GetPtr()[i]);
    EXPECT_FALSE(stack.Pop()) << "the first slot stays";
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(1, 2, 3));
    stack.SetMatrix(moved);
    // Starts at 1 because the identity slot already counts, so 15 pushes fill the 16 slots.
    for (int i = 1; i < MatrixStack::kCapacity; ++i)
        EXPECT_TRUE(stack.Push());
    EXPECT_FALSE(stack.Push()) << "16 slots";
    EXPECT_EQ(stack.GetDepth(), 16);
    // Row 1, column 3 holds the y translation, 2 here, carried up through all 15 pushes.
    EXPECT_EQ(stack.GetMatrix().Get(1, 3), 2.0f) << "a push copies the top";
    // Pop returns false at the first slot, which ends the loop with one matrix left.
    while (stack.Pop())
    {
    }
    EXPECT_EQ(stack.GetDepth(), 1);
}
