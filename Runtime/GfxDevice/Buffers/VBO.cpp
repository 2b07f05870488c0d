/*
 * Holds a system-memory copy of vertex streams and tells where each channel lies in it, next to
 * helpers for channel sizes, stream sizes and quad expansion. CopyVertexData fills the block, the
 * stream tables and the vertex count; mapping and channel lookups read these afterwards and so
 * describe the latest copy. DynamicVBO::CloseChunk settles how much of a reserved chunk was really
 * used.
 */
#include "Runtime/GfxDevice/Buffers/VBO.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
size_t RoundUpTo16(size_t value)
{
    // Adding 15 and clearing the low four bits rounds up: 20 becomes 32, and 32 stays 32.
    return (value + 15) & ~static_cast<size_t>(15);
}
} // namespace

int GetDefaultChannelByteSize(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kDefaultVertexChannelSizes[channel] : 0;
}

int GetDefaultVertexStride(uint32_t channelMask)
{
    int stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (channelMask & (1u << c))
            stride += GetDefaultChannelByteSize(c);
    }
    return stride;
}

uint32_t GetVertexStreamByteSize(const VertexBufferData& buffer, unsigned stream)
{
    // A negative vertex count is taken as zero. The product is 32 bits wide, so CopyVertexData
    // checks the size in size_t before relying on it.
    const uint32_t vertices = buffer.vertexCount > 0 ? static_cast<uint32_t>(buffer.vertexCount) : 0;
    return buffer.streams[stream].stride * vertices;
}

void CopyVertexStream(const VertexBufferData& buffer, void* destination, unsigned stream)
{
    if (buffer.buffer == nullptr)
        return;
    std::memcpy(destination, buffer.buffer + buffer.streams[stream].offset, GetVertexStreamByteSize(buffer, stream));
}

void ExpandQuadsToTriangles(uint16_t* destination, size_t destinationBytes, const uint16_t* quads, uint32_t quadCount)
{
    // A quad becomes six 16-bit indices, 12 bytes, and only whole quads that fit are written: 30
    // bytes take 2 quads.
    const size_t n = std::min<size_t>(destinationBytes / 12, quadCount);
    for (size_t q = 0; q < n; ++q)
    {
        const uint16_t* quad = quads + q * 4;
        uint16_t* out = destination + q * 6;
        // Quad 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3), which share the diagonal and the winding.
        // Six indices replace four, so the destination must not overlap the quads still to be
        // read.
        out[0] = quad[0];
        out[1] = quad[1];
        out[2] = quad[2];
        out[3] = quad[0];
        out[4] = quad[2];
        out[5] = quad[3];
    }
}

VBO::VBO() = default;

VBO::~VBO()
{
    RemoveFromList();
}

bool VBO::HasStreamWithMode(VertexStreamMode mode) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        // A mode counts only for a stream that carries channels.
        if (m_Streams[s].channelMask != 0 && m_StreamModes[s] == mode)
            return true;
    }
    return false;
}

BufferedVBO::~BufferedVBO()
{
    FreeVertexData();
}

void BufferedVBO::FreeVertexData()
{
    if (m_Data != nullptr)
        MIREL_FREE(kMemVertexData, m_Data);
    // The cleared pointer makes a second call harmless and forces CopyVertexData to allocate
    // again.
    m_Data = nullptr;
    m_AllocatedSize = 0;
    m_DataSize = 0;
}

