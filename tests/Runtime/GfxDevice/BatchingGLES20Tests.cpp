// Dynamic and static batching and the batch queue, through the OpenGL ES 2.0 device on Mesa.
#include "tests/Runtime/GfxDevice/GLES20BufferTestFixture.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

#include <iterator>
#include <string>
#include <vector>

namespace
{
// The matrices in these tests are identities or pure translations, so this one transform type
// serves for all of them.
const DeviceTransformType kNoScale = 0;

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, 0));
    return m;
}

// A VBO that records the custom-indexed draw a static batch ends with.
class RecordingVBO : public BufferedVBO
{
public:
    // Uploads and plain draws are ignored. A batch that wrongly ended in DrawVBO would leave the
    // draw count at zero and the recorded indices empty.
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const Quelvar::ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const Quelvar::ChannelAssigns&, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t rangeBegin, uint32_t rangeEnd, uint32_t vertexCount) override
    {
        // Copies the index values, so a test can compare them after the batch has ended, whatever
        // happens to the caller's memory. The fields describe the latest draw, while the counter
        // shows whether there was more than one.
        drawnIndices.assign(static_cast<uint16_t*>(indices), static_cast<uint16_t*>(indices) + indexCount);
        drawnTopology = topology;
        drawnRange[0] = rangeBegin;
        drawnRange[1] = rangeEnd;
        drawnVertexCount = vertexCount;
        ++draws;
    }
    bool IsVertexBufferLost() const override { return false; }

    std::vector<uint16_t> drawnIndices;
    GfxPrimitiveType drawnTopology = kPrimitiveTriangles;
    uint32_t drawnRange[2] = {};
    uint32_t drawnVertexCount = 0;
    int draws = 0;
};

class GLES20BatchingTest : public GLES20BufferTest
{
protected:
    // A fatal failure in the base SetUp returns from that function but not from this one, so it
    // must be checked before the device is used. The clear to opaque black gives pixels that no
    // batch touched a known value.
    void SetUp() override
    {
        GLES20BufferTest::SetUp();
        if (HasFatalFailure())
            return;
        ClearTo(0, 0, 0, 1);
    }

    // The indices the last dynamic chunk drew (the chunk's CPU index memory).
    std::vector<uint16_t> LastChunkIndices()
    {
        // The count comes from the same object as the memory, so the copy stops at the end of the
        // last draw and includes any joining and padding indices. Call it after EndDynamicBatching
        // and before another dynamic batch.
        DynamicGLES2VBO& dynamic = m_Device->GetDynamicGLES2VBO();
        const uint16_t* indices = static_cast<const uint16_t*>(dynamic.GetDynamicMemory(GL_ELEMENT_ARRAY_BUFFER, 0));
        return std::vector<uint16_t>(indices, indices + dynamic.GetLastIndexCount());
    }
};

