// Vertex buffers of the OpenGL ES 2.0 device on Mesa: pixels of mesh and chunk draws, the GL
// calls they issue, vertex-array caching, quads, mapping and re-creation.
#include "tests/Runtime/GfxDevice/GLES20BufferTestFixture.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"

#include <cstring>

namespace
{
// Gives each test a black frame, so pixels outside a drawn mesh read as (0, 0, 0, 255). Tests
// compare pixels with recorded GL calls and with differences of the frame statistics.
class GLES20VBOTest : public GLES20BufferTest
{
protected:
    void SetUp() override
    {
        GLES20BufferTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this return the
        // clear would run on a device that may not be there.
        if (HasFatalFailure())
            return;
        ClearTo(0, 0, 0, 1);
    }
};

TEST_F(GLES20VBOTest, AStaticMeshIsDrawnAndItsSecondDrawHitsTheVertexArrayCache)
{
    // Without vertex array objects there is no cache to count, and the checks below would not
    // apply.
    ASSERT_TRUE(gGraphicsCaps.es2HasVertexArrayObject) << "Mesa has vertex array objects";
    // The rectangle covers x from 0 to 32, so (10, 10) lies inside and (50, 10) outside.
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 32, 64, 255, 0, 0);
    GLES2VBO* vbo = static_cast<GLES2VBO*>(MakeVBO(mesh));
    EXPECT_NE(vbo->GetVertexBufferName(), 0u);
    EXPECT_NE(vbo->GetIndexBufferName(), 0u);
    EXPECT_FALSE(vbo->HasClientVertexData());
    const Quelvar::ChannelAssigns channels = PositionColorChannels();

    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectColor(ReadPixel(10, 10), {255, 0, 0, 255});
    ExpectColor(ReadPixel(50, 10), {0, 0, 0, 255});
    EXPECT_EQ(vbo->GetCachedVertexArrayCount(), 1u);

    // The statistics go on counting through the frame, so the second draw is measured as a
    // difference.
    const int drawsBefore = m_Device->GetFrameStats().drawCalls;
    // Recording starts after the first draw, which had to set the attributes up. What is recorded
    // is the cached draw alone: its attributes come with the vertex array, and the calls for them
    // must be absent.
    GLESRecorder& calls = Record();
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(calls.CountOf("glVertexAttribPointer"), 0u) << calls.Dump();
    EXPECT_EQ(calls.CountOf("glEnableVertexAttribArray"), 0u) << calls.Dump();
    EXPECT_EQ(calls.CountOf("glDisableVertexAttribArray"), 0u) << calls.Dump();
    EXPECT_EQ(calls.CountOf("glDrawElements"), 1u);
    // GL stores attribute changes in whichever vertex array is bound. If the mesh's own stayed
    // bound, the next attribute setup would overwrite the cached one.
    EXPECT_TRUE(calls.HasCall(GLCallText("glBindVertexArrayOES", 0))) << "vertex array 0 is bound again after the draw";
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, drawsBefore + 1);
    EXPECT_EQ(vbo->GetCachedVertexArrayCount(), 1u);
    StopRecording();
    ExpectColor(ReadPixel(10, 10), {255, 0, 0, 255});

    // Immediate mode after a cached draw still sets its own attributes up.
    const float green[4] = {0, 1, 0, 1};
    DrawQuad(40, 0, 64, 64, green);
    ExpectColor(ReadPixel(50, 10), {0, 255, 0, 255});
}

