/*
 * Two lists of GL entry points, written as macros that take another macro X and apply it to one
 * entry after another. What the lists produce depends on X, so one list can yield declarations,
 * table members or forwarding calls without the names being typed again. Each entry gives its
 * parameters twice, once with types and once as bare names; the two must agree in number and
 * order, or a forwarding call built from them passes the wrong values. Entries have no separator
 * between them, so X must supply its own semicolon or comma.
 */
#pragma once
// The OpenGL ES 1.1 entry points the fixed-function device needs beyond the ones both APIs share
// (those are in GLESFunctionList.h): X(return type, name without "gl", (parameters), (arguments)).
// The fixed-function set is required by the OpenGL ES 1.1 device; the framebuffer-object set
// (GL_OES_framebuffer_object) is optional and checked through GraphicsCaps::hasRenderToTexture.
// All of them are null-tolerant in the table: an OpenGL ES 2.0 process never calls them.
#define MIREL_GLES1_CORE_FUNCTIONS(X) \
    X(void, AlphaFunc, (GLenum func, GLfloat ref), (func, ref)) \
    X(void, ClientActiveTexture, (GLenum texture), (texture)) \
    X(void, Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer), (size, type, stride, pointer)) \
    X(void, DisableClientState, (GLenum array), (array)) \
    X(void, EnableClientState, (GLenum array), (array)) \
    X(void, Fogf, (GLenum pname, GLfloat param), (pname, param)) \
    X(void, Fogfv, (GLenum pname, const GLfloat *params), (pname, params)) \
    X(void, Fogx, (GLenum pname, GLfixed param), (pname, param)) \
    X(void, LightModelf, (GLenum pname, GLfloat param), (pname, param)) \
    X(void, LightModelfv, (GLenum pname, const GLfloat *params), (pname, params)) \
    X(void, Lightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param)) \
    X(void, Lightfv, (GLenum light, GLenum pname, const GLfloat *params), (light, pname, params)) \
    X(void, LoadIdentity, (void), ()) \
    X(void, LoadMatrixf, (const GLfloat *m), (m)) \
    X(void, Materialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param)) \
    X(void, Materialfv, (GLenum face, GLenum pname, const GLfloat *params), (face, pname, params)) \
    X(void, MatrixMode, (GLenum mode), (mode)) \
    X(void, NormalPointer, (GLenum type, GLsizei stride, const void *pointer), (type, stride, pointer)) \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer), (size, type, stride, pointer)) \
    X(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param)) \
    X(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat *params), (target, pname, params)) \
    X(void, TexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer), (size, type, stride, pointer)) \

// These names keep their OES suffix, since the suffix is part of the entry point's real name in
// OpenGL ES 1.1; a lookup by "gl" plus the name would fail without it. The last entry, like the
// one in the list above, ends in a backslash, so the empty line after it still belongs to the
// macro and closes it. Text placed on that line would become part of the list. A new entry needs
// its own trailing backslash for the same reason.
#define MIREL_GLES1_OPTIONAL_FUNCTIONS(X) \
    X(void, BindFramebufferOES, (GLenum target, GLuint framebuffer), (target, framebuffer)) \
    X(void, BindRenderbufferOES, (GLenum target, GLuint renderbuffer), (target, renderbuffer)) \
    X(GLenum, CheckFramebufferStatusOES, (GLenum target), (target)) \
    X(void, DeleteFramebuffersOES, (GLsizei n, const GLuint *framebuffers), (n, framebuffers)) \
    X(void, DeleteRenderbuffersOES, (GLsizei n, const GLuint *renderbuffers), (n, renderbuffers)) \
    X(void, FramebufferRenderbufferOES, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer), (target, attachment, renderbuffertarget, renderbuffer)) \
    X(void, FramebufferTexture2DOES, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level)) \
    X(void, GenFramebuffersOES, (GLsizei n, GLuint *framebuffers), (n, framebuffers)) \
    X(void, GenRenderbuffersOES, (GLsizei n, GLuint *renderbuffers), (n, renderbuffers)) \
    X(void, GenerateMipmapOES, (GLenum target), (target)) \
    X(void, GetFramebufferAttachmentParameterivOES, (GLenum target, GLenum attachment, GLenum pname, GLint *params), (target, attachment, pname, params)) \
    X(void, RenderbufferStorageOES, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), (target, internalformat, width, height)) \