// The batch is opened with room for exactly two quads, 8 vertices and 12 indices. DynamicBatchMesh
// returns the number of meshes taken so far, hence 1 and then 2.
TEST_F(GLES20BatchingTest, ADynamicBatchDrawsTransformedMeshesInOneCallWithCorrectPixels)
{
    ColoredMesh red = MakeRectangleMesh(0, 0, 16, 16, 255, 0, 0);
    ColoredMesh green = MakeRectangleMesh(0, 0, 16, 16, 0, 255, 0);
    const Quelvar::ChannelAssigns channels = PositionColorChannels();
    // A copy, taken before the batch: the frame counters keep adding up, so the tests look at
    // differences rather than absolute values.
    const GfxDeviceStats before = m_Device->GetFrameStats();
    GLESRecorder& calls = Record();
    ASSERT_TRUE(m_Device->BeginDynamicBatching(channels, kPositionColorChannels, 8, 12, kPrimitiveTriangles));
    EXPECT_EQ(m_Device->DynamicBatchMesh(Translation(0, 0), red.Vertices(), 0, 4, red.Indices(), 0, 6), 1);
    EXPECT_EQ(m_Device->DynamicBatchMesh(Translation(40, 40), green.Vertices(), 0, 4, green.Indices(), 0, 6), 2);
    m_Device->EndDynamicBatching(kNoScale);
    EXPECT_EQ(calls.CountOf("glDrawElements"), 1u) << calls.Dump();
    StopRecording();

    const GfxDeviceStats& stats = m_Device->GetFrameStats();
    EXPECT_EQ(stats.drawCalls - before.drawCalls, 1);
    EXPECT_EQ(stats.batches - before.batches, 1);
    EXPECT_EQ(stats.batchedObjects - before.batchedObjects, 2);
    EXPECT_EQ(stats.batchedVertices - before.batchedVertices, 8);
    // The second quad's indices are shifted by the 4 vertices written before it, so 0, 1, 2, 0, 2,
    // 3 becomes 4, 5, 6, 4, 6, 7.
    EXPECT_EQ(LastChunkIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ExpectColor(ReadPixel(8, 8), {255, 0, 0, 255});
    ExpectColor(ReadPixel(48, 48), {0, 255, 0, 255});
    // The squares cover 0 to 16 and 40 to 56 on both axes. These two points lie outside both, so
    // they stay black unless a triangle joins vertices of different meshes or a matrix is applied
    // to the wrong one.
    ExpectColor(ReadPixel(24, 24), {0, 0, 0, 255});
    ExpectColor(ReadPixel(48, 8), {0, 0, 0, 255});
}

// The batch resolves a layout once and reuses it while the next mesh's layout is the same: a
// mesh starting past its first vertex, and one vertex record whose buffer or stream offset is
// changed between meshes, must still be read where their data now lies.
TEST_F(GLES20BatchingTest, EachMeshOfADynamicBatchIsReadFromWhereItsLayoutNowPoints)
{
    ColoredMesh pair = MakeRectangleMesh(0, 0, 8, 8, 255, 0, 0);
    const ColoredMesh green = MakeRectangleMesh(0, 0, 8, 8, 0, 255, 0);
    // The buffer now holds red vertices 0 to 3 and green ones 4 to 7, while the index list still
    // describes a single quad.
    pair.vertices.insert(pair.vertices.end(), green.vertices.begin(), green.vertices.end());
    ColoredMesh blue = MakeRectangleMesh(0, 0, 8, 8, 0, 0, 255);
    VertexBufferData data = pair.Vertices();
    const IndexBufferData indices = pair.Indices();
    ASSERT_TRUE(m_Device->BeginDynamicBatching(PositionColorChannels(), kPositionColorChannels, 16, 24, kPrimitiveTriangles));
    EXPECT_EQ(m_Device->DynamicBatchMesh(Translation(0, 0), data, 0, 4, indices, 0, 6), 1);
    EXPECT_EQ(m_Device->DynamicBatchMesh(Translation(10, 0), data, 4, 4, indices, 0, 6), 2);
    // Only the buffer address changes here; strides and offsets stay as they were. A comparison
    // that ignored the address would go on reading the old buffer and write red or green instead
    // of blue.
    data.buffer = reinterpret_cast<uint8_t*>(blue.vertices.data());
    data.vertexCount = 4;
    EXPECT_EQ(m_Device->DynamicBatchMesh(Translation(20, 0), data, 0, 4, indices, 0, 6), 3);
    data = pair.Vertices();
    // Moving the stream forward by four records makes the first green vertex number 0. The vertex
    // count drops to 4 because that is what remains of the 8 after the offset.
    data.streams[0].offset = 4 * sizeof(ColoredVertex);
    data.vertexCount = 4;
    EXPECT_EQ(m_Device->DynamicBatchMesh(Translation(30, 0), data, 0, 4, indices, 0, 6), 4);
    m_Device->EndDynamicBatching(kNoScale);

    // Reads the transformed vertices from CPU memory instead of pixels. Each mesh adds four, so
    // vertex v of mesh m lies at m * 4 + v; vertex 1 of the third mesh is element 9.
    const ColoredVertex* written = static_cast<const ColoredVertex*>(m_Device->GetDynamicGLES2VBO().GetDynamicMemory(GL_ARRAY_BUFFER, 0));
    const struct
    {
        const char* name;
        float x;
        uint8_t r, g, b;
    } cases[] = {{"first vertex 0", 0, 255, 0, 0}, {"first vertex 4", 10, 0, 255, 0}, {"another buffer", 20, 0, 0, 255}, {"another stream offset", 30, 0, 255, 0}};
    for (size_t m = 0; m < std::size(cases); ++m)
    {
        SCOPED_TRACE(cases[m].name);
        for (size_t v = 0; v < 4; ++v)
        {
            const ColoredVertex& vertex = written[m * 4 + v];
            // Exact comparison works because these coordinates and offsets are small whole
            // numbers, whose float sums are exact. The translations have no y part, so y must come
            // through unchanged.
            EXPECT_EQ(vertex.x, cases[m].x + pair.vertices[v].x);
            EXPECT_EQ(vertex.y, pair.vertices[v].y);
            EXPECT_EQ((std::vector<int>{vertex.r, vertex.g, vertex.b}), (std::vector<int>{cases[m].r, cases[m].g, cases[m].b}));
        }
    }
}

// Twelve triangles per mesh, 36 / 3, make 36 for three meshes. The room asked for, 12 vertices and
// 108 indices, is just enough for 3 * 4 and 3 * 36.
TEST_F(GLES20BatchingTest, ThreeTriangleListMeshesOf36IndicesCountOneBatchOfThreeObjectsAnd36Triangles)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 8, 8, 255, 255, 255);
    // The quad is copied first because the list it comes from is cleared and then refilled with
    // six repeats of it.
    const std::vector<uint16_t> quad = mesh.indices;
    mesh.indices.clear();
    for (int i = 0; i < 6; ++i)
        mesh.indices.insert(mesh.indices.end(), quad.begin(), quad.end());
    ASSERT_EQ(mesh.indices.size(), 36u);
    const GfxDeviceStats before = m_Device->GetFrameStats();
    ASSERT_TRUE(m_Device->BeginDynamicBatching(PositionColorChannels(), kPositionColorChannels, 12, 108, kPrimitiveTriangles));
    for (int i = 0; i < 3; ++i)
        m_Device->DynamicBatchMesh(Translation(10.0f * i, 0), mesh.Vertices(), 0, 4, mesh.Indices(), 0, 36);
    m_Device->EndDynamicBatching(kNoScale);
    const GfxDeviceStats& stats = m_Device->GetFrameStats();
    EXPECT_EQ(stats.batches - before.batches, 1);
    EXPECT_EQ(stats.batchedObjects - before.batchedObjects, 3);
    EXPECT_EQ(stats.batchedTriangles - before.batchedTriangles, 36);
    EXPECT_EQ(stats.batchedVertices - before.batchedVertices, 12);
    // Not a strict increase, since a batch this small may take less time than the clock can
    // resolve.
    EXPECT_GE(stats.batchingTime, before.batchingTime);
}

