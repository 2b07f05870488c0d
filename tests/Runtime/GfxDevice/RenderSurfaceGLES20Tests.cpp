// Render surfaces of the OpenGL ES 2.0 device over framebuffer objects on Mesa: rendering into a
// texture, switching targets, discards, mipmaps, grabs and what the device cannot create.
#include "tests/Runtime/GfxDevice/GLES20BufferTestFixture.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/GfxDevice/ApplicationSurface.h"

namespace
{
// Exercises colour and depth render surfaces and judges them by what GL holds afterwards: texels
// read back, recorded calls, log text and the framebuffer binding. Surfaces made through the
// helpers gather in m_Surfaces, and TearDown destroys them once the window is the target again.
// The multisampled window tests replace the application surface and its resolve with plain
// functions, which share the static resolve list and screen size that MultisampledWindow resets
// for each test.
class GLES20RenderSurfaceTest : public GLES20BufferTest
{
protected:
    void TearDown() override
    {
        if (m_Device)
        {
            // Destroying the active target logs a warning and switches to the window by itself, so
            // the window is made the target first. The surfaces go before the base class tears
            // down, while m_Device can still be used.
            SetWindowTarget();
            for (RenderSurfaceHandle& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
        }
        GLES20BufferTest::TearDown();
    }

    // Passes the handle through, so a creation can be wrapped in place. A null result is returned
    // but not stored: the test can assert on it and TearDown has nothing to destroy.
    RenderSurfaceHandle Keep(RenderSurfaceHandle surface)
    {
        if (surface != nullptr)
            m_Surfaces.push_back(surface);
        return surface;
    }
    // Takes a fresh texture name on each call, so the order of these calls decides the index to
    // give TextureOf.
    RenderSurfaceHandle MakeColor(int size, uint32_t flags = 0, RenderTextureFormat format = kRTFormatARGB32)
    {
        return Keep(m_Device->CreateRenderColorSurface(NewTextureName(), size, size, 1, kTexDim2D, format, flags));
    }
    RenderSurfaceHandle MakeDepth(int size) { return Keep(m_Device->CreateRenderDepthSurface(0, size, size, 1, 0)); }
    void SetTarget(RenderSurfaceHandle color, RenderSurfaceHandle depth) { m_Device->SetRenderTargets(1, &color, depth, 0, 0); }
    // The window is expressed as one colour target whose handle is null, together with a null
    // depth handle.
    void SetWindowTarget()
    {
        RenderSurfaceHandle none = nullptr;
        m_Device->SetRenderTargets(1, &none, nullptr, 0, 0);
    }
    // The GL texture of a colour surface: the test made its name just before the surface.
    GLuint TextureOf(size_t index) const { return m_Textures[index]; }

    std::vector<RenderSurfaceHandle> m_Surfaces;
};

TEST_F(GLES20RenderSurfaceTest, DrawingIntoARenderTextureAndReadingItBack)
{
    RenderSurfaceHandle color = MakeColor(16);
    RenderSurfaceHandle depth = MakeDepth(16);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    ClearTo(0, 0, 1, 1); // the window: blue

    SetTarget(color, depth);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(), color);
    m_Device->SetViewport(0, 0, 16, 16);
    // One unit is now one texel, so the quad from x 8 to 16 covers the right half of the target:
    // texel 2 stays red and texel 12 turns green.
    m_Device->SetProjectionMatrix(MakeOrtho(16, 16));
    ClearTo(1, 0, 0, 1);
    UseNoTextures();
    const float green[4] = {0, 1, 0, 1};
    DrawQuad(8, 0, 16, 16, green);

    SetWindowTarget();
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(), nullptr);
    // Still blue: the red clear went to the texture and left the window alone.
    ExpectColor(ReadPixel(4, 4), {0, 0, 255, 255});
    const std::vector<uint8_t> texels = ReadTexture(TextureOf(0), 16, 16);
    ExpectColor(PixelAt(texels, 16, 2, 8), {255, 0, 0, 255});
    ExpectColor(PixelAt(texels, 16, 12, 8), {0, 255, 0, 255});
}

