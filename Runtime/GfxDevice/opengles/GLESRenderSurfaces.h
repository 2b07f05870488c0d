#pragma once
// The render-surface record both OpenGL ES devices start from, and its creation: the texture or
// render buffer behind a surface, its size, kind and creation flags. Each device derives its own
// record from RenderSurfaceGLESCommon and adds what only it keeps (its formats, a pending discard).
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GLESFunctions.h"

struct GLESFramebufferCalls;

// The creation flag that asks a colour surface for a mip chain (built when it is created and again
// whenever rendering leaves it).
const uint32_t kSurfaceCreateMipmapGLES = 2;

struct RenderSurfaceGLESCommon : RenderSurfaceBase
{
    GLuint textureName = 0; // 0: a render buffer only, or nothing
    int width = 0;
    int height = 0;
    bool colorSurface = false;
    GLuint renderBuffer = 0;
    TextureDimension dimension = kTexDim2D;
    uint32_t createFlags = 0;
};

// Whether the device can render into a colour surface of this format and size: render to texture,
// a format the caps support, a size above zero.
bool CanCreateRenderColorSurfaceGLES(RenderTextureFormat format, int width, int height);

// A new record of a device's surface kind with the parts both devices fill alike.
template <class Surface>
Surface* NewRenderSurfaceGLES(bool colorSurface, TextureID textureID, int width, int height, TextureDimension dimension, uint32_t createFlags)
{
    Surface* surface = new Surface();
    surface->colorSurface = colorSurface;
    surface->textureName = textureID;
    surface->width = width;
    surface->height = height;
    surface->dimension = dimension;
    surface->createFlags = createFlags;
    return surface;
}

// A render buffer of the given storage and size, left bound; returns its name.
GLuint NewRenderBufferGLES(const GLESFramebufferCalls& calls, GLenum storage, int width, int height);
