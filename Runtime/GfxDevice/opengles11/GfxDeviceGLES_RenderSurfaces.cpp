// GfxDeviceGLES: render surfaces over the OES framebuffer objects. One shared framebuffer object,
// made on first need, receives the colour and depth attachments of whichever render texture is
// the target; returning to the screen detaches them and binds the application's framebuffer.
#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESFramebufferCalls.h"
#include "Runtime/GfxDevice/opengles/GLESRenderSurfaces.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <limits>

// Creates, binds and frees render surfaces, whose storage is either a texture or a renderbuffer.
// Creation only allocates; SetRenderTargets attaches a colour and depth pair to the shared
// framebuffer object, or returns to the screen, and records the result in m_ActiveColorSurface and
// m_ActiveDepthSurface. That pair is the shared state here: colour writes, the default format and
// the redundancy check in SetRenderTargets depend on it. A surface therefore has to stop being the
// active one before its storage goes, and DestroyRenderSurface sees to that by switching to the
// screen first.
struct RenderSurfaceGLES : RenderSurfaceGLESCommon
{
    int format = 0; // colour: render-texture format; depth: 0 none, 1 16-bit, 2 24-bit
};

namespace
{
// The cast is unchecked, so the handle must come from one of this device's create functions. Null
// stays null, and callers test for it afterwards.
RenderSurfaceGLES* SurfaceOfGLES(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES*>(handle);
}

} // namespace

// A non-zero name ends later calls at once, so each user can call this just before it needs the
// object. Without render-to-texture support the entry point may be null, and the test keeps it
// from being called.
void GfxDeviceGLES::EnsureSharedFramebuffer()
{
    if (m_State.sharedFramebuffer == 0 && gGraphicsCaps.hasRenderToTexture)
        gles().GenFramebuffersOES(1, &m_State.sharedFramebuffer);
}

GLuint GfxDeviceGLES::GetDefaultFramebuffer()
{
    // A negative value means the binding has not been read yet; the first call reads it and later
    // calls return the cached name.
    if (m_DefaultFramebuffer < 0)
    {
        const GLESFunctions& gl = gles();
        // Errors left by earlier calls are drained so that the check after the query sees only its
        // own. The cap of 16 ends the loop when GetError keeps reporting an error, as it can
        // without a current context.
        for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i)
        {
        }
        GLint framebuffer = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
        // A failed query caches 0, the window system's framebuffer, so it is not tried again.
        m_DefaultFramebuffer = gl.GetError() == GL_NO_ERROR ? framebuffer : 0;
    }
    return static_cast<GLuint>(m_DefaultFramebuffer);
}

// With the screen as target the active surface is null and colour writes are on; a depth-format
// render texture turns them off.
bool GfxDeviceGLES::IsColorWriteAllowed() const
{
    return m_ActiveColorSurface == nullptr || !IsDepthRTFormat(m_ActiveColorSurface->format);
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderColorSurface(TextureID textureID, int width, int height, int, TextureDimension dim,
                                                            RenderTextureFormat format, uint32_t createFlags)
{
    // Refusal comes before any GL object or surface is made, so a null result leaves nothing to
    // free.
    if (!CanCreateRenderColorSurfaceGLES(format, width, height))
        return nullptr;
    EnsureSharedFramebuffer();
    RenderSurfaceGLES* surface = NewRenderSurfaceGLES<RenderSurfaceGLES>(true, textureID, width, height, dim, createFlags);
    surface->format = format;
    // These surfaces get no colour storage but are still returned: SetRenderTargets needs a
    // non-null colour surface beside the depth surface to render off screen.
    if (IsDepthRTFormat(format) || textureID == 0)
        return surface;

    GLenum glFormat = GL_RGBA, glType = GL_UNSIGNED_BYTE;
    GetRenderTextureGLFormat(format, glFormat, glType);
    const GLESFunctions& gl = gles();
    // Allocation and mip generation act on the texture bound to GL_TEXTURE_2D, not on a name, so
    // the binding has to come first.
    SetTexture(kShaderFragment, 0, 0, textureID, dim, std::numeric_limits<float>::infinity());
    AllocateRenderTarget2D(width, height, glFormat, glType);
    // Generating now gives every level storage, so the texture is complete for mip-mapped sampling
    // before anything is drawn into it.
    if ((createFlags & kSurfaceCreateMipmapGLES) && gl.GenerateMipmapOES != nullptr)
        gl.GenerateMipmapOES(GL_TEXTURE_2D);
    return surface;
}

// A texture ID selects a depth texture; otherwise a non-zero depthFormat selects a renderbuffer.
// With neither, the surface has no storage and serves only as the depth half of a pair.
RenderSurfaceHandle GfxDeviceGLES::CreateRenderDepthSurface(TextureID textureID, int width, int height, int depthFormat, uint32_t createFlags)
{
    if (!gGraphicsCaps.hasRenderToTexture || width <= 0 || height <= 0)
        return nullptr;
    EnsureSharedFramebuffer();
    const GLESFunctions& gl = gles();
    RenderSurfaceGLES* surface = NewRenderSurfaceGLES<RenderSurfaceGLES>(false, textureID, width, height, kTexDim2D, createFlags);
    surface->format = depthFormat;
    if (textureID != 0)
    {
        SetTexture(kShaderFragment, 0, 0, textureID, kTexDim2D, std::numeric_limits<float>::infinity());
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16_OES, width, height, 0, GL_DEPTH_COMPONENT16_OES, GL_UNSIGNED_BYTE, nullptr);
    }
    else if (depthFormat != 0)
    {
        // Format 2 gets 24 bits where the GPU has them and 16 elsewhere; format 1 gets 16 on each
        // GPU.
        const GLenum storage = depthFormat != 1 && gGraphicsCaps.gles1.hasDepth24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16_OES;
        surface->renderBuffer = NewRenderBufferGLES(GLESFramebufferCalls::OES(gl), storage, width, height);
    }
    return surface;
}

