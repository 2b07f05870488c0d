// Pixels drawn through the OpenGL ES 2.0 device on the pbuffer and read back with glReadPixels.
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"
#include "tests/Support/GLESRecorder.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"

#include <cstdio>
#include <functional>
#include <string>

namespace
{
// The longest text, "(255, 255, 255, 255)", has 20 characters and the terminator, so 32 bytes are
// enough.
std::string PixelText(const std::array<uint8_t, 4>& p)
{
    char text[32];
    std::snprintf(text, sizeof(text), "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
    return text;
}

// Each channel within `tolerance` of the expected byte.
void ExpectPixel(const std::array<uint8_t, 4>& actual, std::array<int, 4> expected, int tolerance = 1)
{
    // The byte is promoted to int before the subtraction, so a value below the expected one gives
    // a negative difference and does not wrap round. The default tolerance of 1 allows for
    // rounding: 0.5 is 127.5 of 255 and may be stored as 127 or 128.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance)
            << "pixel " << PixelText(actual) << " expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
}

// Puts the device into a plain state in which a drawn colour replaces the pixel under it and one
// unit is one pixel. A test then changes just the state it is about, draws in immediate mode and
// compares single pixels well inside or outside the shape.
class GLES20PixelTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the code below could use a device that was not created.
        if (HasFatalFailure())
            return;
        // Pixel coordinates: (0, 0) bottom left, kSize x kSize.
        m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncDisabled, false)));
        // With culling off, the order in which a test lists its corners does not matter; the
        // culling test sets its own raster state.
        m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullOff)));
        m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendZero)), 0.0f);
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

    // Sends four corners clockwise from the lower left. The caller must have begun a batch of
    // quads, and the corners take the last colour that was set.
    void Quad(float x0, float y0, float x1, float y1)
    {
        m_Device->ImmediateVertex(x0, y0, 0);
        m_Device->ImmediateVertex(x0, y1, 0);
        m_Device->ImmediateVertex(x1, y1, 0);
        m_Device->ImmediateVertex(x1, y0, 0);
    }
};

TEST_F(GLES20PixelTest, ClearColorsReadBack)
{
    struct Case
    {
        const char* name;
        float color[4];
        std::array<int, 4> expected;
    };
    const Case cases[] = {
        {"red", {1, 0, 0, 1}, {255, 0, 0, 255}},
        {"green", {0, 1, 0, 1}, {0, 255, 0, 255}},
        {"blue, half alpha", {0, 0, 1, 0.5f}, {0, 0, 255, 128}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}, {128, 128, 128, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->Clear(kGfxClearColor, c.color, 1.0f, 0);
        // Two opposite corners are read, to show that the clear covered more than a part of the
        // surface.
        ExpectPixel(ReadPixel(0, 0), c.expected);
        ExpectPixel(ReadPixel(kSize - 1, kSize - 1), c.expected);
    }
}

TEST_F(GLES20PixelTest, ClearHonoursTheScissorRectangle)
{
    ClearTo(0, 0, 0, 1);
    // The black clear comes before the rectangle is set and so covers the whole surface. The white
    // one is confined to the lower left 16 by 16 pixels: (8, 8) lies inside them and (32, 32)
    // outside.
    m_Device->SetScissorRect(0, 0, 16, 16);
    ClearTo(1, 1, 1, 1);
    m_Device->DisableScissor();
    ExpectPixel(ReadPixel(8, 8), {255, 255, 255, 255});
    ExpectPixel(ReadPixel(32, 32), {0, 0, 0, 255});
}

TEST_F(GLES20PixelTest, ImmediateTriangleIsDrawn)
{
    ClearTo(0, 0, 1, 1);
    m_Device->ImmediateBegin(kPrimitiveTriangles);
    m_Device->ImmediateColor(1, 0, 0, 1);
    m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateVertex(0, kSize, 0);
    m_Device->ImmediateVertex(kSize, 0, 0);
    m_Device->ImmediateEnd();

    ExpectPixel(ReadPixel(4, 4), {255, 0, 0, 255});          // inside, lower left
    ExpectPixel(ReadPixel(kSize - 4, kSize - 4), {0, 0, 255, 255}); // outside, upper right
    // The counts also show that the clear is not counted as a draw.
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, 1);
    EXPECT_EQ(m_Device->GetFrameStats().vertices, 3);
    EXPECT_EQ(m_Device->GetFrameStats().primitives, 1);
}