TEST_F(GLES20RenderSurfaceTest, SettingTheSameTargetsTwiceIssuesNoGLCall)
{
    RenderSurfaceHandle color = MakeColor(8);
    RenderSurfaceHandle depth = MakeDepth(8);
    const int changes = m_Device->GetFrameStats().renderTargetChanges;
    SetTarget(color, depth);
    // Recording starts after the first switch, so the total covers only the repeated one. The
    // frame statistics below must likewise have risen by one, not two.
    GLESRecorder& calls = Record();
    SetTarget(color, depth);
    EXPECT_EQ(calls.Total(), 0u) << calls.Dump();
    StopRecording();
    EXPECT_EQ(m_Device->GetFrameStats().renderTargetChanges, changes + 1);
}

TEST_F(GLES20RenderSurfaceTest, DiscardsGoThroughTheDiscardEntryPointWhenTheSurfaceIsBound)
{
    ASSERT_TRUE(gGraphicsCaps.hasDiscardFramebuffer) << "Mesa has GL_EXT_discard_framebuffer";
    struct Case
    {
        const char* name;
        bool color, depth;
        // A depth discard names two attachments and a colour discard one, which makes three for
        // both.
        int attachments;
        GLenum firstAttachment;
    } cases[] = {
        {"depth only: depth and stencil", false, true, 2, GL_DEPTH_ATTACHMENT},
        {"colour only", true, false, 1, GL_COLOR_ATTACHMENT0},
        {"both", true, true, 3, GL_COLOR_ATTACHMENT0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceHandle color = MakeColor(8);
        RenderSurfaceHandle depth = MakeDepth(8);
        // Neither surface is bound yet, so a discard is only remembered here; the GL call is
        // expected when SetTarget binds them.
        if (c.color)
            m_Device->DiscardContents(color);
        if (c.depth)
            m_Device->DiscardContents(depth);
        // Discarding a null handle does nothing.
        RenderSurfaceHandle none = nullptr;
        m_Device->DiscardContents(none);

        // The recorder counts the call; a wrapper under it keeps the attachment list.
        GLESFunctions table = gles();
        // Static because a lambda that becomes a plain function pointer can't capture anything.
        // The list therefore outlives one pass of the loop and is cleared for each case.
        static std::vector<GLenum> s_Attachments;
        s_Attachments.clear();
        static GLESFunctions s_Inner;
        s_Inner = table;
        table.DiscardFramebufferEXT = [](GLenum target, GLsizei count, const GLenum* list) {
            s_Attachments.assign(list, list + count);
            s_Inner.DiscardFramebufferEXT(target, count, list);
        };
        // The wrapper goes in before Record, so the recorder sits on top of it and both see the
        // same call.
        SetGLESFunctions(&table);
        GLESRecorder& calls = Record();
        SetTarget(color, depth);
        const size_t discards = calls.CountOf("glDiscardFramebufferEXT");
        StopRecording();
        // Table is a local of this loop pass, so the functions are switched to the static copy
        // before it goes out of scope.
        SetGLESFunctions(&s_Inner);
        EXPECT_EQ(discards, 1u);
        // An assertion that stops the test, since the next lines index into the list.
        ASSERT_EQ(s_Attachments.size(), static_cast<size_t>(c.attachments));
        EXPECT_EQ(s_Attachments[0], c.firstAttachment);
        if (c.attachments >= 2)
        {
            EXPECT_EQ(s_Attachments.back(), static_cast<GLenum>(GL_STENCIL_ATTACHMENT));
        }

        // The flag is cleared once acted on.
        SetWindowTarget();
        GLESRecorder& again = Record();
        SetTarget(color, depth);
        EXPECT_EQ(again.CountOf("glDiscardFramebufferEXT"), 0u);
        StopRecording();
        SetWindowTarget();
    }
}

TEST_F(GLES20RenderSurfaceTest, LeavingATargetBuiltWithMipmapsRegeneratesThem)
{
    ConsoleCapture console;
    // The flag value 2 asks for a mipmap chain, which the device answers with the console warning
    // checked next.
    RenderSurfaceHandle color = MakeColor(16, 2);
    EXPECT_NE(console.Stop().find("WARNING: Render target created with mip-map chain - potential performance penalty!"), std::string::npos);
    RenderSurfaceHandle depth = MakeDepth(16);
    SetTarget(color, depth);
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0, 1, 0, 1);
    // Recording starts after the clear, so the mipmap call can only come from switching away from
    // the target.
    GLESRecorder& calls = Record();
    SetWindowTarget();
    EXPECT_TRUE(calls.HasCall(GLCallText("glGenerateMipmap", GL_TEXTURE_2D))) << calls.Dump();
    StopRecording();
    // Level 2 (4x4) holds the new contents.
    const std::vector<uint8_t> level2 = ReadTexture(TextureOf(0), 4, 4, GL_TEXTURE_2D, 2);
    ExpectColor(PixelAt(level2, 4, 1, 1), {0, 255, 0, 255});

    // A target without mipmaps regenerates nothing.
    RenderSurfaceHandle plain = MakeColor(16);
    SetTarget(plain, depth);
    GLESRecorder& plainCalls = Record();
    SetWindowTarget();
    EXPECT_EQ(plainCalls.CountOf("glGenerateMipmap"), 0u);
}

