// Vertex buffers and render surfaces of the OpenGL ES 1.1 device on Mesa: the client-array cache,
// vertex array objects (injected: Mesa's OpenGL ES 1.1 names them but cannot serve them), quads,
// dynamic chunks, rendering into a texture through the OES framebuffer object, the depth-buffer
// choice and the surface switches.
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"
#include "tests/Runtime/GfxDevice/VertexDataBuilder.h"
#include "tests/Support/FakeVertexArrayObjects.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/GfxDevice/opengles11/VBOGLES.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstring>

namespace
{
// Checks the OpenGL ES 1.1 device's buffers and render surfaces by looking at the GL calls it
// makes, the statistics it counts and the pixels it draws. Buffer tests build a mesh, load it
// through MakeVBO and draw it; surface tests create colour and depth surfaces, make them the
// target and return to the back buffer. A recorder notes the GL calls made after its creation, or
// after its last Clear, so its place among the device calls decides what a count means. Both
// fixtures keep what the tests create and give it back while the device is still alive.
class GLES11BufferTest : public GLES11DeviceTest
{
protected:
    void SetUp() override
    {
        GLES11DeviceTest::SetUp();
        // A fatal failure in the base set-up returns from that function only; without this check
        // the clear below could run without a device.
        if (HasFatalFailure())
            return;
        ClearTo(0, 0, 0, 1);
    }

    void TearDown() override
    {
        // The device has to delete its buffers itself, so this runs before the base class takes
        // the device away. If set-up failed the list is empty and the device is not touched.
        for (VBO* vbo : m_VBOs)
            m_Device->DeleteVBO(vbo);
        m_VBOs.clear();
        GLES11DeviceTest::TearDown();
    }

    // Makes a buffer that the fixture deletes. The stream mode is set before the vertices are
    // handed over, because it decides whether they go into a GL buffer or stay in CPU memory.
    GLESVBO* MakeVBO(ColoredMesh& mesh, VertexStreamMode mode = kStreamModeNoAccess)
    {
        // The cast holds because this fixture's device is the OpenGL ES 1.1 one, whose buffers are
        // of this class.
        GLESVBO* vbo = static_cast<GLESVBO*>(m_Device->CreateVBO());
        m_VBOs.push_back(vbo);
        vbo->SetVertexStreamMode(0, mode);
        vbo->UpdateVertexData(mesh.Vertices());
        vbo->UpdateIndexData(mesh.Indices());
        return vbo;
    }

    // TearDown deletes every entry, so a test must not delete a buffer it got from MakeVBO.
    std::vector<VBO*> m_VBOs;
};

// Draws the same mesh three times and watches the client-array cache: the first draw enables two
// arrays, the second changes nothing, the third drops one.
TEST_F(GLES11BufferTest, ClientArraysAreEnabledOnlyOnChange)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 32, 64, 255, 0, 0);
    // Reset before the buffer is made, so that its upload is the one counted: four vertices of 16
    // bytes are 64 bytes.
    m_Device->ResetFrameStats();
    GLESVBO* vbo = MakeVBO(mesh);
    EXPECT_NE(vbo->GetBufferName(), 0u);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    EXPECT_EQ(m_Device->GetFrameStats().vertexBufferUploads, 1);
    EXPECT_EQ(m_Device->GetFrameStats().vertexBufferUploadBytes, 64);
    const Quelvar::ChannelAssigns channels = PositionColorChannels();

    GLESRecorder recorder;
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(recorder.CountCall(GLCallText("glEnableClientState", GL_VERTEX_ARRAY)), 1u) << recorder.Dump();
    EXPECT_EQ(recorder.CountCall(GLCallText("glEnableClientState", GL_COLOR_ARRAY)), 1u);
    // With a buffer bound the pointer is an offset, so null means that the positions start at byte
    // 0; 16 is the distance to the next vertex.
    EXPECT_TRUE(recorder.HasCall(GLCallText("glVertexPointer", 3, GL_FLOAT, 16, static_cast<const void*>(nullptr))));
    EXPECT_EQ(GetEnabledClientArrays(), static_cast<uint32_t>(kClientArrayVertexBit | kClientArrayColorBit));
    // The mesh covers x from 0 to 32, so x = 10 shows its red and x = 50 the cleared black.
    ExpectColor(ReadPixel(10, 10), {255, 0, 0, 255});
    ExpectColor(ReadPixel(50, 10), {0, 0, 0, 255});

    recorder.Clear();
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(recorder.CountOf("glEnableClientState"), 0u) << recorder.Dump();
    EXPECT_EQ(recorder.CountOf("glDisableClientState"), 0u);
    EXPECT_EQ(recorder.CountOf("glDrawElements"), 1u);
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, 2);
    // Two draws of six indices, two triangles each.
    EXPECT_EQ(m_Device->GetFrameStats().primitives, 4);

    // A pass without colour disables only the colour array.
    Quelvar::ChannelAssigns positionOnly;
    positionOnly.Bind(Quelvar::kSourceVertex, 1);
    recorder.Clear();
    vbo->DrawVBO(positionOnly, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(recorder.CountOf("glDisableClientState"), 1u) << recorder.Dump();
    EXPECT_TRUE(recorder.HasCall(GLCallText("glDisableClientState", GL_COLOR_ARRAY)));
    EXPECT_EQ(recorder.CountOf("glEnableClientState"), 0u);
}

