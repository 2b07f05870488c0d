// Mesh renderers drawn through the device's batch queue on the OpenGL ES 2.0 device (Mesa
// pbuffer), pixels read back: a dynamic batch of moved and of uniformly scaled renderers in one
// draw call, the same renderers drawn one by one with batching switched off, a static batch of
// a combined mesh, and a non-uniformly scaled renderer drawn through its scaled copy.
#include "Runtime/Filters/MeshRenderer.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshRendererTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20BufferTestFixture.h"
#include "tests/Runtime/GfxDevice/VertexDataBuilder.h"

#include <vector>

namespace
{
// Expected pixel values in RGBA byte order. Black is also the clear colour, so a black pixel means
// that no rectangle was drawn there.
const std::array<int, 4> kBlack = {0, 0, 0, 255};
const std::array<int, 4> kRed = {255, 0, 0, 255};
const std::array<int, 4> kBlue = {0, 0, 255, 255};

class MeshRendererGLES20Test : public GLES20BufferTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        GLES20BufferTest::SetUp();
        // A fatal failure inside the base set-up only leaves that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure())
            return;
        ClearTo(0, 0, 0, 1);
        UseNoTextures();
        m_Scene.Begin();
        // Filled once per test; each queued draw passes the address of this member, so it has to
        // stay alive until the queue is flushed.
        m_Pass = PositionColorChannels();
    }
    void TearDown() override
    {
        // The scene's objects go before the base fixture is torn down, the reverse of the order in
        // which SetUp made them.
        m_Scene.End();
        GLES20BufferTest::TearDown();
    }

    // Rectangles in pixel space, one submesh each, all of one colour per rectangle.
    struct Rect
    {
        float x0, y0, x1, y1;
        ColorRGBA32 color;
    };
    // Gives each rectangle four vertices of its own and one submesh of two triangles, so a
    // renderer can be pointed at a single rectangle by its submesh index.
    Mesh& NewMesh(const std::vector<Rect>& rects)
    {
        Mesh& mesh = m_Scene.NewMesh();
        std::vector<Vector3f> positions;
        std::vector<ColorRGBA32> colors;
        for (const Rect& r : rects)
        {
            // The corners run around the rectangle: (x0,y0), (x0,y1), (x1,y1), (x1,y0). The index
            // pattern below relies on that order to split it along one diagonal.
            positions.insert(positions.end(), {{r.x0, r.y0, 0}, {r.x0, r.y1, 0}, {r.x1, r.y1, 0}, {r.x1, r.y0, 0}});
            colors.insert(colors.end(), 4, r.color);
        }
        mesh.SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh.SetColors32(colors.data(), static_cast<uint32_t>(colors.size()));
        mesh.SetSubMeshCount(static_cast<unsigned>(rects.size()));
        for (uint32_t s = 0; s < rects.size(); ++s)
        {
            // First vertex of rectangle s. For the second rectangle s = 1 gives b = 4 and the
            // indices 4, 5, 6, 4, 6, 7.
            const uint32_t b = 4 * s;
            const uint32_t indices[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            EXPECT_TRUE(mesh.SetIndicesComplex(indices, 6, s, kMeshTopologyTriangles, 0));
        }
        mesh.RecalculateBounds();
        return mesh;
    }

    // The meshes are laid out in pixels, so position is a pixel offset and scale grows the
    // rectangle away from the mesh's origin.
    MeshRenderer& NewRenderer(Mesh& mesh, const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        MeshRenderer& renderer = m_Scene.NewRenderer(&mesh);
        Transform& transform = *renderer.GetGameObject().QueryComponent<Transform>();
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        return renderer;
    }

    // Queues each renderer's submesh of a material slot with its cached drawing matrix and type,
    // as the render loops do, and flushes; answers the draw calls made.
    int DrawQueued(const std::vector<std::pair<MeshRenderer*, int>>& draws)
    {
        // The device's counter keeps running through a test, so the result is the difference
        // between two readings.
        const int before = m_Device->GetFrameStats().drawCalls;
        BatchRenderer queue;
        for (const auto& [renderer, material] : draws)
        {
            // The returned bounds are not needed; the call is made for the cached transform info,
            // which is read on the next line.
            renderer->GetWorldBounds();
            const RendererTransformCache& info = renderer->GetTransformInfo();
            queue.Add(renderer, renderer->GetSubmeshForMaterial(material), &m_Pass, info.worldMatrix, info.transformType);
        }
        // The second reading of the counter comes after the flush, so that draws still held in the
        // queue are counted.
        queue.Flush();
        return m_Device->GetFrameStats().drawCalls - before;
    }

    MeshRendererScene m_Scene;
    Quelvar::ChannelAssigns m_Pass;
};

