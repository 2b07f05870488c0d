#pragma once
// Vertex buffers as the device gives them to meshes and to per-frame geometry.
//
// VBO: one mesh's vertex and index data on the device, made by GfxDevice::CreateVBO, deleted by
// DeleteVBO; it links itself into the device's registry so that a context loss can rebuild it.
// BufferedVBO: a VBO that keeps a CPU copy of all vertex streams in one 32-byte aligned block
// (kMemVertexData), so back ends can draw from client memory, upload again after a context loss
// and give the skinning jobs writable stream memory. DynamicVBO: the device's one streaming
// buffer, used in chunk cycles (Reserve, write, Release, Draw). Main thread only,
// except the memory of a mapped stream, which a skinning job writes until EndSkinning.
#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "External/quelvar/State/ChannelAssigns.h"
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
    kDrawIndexedTriangles = 0,      // 16-bit indices, index count / 3 triangles
    kDrawTriangleStrip = 1,         // the vertices in order, vertex count - 2 triangles
    kDrawQuads = 2,                 // four vertices A, B, C, D per quad as (B, C, A), (C, D, A)
    kDrawIndexedTriangleStrip = 3,  // 16-bit indices, index count - 2 triangles
};

// Quads per chunk the shared quad index table covers (65,520 vertices).
constexpr uint32_t kDynamicVBOMaxQuads = 16380;

// The device's one streaming buffer. A chunk cycle: Reserve; when it answers true write at most
// the reserved vertices (and indices) through the pointers it handed out; Release with the counts
// written; then Draw once per pass of the material. The next Reserve starts a new chunk and the
// previous chunk's contents are gone. Owned by its device (GfxDevice::GetDynamicVBO). Main
// thread only.
class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;

    // Opens a chunk of vertexCount vertices (room for 8 when 0) with the channels of channelMask
    // interleaved at their default sizes (GetDefaultChannelByteSize, channel index order; bits
    // above the six channels are ignored) and writes the vertex pointer. Room for indexCount
    // 16-bit indices is reserved and the index pointer written only for the indexed modes with a
    // non-zero indexCount; otherwise the index pointer is left untouched. False when the storage
    // cannot be provided: write nothing, release nothing, draw nothing.
    virtual bool Reserve(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, DynamicVBORenderMode renderMode,
                         void** outVertices, void** outIndices) = 0;
    // Ends the writing with the counts written (never more than reserved). No vertex, or an
    // indexed mode without an index, leaves an empty chunk (channel mask 0) that draws nothing.
    virtual void Release(uint32_t vertexCount, uint32_t indexCount) = 0;
    // Draws the released chunk with the pass's channel assignment and counts one draw call, its
    // triangles (see the render modes) and vertices in the device's frame statistics.
    virtual void Draw(const Quelvar::ChannelAssigns& channels) = 0;
    // After the device was restored (GfxDevice::ReleaseAndInvalidate, after every VBO).
    virtual void Recreate() {}

    uint32_t GetChannelMask() const { return m_LastChunkChannels; }
    uint32_t GetStride() const { return m_LastChunkStride; }
    uint32_t GetLastVertexCount() const { return m_LastChunkVertices; }
    uint32_t GetLastIndexCount() const { return m_LastChunkIndices; }
    bool IsChunkOpen() const { return m_LendedChunk; }

protected:
    // The common part of Release: closes the chunk with the counts written, each clamped to what
    // was reserved (more was never written inside the blocks). False, with channel mask 0, for an
    // empty chunk (no vertex, or an indexed mode without an index); true when it draws.
    bool CloseChunk(uint32_t vertexCount, uint32_t indexCount, uint32_t reservedVertices, uint32_t reservedIndices,
                    DynamicVBORenderMode renderMode);

    uint32_t m_LastChunkChannels = 0;
    uint32_t m_LastChunkStride = 0;
    uint32_t m_LastChunkVertices = 0;
    uint32_t m_LastChunkIndices = 0;
    bool m_LendedChunk = false;
};

// Default byte sizes of the six channels inside an interleaved dynamic vertex (the sizes of the
// full-precision formats): position 12, normal 12, colour 4, two texture coordinates 8 each,
// tangent 16.
inline constexpr int kDefaultVertexChannelSizes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};
// The default size of channel 0..5; 0 for any other index.
int GetDefaultChannelByteSize(int channel);
// The sum of the default sizes of the channels in the mask (mask 13: 24 bytes).
int GetDefaultVertexStride(uint32_t channelMask);

// A stream's size in the buffer: its stride times the vertex count.
uint32_t GetVertexStreamByteSize(const VertexBufferData& buffer, unsigned stream);
// Copies the stream's bytes (GetVertexStreamByteSize from the buffer + the stream's offset) to
// destination; nothing without a data block.
void CopyVertexStream(const VertexBufferData& buffer, void* destination, unsigned stream);

// Writes quad q (a, b, c, d) of quads as the triangles a, b, c, a, c, d at destination
// positions 6q..6q+5, for as many quads as both quadCount and destinationBytes (12 bytes per
// quad) allow; never writes past destinationBytes.
void ExpandQuadsToTriangles(uint16_t* destination, size_t destinationBytes, const uint16_t* quads, uint32_t quadCount);
