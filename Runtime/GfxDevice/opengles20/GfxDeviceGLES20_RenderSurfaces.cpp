// GfxDeviceGLES20: render surfaces over framebuffer objects. One auxiliary framebuffer owned by the
// device receives the attachments of whichever render texture is active; the window's own
// framebuffer is remembered once and bound again when rendering returns to the screen.
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles/GLESFramebufferCalls.h"
#include "Runtime/GfxDevice/opengles/GLESRenderSurfaces.h"

#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <limits>

// One colour or depth surface.
struct RenderSurfaceGLES20 : RenderSurfaceGLESCommon
{
    // Set by DiscardContents and consumed by SetRenderTargets the next time the surface is
    // attached, which clears it again.
    bool discardPending = false;
    int depthFormat = 0;     // depth surfaces: 0 none, 1 16-bit, 2 24-bit
    RenderTextureFormat format = kRTFormatARGB32; // colour surfaces
};

namespace
{
// An unchecked downcast: the handle must have been made by this device's create methods. Null
// passes through as null, and callers test for it.
RenderSurfaceGLES20* SurfaceOf(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES20*>(handle);
}

typedef void(GL_APIENTRY* DiscardFramebufferFunc)(GLenum target, GLsizei count, const GLenum* attachments);

// "glDiscardFramebufferEXT", looked up once per process through the GL table (null when absent).
DiscardFramebufferFunc GetDiscardFramebuffer()
{
    return gles().DiscardFramebufferEXT;
}
} // namespace

void GfxDeviceGLES20::EnsureAuxiliaryFramebuffer()
{
    // Zero means not created yet. The name is generated on first need and then reused for all
    // render targets.
    if (m_State.auxiliaryFramebuffer == 0)
        gles().GenFramebuffers(1, &m_State.auxiliaryFramebuffer);
}