// A strip is joined by repeating its last index and the next strip's first, which adds triangles
// without area. The winding of a strip alternates, so each must start at an even position;
// repeating the last index of an odd strip keeps the total even for whatever follows.
TEST_F(GLES20BatchingTest, StripsAreJoinedWithTwoIndicesAndOddOnesPadded)
{
    // Strips of 4 and 3 indices: 4 + 2 + 3 + 1 = 10 in both kinds of batch.
    ColoredMesh first = MakeRectangleMesh(0, 0, 8, 8, 255, 255, 255);
    first.indices = {0, 1, 3, 2};
    ColoredMesh second = MakeRectangleMesh(0, 0, 8, 8, 255, 255, 255);
    second.indices = {0, 1, 2};

    ASSERT_TRUE(m_Device->BeginDynamicBatching(PositionColorChannels(), kPositionColorChannels, 8, 16, kPrimitiveTriangleStrip));
    m_Device->DynamicBatchMesh(Matrix4x4f::identity, first.Vertices(), 0, 4, first.Indices(), 0, 4);
    m_Device->DynamicBatchMesh(Matrix4x4f::identity, second.Vertices(), 0, 3, second.Indices(), 0, 3);
    // Recording may start this late because the draw call is issued by EndDynamicBatching, not
    // while meshes are being added.
    GLESRecorder& calls = Record();
    m_Device->EndDynamicBatching(kNoScale);
    EXPECT_EQ(calls.CountOf("glDrawElements"), 1u);
    // 5 is GL_TRIANGLE_STRIP, 10 the index count and 5123 GL_UNSIGNED_SHORT.
    EXPECT_NE(calls.Dump().find("glDrawElements(5, 10, 5123"), std::string::npos) << calls.Dump();
    StopRecording();
    // 0, 1, 3, 2 is followed by the joint 2, 4, then by 4, 5, 6, which is the second strip shifted
    // by four vertices, and by the padding 6.
    EXPECT_EQ(LastChunkIndices(), (std::vector<uint16_t>{0, 1, 3, 2, 2, 4, 4, 5, 6, 6}));

    // Static: the indices already address the shared buffer (second mesh at vertices 4..6).
    second.indices = {4, 5, 6};
    RecordingVBO shared;
    const GfxDeviceStats before = m_Device->GetFrameStats();
    m_Device->BeginStaticBatching(PositionColorChannels(), kPrimitiveTriangleStrip);
    EXPECT_EQ(m_Device->StaticBatchMesh(0, 4, first.Indices(), 0, 4), 1);
    EXPECT_EQ(m_Device->StaticBatchMesh(4, 3, second.Indices(), 0, 3), 2);
    m_Device->EndStaticBatching(shared, Matrix4x4f::identity, kNoScale);
    EXPECT_EQ(shared.drawnIndices, (std::vector<uint16_t>{0, 1, 3, 2, 2, 4, 4, 5, 6, 6}));
    EXPECT_EQ(shared.drawnTopology, kPrimitiveTriangleStrip);
    // A strip of 10 indices counts as 10 - 2 = 8 triangles, the ones without area included.
    EXPECT_EQ(m_Device->GetFrameStats().batchedTriangles - before.batchedTriangles, 8);
}