TEST_F(GLES11BufferTest, AMissingSourceChannelLeavesItsArrayDisabled)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 0, 255, 0);
    GLESVBO* vbo = MakeVBO(mesh);
    Quelvar::ChannelAssigns channels = PositionColorChannels();
    // Asks for a second texture coordinate that the mesh does not contain. The draw has to leave
    // that array off, since there is no data to point it at.
    channels.Bind(Quelvar::kSourceTexCoord1, Quelvar::kShaderInputTexCoord0 + 1);
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(GetEnabledClientArrays() & (1u << (kClientArrayTexCoordShift + 1)), 0u) << "the mesh has no uv1";
    EXPECT_NE(GetEnabledClientArrays() & kClientArrayVertexBit, 0u);
    // The missing channel must not cost the draw itself: the quad still appears in its own colour.
    ExpectColor(ReadPixel(32, 32), {0, 255, 0, 255});
}

// With object coordinate generation on, unit 0 has to read the positions, because the mesh brings
// no texture coordinates for it.
TEST_F(GLES11BufferTest, CoordinateGenerationFeedsPositionsAsTextureCoordinates)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 255, 255, 255);
    GLESVBO* vbo = MakeVBO(mesh);
    m_Device->SetTexture(kShaderFragment, 0, 0, MakeTexture(255, 255, 255, 255), kTexDim2D, 0.0f);
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenObject, true, Matrix4x4f::identity);
    GLESRecorder recorder;
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    // Three floats, stride 16, offset 0: the very layout of the positions in the same buffer.
    EXPECT_TRUE(recorder.HasCall(GLCallText("glTexCoordPointer", 3, GL_FLOAT, 16, static_cast<const void*>(nullptr)))) << recorder.Dump();
    EXPECT_NE(GetEnabledClientArrays() & (1u << kClientArrayTexCoordShift), 0u);
}

