/*
 * Decides whether a colour surface of a given format and size can be rendered to, and makes the GL
 * render buffers behind surfaces through whichever framebuffer call table the caller passes in.
 */
#include "Runtime/GfxDevice/opengles/GLESRenderSurfaces.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESFramebufferCalls.h"

bool CanCreateRenderColorSurfaceGLES(RenderTextureFormat format, int width, int height)
{
    // The range checks on format must come before it indexes the caps array.
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kRTFormatCount || !gGraphicsCaps.supportsRenderTextureFormat[format])
        return false;
    return width > 0 && height > 0;
}

GLuint NewRenderBufferGLES(const GLESFramebufferCalls& calls, GLenum storage, int width, int height)
{
    GLuint name = 0;
    calls.GenRenderbuffers(1, &name);
    calls.BindRenderbuffer(GL_RENDERBUFFER, name);
    calls.RenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
    return name;
}
