#pragma once
// The framebuffer-object entry points as both OpenGL ES devices use them: OpenGL ES 2.0 has them
// in its core, OpenGL ES 1.1 through the OES extension, with the same enum values. A view picks
// one set from the current entry-point table at the time of the call, so a test's recording
// table sees the calls under their own names.
#include "Runtime/GfxDevice/GLESFunctions.h"

struct GraphicsCaps;

struct GLESFramebufferCalls
{
    void (GL_APIENTRY* GenFramebuffers)(GLsizei, GLuint*);
    void (GL_APIENTRY* DeleteFramebuffers)(GLsizei, const GLuint*);
    void (GL_APIENTRY* BindFramebuffer)(GLenum, GLuint);
    void (GL_APIENTRY* FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
    void (GL_APIENTRY* FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
    GLenum (GL_APIENTRY* CheckFramebufferStatus)(GLenum);
    void (GL_APIENTRY* GenRenderbuffers)(GLsizei, GLuint*);
    void (GL_APIENTRY* DeleteRenderbuffers)(GLsizei, const GLuint*);
    void (GL_APIENTRY* BindRenderbuffer)(GLenum, GLuint);
    void (GL_APIENTRY* RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);

    static GLESFramebufferCalls Core(const GLESFunctions& gl);
    static GLESFramebufferCalls OES(const GLESFunctions& gl);
};

// A GL integer query; a query that fails leaves the preset value.
int QueryGLESInt(GLenum name, int preset);

// Fills caps.supportsRenderTextureFormat for the 16-bit colour formats (RGB565, ARGB4444,
// ARGB1555): each is supported when an 8x8 texture of it with an 8x8 16-bit depth buffer makes a
// complete framebuffer. The framebuffer and renderbuffer bindings are restored.
void ProbeRenderTextureFormatsGLES(const GLESFramebufferCalls& fbo, GraphicsCaps& caps);

// The render-texture format of the bound framebuffer, from its channel bit counts: ARGB4444,
// RGB565, ARGB1555, else ARGB32.
int GetFramebufferColorFormatGLES();

// The GL format and type of a colour render-texture format (ARGB32, RGB565, ARGB4444, ARGB1555);
// false for another format.
bool GetRenderTextureGLFormat(int format, GLenum& outFormat, GLenum& outType);

// Allocates level 0 of the bound 2D texture as a render target of that format: nearest
// filtering, clamped to the edge, no texels.
void AllocateRenderTarget2D(int width, int height, GLenum format, GLenum type);