// Records whichever framebuffer is bound at the first call as the window's, so that call must come
// before the auxiliary framebuffer is bound. Negative stands for not recorded, because 0 is a
// valid framebuffer binding.
void GfxDeviceGLES20::QueryWindowFramebuffer()
{
    if (m_WindowFramebuffer < 0)
    {
        GLint framebuffer = 0;
        gles().GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        m_WindowFramebuffer = framebuffer;
    }
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID textureID, int width, int height, int, TextureDimension dim,
                                                              RenderTextureFormat format, uint32_t createFlags)
{
    if (!CanCreateRenderColorSurfaceGLES(format, width, height))
        return nullptr;
    // Refused requests return null, before any GL object has been made. Only 2D and cube targets
    // get past this test.
    if (width > gGraphicsCaps.maxRenderTextureSize || height > gGraphicsCaps.maxRenderTextureSize || (dim != kTexDim2D && dim != kTexDimCUBE))
        return nullptr;
    EnsureAuxiliaryFramebuffer();
    const GLESFunctions& gl = gles();
    // A depth-only target keeps no texture here: its colour attachment is a small-format render buffer.
    RenderSurfaceGLES20* surface =
        NewRenderSurfaceGLES<RenderSurfaceGLES20>(true, IsDepthRTFormat(format) ? 0 : textureID, width, height, dim, createFlags);
    surface->format = format;
    if (IsDepthRTFormat(format))
    {
        // The render buffer gives the framebuffer a colour attachment of matching size, although
        // the depth is what the target is for.
        surface->renderBuffer = NewRenderBufferGLES(GLESFramebufferCalls::Core(gl), GL_RGBA4, width, height);
        return surface;
    }

    GLenum glFormat = 0, glType = 0;
    if (!GetRenderTextureGLFormat(format, glFormat, glType) || textureID == 0)
        return surface; // nothing this device can allocate for the format: an empty attachment
    // The allocation calls below act on the texture bound to the active unit, so the texture is
    // bound through SetTexture first, which goes through the device rather than straight to GL.
    SetTexture(kShaderFragment, 0, 0, textureID, dim, std::numeric_limits<float>::infinity());
    if (dim == kTexDimCUBE)
    {
        // A cube map needs storage for six faces of equal size and format, and the face targets
        // are consecutive values. The null data pointer allocates without filling. OpenGL ES 2.0
        // wants the internal format to equal the format, so glFormat is passed twice.
        for (int face = 0; face < 6; ++face)
            gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, glFormat, width, height, 0, glFormat, glType, nullptr);
    }
    else
    {
        AllocateRenderTarget2D(width, height, glFormat, glType);
        // Allocates the smaller levels now; SetRenderTargets rebuilds them from level 0 when
        // rendering leaves the surface.
        if (createFlags & kSurfaceCreateMipmapGLES)
        {
            LogPrintf("WARNING: Render target created with mip-map chain - potential performance penalty!\n");
            gl.GenerateMipmap(GL_TEXTURE_2D);
        }
    }
    return surface;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID textureID, int width, int height, int depthFormat, uint32_t)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return nullptr;
    if (width <= 0 || height <= 0 || width > gGraphicsCaps.maxRenderTextureSize || height > gGraphicsCaps.maxRenderTextureSize)
        return nullptr;
    EnsureAuxiliaryFramebuffer();
    const GLESFunctions& gl = gles();
    RenderSurfaceGLES20* surface = NewRenderSurfaceGLES<RenderSurfaceGLES20>(false, textureID, width, height, kTexDim2D, 0);
    surface->depthFormat = depthFormat;

    // 16-bit depth is the fallback: a request for 24 bits on a device with neither of the two
    // capabilities tested below ends up here as well.
    GLenum renderBufferFormat = GL_DEPTH_COMPONENT16;
    GLenum textureFormat = GL_DEPTH_COMPONENT;
    GLenum textureType = GL_UNSIGNED_INT;
    // The packed format is preferred for 24-bit depth because it brings a stencil buffer along. It
    // changes both the render buffer and the texture formats, while the plain 24-bit case below
    // affects render buffers alone.
    if (depthFormat == 2 && gGraphicsCaps.hasPackedDepthStencil)
    {
        renderBufferFormat = GL_DEPTH24_STENCIL8_OES;
        textureFormat = GL_DEPTH_STENCIL_OES;
        textureType = GL_UNSIGNED_INT_24_8_OES;
    }
    else if (depthFormat == 2 && gGraphicsCaps.es2HasDepth24)
        renderBufferFormat = GL_DEPTH_COMPONENT24_OES;

    // With depth format 0 the surface has no storage, yet it is not null. That matters to
    // SetRenderTargets, which goes to the window when either surface is null.
    if (textureID == 0)
    {
        if (depthFormat != 0)
            surface->renderBuffer = NewRenderBufferGLES(GLESFramebufferCalls::Core(gl), renderBufferFormat, width, height);
        return surface;
    }
    SetTexture(kShaderFragment, 0, 0, textureID, kTexDim2D, std::numeric_limits<float>::infinity());
    gl.TexImage2D(GL_TEXTURE_2D, 0, textureFormat, width, height, 0, textureFormat, textureType, nullptr);
    // The default minification filter uses mipmaps, and with level 0 alone the texture would be
    // incomplete and sample as black. Clamping is needed as well, since core OpenGL ES 2.0
    // supports no other wrap mode for sizes that are not powers of two.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return surface;
}

// Frees the surface together with its texture and render buffer, and sets the caller's handle to
// null. Other copies of the handle are left dangling.
void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    RenderSurfaceGLES20* surface = SurfaceOf(rs);
    if (surface == nullptr)
        return;
    if (surface->textureName != 0)
        DeleteTexture(surface->textureName);
    if (surface == m_ActiveColorSurface || surface == m_ActiveDepthSurface)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // Returns to the window and resets the active surface pointers, so the device holds no
        // pointer to the surface once it is deleted below.
        SetRenderTargets(0, nullptr, nullptr, 0, 0);
    }
    if (surface->renderBuffer != 0)
        gles().DeleteRenderbuffers(1, &surface->renderBuffer);
    delete surface;
    rs = nullptr;
    InvalidateState();
}

// Only marks the surface. The GL call works on the attachments of the bound framebuffer, so it
// waits until SetRenderTargets has attached the surface.
void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& rs)
{
    if (RenderSurfaceGLES20* surface = SurfaceOf(rs))
        surface->discardPending = true;
}