// Rendering off screen takes both a colour and a depth surface. If either is null, or framebuffer
// objects are lacking, the call selects the screen.
void GfxDeviceGLES::SetRenderTargets(int, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int face, uint32_t)
{
    RenderSurfaceGLES* color = colorHandles != nullptr ? SurfaceOfGLES(colorHandles[0]) : nullptr;
    RenderSurfaceGLES* depth = SurfaceOfGLES(depthHandle);
    // Compared with what was recorded last, so asking for the screen twice with the same face does
    // nothing the second time. A changed face alone still goes through.
    if (color == m_ActiveColorSurface && depth == m_ActiveDepthSurface && face == m_ActiveFace)
        return;
    const GLESFunctions& gl = gles();
    // This has to precede the binds below: the first call takes the current binding for the
    // application's, and would cache the shared object if that were already bound.
    const GLuint defaultFramebuffer = GetDefaultFramebuffer();
    ++m_Stats.renderTargetChanges;
    if (color != nullptr && depth != nullptr && gGraphicsCaps.hasRenderToTexture)
    {
        EnsureSharedFramebuffer();
        gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, m_State.sharedFramebuffer);
        if (color->textureName != 0)
            gl.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, color->textureName, 0);
        else if (color->renderBuffer != 0)
            gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, color->renderBuffer);
        // The shared object keeps its attachments between calls. A depth surface without storage
        // passes renderbuffer 0, which detaches the depth buffer of the previous target.
        if (depth->textureName != 0)
            gl.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D, depth->textureName, 0);
        else
            gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth->renderBuffer);
    }
    else
    {
        // A lone colour or depth surface is dropped here, so the screen is recorded as two nulls.
        color = depth = nullptr;
        GLint bound = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        // Attachments are removed only when another framebuffer than the application's is bound,
        // so the application's own are left alone. The shared object has to let go of them itself,
        // since GL does not detach a deleted texture from a framebuffer that is not bound.
        if (static_cast<GLuint>(bound) != defaultFramebuffer && gGraphicsCaps.hasRenderToTexture)
        {
            GLint attachedType = 0;
            // The attachment is removed by the call that matches its kind. With nothing attached
            // the type is not a renderbuffer, and texture 0 in the other branch changes nothing.
            gl.GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &attachedType);
            if (attachedType == GL_RENDERBUFFER_OES)
                gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
            else
                gl.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
            gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        }
        if (gGraphicsCaps.hasRenderToTexture)
            gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer);
    }

    // Leaving a mip-mapped render texture refreshes its mip chain.
    RenderSurfaceGLES* previous = m_ActiveColorSurface;
    // When only the depth surface or the face changes, previous equals color and the refresh waits
    // until the surface is really left.
    if (previous != nullptr && previous != color && (previous->createFlags & kSurfaceCreateMipmapGLES) && previous->textureName != 0 && gl.GenerateMipmapOES != nullptr)
    {
        SetTexture(kShaderFragment, 0, 0, previous->textureName, kTexDim2D, std::numeric_limits<float>::infinity());
        gl.GenerateMipmapOES(GL_TEXTURE_2D);
    }
    m_ActiveColorSurface = color;
    m_ActiveDepthSurface = depth;
    m_ActiveFace = face;
    // The colour mask depends on the target.
    m_State.currBlendState = nullptr;
}