TEST_F(MeshRendererGLES20Test, ARunOfSmallMeshesIsOneDrawCallWithTheSamePixelsAsOneByOne)
{
    Mesh& quad = NewMesh({{0, 0, 8, 8, ColorRGBA32(255, 0, 0, 255)}});
    std::vector<std::pair<MeshRenderer*, int>> moved = {
        {&NewRenderer(quad, Vector3f(0, 0, 0)), 0}, {&NewRenderer(quad, Vector3f(20, 20, 0)), 0}, {&NewRenderer(quad, Vector3f(40, 0, 0)), 0}};
    // Queued apart from the moved quads: each DrawQueued call flushes its own queue, so each group
    // is expected to make one batch of its own.
    std::vector<std::pair<MeshRenderer*, int>> scaled = {{&NewRenderer(quad, Vector3f(0, 40, 0), Vector3f(2, 2, 2)), 0},
                                                         {&NewRenderer(quad, Vector3f(40, 40, 0), Vector3f(2, 2, 2)), 0}};
    for (bool batching : {true, false})
    {
        SCOPED_TRACE(batching ? "dynamic batching" : "one by one");
        m_Scene.settings->SetEnableDynamicBatching(batching);
        ClearTo(0, 0, 0, 1);
        const GfxDeviceStats before = m_Device->GetFrameStats();
        EXPECT_EQ(DrawQueued(moved), batching ? 1 : 3);
        EXPECT_EQ(DrawQueued(scaled), batching ? 1 : 2);
        // Three moved and two scaled quads make five batched objects; drawn one by one, none is
        // counted.
        EXPECT_EQ(m_Device->GetFrameStats().batchedObjects - before.batchedObjects, batching ? 5 : 0);
        ExpectColor(ReadPixel(4, 4), kRed);
        ExpectColor(ReadPixel(24, 24), kRed);
        ExpectColor(ReadPixel(44, 4), kRed);
        // Lies between the first quad, which ends at x = 8, and the third, which starts at x = 40.
        ExpectColor(ReadPixel(12, 4), kBlack);
        // Scaled by 2: 16 pixels wide from where they stand.
        ExpectColor(ReadPixel(14, 54), kRed);
        // The second scaled quad covers 40..56 on both axes. Unscaled it would end at 48, so this
        // pixel is red only if the scale reached the batch.
        ExpectColor(ReadPixel(54, 54), kRed);
        ExpectColor(ReadPixel(18, 54), kBlack);
        ExpectColor(ReadPixel(30, 54), kBlack);
    }
}

TEST_F(MeshRendererGLES20Test, StaticallyBatchedRenderersOfACombinedMeshAreOneDrawCall)
{
    // The vertices already stand at their final places, as in a combined mesh, so both renderers
    // stay at the origin and share one matrix.
    Mesh& combined = NewMesh({{4, 4, 20, 20, ColorRGBA32(255, 0, 0, 255)}, {32, 32, 60, 60, ColorRGBA32(0, 0, 255, 255)}});
    MeshRenderer& first = NewRenderer(combined, Vector3f(0, 0, 0));
    MeshRenderer& second = NewRenderer(combined, Vector3f(0, 0, 0));
    // The subset list makes the renderer a static batch member and ties its material slot 0 to one
    // submesh of the combined mesh.
    first.SetSubsetIndices({0});
    second.SetSubsetIndices({1});
    const GfxDeviceStats before = m_Device->GetFrameStats();
    EXPECT_EQ(DrawQueued({{&first, 0}, {&second, 0}}), 1);
    EXPECT_EQ(m_Device->GetFrameStats().batchedObjects - before.batchedObjects, 2);
    ExpectColor(ReadPixel(12, 12), kRed);
    ExpectColor(ReadPixel(46, 46), kBlue);
    ExpectColor(ReadPixel(26, 26), kBlack);
}

TEST_F(MeshRendererGLES20Test, ANonUniformlyScaledRendererDrawsItsScaledCopy)
{
    Mesh& quad = NewMesh({{0, 0, 8, 8, ColorRGBA32(0, 0, 255, 255)}});
    MeshRenderer& renderer = NewRenderer(quad, Vector3f(10, 10, 0), Vector3f(4, 2, 1));
    EXPECT_EQ(DrawQueued({{&renderer, 0}}), 1);
    // The draw itself has to have made the copy, since nothing else in this test asks for it.
    ASSERT_NE(renderer.GetScaledMeshCache(), nullptr);
    // 32 x 16 pixels from (10, 10).
    ExpectColor(ReadPixel(12, 12), kBlue);
    ExpectColor(ReadPixel(40, 24), kBlue);
    // The quad ends at x = 10 + 8 * 4 = 42 and y = 10 + 8 * 2 = 26, so this pixel and the next are
    // just outside. Were the scale applied to the copy a second time, both would be blue.
    ExpectColor(ReadPixel(44, 12), kBlack);
    ExpectColor(ReadPixel(12, 28), kBlack);
}
} // namespace
