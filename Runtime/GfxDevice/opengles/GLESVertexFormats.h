#pragma once
// Vertex data as both OpenGL ES devices hand it to GL: the quad index pattern, the GL type of
// a channel format, the GL mode of a topology, the key of a channel assignment in the
// vertex-array caches and the statistics of a buffer draw.
#include "External/quelvar/State/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstdint>

// Two triangles per quad of four vertices v..v+3: v+1, v+2, v, v+2, v+3, v.
void FillQuadIndices(uint16_t* out, int quads);

// The GL type of a channel format; false for a format outside 0..3.
bool GetChannelGLType(int format, GLenum& outType);

// The GL mode of each GfxPrimitiveType (quads are drawn as converted triangles).
inline constexpr GLenum kTopologyModeGLES[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS};

// The key of a channel assignment in the vertex-array caches: 4 bits per input, source + 1.
uint64_t ChannelAssignKeyGLES(const Quelvar::ChannelAssigns& channels);

struct GfxDeviceStats;
// Counts one draw call of `primitives` and `vertices` and the time since startTime (machine
// ticks) in the frame statistics.
void AddBufferDrawStatsGLES(GfxDeviceStats& stats, int primitives, uint32_t vertices, uint64_t startTime);