bool BufferedVBO::CopyVertexData(const VertexBufferData& buffer, uint32_t allowedModes)
{
    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    const size_t vertexCount = buffer.vertexCount > 0 ? static_cast<size_t>(buffer.vertexCount) : 0;

    // Place the streams first, checking that each lies inside the source buffer.
    size_t offset = 0;
    bool copied[kMaxVertexStreams] = {};
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_BufferedStreams[s] = StreamInfo();
        m_Streams[s] = StreamInfo();
        const StreamInfo& source = buffer.streams[s];
        // A skipped stream keeps the default StreamInfo set above and takes no room in the block.
        if ((allowedModes & (1u << m_StreamModes[s])) == 0 || source.channelMask == 0 || source.stride == 0)
            continue;
        // Computed wide, so that a stream too large for GetVertexStreamByteSize is refused.
        const size_t size = static_cast<size_t>(source.stride) * vertexCount;
        // The offset is checked first so that the subtraction cannot wrap. With a 100-byte buffer
        // and offset 40, a stream of 64 bytes is refused because only 60 remain. Refusal leaves no
        // block and a vertex count of 0.
        if (size > UINT32_MAX || buffer.buffer == nullptr || source.offset > buffer.bufferSize || size > buffer.bufferSize - source.offset)
        {
            m_VertexCount = 0;
            FreeVertexData();
            return false;
        }
        m_Streams[s] = source;
        m_BufferedStreams[s] = source;
        // m_Streams keeps the source offset, while m_BufferedStreams gets the packed one. Streams
        // of 20 and 40 bytes land at 0 and 32, and the next free offset is 80.
        m_BufferedStreams[s].offset = static_cast<uint32_t>(offset);
        copied[s] = true;
        offset += RoundUpTo16(size);
    }

    // The extra 16 bytes keep the allocation above zero even without streams; m_DataSize leaves
    // them out.
    const size_t blockSize = offset + 16;
    // A block of the same size is reused. Any other size frees it, so pointers obtained from
    // MapVertexStream do not survive such a copy.
    if (blockSize != m_AllocatedSize || m_Data == nullptr)
    {
        FreeVertexData();
        m_Data = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemVertexData, blockSize, 32));
        if (m_Data == nullptr)
        {
            m_VertexCount = 0;
            return false;
        }
        m_AllocatedSize = blockSize;
    }
    m_DataSize = offset;
    m_VertexCount = static_cast<int>(vertexCount);
    // Copying needs a second loop because the block can be allocated only once all stream sizes
    // are summed.
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        if (copied[s])
            CopyVertexStream(buffer, m_Data + m_BufferedStreams[s].offset, s);
    }
    return true;
}

bool BufferedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    // The range test comes first because it guards the index into m_StreamModes.
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess || m_Data == nullptr)
        return false;
    return MapBufferedStream(outData, stream);
}

bool BufferedVBO::MapBufferedStream(VertexStreamData& outData, unsigned stream)
{
    const StreamInfo& info = m_BufferedStreams[stream];
    // The caller gets a pointer into the block itself, so writes land there directly and unmapping
    // only clears the flag.
    outData.buffer = m_Data + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = m_VertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream < kMaxVertexStreams)
        m_IsStreamMapped[stream] = false;
}

void BufferedVBO::GetChannelOffsets(uintptr_t outOffsets[kVertexChannelCount], int outStrides[kVertexChannelCount]) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        // The stream number is range-checked before it indexes m_BufferedStreams. A stride of 0
        // reports the channel as absent.
        if (!channel.IsValid() || channel.stream >= kMaxVertexStreams || m_BufferedStreams[channel.stream].stride == 0)
        {
            outOffsets[c] = 0;
            outStrides[c] = 0;
            continue;
        }
        const StreamInfo& stream = m_BufferedStreams[channel.stream];
        outOffsets[c] = stream.offset + channel.offset;
        outStrides[c] = stream.stride;
    }
}

void BufferedVBO::GetChannelPointers(void* outPointers[kVertexChannelCount], int outStrides[kVertexChannelCount]) const
{
    uintptr_t offsets[kVertexChannelCount];
    GetChannelOffsets(offsets, outStrides);
    // Offset 0 is a valid place for a channel, so absence is read from the stride instead.
    for (int c = 0; c < kVertexChannelCount; ++c)
        outPointers[c] = outStrides[c] != 0 && m_Data != nullptr ? m_Data + offsets[c] : nullptr;
}

bool DynamicVBO::CloseChunk(uint32_t vertexCount, uint32_t indexCount, uint32_t reservedVertices, uint32_t reservedIndices,
                            DynamicVBORenderMode renderMode)
{
    m_LendedChunk = false;
    // Counts are capped at the reservation: 120 vertices reported for 100 reserved become 100.
    m_LastChunkVertices = std::min(vertexCount, reservedVertices);
    m_LastChunkIndices = std::min(indexCount, reservedIndices);
    const bool indexed = renderMode == kDrawIndexedTriangles || renderMode == kDrawIndexedTriangleStrip;
    // The index count matters only in the indexed modes. False tells the caller that the chunk has
    // nothing to draw.
    if (m_LastChunkVertices == 0 || (indexed && m_LastChunkIndices == 0))
    {
        m_LastChunkChannels = 0;
        return false;
    }
    return true;
}