// The caller's handle is nulled, so a second call with the same variable returns at the first
// test. Other copies of the handle must not be used afterwards.
void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES* surface = SurfaceOfGLES(handle);
    if (surface == nullptr)
        return;
    if (surface == m_ActiveColorSurface || surface == m_ActiveDepthSurface)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // The switch happens before the texture goes: a mip chain is not refreshed for a surface
        // that is being destroyed, and a deleted texture name is never bound again.
        surface->createFlags &= ~kSurfaceCreateMipmapGLES;
        RenderSurfaceHandle none = nullptr;
        // A null colour surface selects the screen, which clears both active pointers, so neither
        // refers to the surface once it is deleted.
        SetRenderTargets(1, &none, nullptr, -1, 0);
    }
    if (surface->textureName != 0)
        DeleteTexture(surface->textureName);
    if (surface->renderBuffer != 0)
        gles().DeleteRenderbuffersOES(1, &surface->renderBuffer);
    delete surface;
    handle = nullptr;
    // GL unbinds a deleted texture by itself and may hand its name out again, so cached bindings
    // can no longer be relied on.
    InvalidateState();
}

// Null while the screen is the target. SetRenderTargets sets colour and depth together, so after
// it either both getters return null or neither does.
RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface()
{
    return m_ActiveColorSurface;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    return m_ActiveDepthSurface;
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height)
{
    RenderSurfaceGLES* color = SurfaceOfGLES(rs);
    if (color == nullptr)
        return;
    // A multisampled screen is copied by the shell's resolve, which fills the render texture's
    // attachments with the whole screen. A part of the screen cannot be had that way: it is
    // refused rather than stretched or misplaced.
    if (IsDrawingSurfaceMultisampledForOtherTarget(m_State.sharedFramebuffer))
    {
        const DrawingSurfaceResolve* resolve = GetDrawingSurfaceResolve();
        int screenWidth = 0, screenHeight = 0;
        if (resolve != nullptr)
            resolve->getScreenSize(screenWidth, screenHeight);
        // A null resolve ends the test before the sizes are compared. On a 960x640 screen the
        // rectangle 0, 0, 960, 640 passes, while 0, 0, 480, 640 is refused.
        if (resolve == nullptr || x != 0 || y != 0 || width != screenWidth || height != screenHeight)
        {
            ErrorString("GrabIntoRenderTexture: the multisampled screen can only be resolved whole into a render texture");
            return;
        }
        const RenderSurfaceGLES* depth = SurfaceOfGLES(rd);
        // Name 0 stands for an absent object: a depth-format surface passes no colour texture, and
        // a null rd gives 0 for both depth names.
        resolve->resolveInto(IsDepthRTFormat(color->format) ? 0 : color->textureName, color->renderBuffer, depth != nullptr ? depth->textureName : 0,
                             depth != nullptr ? depth->renderBuffer : 0);
        return;
    }
    // The copy below needs a colour texture to write to, so renderbuffer-only and depth surfaces
    // are left unchanged.
    if (color->textureName == 0 || IsDepthRTFormat(color->format))
        return;
    const GLESFunctions& gl = gles();
    SetTexture(kShaderFragment, 0, 0, color->textureName, kTexDim2D, std::numeric_limits<float>::infinity());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Pixels come from the framebuffer bound at this moment, so the grab has to happen while its
    // source is still the target. The copy fills level 0 from its corner and allocates nothing, so
    // the texture must already be at least width by height.
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

RenderTextureFormat GfxDeviceGLES::GetDefaultRTFormat() const
{
    const int format = m_ActiveColorSurface != nullptr ? m_ActiveColorSurface->format : GetFramebufferColorFormatGLES();
    // The range test comes first because format indexes the support table. A screen format with no
    // matching render-texture format falls back to ARGB32 in the same way.
    if (format < 0 || format >= kRTFormatCount || !gGraphicsCaps.supportsRenderTextureFormat[format])
        return kRTFormatARGB32;
    return static_cast<RenderTextureFormat>(format);
}
