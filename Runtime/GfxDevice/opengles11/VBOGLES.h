#pragma once
// Vertex buffers of the OpenGL ES 1.1 device.
//
// GLESVBO: a mesh's buffer. The vertex streams live in the CPU copy of BufferedVBO and, unless a
// stream is dynamic, also in one GL array buffer (static draw); the indices stay in the mesh's own
// memory and are drawn from client memory. Vertex array objects are cached per channel assignment
// when the GL has them and coordinate generation is not in use.
// DynamicGLESVBO: the device's streaming buffer: chunks are written into one interleaved CPU block
// and drawn from client memory (the storage is the common DynamicChunkBufferGLES).
//
// The fixed-function client arrays are enabled and disabled only on change, through one
// process-wide record of the arrays currently enabled. Main thread only.
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/GfxDevice/opengles/GLESDynamicChunks.h"

#include <map>

class GfxDeviceGLES;

// Bits of the enabled-array record: 1 vertex, 2 colour, 3 normal, 5 to 12 the texture coordinates
// of units 0 to 7 (the numbers of the pass's shader inputs).
enum
{
    kClientArrayVertexBit = 1u << 1,
    kClientArrayColorBit = 1u << 2,
    kClientArrayNormalBit = 1u << 3,
    kClientArrayTexCoordShift = 5,
};
uint32_t GetEnabledClientArrays();
// How many times client arrays were set up (for tests of the cache).
uint32_t GetClientArraySetupCount();
// Unbinds any vertex array object (when the GL has them), disables the vertex, colour and normal
// arrays and every unit's texture-coordinate array, and clears the record.
void DisableAllClientArrays();

// Where the six source channels of a draw are: address (or buffer offset), stride, component
// count and GL type.
struct ClientChannelsGLES
{
    const void* addresses[kVertexChannelCount] = {};
    int strides[kVertexChannelCount] = {};
    int components[kVertexChannelCount] = {};
    GLenum types[kVertexChannelCount] = {};
};

// Enables exactly the arrays of the channel assignment (targets whose source is in
// missingChannels are left out) and points them at their source channels; units that need
// positions or normals for coordinate generation get those channels as three-component texture
// coordinates.
void SetupClientArrays(const GfxDeviceGLES& device, const Quelvar::ChannelAssigns& channels, const ClientChannelsGLES& sources, uint32_t missingChannels);
// Enables (only on change) one client array and points it: target as in the record's bits.
void SetClientArray(int target, int components, GLenum type, GLsizei stride, const void* pointer);

class GLESVBO : public BufferedVBO
{
public:
    explicit GLESVBO(GfxDeviceGLES& device);
    ~GLESVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const Quelvar::ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const Quelvar::ChannelAssigns& channels, void* indices, uint32_t indexCount,
                           GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool HasClientVertexData() const override { return m_Buffer == 0; }
    bool HasClientIndexData() const override { return true; }

    // Deletes the GL buffer, if any, and all vertex array objects of this buffer.
    virtual void DeleteGLBuffer();
    // The device is going away: later calls touch neither it nor GL objects it owned.
    void DetachFromDevice() { m_Device = nullptr; }

    GLuint GetBufferName() const { return m_Buffer; }
    size_t GetVertexArrayCount() const { return m_VertexArrays.size(); }

private:
    void UploadBuffer();
    void DeleteVertexArrays();
    void DrawIndices(const Quelvar::ChannelAssigns& channels, const uint16_t* indices, GLenum mode, GLsizei indexCount, int primitives, uint32_t vertexCount);

    GfxDeviceGLES* m_Device;
    const uint8_t* m_Indices = nullptr; // the mesh's, not owned
    size_t m_IndexBytes = 0;
    int m_IndexCount = 0;
    GLuint m_Buffer = 0;
    // Key: the channel assignment (source of each target), value: vertex array object.
    std::map<uint64_t, GLuint> m_VertexArrays;
};

class DynamicGLESVBO : public DynamicChunkBufferGLES
{
public:
    explicit DynamicGLESVBO(GfxDeviceGLES& device);

    void Draw(const Quelvar::ChannelAssigns& channels) override;

    enum
    {
        kInitialVertexBytes = 32768,
        kInitialIndexBytes = 8096,
        kQuadIndexQuads = kDynamicVBOMaxQuads,
    };
    size_t GetVertexCapacity() const { return m_VertexCapacity; }
    size_t GetIndexCapacity() const { return m_IndexCapacity; }

private:
    GfxDeviceGLES& m_Device;
};