TEST_F(GLES20VBOTest, QuadsAreDrawnAsTwoTrianglesEachFromATemporaryArray)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 16, 16, 0, 0, 255, true);
    ColoredMesh second = MakeRectangleMesh(32, 32, 48, 48, 0, 255, 0, true);
    // The second rectangle's vertices go behind the first four, so its quad uses indices 4 to 7.
    for (ColoredVertex v : second.vertices)
        mesh.vertices.push_back(v);
    mesh.indices.insert(mesh.indices.end(), {4, 5, 6, 7});
    VBO* vbo = MakeVBO(mesh);

    const GfxDeviceStats before = m_Device->GetFrameStats();
    GLESRecorder& calls = Record();
    // Eight indices make two quads; each becomes two triangles of three indices, 12 in all.
    vbo->DrawVBO(PositionColorChannels(), 0, 8, kPrimitiveQuads, 0, 8);
    const std::vector<std::string> draws = CallsOf(calls, "glDrawElements");
    ASSERT_EQ(draws.size(), 1u) << calls.Dump();
    // 4 is GL_TRIANGLES and 5123 GL_UNSIGNED_SHORT. A nonzero address instead of an offset shows
    // that the indices come from CPU memory.
    EXPECT_EQ(draws[0].rfind("glDrawElements(4, 12, 5123, 0x", 0), 0u) << "12 triangle indices from CPU memory: " << draws[0];
    StopRecording();
    // The statistics count what was drawn, four triangles, and not the two quads that were asked
    // for.
    EXPECT_EQ(m_Device->GetFrameStats().primitives - before.primitives, 4);
    EXPECT_EQ(m_Device->GetFrameStats().triangles - before.triangles, 4);
    ExpectColor(ReadPixel(8, 8), {0, 0, 255, 255});
    ExpectColor(ReadPixel(40, 40), {0, 255, 0, 255});
    // A point between the two rectangles: joining vertices of both quads would colour it.
    ExpectColor(ReadPixel(24, 24), {0, 0, 0, 255});
}

TEST_F(GLES20VBOTest, IndicesOfAMeshMarkedDynamicStayInCPUMemory)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 32, 255, 255, 0);
    // Made by hand because the flag is set before the index data arrives, and MakeVBO hands over a
    // buffer already filled.
    VBO* vbo = m_Device->CreateVBO();
    m_VBOs.push_back(vbo);
    vbo->SetAuxFlag(true);
    vbo->UpdateVertexData(mesh.Vertices());
    vbo->UpdateIndexData(mesh.Indices());
    EXPECT_TRUE(vbo->HasClientIndexData());
    // The mesh may change its own indices afterwards: the buffer drew from its copy.
    mesh.indices.assign(mesh.indices.size(), 0);
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectColor(ReadPixel(10, 10), {255, 255, 0, 255});
    ExpectColor(ReadPixel(10, 50), {0, 0, 0, 255});
}

TEST_F(GLES20VBOTest, MappingAStreamOfAStaticBufferAndUnmappingItUpdatesTheGLBuffer)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 255, 0, 0);
    GLES2VBO* vbo = static_cast<GLES2VBO*>(MakeVBO(mesh));
    VertexStreamData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    EXPECT_TRUE(vbo->IsVertexStreamMapped(0));
    // Three floats of position and four colour bytes give 16 bytes, which puts the colour at
    // offset 12.
    ASSERT_EQ(mapped.stride, 16);
    ASSERT_EQ(mapped.vertexCount, 4);
    for (int v = 0; v < 4; ++v)
    {
        uint8_t* color = mapped.buffer + v * mapped.stride + 12;
        // Only red and blue are written. Green keeps its 0 and alpha its 255, so (255, 0, 0, 255)
        // becomes (0, 0, 255, 255), which also shows that the mapped memory held the old data.
        color[0] = 0;
        color[2] = 255;
    }
    // Unmapping is the step that brings the changed bytes to the GL buffer, so it has to come
    // before the draw.
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectColor(ReadPixel(32, 32), {0, 0, 255, 255});
}

TEST_F(GLES20VBOTest, ADynamicStreamIsDrawnFromTheCPUCopy)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 0, 255, 255);
    VBO* vbo = m_Device->CreateVBO();
    m_VBOs.push_back(vbo);
    // The mode is chosen before the first vertex data, so the data goes to CPU memory from the
    // start.
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->UpdateVertexData(mesh.Vertices());
    vbo->UpdateIndexData(mesh.Indices());
    EXPECT_TRUE(vbo->HasClientVertexData());
    EXPECT_FALSE(vbo->IsVertexBufferLost()) << "a dynamic buffer has no GL buffer to lose";
    GLESRecorder& calls = Record();
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    // A cached vertex array would need a bind of its own besides that of array 0, so a single bind
    // means none was used.
    EXPECT_EQ(calls.CountOf("glBindVertexArrayOES"), 1u) << "no vertex array for client data: " << calls.Dump();
    StopRecording();
    ExpectColor(ReadPixel(32, 32), {0, 255, 255, 255});
}