// Tells the driver that the old contents of the bound framebuffer's attachments are not needed,
// which spares tile-based GPUs from loading them. Does nothing when the extension is not
// available.
void GfxDeviceGLES20::DiscardSurfaceContents(bool discardColor, bool discardDepth, RenderSurfaceHandle depthHandle)
{
    if (!discardColor && !discardDepth)
        return;
    const DiscardFramebufferFunc discard = gGraphicsCaps.hasDiscardFramebuffer ? GetDiscardFramebuffer() : nullptr;
    if (discard == nullptr)
        return;
    // The order matters: the first entry alone is colour, and the last two together are depth and
    // stencil, reached by starting one entry in.
    static const GLenum kAttachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    if (discardColor && discardDepth)
        discard(GL_FRAMEBUFFER, 3, kAttachments);
    else if (discardColor)
        discard(GL_FRAMEBUFFER, 1, kAttachments);
    else
        discard(GL_FRAMEBUFFER, 2, kAttachments + 1);

    if (gGraphicsCaps.clearAfterDiscard)
    {
        const RenderSurfaceGLES20* depth = SurfaceOf(depthHandle);
        uint32_t flags = discardColor ? kGfxClearColor : 0;
        // Depth and stencil are cleared only if the surface has storage for them. When depth alone
        // was discarded and there is none, flags stays 0 and no clear is issued.
        if (discardDepth && depth != nullptr && (depth->textureName != 0 || depth->renderBuffer != 0))
            flags |= kGfxClearDepth | kGfxClearStencil;
        const float black[4] = {0, 0, 0, 0};
        if (flags != 0)
            Clear(flags, black, 0.0f, 0);
    }
}

// Switches rendering to a colour and depth pair, or to the window if either is null. Only the
// first colour handle is used.
void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int face, uint32_t)
{
    RenderSurfaceGLES20* color = count > 0 && colorHandles != nullptr ? SurfaceOf(colorHandles[0]) : nullptr;
    RenderSurfaceGLES20* depth = SurfaceOf(depthHandle);
    // Asking for the active set again returns before any GL call. A discard marked in the meantime
    // stays pending until the surface is attached anew.
    if (color == m_ActiveColorSurface && depth == m_ActiveDepthSurface && face == m_ActiveCubeFace)
        return;

    const GLESFunctions& gl = gles();
    // Must precede the binding of the auxiliary framebuffer below, or that one would be recorded
    // as the window's.
    QueryWindowFramebuffer();
    ++m_Stats.renderTargetChanges;

    if (color == nullptr || depth == nullptr)
    {
        GLint bound = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // The attachment calls change whichever framebuffer is bound, so they run only when that
        // is not the window's. Detaching here keeps the auxiliary framebuffer from holding on to
        // surfaces that may be destroyed next.
        if (bound != m_WindowFramebuffer)
        {
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_WindowFramebuffer));
    }
    else
    {
        EnsureAuxiliaryFramebuffer();
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_State.auxiliaryFramebuffer);
        if (!IsDepthRTFormat(color->format) && color->textureName != 0)
        {
            // The six cube face targets are consecutive, so face 2 is the positive X target plus
            // 2. For a 2D surface the face is ignored.
            const GLenum target = color->dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, color->textureName, 0);
        }
        else if (color->renderBuffer != 0)
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->renderBuffer);
        // A surface without storage has render buffer 0, and attaching 0 removes the depth buffer
        // left by the previous target.
        if (depth->textureName == 0)
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderBuffer);
        else
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->textureName, 0);
        // Has to follow the attachment calls, as the discard applies to what is attached now. The
        // marks are cleared so the contents drawn from here on survive the next switch.
        DiscardSurfaceContents(color->discardPending, depth->discardPending, depth);
        color->discardPending = false;
        depth->discardPending = false;
        gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    }

    // Leaving a target built with mipmaps: its chain is regenerated from the new level 0.
    RenderSurfaceGLES20* previous = m_ActiveColorSurface;
    // Cube maps and surfaces without a texture are left out: the call below regenerates a 2D
    // texture's chain.
    if (previous != nullptr && (previous->createFlags & kSurfaceCreateMipmapGLES) && previous->textureName != 0 && previous->dimension == kTexDim2D)
    {
        SetTexture(kShaderFragment, 0, 0, previous->textureName, kTexDim2D, std::numeric_limits<float>::infinity());
        gl.GenerateMipmap(GL_TEXTURE_2D);
    }

    // Updated at the end, because the mipmap step above still needs the surface being left.
    m_ActiveColorSurface = color;
    m_ActiveDepthSurface = depth;
    m_ActiveCubeFace = face;
    // The blend state's colour mask depends on the target.
    m_State.currBlendState = nullptr;
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface()
{
    return m_ActiveColorSurface;
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return m_ActiveDepthSurface;
}

