#pragma once
// Vertex buffers as the device gives them to meshes and to per-frame geometry.
//
// VBO: one mesh's vertex and index data on the device, made by GfxDevice::CreateVBO, deleted by
// DeleteVBO; it links itself into the device's registry so that a context loss can rebuild it.
// BufferedVBO: a VBO that keeps a CPU copy of all vertex streams in one 32-byte aligned block
// (kMemVertexData), so back ends can draw from client memory, upload again after a context loss
// and give the skinning jobs writable stream memory. DynamicVBO: the device's one streaming
// buffer, used in chunk cycles (GetChunk, write, ReleaseChunk, DrawChunk). Main thread only,
// except the memory of a mapped stream, which a skinning job writes until EndSkinning.
#include "Runtime/Graphics/StandIn/VertexData.h"
#include "External/quelvar/Library/ChannelAssigns.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// Stream modes: 0 initial (kept in a GPU buffer), 2 dynamic (rewritten on the CPU every frame).
enum VertexStreamMode
{
    kStreamModeNoAccess = 0,
    kStreamModeWritePersist = 1,
    kStreamModeDynamic = 2,
};

// The memory of a mapped stream: where to write, which channels it holds, its stride and the
// number of vertices.
struct VertexStreamData
{
    uint8_t* buffer = nullptr;
    uint32_t channelMask = 0;
    int stride = 0;
    int vertexCount = 0;
};

class VBO : public ListElement
{
public:
    VBO();
    virtual ~VBO(); // unlinks from the registry

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    virtual void DrawVBO(const Quelvar::ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    virtual void DrawCustomIndexed(const Quelvar::ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                   GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) = 0;
    // Rebuilds the GPU buffers from the CPU copy (after a context loss).
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const { return m_IsStreamMapped[stream]; }
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool HasClientVertexData() const { return false; }
    virtual bool HasClientIndexData() const { return false; }
    virtual void SetRendererHint(bool) {}
    virtual void SetVertexStreamMode(unsigned stream, VertexStreamMode mode) { m_StreamModes[stream] = static_cast<uint8_t>(mode); }
    // Set by the mesh code before uploading the indices of a mesh marked as dynamic: such indices
    // stay in CPU memory.
    virtual void SetAuxFlag(bool on) { m_AuxFlag = on; }
    virtual int GetRuntimeMemorySize() const = 0;

    VertexStreamMode GetVertexStreamMode(unsigned stream) const { return static_cast<VertexStreamMode>(m_StreamModes[stream]); }
    const StreamInfo& GetStream(unsigned stream) const { return m_Streams[stream]; }
    // Whether any stream holding data has the mode.
    bool HasStreamWithMode(VertexStreamMode mode) const;
    bool GetAuxFlag() const { return m_AuxFlag; }

protected:
    StreamInfo m_Streams[kMaxVertexStreams];
    uint8_t m_StreamModes[kMaxVertexStreams] = {};
    bool m_IsStreamMapped[kMaxVertexStreams] = {};
    bool m_Flag0 = false;
    bool m_AuxFlag = false;
};

class BufferedVBO : public VBO
{
public:
    BufferedVBO() = default;
    ~BufferedVBO() override; // frees the CPU copy
    BufferedVBO(const BufferedVBO&) = delete;
    BufferedVBO& operator=(const BufferedVBO&) = delete;

    // A stream of a mode other than 0, when the CPU copy exists: its memory in the copy.
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    int GetRuntimeMemorySize() const override { return static_cast<int>(m_AllocatedSize); }

    // Each channel's address in the CPU copy (null, stride 0 when absent) / its offset from the
    // start of the copy (for drawing from a GPU buffer holding the same bytes).
    void GetChannelPointers(void* outPointers[kVertexChannelCount], int outStrides[kVertexChannelCount]) const;
    void GetChannelOffsets(uintptr_t outOffsets[kVertexChannelCount], int outStrides[kVertexChannelCount]) const;

    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetBufferedStream(unsigned stream) const { return m_BufferedStreams[stream]; }
    const uint8_t* GetVertexData() const { return m_Data; }
    size_t GetVertexDataSize() const { return m_DataSize; }
    size_t GetAllocatedSize() const { return m_AllocatedSize; }
    int GetVertexCount() const { return m_VertexCount; }

    // Bits of VertexStreamMode values (1 << mode).
    enum { kAllStreamModes = 1 | 2 | 4 };

protected:
    // Copies the channel layout and every stream whose mode is allowed and that holds data into
    // the CPU copy, each stream's size rounded up to 16 bytes; the block is reallocated (total
    // + 16 bytes) only when its size changes. False (the copy emptied) when the source is
    // inconsistent (a stream reaching past the buffer) or the block cannot be allocated.
    bool CopyVertexData(const VertexBufferData& buffer, uint32_t allowedModes = kAllStreamModes);
    void FreeVertexData();
    // The stream's memory in the CPU copy, marked mapped (the caller has checked the stream).
    bool MapBufferedStream(VertexStreamData& outData, unsigned stream);

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_BufferedStreams[kMaxVertexStreams];
    uint8_t* m_Data = nullptr; // 32-byte aligned, kMemVertexData
    size_t m_DataSize = 0;
    int m_VertexCount = 0;
    size_t m_AllocatedSize = 0;
};

// Render modes of a chunk.
enum DynamicVBORenderMode
{
    kDrawIndexedTriangles = 0,
    kDrawTriangleStrip = 1,  // not indexed
    kDrawQuads = 2,          // not indexed; four vertices per quad
    kDrawIndexedTriangleStrip = 3,
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;

    // Opens a chunk of at most maxVertices vertices with the channels of channelMask interleaved
    // at their default sizes, and maxIndices 16-bit indices for the indexed modes. False when the
    // buffer cannot grow: draw nothing then.
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode renderMode,
                          void** outVertices, void** outIndices) = 0;
    // Closes the chunk with what was written.
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    virtual void DrawChunk(const Quelvar::ChannelAssigns& channels) = 0;
    virtual void Recreate(int) {}

    uint32_t GetChannelMask() const { return m_LastChunkChannels; }
    uint32_t GetStride() const { return m_LastChunkStride; }
    uint32_t GetLastVertexCount() const { return m_LastChunkVertices; }
    uint32_t GetLastIndexCount() const { return m_LastChunkIndices; }
    bool IsChunkOpen() const { return m_LendedChunk; }

protected:
    uint32_t m_LastChunkChannels = 0;
    uint32_t m_LastChunkStride = 0;
    uint32_t m_LastChunkVertices = 0;
    uint32_t m_LastChunkIndices = 0;
    uint32_t m_Reserved = 0;
    bool m_LendedChunk = false;
};

// Default byte sizes of the six channels inside an interleaved dynamic vertex.
inline constexpr int kDefaultVertexChannelSizes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};
// The sum of the default sizes of the channels in the mask.
int GetDefaultVertexStride(uint32_t channelMask);