TEST_F(GLES20VBOTest, AfterAContextLossTheBuffersAreMadeAgainFromTheirCPUCopies)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 255, 0, 255);
    GLES2VBO* vbo = static_cast<GLES2VBO*>(MakeVBO(mesh));
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    // The names of the "lost" context are left to GL; the device forgets them.
    const GfxDeviceStats before = m_Device->GetFrameStats();
    m_Device->ReleaseAndInvalidate();
    EXPECT_NE(vbo->GetVertexBufferName(), 0u);
    EXPECT_NE(vbo->GetIndexBufferName(), 0u);
    // The vertex arrays went with the old context; a cached name kept past that would be bound in
    // a context that does not know it.
    EXPECT_EQ(vbo->GetCachedVertexArrayCount(), 0u);
    EXPECT_EQ(m_Device->GetFrameStats().vertexBufferUploads - before.vertexBufferUploads, 1);
    EXPECT_EQ(m_Device->GetFrameStats().indexBufferUploads - before.indexBufferUploads, 1);
    // Six indices of 2 bytes.
    EXPECT_EQ(m_Device->GetFrameStats().indexBufferUploadBytes - before.indexBufferUploadBytes, 12);
    // The matrices, viewport, depth, raster and alpha-test states are given to the device again
    // after the loss, before anything is drawn, and the frame is cleared again too.
    m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    m_Device->SetViewport(0, 0, kSize, kSize);
    m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncDisabled, false)));
    m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullOff)));
    SetAlphaTest(kFuncDisabled, 0.0f);
    ClearTo(0, 0, 0, 1);
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectColor(ReadPixel(32, 32), {255, 0, 255, 255});
}

TEST_F(GLES20VBOTest, APassThatNeedsTheNormalForCoordinateGenerationFeedsItIntoTheUnitsAttribute)
{
    // Position, normal, colour: 28 bytes a vertex.
    struct Vertex
    {
        // Two groups of three floats and four bytes put the members at offsets 0, 12 and 24; the
        // channels below repeat these numbers and must change with the struct.
        float position[3];
        float normal[3];
        uint8_t color[4];
    };
    std::vector<Vertex> vertices = {{{0, 0, 0}, {0, 0, 1}, {255, 255, 255, 255}}, {{0, 64, 0}, {0, 0, 1}, {255, 255, 255, 255}},
                                    {{64, 64, 0}, {0, 0, 1}, {255, 255, 255, 255}}};
    const uint16_t indices[3] = {0, 1, 2};
    VertexBufferData data;
    data.channels[Quelvar::kSourceVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[Quelvar::kSourceNormal] = {0, 12, kChannelFormatFloat, 3};
    data.channels[Quelvar::kSourceColor] = {0, 24, kChannelFormatColor, 4};
    // All three channels lie interleaved in stream 0, with the struct's size as stride.
    data.streams[0] = {7u, 0, sizeof(Vertex), {}};
    data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
    data.bufferSize = vertices.size() * sizeof(Vertex);
    data.vertexCount = 3;
    VBO* vbo = m_Device->CreateVBO();
    m_VBOs.push_back(vbo);
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData({indices, sizeof(indices), 3});

    const GLuint texture = MakeTexture(255, 255, 255, 255);
    m_Device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    // Cube reflection is worked out from the normal, so the device must now ask for it.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenCubeReflect, true, Matrix4x4f::identity);
    ASSERT_TRUE(m_Device->IsNormalRequiredForTexGen());
    Quelvar::ChannelAssigns channels = PositionColorChannels();
    // PositionColorChannels leaves the normal out, so it is bound here.
    channels.Bind(Quelvar::kSourceNormal, 3);

    GLESRecorder& calls = Record();
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    // The one bind allowed is that of array 0: with generated coordinates the attributes are set
    // up for the draw itself.
    EXPECT_EQ(CallsOf(calls, "glBindVertexArrayOES"), std::vector<std::string>{GLCallText("glBindVertexArrayOES", 0)}) << "no cached vertex array";
    // The texture unit's attribute is fed three floats at stride 28 from offset 12, which is the
    // normal. The pointer argument is an offset because a GL buffer is bound.
    EXPECT_TRUE(calls.HasCall(GLCallText("glVertexAttribPointer", kGLES2AttribTexCoord0, 3, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<const void*>(12))))
        << calls.Dump();
    EXPECT_TRUE(calls.HasCall(GLCallText("glEnableVertexAttribArray", kGLES2AttribTexCoord0)));
    StopRecording();
    // Turns the generation off again so that it does not stay on in the device after this test.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenNone, true, Matrix4x4f::identity);
}

TEST_F(GLES20VBOTest, ABufferOutlivingTheDeviceLosesItsGLObjectsWithIt)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 255, 0, 0);
    // Kept out of m_VBOs, because this test deletes the buffer itself once the device is gone.
    GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
    vbo->UpdateVertexData(mesh.Vertices());
    vbo->UpdateIndexData(mesh.Indices());
    // The name is noted while the device lives; afterwards the buffer answers 0, and GL could not
    // be asked about it any more.
    const GLuint buffer = vbo->GetVertexBufferName();
    // The global pointer is cleared first, so it never points at a destroyed device.
    SetGfxDevice(nullptr);
    m_Device.reset();
    EXPECT_FALSE(gles().IsBuffer(buffer));
    EXPECT_EQ(vbo->GetVertexBufferName(), 0u);
    delete vbo; // the mesh goes last: nothing of the device is touched
}

