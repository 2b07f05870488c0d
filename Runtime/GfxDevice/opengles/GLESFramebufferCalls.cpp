// The framebuffer-object entry points of either API, and the probes both devices run over them.
#include "Runtime/GfxDevice/opengles/GLESFramebufferCalls.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

// The initialisers follow the member order of the struct. Several entries share a signature, such
// as GenFramebuffers and GenRenderbuffers, so a swapped pair would still compile and call the
// wrong function.
GLESFramebufferCalls GLESFramebufferCalls::Core(const GLESFunctions& gl)
{
    return {gl.GenFramebuffers, gl.DeleteFramebuffers, gl.BindFramebuffer, gl.FramebufferTexture2D, gl.FramebufferRenderbuffer,
            gl.CheckFramebufferStatus, gl.GenRenderbuffers, gl.DeleteRenderbuffers, gl.BindRenderbuffer, gl.RenderbufferStorage};
}

GLESFramebufferCalls GLESFramebufferCalls::OES(const GLESFunctions& gl)
{
    return {gl.GenFramebuffersOES, gl.DeleteFramebuffersOES, gl.BindFramebufferOES, gl.FramebufferTexture2DOES, gl.FramebufferRenderbufferOES,
            gl.CheckFramebufferStatusOES, gl.GenRenderbuffersOES, gl.DeleteRenderbuffersOES, gl.BindRenderbufferOES, gl.RenderbufferStorageOES};
}

int QueryGLESInt(GLenum name, int preset)
{
    // GL writes nothing on an error, so the preset must be in place before the query.
    GLint value = preset;
    gles().GetIntegerv(name, &value);
    return value;
}

namespace
{
// Whether an 8x8 texture of the given format, with the 8x8 16-bit depth buffer, makes a complete
// framebuffer. The caller owns the framebuffer and depth buffer.
bool IsColorFormatRenderable(const GLESFramebufferCalls& fbo, GLuint framebuffer, GLuint depthBuffer, GLenum format, GLenum type)
{
    const GLESFunctions& gl = gles();
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    AllocateRenderTarget2D(8, 8, format, type);

    fbo.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    fbo.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const bool complete = fbo.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Both attachments come off again so that the shared framebuffer reaches the next format
    // empty.
    fbo.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);

    // The active unit's 2D binding ends up 0, whatever it was before.
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DeleteTextures(1, &texture);
    return complete;
}
} // namespace

void ProbeRenderTextureFormatsGLES(const GLESFramebufferCalls& fbo, GraphicsCaps& caps)
{
    const GLint oldFramebuffer = QueryGLESInt(GL_FRAMEBUFFER_BINDING, 0);
    const GLint oldRenderbuffer = QueryGLESInt(GL_RENDERBUFFER_BINDING, 0);

    GLuint framebuffer = 0;
    GLuint depthBuffer = 0;
    fbo.GenFramebuffers(1, &framebuffer);
    fbo.GenRenderbuffers(1, &depthBuffer);
    // Storage goes to the bound renderbuffer, so the bind has to precede it; one depth buffer of
    // the textures' 8x8 size serves all three formats.
    fbo.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    fbo.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);

    // Only these three entries are written; the others keep the values the caller gave them.
    caps.supportsRenderTextureFormat[kRTFormatRGB565] = IsColorFormatRenderable(fbo, framebuffer, depthBuffer, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    caps.supportsRenderTextureFormat[kRTFormatARGB4444] = IsColorFormatRenderable(fbo, framebuffer, depthBuffer, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    caps.supportsRenderTextureFormat[kRTFormatARGB1555] = IsColorFormatRenderable(fbo, framebuffer, depthBuffer, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);

    // Once the old objects are bound again, the deletes no longer touch the current bindings;
    // deleting a bound object would reset its binding to 0.
    fbo.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
    fbo.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer));
    fbo.DeleteRenderbuffers(1, &depthBuffer);
    fbo.DeleteFramebuffers(1, &framebuffer);
}

// All four counts have to match exactly, so a framebuffer of 8, 8, 8, 0 bits also ends up as
// ARGB32.
int GetFramebufferColorFormatGLES()
{
    const GLESFunctions& gl = gles();
    GLint r = 0, g = 0, b = 0, a = 0;
    gl.GetIntegerv(GL_RED_BITS, &r);
    gl.GetIntegerv(GL_GREEN_BITS, &g);
    gl.GetIntegerv(GL_BLUE_BITS, &b);
    gl.GetIntegerv(GL_ALPHA_BITS, &a);
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return kRTFormatARGB4444;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return kRTFormatRGB565;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return kRTFormatARGB1555;
    return kRTFormatARGB32;
}

// On false neither output is written, so callers must test the result first. The 16-bit pairs are
// the ones ProbeRenderTextureFormatsGLES tests and have to change together with them.
bool GetRenderTextureGLFormat(int format, GLenum& outFormat, GLenum& outType)
{
    switch (format)
    {
    case kRTFormatARGB32: outFormat = GL_RGBA; outType = GL_UNSIGNED_BYTE; return true;
    case kRTFormatRGB565: outFormat = GL_RGB; outType = GL_UNSIGNED_SHORT_5_6_5; return true;
    case kRTFormatARGB4444: outFormat = GL_RGBA; outType = GL_UNSIGNED_SHORT_4_4_4_4; return true;
    case kRTFormatARGB1555: outFormat = GL_RGBA; outType = GL_UNSIGNED_SHORT_5_5_5_1; return true;
    default: return false;
    }
}

void AllocateRenderTarget2D(int width, int height, GLenum format, GLenum type)
{
    const GLESFunctions& gl = gles();
    // GL's default minifying filter expects mipmaps, and with only level 0 the texture would be
    // incomplete for sampling.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL ES 2.0 without extensions needs edge clamping for sizes that are not powers of two.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The format also serves as the internal format, which OpenGL ES 2.0 requires to be the same;
    // the null pointer leaves the texels undefined.
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type, nullptr);
}