// Follows one buffer through its vertex array objects: made on the first draw, replayed on the
// second, one more for another channel assignment, passed over where they cannot be used, and
// dropped on new data.
TEST_F(GLES11BufferTest, VertexArrayObjectsReplayTheSetUpWhenTheGLHasThem)
{
    FakeVertexArrayObjects vertexArrays;
    gGraphicsCaps.gles1.hasVertexArrayObject = true;
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 32, 64, 0, 0, 255);
    GLESVBO* vbo = MakeVBO(mesh);
    const Quelvar::ChannelAssigns channels = PositionColorChannels(true);
    // Remembered because a vertex array object carries its own enabled arrays; after the draw the
    // device's record must again describe the default object.
    const uint32_t before = GetEnabledClientArrays();

    GLESRecorder recorder;
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(recorder.CountOf("glGenVertexArraysOES"), 1u) << recorder.Dump();
    EXPECT_EQ(recorder.CountOf("glVertexPointer"), 1u);
    EXPECT_EQ(vbo->GetVertexArrayCount(), 1u);
    EXPECT_EQ(FakeVertexArrayObjects::Bound(), 0u) << "unbound after the draw";
    EXPECT_EQ(GetEnabledClientArrays(), before) << "the record is the default object's again";

    recorder.Clear();
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(recorder.CountOf("glGenVertexArraysOES"), 0u);
    // The second draw makes neither pointer nor enable calls, only the draw call, because the
    // bound object already holds them.
    EXPECT_EQ(recorder.CountOf("glVertexPointer"), 0u) << "the object replays the set-up\n" << recorder.Dump();
    EXPECT_EQ(recorder.CountOf("glEnableClientState"), 0u);
    EXPECT_EQ(recorder.CountOf("glDrawElements"), 1u);

    // Another assignment of the same channels (positions read as texture coordinates of unit 0
    // too) gets an object of its own.
    Quelvar::ChannelAssigns other = PositionColorChannels(true);
    other.Bind(Quelvar::kSourceVertex, Quelvar::kShaderInputTexCoord0);
    vbo->DrawVBO(other, 0, 6, kPrimitiveTriangles, 0, 4);
    // Objects are kept per assignment, so the first one stays and the count goes up to 2.
    EXPECT_EQ(vbo->GetVertexArrayCount(), 2u);

    struct Case
    {
        const char* name;
        bool cacheAllowed;
        TexGenMode texGen;
    };
    // Two reasons to do without an object: the assignment forbids it, or coordinate generation
    // changes what the arrays read.
    const Case plain[] = {{"the pass allows no object", false, kTexGenNone}, {"coordinate generation is in use", true, kTexGenObject}};
    for (const Case& c : plain)
    {
        SCOPED_TRACE(c.name);
        m_Device->SetTexture(kShaderFragment, 0, 0, MakeTexture(255, 255, 255, 255), kTexDim2D, 0.0f);
        m_Device->SetTextureTransform(0, kTexDim2D, c.texGen, true, Matrix4x4f::identity);
        recorder.Clear();
        vbo->DrawVBO(PositionColorChannels(c.cacheAllowed), 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(recorder.CountOf("glGenVertexArraysOES"), 0u);
        // Object 0 must be bound before the arrays are set up directly, or the calls would change
        // a stored object.
        EXPECT_TRUE(recorder.HasCall(GLCallText("glBindVertexArrayOES", 0)));
        EXPECT_EQ(recorder.CountOf("glVertexPointer"), 1u);
    }
    // Generation is switched off again, so the last case's setting does not stay on unit 0.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenNone, true, Matrix4x4f::identity);

    // New vertex data makes the objects stale.
    vbo->UpdateVertexData(mesh.Vertices());
    // The objects go while the injected functions are still in place; the fake ends with this
    // test, before TearDown deletes the buffer.
    EXPECT_EQ(vbo->GetVertexArrayCount(), 0u);
    EXPECT_EQ(FakeVertexArrayObjects::Alive(), 0u);
    gGraphicsCaps.gles1.hasVertexArrayObject = false;
}