TEST_F(GLES20VBOTest, AChannelOfAnInvalidTypeIsReportedAndTheDrawGoesOn)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 255, 0, 0);
    VertexBufferData data = mesh.Vertices();
    // Changed in a copy of the description; the mesh keeps its valid one, and only the colour
    // channel is affected.
    data.channels[Quelvar::kSourceColor].format = 9;
    VBO* vbo = m_Device->CreateVBO();
    m_VBOs.push_back(vbo);
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(mesh.Indices());
    // The capture starts after the upload, so the message has to come from the draw.
    LogCapture log;
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(log.Contains("Vertex channel has invalid type for GLES"));
}

TEST_F(GLES20VBOTest, AnIndexRangeOutsideTheBufferIsRefused)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 255, 0, 0);
    VBO* vbo = MakeVBO(mesh);
    LogCapture log;
    GLESRecorder& calls = Record();
    // The mesh has six indices, so a draw of six from any start but the first runs past the end.
    vbo->DrawVBO(PositionColorChannels(), 4, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(calls.CountOf("glDrawElements"), 0u);
    EXPECT_TRUE(log.Contains("DrawVBO: the index range lies outside the buffer's indices"));
}

TEST_F(GLES20VBOTest, ImmediateModeDrawsFromTheDynamicBuffersVertexMemory)
{
    GLESRecorder& calls = Record();
    const float white[4] = {1, 1, 1, 1};
    DrawQuad(0, 0, 32, 32, white);
    const void* memory = m_Device->GetDynamicGLES2VBO().GetDynamicMemory(GL_ARRAY_BUFFER, 0);
    // 124 is the stride of an immediate-mode vertex. The position's pointer equals the start of
    // the dynamic memory, so the position comes first and the vertices are read straight from
    // there.
    EXPECT_TRUE(calls.HasCall(GLCallText("glVertexAttribPointer", kGLES2AttribPosition, 3, GL_FLOAT, GL_FALSE, 124, memory))) << calls.Dump();
    StopRecording();
    ExpectColor(ReadPixel(16, 16), {255, 255, 255, 255});
}

// [Dynamic chunks]

// Writes a rectangle's four vertices (position, colour) at `out`; 16 bytes each.
void WriteChunkRectangle(void* out, float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b)
{
    const ColoredMesh mesh = MakeRectangleMesh(x0, y0, x1, y1, r, g, b);
    // Copies 4 x 16 = 64 bytes; the caller provides the room and steps by 64 to reach the next
    // rectangle.
    std::memcpy(out, mesh.vertices.data(), mesh.vertices.size() * sizeof(ColoredVertex));
}


