#pragma once
// Vertex buffers of the OpenGL ES 2.0 device.
//
// GLES2VBO: a mesh's buffer. Static streams live in one GL buffer (uploaded once), dynamic streams
// are drawn from the CPU copy; indices live in a GL index buffer, or in CPU memory for meshes
// marked dynamic (SetAuxFlag). Vertex array objects are cached per channel assignment.
// DynamicGLES2VBO: the device's streaming buffer; chunks are written into CPU memory (the common
// DynamicChunkBufferGLES) and drawn from there as client arrays (no vertex buffer bound; quads
// use one shared GL index buffer).
// Both main thread only; the enabled-attribute cache they share with immediate mode is
// module-wide (VertexAttributesGLES20.h).
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GLESDynamicChunks.h"
#include "Runtime/GfxDevice/opengles/GLESVertexFormats.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>

class GfxDeviceGLES20;


// Points the attribute arrays of the channel assignment at the source channels and enables
// exactly those (plus the texture-coordinate attributes that coordinate generation feeds from the
// position or normal). Inputs whose source is in missingChannels are left out.
void SetupVertexAttributes(GfxDeviceGLES20& device, const Quelvar::ChannelAssigns& channels, const void* const pointers[kVertexChannelCount],
                           const int strides[kVertexChannelCount], const int componentCounts[kVertexChannelCount],
                           const GLenum types[kVertexChannelCount], uint32_t missingChannels, GLuint arrayBuffer);

class GLES2VBO : public BufferedVBO
{
public:
    explicit GLES2VBO(GfxDeviceGLES20& device);
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const Quelvar::ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const Quelvar::ChannelAssigns& channels, void* indices, uint32_t indexCount,
                           GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool HasClientVertexData() const override { return m_VertexBuffer == 0; }
    bool HasClientIndexData() const override { return m_IndexBuffer == 0; }
    int GetRuntimeMemorySize() const override;
    // Deletes the vertex arrays and GL buffers (bindings to them return to 0).
    virtual void ReleaseGLObjects();

    GLuint GetVertexBufferName() const { return m_VertexBuffer; }
    GLuint GetIndexBufferName() const { return m_IndexBuffer; }
    size_t GetCachedVertexArrayCount() const { return m_VertexArrays[0].size() + m_VertexArrays[1].size(); }

private:
    void UploadVertexBuffer(bool recreate);
    void UploadIndexBuffer();
    void DeleteVertexArrays();
    // Draws indices from the GL index buffer (offset) or from CPU memory (pointer).
    void SetupAndDraw(const Quelvar::ChannelAssigns& channels, const void* indices, bool cpuIndices, int cache, GLenum mode,
                      GLsizei indexCount, int primitiveCount, uint32_t vertexCount);

    GfxDeviceGLES20& m_Device;
    GLuint m_VertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
    GLenum m_Usage = GL_STATIC_DRAW;
    size_t m_VertexBufferSize = 0;
    size_t m_IndexBufferSize = 0;
    // Key: the channel assignment (source of each input), value: GL vertex array name. Cache 0
    // for draws from the GL index buffer, 1 for draws from CPU indices.
    std::map<uint64_t, GLuint> m_VertexArrays[2];
    bool m_AllowVertexArrays = true;
    // The buffer's own copy of the mesh's indices: re-uploads and the CPU-index draws read it.
    dynamic_array<uint16_t> m_Indices;
    bool m_CPUIndices = false;
};

class DynamicGLES2VBO : public DynamicChunkBufferGLES
{
public:
    explicit DynamicGLES2VBO(GfxDeviceGLES20& device);
    ~DynamicGLES2VBO() override;

    void Draw(const Quelvar::ChannelAssigns& channels) override;
    // The context was lost: the quad index buffer and the stream storage are made again on next use.
    void Recreate() override;

    // CPU memory for geometry drawn from client arrays: the vertex memory (GL_ARRAY_BUFFER) or
    // the index memory (GL_ELEMENT_ARRAY_BUFFER), grown to `bytes` (contents not kept). Null for
    // another target or when it cannot grow.
    void* GetDynamicMemory(GLenum target, size_t bytes);

    enum
    {
        kInitialVertexMemory = 8096,
        kInitialIndexMemory = 4096,
        kQuadIndexBufferQuads = kDynamicVBOMaxQuads,
    };
    size_t GetVertexMemorySize() const { return m_VertexCapacity; }
    size_t GetIndexMemorySize() const { return m_IndexCapacity; }
    GLuint GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

private:
    GfxDeviceGLES20& m_Device;
    GLuint m_QuadIndexBuffer = 0;
};