TEST_F(GLES20PixelTest, ImmediateQuadsUseTheirVertexColorsAndTheWorldMatrix)
{
    ClearTo(0, 0, 0, 1);
    Matrix4x4f world;
    // The shift moves the first quad from x 0 to 32 to x 32 to 64. A read at x 48 must therefore
    // find it, and (16, 16), its place without the matrix, must still be black.
    world.SetTranslate(Vector3f(32, 0, 0)); // moves the quad into the right half
    m_Device->SetWorldMatrix(world);
    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateColor(0, 1, 0, 1);
    Quad(0, 0, 32, 32);
    // Changes the colour in the middle of the batch; the vertices already sent keep their green.
    m_Device->ImmediateColor(1, 1, 0, 1);
    Quad(0, 32, 32, 64);
    m_Device->ImmediateEnd();

    ExpectPixel(ReadPixel(48, 16), {0, 255, 0, 255});
    ExpectPixel(ReadPixel(48, 48), {255, 255, 0, 255});
    ExpectPixel(ReadPixel(16, 16), {0, 0, 0, 255});
    EXPECT_EQ(m_Device->GetFrameStats().primitives, 4) << "two quads, two triangles each";
}

// A batch skips its attribute set-up only while nothing changed the attribute cache since the
// last batch: a pointer or an enabled array changed by another path in between is put back.
TEST_F(GLES20PixelTest, ImmediateBatchesRestoreAttributesChangedBetweenThem)
{
    // GL keeps the address and reads it only when it draws, so the array has to outlive the
    // batches. It holds a single point, and a batch that still used it would not draw its quad.
    const float elsewhere[3] = {0, 0, 0};
    struct Case
    {
        const char* name;
        std::function<void()> between;
        bool pointsAgain;
    };
    const Case cases[] = {
        {"nothing in between: only the draw", [] {}, false},
        {"position re-pointed through the cache",
         [&] { SetVertexAttributePointer(kGLES2AttribPosition, 3, GL_FLOAT, false, 12, elsewhere, 0); }, true},
        {"colour array switched off through the cache",
         [] { SetEnabledVertexAttributes(GetEnabledVertexAttributes() & ~(1u << kGLES2AttribColor)); }, true},
        {"position re-pointed in GL, the cache forgotten",
         [&] {
             gles().VertexAttribPointer(kGLES2AttribPosition, 3, GL_FLOAT, GL_FALSE, 12, elsewhere);
             ForgetVertexAttributeCache();
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearTo(0, 0, 0, 1);
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateColor(1, 0, 0, 1);
        Quad(0, 0, 32, 32);
        m_Device->ImmediateEnd();
        c.between();
        size_t pointerCalls = 0, drawCalls = 0;
        {
            // Recording begins after the interference, so the calls made by the case itself are
            // not taken for repairs by the batch.
            GLESRecorder recorder;
            m_Device->ImmediateBegin(kPrimitiveQuads);
            m_Device->ImmediateColor(0, 1, 0, 1);
            Quad(32, 32, 64, 64);
            m_Device->ImmediateEnd();
            // Both kinds of call are added up because the repair differs: a changed pointer has to
            // be set again, while a disabled array has to be enabled again.
            pointerCalls = recorder.CountOf("glVertexAttribPointer") + recorder.CountOf("glEnableVertexAttribArray");
            drawCalls = recorder.CountOf("glDrawElements");
        }
        EXPECT_EQ(drawCalls, 1u);
        EXPECT_EQ(pointerCalls != 0, c.pointsAgain);
        ExpectPixel(ReadPixel(16, 16), {255, 0, 0, 255});
        ExpectPixel(ReadPixel(48, 48), {0, 255, 0, 255});
        // This corner belongs to neither quad, so it shows that no vertices of the two batches
        // were mixed.
        ExpectPixel(ReadPixel(48, 16), {0, 0, 0, 255});
    }
}

TEST_F(GLES20PixelTest, AlphaBlendingMixesWithTheTarget)
{
    ClearTo(0, 0, 1, 1);
    m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha)), 0.0f);
    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateColor(1, 0, 0, 0.5f);
    Quad(0, 0, kSize, kSize);
    m_Device->ImmediateEnd();
    // Half of red gives 128 and half of blue 127. Alpha is blended by the same factors: 0.5 x 0.5
    // + 1 x 0.5 = 0.75, or 191. The tolerance is 2 because the source alpha and the result may
    // both be rounded.
    ExpectPixel(ReadPixel(32, 32), {128, 0, 127, 191}, 2);
}

TEST_F(GLES20PixelTest, ColorMaskLimitsTheWrittenChannels)
{
    ClearTo(0, 0, 0, 1);
    m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendZero, kBlendOpAdd, 4 | 1)), 0.0f); // green and alpha
    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateColor(1, 1, 1, 1);
    Quad(0, 0, kSize, kSize);
    m_Device->ImmediateEnd();
    // The white quad may add only green. Red and blue keep the 0 of the clear, and alpha was 255
    // before.
    ExpectPixel(ReadPixel(10, 10), {0, 255, 0, 255});
}