TEST_F(GLES11BufferTest, QuadIndicesAreDrawnAsTwoTrianglesEach)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 32, 32, 255, 255, 0, true);
    ColoredMesh second = MakeRectangleMesh(32, 32, 64, 64, 255, 255, 0, true);
    for (ColoredVertex& v : second.vertices)
        mesh.vertices.push_back(v);
    // The second rectangle's vertices were appended after the first four, so its indices move up
    // by 4: 0 becomes 4.
    for (uint16_t index : second.indices)
        mesh.indices.push_back(static_cast<uint16_t>(index + 4));
    GLESVBO* vbo = MakeVBO(mesh);
    m_Device->ResetFrameStats();
    GLESRecorder recorder;
    // Eight indices are two quads. OpenGL ES 1.1 has no quad primitive, so the device draws 12
    // indices as triangles.
    vbo->DrawVBO(PositionColorChannels(), 0, 8, kPrimitiveQuads, 0, 8);
    bool found = false;
    for (const std::string& call : recorder.Calls())
        found = found || call.rfind("glDrawElements(4, 12, 5123, ", 0) == 0;
    // Compares only the start of the call: 4 is GL_TRIANGLES and 5123 is GL_UNSIGNED_SHORT. The
    // index pointer after them may vary and is left out.
    EXPECT_TRUE(found) << recorder.Dump();
    EXPECT_EQ(m_Device->GetFrameStats().primitives, 4);
    ExpectColor(ReadPixel(16, 16), {255, 255, 0, 255});
    ExpectColor(ReadPixel(48, 48), {255, 255, 0, 255});
    // The two quads touch at one corner only, so this pixel stays black unless the indices of one
    // were mixed with those of the other.
    ExpectColor(ReadPixel(48, 16), {0, 0, 0, 255});

    LogCapture log;
    // Eight 16-bit indices take 16 bytes, so starting at byte 4 the range would end at byte 20.
    vbo->DrawVBO(PositionColorChannels(), 4, 8, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(log.CountContaining("index range outside"), 1u) << "8 indices from byte 4 reach past the mesh's 16 bytes";
}

// A dynamic stream has no GL buffer at all, so name 0 must not be taken for a lost buffer, and
// changes made through a mapping must reach the next draw.
TEST_F(GLES11BufferTest, ADynamicStreamStaysInCPUMemory)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 0, 255, 255);
    GLESVBO* vbo = MakeVBO(mesh, kStreamModeDynamic);
    EXPECT_EQ(vbo->GetBufferName(), 0u);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->HasClientVertexData());
    VertexStreamData stream;
    ASSERT_TRUE(vbo->MapVertexStream(stream, 0));
    // Vertex 0 was cyan, so raising its red to 255 gives white. The mapping is closed before the
    // draw.
    reinterpret_cast<ColoredVertex*>(stream.buffer)[0].r = 255; // one corner turns white
    vbo->UnmapVertexStream(0);
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    // The centre lies on the diagonal between the two triangles, whichever way it runs, so red
    // there is either 0 or about half, 127. The wide tolerance of 130 accepts both.
    ExpectColor(ReadPixel(32, 32), {0, 255, 255, 255}, 130);
    // Close to the changed corner nearly all of its red remains.
    EXPECT_GT(ReadPixel(1, 1)[0], 200);

    GLESVBO* empty = static_cast<GLESVBO*>(m_Device->CreateVBO());
    m_VBOs.push_back(empty);
    // This buffer was given neither data nor a mode, so name 0 does mean lost here, unlike for the
    // dynamic one above.
    EXPECT_TRUE(empty->IsVertexBufferLost()) << "no GL buffer and no dynamic stream";
}

// The device must make the GL buffer again without help from the test, from the data the buffer
// object kept.
TEST_F(GLES11BufferTest, ReleaseAndInvalidateRebuildsTheBuffersFromTheirCopies)
{
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 64, 64, 255, 128, 0);
    GLESVBO* vbo = MakeVBO(mesh);
    m_Device->ResetFrameStats();
    m_Device->ReleaseAndInvalidate();
    EXPECT_NE(vbo->GetBufferName(), 0u);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    // The counters were reset just before, so this one upload is the rebuild itself.
    EXPECT_EQ(m_Device->GetFrameStats().vertexBufferUploads, 1);
    EXPECT_EQ(m_Device->GetState().blending, -1) << "the cache was invalidated";
    // Invalidation forgot depth, culling and blending, so each is set again before a draw whose
    // pixel is checked.
    m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncDisabled, false)));
    m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullOff)));
    m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendZero)), 0.0f);
    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectColor(ReadPixel(32, 32), {255, 128, 0, 255});
}

// [SECTION] The dynamic buffer