// Reads from the framebuffer bound at the time of the call, so the caller selects the source. The
// rectangle at x, y lands at the origin of level 0, whose storage must already exist and be large
// enough.
void GfxDeviceGLES20::CopyFramebufferIntoTexture(GLuint texture, int x, int y, int width, int height)
{
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, std::numeric_limits<float>::infinity());
    gles().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gles().CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

// Copies a screen rectangle into a render texture by one of three routes, depending on whether the
// source is multisampled and whether the rectangle covers the whole screen. Without a colour
// surface nothing happens.
void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height)
{
    RenderSurfaceGLES20* color = SurfaceOf(rs);
    if (color == nullptr)
        return;
    EnsureAuxiliaryFramebuffer();
    const GLESFunctions& gl = gles();
    // Kept for two uses: to ask whether the source is multisampled, and to bind the same
    // framebuffer again after the partial copy.
    GLint bound = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);

    // 1. A plain surface: copy straight from the bound framebuffer.
    if (!IsDrawingSurfaceMultisampledForOtherTarget(static_cast<unsigned>(bound)))
    {
        // A surface without a texture, such as a depth-only target, is left unchanged on this
        // route.
        if (color->textureName != 0)
            CopyFramebufferIntoTexture(color->textureName, x, y, width, height);
        return;
    }

    const DrawingSurfaceResolve* resolve = GetDrawingSurfaceResolve();
    if (resolve == nullptr)
    {
        ErrorString("GrabIntoRenderTexture: the multisampled surface has no resolve into a render texture");
        return;
    }
    int screenWidth = 0, screenHeight = 0;
    resolve->getScreenSize(screenWidth, screenHeight);

    // 2. The whole screen: resolved straight into the render texture's attachments.
    if (x == 0 && y == 0 && width == screenWidth && height == screenHeight)
    {
        const RenderSurfaceGLES20* depth = SurfaceOf(rd);
        resolve->resolveInto(IsDepthRTFormat(color->format) ? 0 : color->textureName, color->renderBuffer, depth != nullptr ? depth->textureName : 0,
                             depth != nullptr ? depth->renderBuffer : 0);
        return;
    }

    // 3. A part of it: resolved into temporary screen-sized surfaces, whose rectangle is copied.
    if (color->textureName == 0 || IsDepthRTFormat(color->format))
        return;
    GLuint temporaryTexture = 0;
    gl.GenTextures(1, &temporaryTexture);
    // The surface takes over the texture name, so destroying the surface also deletes the texture.
    // If no surface was made, the name is still loose, and the failure branch deletes it directly.
    RenderSurfaceHandle temporaryColor = CreateRenderColorSurface(temporaryTexture, screenWidth, screenHeight, 1, kTexDim2D, color->format, 0);
    // The temporary depth is a render buffer: depth textures are not on every device.
    RenderSurfaceHandle temporaryDepth = CreateRenderDepthSurface(0, screenWidth, screenHeight, 1, 0);
    if (temporaryColor == nullptr || temporaryDepth == nullptr)
    {
        ErrorString("GrabIntoRenderTexture: no temporary surfaces of the screen's size for the resolve");
        if (temporaryColor != nullptr)
            DestroyRenderSurface(temporaryColor);
        else
            DeleteTexture(temporaryTexture);
        if (temporaryDepth != nullptr)
            DestroyRenderSurface(temporaryDepth);
        return;
    }
    // Resolves the full screen, colour into the temporary texture and depth into the temporary
    // render buffer, so that the wanted rectangle can then be read from a single-sampled source.
    resolve->resolveInto(temporaryTexture, 0, 0, SurfaceOf(temporaryDepth)->renderBuffer);

    RenderSurfaceHandle previousColor = m_ActiveColorSurface;
    RenderSurfaceHandle previousDepth = m_ActiveDepthSurface;
    const int previousFace = m_ActiveCubeFace;
    // Makes the temporary surface the bound framebuffer, which is where CopyFramebufferIntoTexture
    // reads from.
    SetRenderTargets(1, &temporaryColor, temporaryDepth, 0, 0);
    CopyFramebufferIntoTexture(color->textureName, x, y, width, height);
    SetRenderTargets(1, &previousColor, previousDepth, previousFace, 0);
    // SetRenderTargets restores the device's record but picks between the window's and the
    // auxiliary framebuffer; this puts back the one that was actually bound on entry.
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    // Destroyed after the previous targets are back, so the temporaries are no longer active and
    // DestroyRenderSurface does not have to switch targets and report an error.
    DestroyRenderSurface(temporaryColor);
    DestroyRenderSurface(temporaryDepth);
}
