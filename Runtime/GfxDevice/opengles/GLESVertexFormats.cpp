// The quad index pattern, the channel formats' GL types, the vertex-array cache key and the draw
// statistics of both OpenGL ES devices.
#include "Runtime/GfxDevice/opengles/GLESVertexFormats.h"

#include "Platform/Linux/MachTimebase.h"
#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"

// Quad 1 starts at vertex 4 and gives 5, 6, 4, 6, 7, 4. The output needs room for 6 * quads
// indices, and 16-bit indices reach 16384 quads at most: the last one uses vertices 65532 to
// 65535.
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

// On false outType is left as it was, so callers must test the result first.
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

uint64_t ChannelAssignKeyGLES(const Quelvar::ChannelAssigns& channels)
{
    uint64_t key = 0;
    for (int input = 0; input < Quelvar::kShaderInputCount; ++input)
    {
        // The + 1 keeps source 0 apart from an unused input, whose four bits stay 0. Input 0 from
        // source 0 and input 2 from source 3 give 0x401.
        if (channels.IsInputUsed(input))
            key |= static_cast<uint64_t>((channels.GetSourceForInput(input) + 1) & 0xF) << (4 * input);
    }
    return key;
}

void AddBufferDrawStatsGLES(GfxDeviceStats& stats, int primitives, uint32_t vertices, uint64_t startTime)
{
    stats.AddDrawCall(primitives, static_cast<int>(vertices));
    stats.drawTime += static_cast<int64_t>(GetMachAbsoluteTime() - startTime);
}
