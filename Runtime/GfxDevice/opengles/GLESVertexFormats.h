#pragma once
// Vertex data as both OpenGL ES devices hand it to GL: the quad index pattern and the GL type of
// a channel format.
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstdint>

// Two triangles per quad of four vertices v..v+3: v+1, v+2, v, v+2, v+3, v.
void FillQuadIndices(uint16_t* out, int quads);

// The GL type of a channel format; false for a format outside 0..3.
bool GetChannelGLType(int format, GLenum& outType);
