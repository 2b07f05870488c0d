// The quad index pattern and the channel formats' GL types of both OpenGL ES devices.
#include "Runtime/GfxDevice/opengles/GLESVertexFormats.h"

#include "Runtime/GfxDevice/Buffers/VertexData.h"

void FillQuadIndices(uint16_t* out, int quads)
{
    for (int q = 0; q < quads; ++q)
    {
        const uint16_t v = static_cast<uint16_t>(q * 4);
        uint16_t* quad = out + q * 6;
        quad[0] = v + 1;
        quad[1] = v + 2;
        quad[2] = v;
        quad[3] = v + 2;
        quad[4] = v + 3;
        quad[5] = v;
    }
}

bool GetChannelGLType(int format, GLenum& outType)
{
    switch (format)
    {
    case kChannelFormatFloat: outType = GL_FLOAT; return true;
    case kChannelFormatFloat16: outType = GL_HALF_FLOAT_OES; return true;
    case kChannelFormatColor: outType = GL_UNSIGNED_BYTE; return true;
    case kChannelFormatByte: outType = GL_BYTE; return true;
    default: return false;
    }
}