// The meshes have indices but no vertices, as a static batch gathers index data and leaves the
// vertices in the shared buffer. Indices are passed on unshifted and in the order the meshes were
// added.
TEST_F(GLES20BatchingTest, AStaticBatchDrawsTheRangeOfItsMeshesFromTheSharedBuffer)
{
    ColoredMesh a, b;
    a.indices = {10, 11, 12, 10, 12, 13};
    b.indices = {2, 3, 4};
    RecordingVBO shared;
    const GfxDeviceStats before = m_Device->GetFrameStats();
    m_Device->BeginStaticBatching(PositionColorChannels(), kPrimitiveTriangles);
    m_Device->StaticBatchMesh(10, 4, a.Indices(), 0, 6);
    m_Device->StaticBatchMesh(2, 3, b.Indices(), 0, 3);
    m_Device->EndStaticBatching(shared, Translation(5, 5), kNoScale);
    ASSERT_EQ(shared.draws, 1);
    // The range spans both meshes: it starts at the lower first vertex, 2, and ends one past the
    // highest, 10 + 4 = 14. The vertex count is the sum 4 + 3 = 7, not the width of that range.
    EXPECT_EQ(shared.drawnRange[0], 2u);
    EXPECT_EQ(shared.drawnRange[1], 14u);
    EXPECT_EQ(shared.drawnVertexCount, 7u);
    EXPECT_EQ(shared.drawnIndices, (std::vector<uint16_t>{10, 11, 12, 10, 12, 13, 2, 3, 4}));
    // Element 12 of the matrix holds the x translation.
    EXPECT_EQ(m_Device->GetWorldMatrix()[12], 5.0f) << "the batch's world matrix is set";
    EXPECT_EQ(m_Device->GetFrameStats().batches - before.batches, 1);
    EXPECT_EQ(m_Device->GetFrameStats().batchedObjects - before.batchedObjects, 2);
    EXPECT_EQ(m_Device->GetFrameStats().batchedTriangles - before.batchedTriangles, 3);
}

TEST_F(GLES20BatchingTest, AStaticBatchOfARealBufferGivesCorrectPixels)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 16, 16, 255, 0, 0);
    ColoredMesh blue = MakeRectangleMesh(32, 32, 64, 64, 0, 0, 255);
    // The blue vertices land at 4 to 7 of the shared buffer, which is why the indices added below
    // start at 4 rather than 0.
    for (ColoredVertex v : blue.vertices)
        mesh.vertices.push_back(v);
    mesh.indices.insert(mesh.indices.end(), {4, 5, 6, 4, 6, 7});
    VBO* vbo = MakeVBO(mesh);
    m_Device->BeginStaticBatching(PositionColorChannels(), kPrimitiveTriangles);
    m_Device->StaticBatchMesh(0, 4, mesh.Indices(), 0, 6);
    // The 12 is a byte offset: the second rectangle's indices come after six 16-bit ones, 6 * 2 =
    // 12.
    m_Device->StaticBatchMesh(4, 4, mesh.Indices(), 12, 6);
    m_Device->EndStaticBatching(*vbo, Matrix4x4f::identity, kNoScale);
    ExpectColor(ReadPixel(8, 8), {255, 0, 0, 255});
    ExpectColor(ReadPixel(48, 48), {0, 0, 255, 255});
    ExpectColor(ReadPixel(24, 24), {0, 0, 0, 255});
}