TEST_F(GLES11BufferTest, DynamicChunksDrawFromCPUMemory)
{
    // The device makes this buffer on request and returns the same one each time until its state
    // is invalidated.
    DynamicVBO* dynamic = m_Device->GetDynamicVBO();
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(m_Device->GetDynamicVBO(), dynamic);
    DynamicGLESVBO& chunks = static_cast<DynamicGLESVBO&>(*dynamic);
    EXPECT_EQ(chunks.GetVertexCapacity(), 32768u);
    EXPECT_EQ(chunks.GetIndexCapacity(), 8096u);

    // Position and colour: 16 bytes a vertex; a chunk of 0 vertices reserves room for 8.
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic->Reserve(kPositionColorChannels, 0, 0, kDrawQuads, &vertices, &indices));
    // Quads take no indices, so Reserve leaves the null that was stored here before.
    EXPECT_EQ(indices, nullptr);
    EXPECT_EQ(dynamic->GetStride(), 16u);
    // Releasing with no vertices makes the chunk empty; the draw that follows has to cope with
    // that.
    dynamic->Release(0, 0);
    dynamic->Draw(PositionColorChannels());

    ASSERT_TRUE(dynamic->Reserve(kPositionColorChannels, 4, 0, kDrawQuads, &vertices, &indices));
    ColoredMesh mesh = MakeRectangleMesh(0, 0, 32, 64, 255, 0, 255);
    std::memcpy(vertices, mesh.vertices.data(), 4 * sizeof(ColoredVertex));
    dynamic->Release(4, 0);
    // Reset here so that the empty chunk before and the set-up do not count: one quad is one draw
    // call and two triangles.
    m_Device->ResetFrameStats();
    dynamic->Draw(PositionColorChannels());
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, 1);
    EXPECT_EQ(m_Device->GetFrameStats().primitives, 2);
    ExpectColor(ReadPixel(10, 10), {255, 0, 255, 255});
    ExpectColor(ReadPixel(50, 10), {0, 0, 0, 255});

    // An indexed chunk released with no indices draws nothing.
    ASSERT_TRUE(dynamic->Reserve(kPositionColorChannels, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    ASSERT_NE(indices, nullptr);
    dynamic->Release(4, 0);
    GLESRecorder recorder;
    dynamic->Draw(PositionColorChannels());
    // The recorder was made after the release, so a total of 0 means that the draw returned before
    // making any GL call, state changes included.
    EXPECT_EQ(recorder.Total(), 0u) << recorder.Dump();

    // A large chunk grows the block.
    ASSERT_TRUE(dynamic->Reserve(kPositionColorChannels, 4000, 0, kDrawTriangleStrip, &vertices, &indices));
    // 4000 vertices of 16 bytes need 64000 bytes, more than the 32768 of the first block.
    EXPECT_GE(chunks.GetVertexCapacity(), 64000u);
    dynamic->Release(0, 0);

    // InvalidateState deletes the buffer; it is made again on demand.
    m_Device->InvalidateState();
    // From the invalidation on, dynamic and chunks point at a deleted buffer, so the new one must
    // be fetched from the device and not reached through them.
    EXPECT_NE(m_Device->GetDynamicVBO(), nullptr);
}

// [SECTION] Render surfaces

class GLES11SurfaceTest : public GLES11DeviceTest
{
protected:
    // Goes back to the screen before destroying the surfaces, because destroying the active target
    // warns and invalidates the device's state. The device check covers a set-up that failed.
    void TearDown() override
    {
        if (m_Device)
        {
            RenderSurfaceHandle none = nullptr;
            m_Device->SetRenderTargets(1, &none, nullptr, -1, 0);
            for (RenderSurfaceHandle& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
        }
        m_Surfaces.clear();
        GLES11DeviceTest::TearDown();
    }

    // Hands a surface over to TearDown. A surface that a test destroys itself must not pass
    // through here, or it would be destroyed twice.
    RenderSurfaceHandle Keep(RenderSurfaceHandle surface)
    {
        m_Surfaces.push_back(surface);
        return surface;
    }

    std::vector<RenderSurfaceHandle> m_Surfaces;
};

// Draws into a texture, returns to the screen and then uses the texture as a source, checking at
// each switch which framebuffer GL has bound.
TEST_F(GLES11SurfaceTest, RenderingIntoATextureThroughTheSharedFramebuffer)
{
    const TextureID target = m_Device->CreateTextureID();
    RenderSurfaceHandle color = Keep(m_Device->CreateRenderColorSurface(target, 16, 16, 0, kTexDim2D, kRTFormatARGB32, 0));
    RenderSurfaceHandle depth = Keep(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 0));
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    m_Device->ResetFrameStats();
    m_Device->SetRenderTargets(1, &color, depth, 0, 0);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(), color);
    EXPECT_EQ(gles().CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
    GLint bound = 0;
    gles().GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    // Compares GL's own binding with the device's record, so a switch that only updated the record
    // would fail here.
    EXPECT_EQ(static_cast<GLuint>(bound), m_Device->GetState().sharedFramebuffer);
    // The viewport is set by hand on each switch, as the target is 16 pixels wide and the screen
    // kSize.
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(1, 0, 0, 1);
    EXPECT_EQ(m_Device->GetFrameStats().renderTargetChanges, 1);

    // The same target again changes nothing.
    {
        GLESRecorder recorder;
        m_Device->SetRenderTargets(1, &color, depth, 0, 0);
        // Asking for the active pair again must end before the first GL call, and must not count
        // as a change either.
        EXPECT_EQ(recorder.Total(), 0u) << recorder.Dump();
        EXPECT_EQ(m_Device->GetFrameStats().renderTargetChanges, 1);
    }

    // A colour surface without depth means the back buffer.
    m_Device->SetRenderTargets(1, &color, nullptr, 0, 0);
    // The colour surface was passed, yet the active surface is now null: without a depth surface
    // the whole request falls back to the screen.
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(), nullptr);
    gles().GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(bound, 0);
    m_Device->SetViewport(0, 0, kSize, kSize);
    ClearTo(0, 0, 1, 1);

    // The texture holds what was drawn into it.
    m_Device->SetTexture(kShaderFragment, 0, 0, target, kTexDim2D, 0.0f);
    const float white[4] = {1, 1, 1, 1};
    DrawQuad(0, 0, 32, 32, white);
    // Inside the 32-pixel quad the white vertices show the texture's red; outside it the screen
    // keeps its blue clear, so the red clear did not reach the screen.
    ExpectColor(ReadPixel(16, 16), {255, 0, 0, 255});
    ExpectColor(ReadPixel(48, 48), {0, 0, 255, 255});
}