TEST_F(GLES20PixelTest, BackFacesAreCulledByTheWindingTheDeviceSets)
{
    // With neither mirroring nor user back-face mode, clockwise triangles are front faces.
    m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullBack)));
    struct Case
    {
        const char* name;
        bool mirrored;
        std::array<int, 4> expected;
    };
    const Case cases[] = {{"clockwise is front", false, {255, 255, 255, 255}}, {"mirrored: clockwise is back", true, {0, 0, 0, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearTo(0, 0, 0, 1);
        // Mirroring reverses which winding GL takes for the front, so the same clockwise triangle
        // is drawn in the first case and culled in the second.
        m_Device->SetNormalizationBackface(0, c.mirrored);
        m_Device->ImmediateBegin(kPrimitiveTriangles);
        m_Device->ImmediateColor(1, 1, 1, 1);
        m_Device->ImmediateVertex(0, 0, 0);      // clockwise seen from the viewer
        m_Device->ImmediateVertex(0, kSize, 0);
        m_Device->ImmediateVertex(kSize, 0, 0);
        m_Device->ImmediateEnd();
        ExpectPixel(ReadPixel(4, 4), c.expected);
    }
}

TEST_F(GLES20PixelTest, ARepeatedImmediateQuadIssuesOnlyItsDraw)
{
    ClearTo(0, 0, 0, 1);
    auto drawQuad = [this] {
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateColor(1, 1, 1, 1);
        Quad(8, 8, 24, 24);
        m_Device->ImmediateEnd();
    };
    // The first quad fills the caches with program, attributes and matrix; it is drawn before
    // recording starts, so the second one shows the cost of a repeat.
    drawQuad();
    GLESRecorder recorder;
    drawQuad();
    // The complete list is compared, so a repeated uniform, pointer or buffer upload would fail.
    // Four corners become two triangles, hence 6 indices, and the null pointer is offset 0 into
    // the bound index buffer.
    EXPECT_EQ(recorder.Calls(), std::vector<std::string>{GLCallText("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, static_cast<const void*>(nullptr))})
        << recorder.Dump();

    // A changed world matrix uploads the model-view-projection once, then the draw.
    Matrix4x4f world;
    world.SetTranslate(Vector3f(16, 16, 0));
    m_Device->SetWorldMatrix(world);
    recorder.Clear();
    drawQuad();
    EXPECT_EQ(recorder.CountOf("glUniformMatrix4fv"), 1u) << recorder.Dump();
    EXPECT_EQ(recorder.Total(), 2u) << recorder.Dump();
    // The quad moves from 8 to 24 to 24 to 40, so this pixel is white only if the new matrix was
    // used.
    ExpectPixel(ReadPixel(30, 30), {255, 255, 255, 255});
}

TEST_F(GLES20PixelTest, LongImmediateBatchesAreSplitAtWholePrimitives)
{
    struct Case
    {
        const char* name;
        GfxPrimitiveType mode;
        int vertices;
        int expectedDraws;
        int firstBatchVertices;
    };
    // A batch may be cut only after a whole primitive: 511 quads are 2044 vertices and 682
    // triangles are 2046. A cut elsewhere would spread one primitive over two draws and lose it.
    const Case cases[] = {
        {"2045 quad vertices: 511 quads, then one vertex", kPrimitiveQuads, 2045, 2, 2044},
        {"2047 triangle vertices: 682 triangles, then one vertex", kPrimitiveTriangles, 2047, 2, 2046},
        {"2046 triangle vertices: one batch", kPrimitiveTriangles, 2046, 1, 2046},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counts start at zero for each case, so the first draw seen in the loop is this
        // case's own flush.
        m_Device->ResetFrameStats();
        m_Device->ImmediateBegin(c.mode);
        int flushedAt = -1;
        for (int i = 0; i < c.vertices; ++i)
        {
            m_Device->ImmediateVertex(static_cast<float>(i % 64), 0, 0);
            // Notes the vertex count at the first draw made inside the loop. Later vertices do not
            // change it, and it stays -1 if nothing is drawn before ImmediateEnd.
            if (flushedAt < 0 && m_Device->GetFrameStats().drawCalls == 1)
                flushedAt = m_Device->GetFrameStats().vertices;
        }
        m_Device->ImmediateEnd();
        EXPECT_EQ(m_Device->GetFrameStats().drawCalls, c.expectedDraws);
        // The odd vertex after the cut is counted as well: 2044 + 1 = 2045.
        EXPECT_EQ(m_Device->GetFrameStats().vertices, c.vertices);
        if (c.expectedDraws == 2)
        {
            EXPECT_EQ(flushedAt, c.firstBatchVertices);
        }
    }
}

TEST_F(GLES20PixelTest, InvalidateStateKeepsDrawingCorrect)
{
    // After InvalidateState every cached value is unknown: the next draw must still come out right.
    ClearTo(0, 0, 0, 1);
    m_Device->InvalidateState();
    // Only the viewport and the projection are given again. The other states come from SetUp, and
    // the device has to bring GL and its cache back into line with them without help from the
    // caller.
    m_Device->SetViewport(0, 0, kSize, kSize);
    m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateColor(0, 1, 1, 1);
    Quad(0, 0, kSize, kSize);
    m_Device->ImmediateEnd();
    ExpectPixel(ReadPixel(32, 32), {0, 255, 255, 255});
}
} // namespace