// A mesh that is left out does not end the batch; the call returns the unchanged number of meshes
// and logs a message. The three rejected calls account for the three messages counted at the end.
TEST_F(GLES20BatchingTest, MeshesThatDoNotFitTheBatchOrTheirDataAreLeftOut)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 8, 8, 255, 255, 255);
    LogCapture log;
    ASSERT_TRUE(m_Device->BeginDynamicBatching(PositionColorChannels(), kPositionColorChannels, 4, 6, kPrimitiveTriangles));
    EXPECT_EQ(m_Device->DynamicBatchMesh(Matrix4x4f::identity, mesh.Vertices(), 0, 4, mesh.Indices(), 0, 6), 1);
    EXPECT_EQ(m_Device->DynamicBatchMesh(Matrix4x4f::identity, mesh.Vertices(), 0, 4, mesh.Indices(), 0, 6), 1) << "past the chunk";
    m_Device->EndDynamicBatching(kNoScale);
    // This batch has room to spare, so the refusals come from the mesh's own data: vertices 2 + 4
    // exceed its 4, and six indices starting 4 bytes in would run past its 6.
    ASSERT_TRUE(m_Device->BeginDynamicBatching(PositionColorChannels(), kPositionColorChannels, 8, 12, kPrimitiveTriangles));
    EXPECT_EQ(m_Device->DynamicBatchMesh(Matrix4x4f::identity, mesh.Vertices(), 2, 4, mesh.Indices(), 0, 6), 0) << "vertices past the mesh";
    EXPECT_EQ(m_Device->DynamicBatchMesh(Matrix4x4f::identity, mesh.Vertices(), 0, 4, mesh.Indices(), 4, 6), 0) << "indices past the mesh";
    // Ends a batch that took no mesh, which must add no further message of this kind.
    m_Device->EndDynamicBatching(kNoScale);
    EXPECT_EQ(log.CountContaining("DynamicBatchMesh: the mesh does not fit the batch or its data"), 3u);
}

// [The batch queue]