TEST_F(GLES20RenderSurfaceTest, ADepthFormatTargetHasA16BitRGBARenderBufferAsItsColour)
{
    ASSERT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth]);
    GLESRecorder& calls = Record();
    // Width and height differ, so the storage check below would also notice if they were swapped.
    RenderSurfaceHandle color = Keep(m_Device->CreateRenderColorSurface(NewTextureName(), 32, 16, 1, kTexDim2D, kRTFormatDepth, 0));
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(calls.HasCall(GLCallText("glRenderbufferStorage", GL_RENDERBUFFER, GL_RGBA4, 32, 16))) << calls.Dump();
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 0u);
    StopRecording();
    RenderSurfaceHandle depth = MakeDepth(32);
    SetTarget(color, depth);
    EXPECT_EQ(gles().CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

// Each refusal has to come before any GL work: the recorder must still count zero calls at the
// end. That is also why a bare number can serve as the texture name.
TEST_F(GLES20RenderSurfaceTest, TargetsTheDeviceCannotMakeAnswerNull)
{
    // The smallest size over the limit; it is tried as a colour surface's width and as a depth
    // surface's height.
    const int tooLarge = gGraphicsCaps.maxRenderTextureSize + 1;
    GLESRecorder& calls = Record();
    EXPECT_EQ(m_Device->CreateRenderColorSurface(5, 16, 16, 1, kTexDim2D, kRTFormatARGBHalf, 0), nullptr) << "format the probe refused";
    EXPECT_EQ(m_Device->CreateRenderColorSurface(5, 16, 16, 1, kTexDim2D, static_cast<RenderTextureFormat>(kRTFormatCount), 0), nullptr);
    EXPECT_EQ(m_Device->CreateRenderColorSurface(5, tooLarge, 16, 1, kTexDim2D, kRTFormatARGB32, 0), nullptr);
    EXPECT_EQ(m_Device->CreateRenderColorSurface(5, 0, 16, 1, kTexDim2D, kRTFormatARGB32, 0), nullptr);
    EXPECT_EQ(m_Device->CreateRenderColorSurface(5, 16, 16, 1, kTexDim3D, kRTFormatARGB32, 0), nullptr);
    EXPECT_EQ(m_Device->CreateRenderDepthSurface(0, 16, tooLarge, 1, 0), nullptr);
    // The capabilities are global, so the flag must be set back for the tests that follow. The
    // checks in between are EXPECTs, which carry on after a failure and so always reach that line.
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_EQ(m_Device->CreateRenderColorSurface(5, 16, 16, 1, kTexDim2D, kRTFormatARGB32, 0), nullptr);
    EXPECT_EQ(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 0), nullptr);
    gGraphicsCaps.hasRenderToTexture = true;
    EXPECT_EQ(calls.Total(), 0u) << calls.Dump();
}