TEST_F(GLES20VBOTest, AQuadChunkOfEightVerticesDrawsTwelveIndicesFromTheSharedQuadBuffer)
{
    DynamicVBO* dynamic = m_Device->GetDynamicVBO();
    ASSERT_NE(dynamic, nullptr);
    void* vertices = nullptr;
    void* indices = nullptr;
    // Quads are reserved with no indices at all, since the device brings its own for them.
    ASSERT_TRUE(dynamic->Reserve(kPositionColorChannels, 8, 0, kDrawQuads, &vertices, &indices));
    EXPECT_EQ(dynamic->GetStride(), 16u);
    WriteChunkRectangle(vertices, 0, 0, 16, 16, 255, 0, 0);
    // Four vertices of 16 bytes further on, where the second quad begins.
    WriteChunkRectangle(static_cast<uint8_t*>(vertices) + 64, 32, 32, 64, 64, 0, 255, 0);
    dynamic->Release(8, 0);

    const GfxDeviceStats before = m_Device->GetFrameStats();
    GLESRecorder& calls = Record();
    dynamic->Draw(PositionColorChannels());
    // A null pointer is offset 0 in a bound index buffer, not CPU memory: two quads need 12
    // indices.
    EXPECT_TRUE(calls.HasCall(GLCallText("glDrawElements", GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, static_cast<const void*>(nullptr)))) << calls.Dump();
    EXPECT_EQ(calls.CountOf("glBufferData"), 1u) << "the shared quad indices, made on first use";
    // Cleared so that the next count belongs to the second draw alone, which must find the shared
    // indices already made.
    calls.Clear();
    dynamic->Draw(PositionColorChannels());
    EXPECT_EQ(calls.CountOf("glBufferData"), 0u);
    StopRecording();
    // Two quads are four triangles, drawn twice: 8 triangles and 16 vertices.
    EXPECT_EQ(m_Device->GetFrameStats().triangles - before.triangles, 8);
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls - before.drawCalls, 2);
    EXPECT_EQ(m_Device->GetFrameStats().vertices - before.vertices, 16);
    ExpectColor(ReadPixel(8, 8), {255, 0, 0, 255});
    ExpectColor(ReadPixel(48, 48), {0, 255, 0, 255});
    ExpectColor(ReadPixel(24, 8), {0, 0, 0, 255});
}

// Writes `rectangles` copies of one rectangle as an indexed-triangle chunk and releases it.
void WriteIndexedChunk(DynamicVBO& dynamic, int rectangles, float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t vertexCount = static_cast<uint32_t>(rectangles) * 4, indexCount = static_cast<uint32_t>(rectangles) * 6;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(dynamic.Reserve(kPositionColorChannels, vertexCount, indexCount, kDrawIndexedTriangles, &vertices, &indices));
    const ColoredMesh mesh = MakeRectangleMesh(x0, y0, x1, y1, r, g, b);
    for (int i = 0; i < rectangles; ++i)
    {
        WriteChunkRectangle(static_cast<uint8_t*>(vertices) + i * 64, x0, y0, x1, y1, r, g, b);
        // Each rectangle's indices are moved up by four for every rectangle before it: index 1 of
        // rectangle 2 becomes 9. With 1000 rectangles the highest is 3999, well within 16 bits.
        for (size_t k = 0; k < mesh.indices.size(); ++k)
            static_cast<uint16_t*>(indices)[i * 6 + k] = static_cast<uint16_t>(mesh.indices[k] + i * 4);
    }
    dynamic.Release(vertexCount, indexCount);
}

// Every chunk, whatever its size, is drawn from the CPU memory as client arrays: no buffer is
// made, filled or re-specified for it, no vertex or index buffer is bound at the draw, and the
// attribute and index pointers are the chunk's own memory. A chunk drawn again issues only its
// draw call; a chunk drawn twice, and a chunk after a larger one, draw the right pixels.
TEST_F(GLES20VBOTest, ChunksOfAnySizeAreDrawnFromCPUMemoryWithoutBufferUpdates)
{
    DynamicGLES2VBO& dynamic = m_Device->GetDynamicGLES2VBO();
    struct Case
    {
        int rectangles; // copies of one rectangle in the chunk
        float x0, y0;
        uint8_t r, g, b;
    };
    // One rectangle (64 bytes of vertices), 80 (5 KB), 1,000 (64 KB, the size of a GUI batch),
    // then a small one again after the large ones.
    const Case cases[] = {{1, 0, 0, 255, 0, 0}, {80, 32, 0, 0, 255, 0}, {1000, 0, 32, 0, 0, 255}, {2, 32, 32, 255, 255, 0}};
    // Each case draws in a quarter of the frame of its own, so the pixels of an earlier chunk
    // cannot pass for those of a later one. The largest chunk has 4000 vertices and 6000 indices.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rectangles);
        WriteIndexedChunk(dynamic, c.rectangles, c.x0, c.y0, c.x0 + 16, c.y0 + 16, c.r, c.g, c.b);
        // Asked for only after the chunk is written, because reserving a larger chunk can make the
        // memory grow.
        const void* vertexMemory = dynamic.GetDynamicMemory(GL_ARRAY_BUFFER, 0);
        const void* indexMemory = dynamic.GetDynamicMemory(GL_ELEMENT_ARRAY_BUFFER, 0);
        GLESRecorder& calls = Record();
        for (int draw = 0; draw < 2; ++draw)
            dynamic.Draw(PositionColorChannels());
        EXPECT_EQ(calls.CountOf("glBufferData"), 0u) << calls.Dump();
        EXPECT_EQ(calls.CountOf("glBufferSubData"), 0u) << calls.Dump();
        EXPECT_EQ(calls.CountOf("glGenBuffers"), 0u) << calls.Dump();
        EXPECT_EQ(calls.CountOf("glDrawElements"), 2u);
        // The index pointer is the chunk's memory itself, six 16-bit indices for each rectangle.
        EXPECT_TRUE(calls.HasCall(GLCallText("glDrawElements", GL_TRIANGLES, c.rectangles * 6, GL_UNSIGNED_SHORT, indexMemory))) << calls.Dump();
        // Drawn once more with nothing changed, the chunk needs no state call at all.
        calls.Clear();
        dynamic.Draw(PositionColorChannels());
        EXPECT_EQ(calls.Total(), 1u) << calls.Dump();
        StopRecording();
        // GL is asked directly here, which also covers bindings made before the recording began.
        // The -1 makes an unanswered query fail the comparison with 0.
        GLint arrayBuffer = -1, elementBuffer = -1;
        gles().GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        gles().GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        EXPECT_EQ(arrayBuffer, 0);
        EXPECT_EQ(elementBuffer, 0);
        void* positionPointer = nullptr;
        // With no buffer bound the pointer is a real address, so it can be compared with the
        // chunk's memory.
        gles().GetVertexAttribPointerv(kGLES2AttribPosition, GL_VERTEX_ATTRIB_ARRAY_POINTER, &positionPointer);
        EXPECT_EQ(positionPointer, vertexMemory);
        ExpectColor(ReadPixel(static_cast<int>(c.x0) + 8, static_cast<int>(c.y0) + 8), {c.r, c.g, c.b, 255});
    }
}