// A renderer that logs its draws with the world matrix's x offset. Without a multi-item render
// installed for its type (the device's tests install none), a run is drawn item by item.
template<class Base>
class RecordingRenderer : public Base
{
public:
    // The extra arguments go to the base class, so one template serves both a plain renderer,
    // which needs its type, and the particle double, which needs nothing. The log is held by
    // reference and must outlive the renderer.
    template<class... Args>
    RecordingRenderer(std::vector<std::string>& log, const char* name, Args... args) : Base(args...), m_Log(log), m_Name(name) {}
    void Render(int subsetIndex, const Quelvar::ChannelAssigns&) override
    {
        // The matrix is read from the device, not from the queue item, so the log proves that the
        // queue set it before calling Render. Subset 1 moved by 7 gives "mesh:1@7".
        const float x = GetGfxDevice().GetWorldMatrix()[12];
        m_Log.push_back(m_Name + ":" + std::to_string(subsetIndex) + "@" + std::to_string(static_cast<int>(x)));
    }
    void RefreshTransformCache() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialInstanceID(int) const override { return 0; }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// What the batch queue sees of a particle renderer: type 7, and mesh particles (mode 4) drawn
// item by item.
class ParticleRendererDouble : public BaseRenderer
{
public:
    ParticleRendererDouble() : BaseRenderer(kRendererParticle) {}
    // Depends on the current mode, so a test can change the answer between two calls to Add on the
    // same renderer.
    bool JoinsBatches() const override { return m_RenderMode != 4; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }

private:
    int m_RenderMode = 0;
};

// A multi-item render installed for the mesh type while a test runs.
std::vector<size_t>& MultiItemRuns()
{
    // The installed render is a plain function without a context argument, so its results need
    // static storage. They survive from one test to the next, hence the clear before use.
    static std::vector<size_t> runs;
    return runs;
}

void RecordMultiItemRun(const BatchItem*, size_t count, const Quelvar::ChannelAssigns&)
{
    MultiItemRuns().push_back(count);
}

// Three items of one type must reach the installed function as a single run of 3, and none of them
// may also be drawn through Render.
TEST_F(GLES20BatchingTest, RunsOfSeveralItemsGoToTheMultiItemRenderOfTheirType)
{
    std::vector<std::string> log;
    RecordingRenderer<BaseRenderer> mesh(log, "mesh", static_cast<uint8_t>(kRendererMesh));
    Quelvar::ChannelAssigns pass = PositionColorChannels();
    BatchRenderer queue;
    MultiItemRuns().clear();
    SetBatchMultiItemRender(kRendererMesh, &RecordMultiItemRun);
    queue.Add(&mesh, 0, &pass, Translation(10, 0), kNoScale);
    queue.Add(&mesh, 1, &pass, Translation(20, 0), kNoScale);
    queue.Add(&mesh, 2, &pass, Translation(30, 0), kNoScale);
    queue.Flush();
    // One item is drawn directly, also with a multi-item render installed.
    queue.Add(&mesh, 3, &pass, Translation(40, 0), kNoScale);
    queue.Flush();
    // The installation is global. It is removed before the checks so that later tests, which
    // expect items to be drawn one by one, do not run into it.
    SetBatchMultiItemRender(kRendererMesh, nullptr);
    EXPECT_EQ(MultiItemRuns(), (std::vector<size_t>{3}));
    EXPECT_EQ(log, (std::vector<std::string>{"mesh:3@40"}));
}

// Walks one queue through its cases in turn. The log is cleared between steps, so each comparison
// covers the draws of that step alone.
TEST_F(GLES20BatchingTest, TheQueueDrawsAtOnceWhatCannotBeBatchedAndFlushesRunsWithTheirMatrices)
{
    std::vector<std::string> log;
    RecordingRenderer<BaseRenderer> mesh(log, "mesh", static_cast<uint8_t>(kRendererMesh));
    RecordingRenderer<ParticleRendererDouble> particles(log, "particles");
    Quelvar::ChannelAssigns pass = PositionColorChannels();
    Quelvar::ChannelAssigns unbatchedPass = PositionColorChannels();
    unbatchedPass.batchingAllowed = false;
    BatchRenderer queue;

    // One queued item is drawn with its own matrix at the flush.
    queue.Add(&mesh, 1, &pass, Translation(7, 0), kNoScale);
    // Adding must not draw yet; the entry appears in the log after the flush.
    EXPECT_TRUE(log.empty());
    queue.Flush();
    EXPECT_EQ(log, (std::vector<std::string>{"mesh:1@7"}));
    log.clear();

    // An empty flush draws nothing.
    queue.Flush();
    EXPECT_TRUE(log.empty());

    // A pass that forbids batching and particles of mode 4 are drawn at once.
    queue.Add(&mesh, 2, &unbatchedPass, Translation(3, 0), kNoScale);
    particles.SetRenderMode(4);
    queue.Add(&particles, 0, &pass, Translation(4, 0), kNoScale);
    EXPECT_EQ(log, (std::vector<std::string>{"mesh:2@3", "particles:0@4"}));
    // Items drawn at once must not stay in the queue as well, or the next flush would draw them a
    // second time.
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
    log.clear();

    // Several queued items go to the renderer's multi-item render; a change of renderer type
    // flushes first.
    queue.Add(&mesh, 0, &pass, Translation(10, 0), kNoScale);
    queue.Add(&mesh, 1, &pass, Translation(20, 0), kNoScale);
    EXPECT_EQ(queue.GetQueuedCount(), 2u);
    particles.SetRenderMode(0);
    queue.Add(&particles, 5, &pass, Translation(30, 0), kNoScale);
    // Adding the particle item pushes out the two mesh items, each with its own matrix, and then
    // waits itself, so the queue holds 1 and not 3.
    EXPECT_EQ(log, (std::vector<std::string>{"mesh:0@10", "mesh:1@20"}));
    EXPECT_EQ(queue.GetQueuedCount(), 1u);
    queue.Flush();
    EXPECT_EQ(log.back(), "particles:5@30");
    log.clear();

    // While a unit generates coordinates from the normal, nothing is queued.
    const GLuint texture = MakeTexture(255, 255, 255, 255);
    m_Device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    // Batching moves vertices into a common space before drawing, while sphere mapping derives
    // coordinates from the normal. With it active, the mesh item that was queued earlier in this
    // test is drawn inside Add.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, Matrix4x4f::identity);
    queue.Add(&mesh, 3, &pass, Translation(1, 0), kNoScale);
    EXPECT_EQ(log, (std::vector<std::string>{"mesh:3@1"}));
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
    // Turns generation off again, so unit 0 no longer keeps items out of the queue.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenNone, true, Matrix4x4f::identity);
}
} // namespace
