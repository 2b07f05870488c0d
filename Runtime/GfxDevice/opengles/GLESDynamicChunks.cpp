/*
 * Lends out CPU memory for one streaming chunk at a time and draws it from there. Reserve sizes
 * the blocks and hands out their addresses, the caller writes, Release closes the chunk and works
 * out where each channel starts, and DrawChunkElements draws with the mode kept from Reserve. The
 * blocks only grow and are reused, so a new Reserve gives out the memory of the chunk before it.
 */
#include "Runtime/GfxDevice/opengles/GLESDynamicChunks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GLESVertexFormats.h"

#include <algorithm>

const int kDefaultChunkComponentCounts[kVertexChannelCount] = {3, 3, 4, 2, 2, 4};
const GLenum kDefaultChunkChannelTypes[kVertexChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT};

namespace
{
size_t RoundChunkBytesUp(size_t bytes, size_t multiple)
{
    // The mask works only for a power of two: 100 bytes with a multiple of 64 become (100 + 63) &
    // ~63 = 128, and an exact 128 stays 128.
    return (bytes + multiple - 1) & ~(multiple - 1);
}

void FreeChunkBlock(void*& block)
{
    if (block != nullptr)
        MIREL_FREE(kMemVertexData, block);
    block = nullptr;
}
} // namespace

DynamicChunkBufferGLES::DynamicChunkBufferGLES(const DynamicChunkLayoutGLES& layout) : m_Layout(layout)
{
    // A failed allocation leaves null and a capacity of 0, so the next Reserve tries again.
    Grow(m_Vertices, m_VertexCapacity, layout.initialVertexBytes, layout.vertexAlignment);
    Grow(m_IndexBlock, m_IndexCapacity, layout.initialIndexBytes, layout.indexAlignment);
}

DynamicChunkBufferGLES::~DynamicChunkBufferGLES()
{
    FreeChunkBlock(m_Vertices);
    FreeChunkBlock(m_IndexBlock);
    void* quads = m_QuadIndices;
    FreeChunkBlock(quads);
}

bool DynamicChunkBufferGLES::Grow(void*& block, size_t& capacity, size_t needed, size_t alignment)
{
    if (block != nullptr && capacity >= needed)
        return true;
    void* grown = MIREL_MALLOC_ALIGNED(kMemVertexData, needed, alignment);
    if (grown == nullptr)
        return false;
    FreeChunkBlock(block);
    block = grown;
    capacity = needed;
    return true;
}

const uint16_t* DynamicChunkBufferGLES::GetQuadIndices()
{
    if (m_QuadIndices == nullptr)
    {
        // Two triangles of three indices make up each quad, hence 6; a failed allocation is tried
        // again on the next call.
        m_QuadIndices = static_cast<uint16_t*>(MIREL_MALLOC_ALIGNED(kMemVertexData, kDynamicVBOMaxQuads * 6 * sizeof(uint16_t), m_Layout.quadIndexAlignment));
        if (m_QuadIndices != nullptr)
            FillQuadIndices(m_QuadIndices, kDynamicVBOMaxQuads);
    }
    return m_QuadIndices;
}

bool DynamicChunkBufferGLES::Reserve(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode renderMode,
                                     void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_RenderMode = renderMode;
    m_LastChunkChannels = channelMask;
    m_LastChunkStride = static_cast<uint32_t>(GetDefaultVertexStride(channelMask));
    m_MaxVertices = maxVertices != 0 ? maxVertices : 8;
    // Stays 0 for chunks without indices, so Release passes CloseChunk an index limit of 0. In
    // that case outIndices is not written either.
    m_MaxIndices = 0;
    const size_t vertexBytes = RoundChunkBytesUp(static_cast<size_t>(m_LastChunkStride) * m_MaxVertices, m_Layout.vertexRounding);
    if (!Grow(m_Vertices, m_VertexCapacity, vertexBytes, m_Layout.vertexAlignment))
    {
        m_LendedChunk = false;
        return false;
    }
    *outVertices = m_Vertices;
    // Strips and quads draw without chunk indices.
    if (renderMode == kDrawTriangleStrip || renderMode == kDrawQuads || maxIndices == 0)
        return true;
    const size_t indexBytes = RoundChunkBytesUp(static_cast<size_t>(maxIndices) * sizeof(uint16_t), m_Layout.indexRounding);
    if (!Grow(m_IndexBlock, m_IndexCapacity, indexBytes, m_Layout.indexAlignment))
    {
        m_LendedChunk = false;
        return false;
    }
    m_MaxIndices = maxIndices;
    if (outIndices != nullptr)
        *outIndices = m_IndexBlock;
    return true;
}

void DynamicChunkBufferGLES::Release(uint32_t actualVertices, uint32_t actualIndices)
{
    // On false the offsets of the previous chunk stay as they are.
    if (!CloseChunk(actualVertices, actualIndices, m_MaxVertices, m_MaxIndices, m_RenderMode))
        return;
    int offset = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        // A channel missing from the mask gets the running offset but adds no size, so the ones
        // present are packed without gaps.
        m_ChannelOffsets[c] = offset;
        if (m_LastChunkChannels & (1u << c))
            offset += kDefaultVertexChannelSizes[c];
    }
}

int DynamicChunkBufferGLES::DrawChunkElements(uint32_t vertices, const uint16_t* quadIndices) const
{
    const GLESFunctions& gl = gles();
    const uint32_t indices = m_LastChunkIndices;
    switch (m_RenderMode)
    {
    case kDrawIndexedTriangles:
        // GL takes m_IndexBlock as a client address only while no element array buffer is bound;
        // otherwise it would read it as a byte offset.
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices), GL_UNSIGNED_SHORT, m_IndexBlock);
        return static_cast<int>(indices / 3);
    case kDrawTriangleStrip:
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices));
        // Every vertex after the first two adds a triangle, so 10 vertices give 8.
        return static_cast<int>(vertices) - 2;
    case kDrawQuads:
    {
        // Whole quads only: 10 vertices give 2 quads, 12 indices and 4 triangles, and the last 2
        // vertices are not drawn. The cap matches the length of the array from GetQuadIndices.
        const uint32_t quads = std::min(vertices / 4, kDynamicVBOMaxQuads);
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, quadIndices);
        return static_cast<int>(quads * 2);
    }
    case kDrawIndexedTriangleStrip:
        gl.DrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(indices), GL_UNSIGNED_SHORT, m_IndexBlock);
        return static_cast<int>(indices) - 2;
    }
    return 0;
}