TEST_F(GLES11SurfaceTest, DepthRenderbuffersAre16BitUnless24AreAskedForAndAvailable)
{
    struct Case
    {
        const char* name;
        int depthFormat;
        bool depth24Available;
        GLenum storage; // 0: none
    };
    const Case cases[] = {
        {"16-bit on a GPU with 24-bit depth", 1, true, GL_DEPTH_COMPONENT16_OES},
        {"24-bit", 2, true, GL_DEPTH_COMPONENT24_OES},
        {"24-bit asked, not available", 2, false, GL_DEPTH_COMPONENT16_OES},
        {"no depth", 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read when the surface is created, so it must be set before that call.
        gGraphicsCaps.gles1.hasDepth24 = c.depth24Available;
        GLESRecorder recorder;
        RenderSurfaceHandle depth = Keep(m_Device->CreateRenderDepthSurface(0, 8, 8, c.depthFormat, 0));
        // Even without a depth format the call returns a surface; what is missing in that case is
        // the storage, not the handle.
        ASSERT_NE(depth, nullptr);
        if (c.storage != 0)
            EXPECT_TRUE(recorder.HasCall(GLCallText("glRenderbufferStorageOES", GL_RENDERBUFFER_OES, c.storage, 8, 8))) << recorder.Dump();
        else
            EXPECT_EQ(recorder.CountOf("glRenderbufferStorageOES"), 0u);
    }
    // The capabilities are global, so the last case's setting is not left to chance.
    gGraphicsCaps.gles1.hasDepth24 = true;
}

// Covers two kinds of refusal, both answered with null: a format the device does not offer, and
// any surface at all once rendering to textures is unavailable.
TEST_F(GLES11SurfaceTest, CreationAnswersNullForWhatTheDeviceCannotServe)
{
    EXPECT_EQ(m_Device->CreateRenderColorSurface(1, 8, 8, 0, kTexDim2D, kRTFormatARGBHalf, 0), nullptr);
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_EQ(m_Device->CreateRenderColorSurface(1, 8, 8, 0, kTexDim2D, kRTFormatARGB32, 0), nullptr);
    EXPECT_EQ(m_Device->CreateRenderDepthSurface(0, 8, 8, 1, 0), nullptr);
    gGraphicsCaps.hasRenderToTexture = true;
}

TEST_F(GLES11SurfaceTest, LeavingAMipMappedTargetRefreshesItsChainAndDestroyingTheActiveOneWarns)
{
    const TextureID target = m_Device->CreateTextureID();
    // Not passed to Keep, because this test destroys the surface itself.
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(target, 16, 16, 0, kTexDim2D, kRTFormatARGB32, 2);
    RenderSurfaceHandle depth = Keep(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 0));
    m_Device->SetRenderTargets(1, &color, depth, 0, 0);
    {
        GLESRecorder recorder;
        RenderSurfaceHandle none = nullptr;
        m_Device->SetRenderTargets(1, &none, nullptr, -1, 0);
        // The mip chain is refreshed on leaving the target, since only then is the drawing into
        // the top level finished.
        EXPECT_EQ(recorder.CountCall(GLCallText("glGenerateMipmapOES", GL_TEXTURE_2D)), 1u) << recorder.Dump();
        // Attaching texture 0 detaches the target, so the shared framebuffer no longer refers to
        // it.
        EXPECT_TRUE(recorder.HasCall(GLCallText("glFramebufferTexture2DOES", GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0)));
    }
    // The surface is made active again, because the warning is for destroying the current target.
    m_Device->SetRenderTargets(1, &color, depth, 0, 0);
    LogCapture log;
    m_Device->DestroyRenderSurface(color);
    // The handle is passed by reference and set to null, so the caller is not left with a pointer
    // to a destroyed surface.
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(log.CountContaining("RenderTexture warning: Destroying active render texture. Switching to main context."), 1u);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(), nullptr);
    // A value of -1 means unknown: the next depth state is sent to GL whatever it was before.
    EXPECT_EQ(m_Device->GetState().depthFunc, -1) << "the state was invalidated";
    GLint bound = -1;
    gles().GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(bound, 0);
    m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncDisabled, false)));
}