TEST_F(GLES20RenderSurfaceTest, DestroyingTheActiveTargetWarnsAndReturnsToTheWindow)
{
    // Not passed to Keep, because the test destroys it itself. DestroyRenderSurface clears only
    // the handle it is given, so a copy in m_Surfaces would be destroyed a second time in
    // TearDown.
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(NewTextureName(), 8, 8, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = MakeDepth(8);
    SetTarget(color, depth);
    LogCapture log;
    m_Device->DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
    EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(), nullptr);
    // Starts at a value that isn't the window's 0, so a query that writes nothing can't pass the
    // check.
    GLint bound = -1;
    gles().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(GLES20RenderSurfaceTest, GrabbingCopiesARectangleOfTheWindowIntoTheTexture)
{
    ClearTo(0, 0, 0, 1);
    const float yellow[4] = {1, 1, 0, 1};
    DrawQuad(0, 0, 8, 8, yellow);
    RenderSurfaceHandle color = MakeColor(16);
    // The rectangle starts at window pixel (4, 4) and lands at the texture's origin. Texel (1, 1)
    // is window pixel (5, 5), inside the yellow square; texel (8, 8) is pixel (12, 12), outside
    // it.
    m_Device->GrabIntoRenderTexture(color, nullptr, 4, 4, 16, 16);
    const std::vector<uint8_t> texels = ReadTexture(TextureOf(0), 16, 16);
    ExpectColor(PixelAt(texels, 16, 1, 1), {255, 255, 0, 255});
    ExpectColor(PixelAt(texels, 16, 8, 8), {0, 0, 0, 255});
}
// A window surface that is multisampled: the pbuffer's framebuffer 0 stands for it, and its
// resolve copies what it shows into the colour texture it is given (restoring the bindings it
// changes, as a framebuffer blit would leave them). Records every resolve.
struct ResolveCall
{
    // The GL names one resolve was given; 0 stands for an attachment that isn't supplied.
    GLuint colorTexture, colorRenderBuffer, depthTexture, depthRenderBuffer;
};
// Kept at file level because the callbacks are plain functions with no argument to carry a test's
// state.
std::vector<ResolveCall> s_Resolves;
int s_ScreenSize = 0;

bool IsMultisampledWindow(unsigned int framebuffer)
{
    return framebuffer == 0;
}

void ResolveWindowInto(unsigned int colorTexture, unsigned int colorRenderBuffer, unsigned int depthTexture, unsigned int depthRenderBuffer)
{
    s_Resolves.push_back({colorTexture, colorRenderBuffer, depthTexture, depthRenderBuffer});
    // A resolve without a colour texture is still recorded, but there is nothing to copy into.
    if (colorTexture == 0)
        return;
    const GLESFunctions& gl = gles();
    GLint framebuffer = 0, texture = 0, unit = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // GL reports and changes the 2D binding of the active unit only, so unit 0 is selected before
    // its texture is queried.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.BindTexture(GL_TEXTURE_2D, colorTexture);
    // Reads from the bound framebuffer, hence the bind to 0 above. It fills existing storage and
    // allocates none, so the texture must already be at least the screen's size.
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, s_ScreenSize, s_ScreenSize);
    // Restored while unit 0 is still active; after the unit is switched back, this bind would land
    // on the wrong unit.
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    gl.ActiveTexture(static_cast<GLenum>(unit));
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

void GetScreenSize(int& width, int& height)
{
    width = height = s_ScreenSize;
}

// Installs the multisampled window (and, when asked, its resolve) for one test.
class MultisampledWindow
{
public:
    // Without the resolve, the window still reports that it needs one, which is the case the
    // device has to refuse.
    explicit MultisampledWindow(bool withResolve, int screenSize)
    {
        s_Resolves.clear();
        s_ScreenSize = screenSize;
        m_Surface.isMultisampleResolveNeeded = &IsMultisampledWindow;
        m_Resolve.resolveInto = &ResolveWindowInto;
        m_Resolve.getScreenSize = &GetScreenSize;
        SetApplicationSurface(&m_Surface);
        SetDrawingSurfaceResolve(withResolve ? &m_Resolve : nullptr);
    }
    // Both structures were handed over by address and are members of this object, so they are
    // withdrawn before they die.
    ~MultisampledWindow()
    {
        SetApplicationSurface(nullptr);
        SetDrawingSurfaceResolve(nullptr);
    }

private:
    ApplicationSurface m_Surface;
    DrawingSurfaceResolve m_Resolve;
};

TEST_F(GLES20RenderSurfaceTest, GrabbingFromAMultisampledWindowGoesThroughItsResolve)
{
    // The window: red left half, green right half.
    ClearTo(1, 0, 0, 1);
    const float green[4] = {0, 1, 0, 1};
    DrawQuad(32, 0, 64, 64, green);
    RenderSurfaceHandle whole = MakeColor(kSize);
    RenderSurfaceHandle wholeDepth = MakeDepth(kSize);
    RenderSurfaceHandle part = MakeColor(kSize);
    const GLuint wholeTexture = TextureOf(0), partTexture = TextureOf(1);
    // Installed only after the window is drawn and the surfaces exist, so the resolve list holds
    // nothing but the grabs.
    MultisampledWindow window(true, kSize);

    // The whole screen: resolved straight into the render texture's own attachments.
    m_Device->GrabIntoRenderTexture(whole, wholeDepth, 0, 0, kSize, kSize);
    ASSERT_EQ(s_Resolves.size(), 1u);
    EXPECT_EQ(s_Resolves[0].colorTexture, wholeTexture);
    EXPECT_EQ(s_Resolves[0].colorRenderBuffer, 0u);
    EXPECT_NE(s_Resolves[0].depthRenderBuffer, 0u) << "the depth surface's render buffer";
    std::vector<uint8_t> texels = ReadTexture(wholeTexture, kSize, kSize);
    ExpectColor(PixelAt(texels, kSize, 8, 8), {255, 0, 0, 255});
    ExpectColor(PixelAt(texels, kSize, 56, 8), {0, 255, 0, 255});

    // A part of it: resolved into a temporary texture, whose rectangle is copied; the targets and
    // the framebuffer binding are what they were, the temporary texture is gone.
    m_Device->GrabIntoRenderTexture(part, nullptr, 32, 0, 32, 64);
    ASSERT_EQ(s_Resolves.size(), 2u);
    const GLuint temporary = s_Resolves[1].colorTexture;
    EXPECT_NE(temporary, 0u);
    EXPECT_NE(temporary, partTexture);
    EXPECT_FALSE(gles().IsTexture(temporary)) << "the temporary texture is deleted";
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(), nullptr);
    GLint bound = -1;
    gles().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    texels = ReadTexture(partTexture, kSize, kSize);
    SCOPED_TRACE("the right half lands at the texture's origin");
    ExpectColor(PixelAt(texels, kSize, 8, 8), {0, 255, 0, 255});
    ExpectColor(PixelAt(texels, kSize, 24, 56), {0, 255, 0, 255});
}

TEST_F(GLES20RenderSurfaceTest, GrabbingFromAMultisampledWindowWithoutAResolveIsRefused)
{
    ClearTo(1, 0, 0, 1);
    RenderSurfaceHandle color = MakeColor(kSize);
    MultisampledWindow window(false, kSize);
    LogCapture log;
    GLESRecorder& calls = Record();
    m_Device->GrabIntoRenderTexture(color, nullptr, 0, 0, kSize, kSize);
    // GL does not allow this copy from a multisampled framebuffer, so the device must log the
    // refusal without attempting it.
    EXPECT_EQ(calls.CountOf("glCopyTexSubImage2D"), 0u) << calls.Dump();
    StopRecording();
    EXPECT_TRUE(log.Contains("GrabIntoRenderTexture: the multisampled surface has no resolve into a render texture"));
}
} // namespace
