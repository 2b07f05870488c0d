// The on-screen keyboard's picture on real Mesa OpenGL ES 2.0 (off-screen): one draw writes the
// bytes the fills' scissored clears write (the clears are the oracle), also from its cache and
// after the list changes; fills that leave a gap are declined; the GL state it changes is put back.
#include "Classes/KeyboardPicture.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
const int kWidth = 96, kHeight = 64;

class KeyboardPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context.reset(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kWidth, kHeight));
        ASSERT_TRUE(context != nullptr && context->MakeCurrent()) << EAGLContext::GetLastError();
        gles().BindFramebuffer(GL_FRAMEBUFFER, 0);
        gles().Viewport(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        picture.reset(); // (its GL objects, while the context is current)
        context.reset();
    }

    // A frame that is not one colour, so that a pixel drawn where it should not be shows.
    static void PaintBackground()
    {
        const GLESFunctions& gl = gles();
        gl.Enable(GL_SCISSOR_TEST);
        for (int band = 0; band < kWidth; band += 8)
        {
            gl.Scissor(band, 0, 8, kHeight);
            gl.ClearColor((band * 5 % 256) / 255.0f, 0.25f, (255 - band * 3 % 256) / 255.0f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
        }
        gl.Disable(GL_SCISSOR_TEST);
    }

    // The fills as the shell cleared them before it had the picture.
    static void ClearFills(const std::vector<KeyboardFill>& fills)
    {
        const GLESFunctions& gl = gles();
        gl.Enable(GL_SCISSOR_TEST);
        for (const KeyboardFill& fill : fills)
        {
            gl.Scissor(fill.x, kHeight - fill.y - fill.height, fill.width, fill.height);
            gl.ClearColor((fill.rgb >> 16 & 0xFF) / 255.0f, (fill.rgb >> 8 & 0xFF) / 255.0f, (fill.rgb & 0xFF) / 255.0f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
        }
        gl.Disable(GL_SCISSOR_TEST);
    }

    static std::vector<uint8_t> ReadFrame()
    {
        std::vector<uint8_t> pixels(kWidth * kHeight * 4);
        gles().ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The first pixel where the frames differ, or an empty string.
    static std::string FirstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual)
    {
        for (size_t i = 0; i < expected.size(); i += 4)
        {
            for (size_t c = 0; c < 4; ++c)
            {
                if (expected[i + c] != actual[i + c])
                {
                    char text[160];
                    std::snprintf(text, sizeof(text), "pixel (%zu, %zu): expected %02x%02x%02x%02x, drawn %02x%02x%02x%02x", i / 4 % kWidth,
                                  i / 4 / kWidth, expected[i], expected[i + 1], expected[i + 2], expected[i + 3], actual[i], actual[i + 1],
                                  actual[i + 2], actual[i + 3]);
                    return text;
                }
            }
        }
        return "";
    }

    std::vector<uint8_t> Cleared(const std::vector<KeyboardFill>& fills)
    {
        PaintBackground();
        ClearFills(fills);
        return ReadFrame();
    }

    std::vector<uint8_t> Drawn(const std::vector<KeyboardFill>& fills)
    {
        PaintBackground();
        EXPECT_TRUE(picture->Draw(fills, kWidth, kHeight));
        return ReadFrame();
    }

    std::unique_ptr<EAGLContext> context;
    std::unique_ptr<KeyboardPicture> picture = std::make_unique<KeyboardPicture>();
};

// A ground, caps over it, letter runs over the caps (one reaching past the surface's right edge),
// and a cap in the ground's colour; the ground runs to the right edge, from an odd place.
std::vector<KeyboardFill> KeyboardLikeFills(uint32_t ink)
{
    std::vector<KeyboardFill> fills = {{3, 30, 93, 31, 0x2a3140}};
    for (int column = 0; column < 6; ++column)
        fills.push_back({5 + column * 15, 33, 13, 11, column == 4 ? 0x2a3140u : 0xd8dce6u});
    fills.push_back({7, 36, 3, 1, ink});
    fills.push_back({8, 37, 5, 2, ink});
    fills.push_back({80, 50, 40, 3, 0x102030});
    return fills;
}
} // namespace

TEST_F(KeyboardPictureTest, OneDrawWritesTheBytesTheScissoredClearsWriteAlsoFromItsCacheAndAfterAChange)
{
    const std::vector<KeyboardFill> first = KeyboardLikeFills(0x101418), second = KeyboardLikeFills(0xc03020);
    struct Case
    {
        const char* name;
        const std::vector<KeyboardFill>& fills;
    } cases[] = {{"first list", first}, {"the same list again (cached)", first}, {"a changed list", second}, {"the first again", first}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> expected = Cleared(c.fills);
        EXPECT_EQ(FirstDifference(expected, Drawn(c.fills)), "");
        EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(KeyboardPictureTest, FillsThatLeaveAGapInTheirRectangleAreDeclinedAndDrawNothing)
{
    // Two caps with no ground under them: the picture would paint the gap between them.
    const std::vector<KeyboardFill> fills = {{4, 4, 10, 10, 0xffffff}, {20, 4, 10, 10, 0xffffff}};
    PaintBackground();
    const std::vector<uint8_t> before = ReadFrame();
    EXPECT_FALSE(picture->Draw(fills, kWidth, kHeight));
    EXPECT_EQ(FirstDifference(before, ReadFrame()), "");
    // Declined again from its cache, and a covering list then draws.
    EXPECT_FALSE(picture->Draw(fills, kWidth, kHeight));
    const std::vector<KeyboardFill> covered = {{4, 4, 26, 10, 0x000000}, {4, 4, 10, 10, 0xffffff}, {20, 4, 10, 10, 0xffffff}};
    const std::vector<uint8_t> expected = Cleared(covered);
    EXPECT_EQ(FirstDifference(expected, Drawn(covered)), "");
}

TEST_F(KeyboardPictureTest, TheStateItChangesIsPutBack)
{
    const GLESFunctions& gl = gles();
    GLuint buffer = 0, texture = 0;
    gl.GenBuffers(1, &buffer);
    gl.GenTextures(1, &texture);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW);
    gl.VertexAttribPointer(0, 3, GL_UNSIGNED_BYTE, GL_TRUE, 12, reinterpret_cast<const void*>(8));
    gl.EnableVertexAttribArray(0);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_CULL_FACE);
    gl.Viewport(1, 2, 30, 40);

    ASSERT_TRUE(picture->Draw(KeyboardLikeFills(0x101418), kWidth, kHeight));

    GLint value = 0, viewport[4] = {};
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE1);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, static_cast<GLint>(texture));
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, static_cast<GLint>(buffer));
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
    EXPECT_EQ(value, 3);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &value);
    EXPECT_EQ(value, GL_UNSIGNED_BYTE);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
    EXPECT_EQ(value, GL_TRUE);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &value);
    EXPECT_EQ(value, 12);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(value, GL_TRUE);
    void* pointer = nullptr;
    gl.GetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, reinterpret_cast<void*>(8));
    EXPECT_TRUE(gl.IsEnabled(GL_BLEND));
    EXPECT_TRUE(gl.IsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(gl.IsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(gl.IsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(gl.IsEnabled(GL_STENCIL_TEST));
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[1], 2);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(viewport[3], 40);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    gl.DeleteBuffers(1, &buffer);
    gl.DeleteTextures(1, &texture);
}