// One call to the resolve, with the names in the order of RecordResolve's parameters; a name of 0
// means that there is no such attachment.
struct ResolveCall
{
    unsigned colorTexture, colorRenderBuffer, depthTexture, depthRenderBuffer;
};
// Global because the resolve callback is a plain function and cannot carry the test's state. It
// has to be cleared before use.
std::vector<ResolveCall> s_Resolves;

bool IsMultisampledScreen(unsigned int framebuffer)
{
    return framebuffer != 0;   // any framebuffer but the screen's own
}

// Stands in for the shell's resolve and copies no pixels, so the test checks the names it was
// given and not a picture.
void RecordResolve(unsigned int colorTexture, unsigned int colorRenderBuffer, unsigned int depthTexture, unsigned int depthRenderBuffer)
{
    s_Resolves.push_back({colorTexture, colorRenderBuffer, depthTexture, depthRenderBuffer});
}

// Must agree with kSize, because a grab counts as whole only when its size equals the one reported
// here.
void ScreenSize(int& width, int& height)
{
    width = height = 64;   // the fixture's pbuffer
}

// A multisampled screen (played by a surface that calls every other framebuffer multisampled)
// is grabbed through the shell's resolve, which receives the render texture's attachments; a part
// of the screen, or no resolve, is refused without a copy.
TEST_F(GLES11SurfaceTest, GrabbingFromAMultisampledScreenGoesThroughTheShellsResolve)
{
    const TextureID target = m_Device->CreateTextureID();
    RenderSurfaceHandle color = Keep(m_Device->CreateRenderColorSurface(target, kSize, kSize, 0, kTexDim2D, kRTFormatARGB32, 0));
    RenderSurfaceHandle depth = Keep(m_Device->CreateRenderDepthSurface(0, kSize, kSize, 1, 0));
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    ApplicationSurface surface;
    surface.isMultisampleResolveNeeded = &IsMultisampledScreen;
    DrawingSurfaceResolve resolve;
    resolve.resolveInto = &RecordResolve;
    resolve.getScreenSize = &ScreenSize;
    // Both objects are locals registered by address, so they have to be unregistered before the
    // test ends.
    SetApplicationSurface(&surface);
    SetDrawingSurfaceResolve(&resolve);
    s_Resolves.clear();

    m_Device->GrabIntoRenderTexture(color, depth, 0, 0, kSize, kSize);
    ASSERT_EQ(s_Resolves.size(), 1u);
    // The colour surface is backed by a texture and so has no render buffer. The depth surface was
    // created with texture 0, so for it the reverse holds.
    EXPECT_EQ(s_Resolves[0].colorTexture, target);
    EXPECT_EQ(s_Resolves[0].colorRenderBuffer, 0u);
    EXPECT_EQ(s_Resolves[0].depthTexture, 0u);
    EXPECT_NE(s_Resolves[0].depthRenderBuffer, 0u) << "the depth surface's render buffer";

    {
        LogCapture log;
        GLESRecorder recorder;
        // Half the width is only a part of the screen and is refused; the grab after it asks for
        // the whole screen, but by then no resolve is installed.
        m_Device->GrabIntoRenderTexture(color, nullptr, 0, 0, kSize / 2, kSize);
        SetDrawingSurfaceResolve(nullptr);
        m_Device->GrabIntoRenderTexture(color, nullptr, 0, 0, kSize, kSize);
        // Neither refusal may fall back to an ordinary copy, which cannot read a multisampled
        // screen.
        EXPECT_EQ(recorder.CountOf("glCopyTexSubImage2D"), 0u) << recorder.Dump();
        EXPECT_EQ(log.CountContaining("GrabIntoRenderTexture: the multisampled screen can only be resolved whole into a render texture"), 2u);
    }
    // Still the one call from the first grab, so neither refused grab reached the resolve.
    EXPECT_EQ(s_Resolves.size(), 1u);
    SetApplicationSurface(nullptr);
}

