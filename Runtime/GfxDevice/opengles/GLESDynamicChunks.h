#pragma once
// The storage both OpenGL ES devices' streaming buffers write their chunks into: one interleaved
// CPU vertex block and one CPU index block, drawn from client memory, and the CPU quad index
// array. Reserve, Release and the growth of the blocks are the same on both devices; what differs
// (initial sizes, alignment, the rounding of a chunk's size) is the layout each device passes in.
// Each device derives its buffer from this one and keeps only its drawing. Main thread only.
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <cstddef>
#include <cstdint>

// Default channel layouts of a chunk vertex, as GL reads them: component counts 3, 3, 4, 2, 2, 4
// and types float, float, unsigned byte, float, float, float.
extern const int kDefaultChunkComponentCounts[kVertexChannelCount];
extern const GLenum kDefaultChunkChannelTypes[kVertexChannelCount];

struct DynamicChunkLayoutGLES
{
    size_t initialVertexBytes;
    size_t initialIndexBytes;
    size_t vertexAlignment;
    size_t indexAlignment;
    size_t quadIndexAlignment;
    // A chunk's vertex and index bytes are rounded up to a multiple of these (powers of two).
    size_t vertexRounding;
    size_t indexRounding;
};

class DynamicChunkBufferGLES : public DynamicVBO
{
public:
    ~DynamicChunkBufferGLES() override;
    DynamicChunkBufferGLES(const DynamicChunkBufferGLES&) = delete;
    DynamicChunkBufferGLES& operator=(const DynamicChunkBufferGLES&) = delete;

    bool Reserve(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void Release(uint32_t actualVertices, uint32_t actualIndices) override;

protected:
    explicit DynamicChunkBufferGLES(const DynamicChunkLayoutGLES& layout);

    // Replaces the block by one of `needed` bytes when it is smaller (contents not kept). The new
    // block is allocated before the old one is freed: a grow that fails leaves the block as it was.
    bool Grow(void*& block, size_t& capacity, size_t needed, size_t alignment);
    // The quad index array of kDynamicVBOMaxQuads quads, filled on first use; null when it cannot
    // be allocated.
    const uint16_t* GetQuadIndices();

    // Issues the released chunk's draw call (the chunk's indices from the index block; quads, at
    // most kDynamicVBOMaxQuads of them, from quadIndices: client memory, or null for offset 0 of
    // the bound index buffer) and answers the primitives drawn.
    int DrawChunkElements(uint32_t vertices, const uint16_t* quadIndices) const;

    const DynamicChunkLayoutGLES m_Layout;
    // Byte offset of each channel inside one interleaved vertex of the released chunk.
    int m_ChannelOffsets[kVertexChannelCount] = {};
    uint16_t* m_QuadIndices = nullptr;
    void* m_Vertices = nullptr;
    size_t m_VertexCapacity = 0;
    void* m_IndexBlock = nullptr;
    size_t m_IndexCapacity = 0;
    DynamicVBORenderMode m_RenderMode = kDrawIndexedTriangles;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
};