TEST_F(GLES20VBOTest, AChunkAskedForNoVerticesHasRoomForEight)
{
    DynamicVBO* dynamic = m_Device->GetDynamicVBO();
    void* vertices = nullptr;
    // A strip has no indices, so a null index pointer is passed.
    ASSERT_TRUE(dynamic->Reserve(kPositionColorChannels, 0, 0, kDrawTriangleStrip, &vertices, nullptr));
    // Two rectangles fill all eight vertices, 128 bytes, though none were asked for.
    for (int i = 0; i < 2; ++i)
        WriteChunkRectangle(static_cast<uint8_t*>(vertices) + i * 64, 0, 0, 8, 8, 255, 255, 255);
    // Nine claimed, eight reserved: the draw stays inside the chunk.
    dynamic->Release(9, 0);
    // The count given to Release is cut to what was reserved, and the draw below uses the cut one.
    EXPECT_EQ(dynamic->GetLastVertexCount(), 8u);
    GLESRecorder& calls = Record();
    dynamic->Draw(PositionColorChannels());
    EXPECT_TRUE(calls.HasCall(GLCallText("glDrawArrays", GL_TRIANGLE_STRIP, 0, 8))) << calls.Dump();
}

TEST_F(GLES20VBOTest, AnEmptyChunkDrawsNothingAndMemoryGrowsInSteps)
{
    DynamicGLES2VBO& dynamic = m_Device->GetDynamicGLES2VBO();
    // The sizes before any chunk is reserved, from which the growth below is measured.
    EXPECT_EQ(dynamic.GetVertexMemorySize(), 8096u);
    EXPECT_EQ(dynamic.GetIndexMemorySize(), 4096u);
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic.Reserve(kPositionColorChannels, 1000, 3000, kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_EQ(dynamic.GetVertexMemorySize(), 16384u) << "16000 bytes rounded up to 1024";
    // 3000 indices of 2 bytes are 6000, rounded up to six steps of 1024.
    EXPECT_EQ(dynamic.GetIndexMemorySize(), 6144u);
    dynamic.Release(4, 0); // indexed, but no indices
    // A channel mask of 0 marks the chunk as empty, and the draw that follows makes no GL call.
    EXPECT_EQ(dynamic.GetChannelMask(), 0u);
    GLESRecorder& calls = Record();
    dynamic.Draw(PositionColorChannels());
    EXPECT_EQ(calls.Total(), 0u) << calls.Dump();
    // Only the vertex and index targets have memory here; another target gives null even with an
    // offset of 16, not null plus 16.
    EXPECT_EQ(dynamic.GetDynamicMemory(GL_TEXTURE_2D, 16), nullptr);
}
} // namespace