// Feeds the device invented channel sizes and checks the format it picks, then checks the fallback
// for a format the GPU does not support.
TEST_F(GLES11SurfaceTest, TheBackBufferFormatComesFromItsChannelBits)
{
    EXPECT_EQ(m_Device->GetDefaultRTFormat(), kRTFormatARGB32) << "Mesa's pbuffer has 8 bits a channel";
    struct Case
    {
        const char* name;
        GLint r, g, b, a;
        RenderTextureFormat expected;
    };
    const Case cases[] = {
        {"5-6-5", 5, 6, 5, 0, kRTFormatRGB565},
        {"4-4-4-4", 4, 4, 4, 4, kRTFormatARGB4444},
        {"5-5-5-1", 5, 5, 5, 1, kRTFormatARGB1555},
        {"8-8-8-0", 8, 8, 8, 0, kRTFormatARGB32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GLESRecorder recorder;
        // The override answers GL's integer queries in place of the driver. The recorder is made
        // anew for each case, so no case sees another's sizes.
        recorder.OverrideInteger(GL_RED_BITS, c.r);
        recorder.OverrideInteger(GL_GREEN_BITS, c.g);
        recorder.OverrideInteger(GL_BLUE_BITS, c.b);
        recorder.OverrideInteger(GL_ALPHA_BITS, c.a);
        EXPECT_EQ(m_Device->GetDefaultRTFormat(), c.expected);
        // Marks the chosen format as unsupported, which must lead to ARGB32. In the 8-8-8-0 case
        // that is the chosen format itself, so the answer stays the same.
        gGraphicsCaps.supportsRenderTextureFormat[c.expected] = false;
        EXPECT_EQ(m_Device->GetDefaultRTFormat(), kRTFormatARGB32) << "a format the probe refused";
        // Restored at once, because the table is global and the next case relies on it.
        gGraphicsCaps.supportsRenderTextureFormat[c.expected] = true;
    }
}
} // namespace
