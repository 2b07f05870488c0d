/*
 * Packs a mesh's vertex channels into streams, owns the memory block laid out that way and moves
 * channel data between layouts. BuildLayout turns a channel mask, stream masks and a format set
 * into strides and offsets without touching memory. Resize runs it, then either resizes the block
 * in place or allocates a new one and has CopyChannels carry over the surviving channels. A
 * channel's value for vertex v lies at block + stream offset + channel offset + v * stride, so the
 * tables are meaningful only for the block they were built for. Code that calls BuildLayout
 * directly must therefore deal with the old block itself.
 */
#include "Runtime/GfxDevice/Buffers/VertexData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// ---- Tables -----------------------------------------------------------------------------------

namespace
{
const char* const kChannelNames[kVertexChannelCount] = {"vertices", "normals", "colors", "uv", "uv2", "tangents"};
// Indexed by VertexChannelFormat, so the order must follow that enum. A colour counts as one
// component of 4 bytes, which is why the format sets give it dimension 1.
const int kFormatSizes[kChannelFormatCount] = {4, 2, 4, 1};
// Added to m_DataSize at both allocations in Resize but not counted in m_DataSize.
constexpr size_t kVertexDataSlack = kVertexDataSlackBytes;
constexpr size_t kVertexDataAlignment = kVertexDataAlignmentBytes;
// Must stay a power of two, because BuildLayout rounds with a bit mask. As the block itself is
// 32-byte aligned, an offset that is a multiple of 16 also gives a 16-byte aligned address.
constexpr size_t kStreamAlignment = 16;
} // namespace

// With all six channels a vertex takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes. CopyChannels can fill
// this set from either of the other two, but it has no conversion from float to half or byte.
const VertexFormatSet kFullPrecisionFormats = {{{kChannelFormatFloat, 3},
                                                {kChannelFormatFloat, 3},
                                                {kChannelFormatColor, 1},
                                                {kChannelFormatFloat, 2},
                                                {kChannelFormatFloat, 2},
                                                {kChannelFormatFloat, 4}}};
// Normals take four halves, 8 bytes instead of 6, so the channel after them still starts on a
// multiple of 4. All six channels come to 12 + 8 + 4 + 4 + 4 + 8 = 40 bytes.
const VertexFormatSet kHalfPrecisionFormats = {{{kChannelFormatFloat, 3},
                                                {kChannelFormatFloat16, 4},
                                                {kChannelFormatColor, 1},
                                                {kChannelFormatFloat16, 2},
                                                {kChannelFormatFloat16, 2},
                                                {kChannelFormatFloat16, 4}}};
// Four bytes each for normals and tangents bring a vertex with all six channels to 32 bytes.
const VertexFormatSet kCompactFormats = {{{kChannelFormatFloat, 3},
                                          {kChannelFormatByte, 4},
                                          {kChannelFormatColor, 1},
                                          {kChannelFormatFloat16, 2},
                                          {kChannelFormatFloat16, 2},
                                          {kChannelFormatByte, 4}}};

const uint32_t kDefaultStreamMasks[kMaxVertexStreams] = {63, 0, 0, 0};
// The masks of one table must not overlap: BuildLayout would reserve room for a shared channel in
// both streams but record only the later one in its ChannelInfo.
const uint32_t kSkinnedStreamMasks[kMaxVertexStreams] = {35, 28, 0, 0};
static_assert(kVertexChannelMaskVertex + kVertexChannelMaskNormal + kVertexChannelMaskTangent == 35);
static_assert(kVertexChannelMaskColor + kVertexChannelMaskTexCoord0 + kVertexChannelMaskTexCoord1 == 28);

const char* GetVertexChannelName(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kChannelNames[channel] : "";
}

int GetChannelFormatSize(int format)
{
    // A size of 0 makes an unknown format add nothing to a stride and makes CopyBytes copy
    // nothing.
    return format >= 0 && format < kChannelFormatCount ? kFormatSizes[format] : 0;
}

// ---- Layout -----------------------------------------------------------------------------------

VertexData::~VertexData()
{
    FreeData();
}

void VertexData::BuildLayout(uint32_t channelMask, uint32_t vertexCount, const uint32_t streamMasks[kMaxVertexStreams], const VertexFormatSet& formats)
{
    // Rebuilt from the streams below rather than taken from channelMask, so a requested channel
    // that no stream mask names is dropped from the layout.
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    size_t runningOffset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        stream.channelMask = channelMask & streamMasks[s];
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        unsigned stride = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = static_cast<uint8_t>(s);
            // Offset and stride are stored in 8 bits, so one stream's vertex must stay below 256
            // bytes; the largest set here needs 60.
            channel.offset = static_cast<uint8_t>(stride);
            channel.format = formats.channels[c].format;
            channel.dimension = formats.channels[c].dimension;
            stride += channel.dimension * GetChannelFormatSize(channel.format);
        }
        stream.stride = static_cast<uint8_t>(stride);
        // Rounds the end of the previous stream up to 16. For 3 vertices with the skinned masks
        // and full precision, stream 0 has stride 40 and ends at 120, stream 1 starts at 128 with
        // stride 20, and the data size becomes 128 + 60 = 188.
        stream.offset = static_cast<uint32_t>((runningOffset + kStreamAlignment - 1) & ~(kStreamAlignment - 1));
        runningOffset = stream.offset + static_cast<size_t>(stride) * vertexCount;
        m_VertexSize += stride;
    }
    // Clears entries left by an earlier layout; otherwise IsValid would report channels that are
    // gone and the comparison in Resize would see differences that do not matter.
    for (int c = 0; c < kVertexChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    m_DataSize = runningOffset;
}

size_t VertexData::GetLayoutSize() const
{
    // Works from the stream tables alone, so the result can be compared with a separately obtained
    // m_DataSize. Streams without channels are skipped.
    size_t end = 0;
    for (const StreamInfo& stream : m_Streams)
        if (stream.channelMask != 0)
            end = std::max(end, static_cast<size_t>(stream.offset) + static_cast<size_t>(stream.stride) * m_VertexCount);
    return end;
}

bool VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const uint32_t streamMasks[kMaxVertexStreams], const VertexFormatSet& formats)
{
    // BuildLayout overwrites the tables, yet the old ones are needed afterwards to compare the
    // layouts and to find the channels in the old block.
    ChannelInfo oldChannels[kVertexChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels, oldCount = m_VertexCount;
    const size_t oldSize = m_DataSize;
    uint8_t* oldData = m_Data;

    BuildLayout(channelMask, vertexCount, streamMasks, formats);

    bool sameLayout = true;
    for (int c = 0; c < kVertexChannelCount; ++c)
        sameLayout = sameLayout && oldChannels[c] == m_Channels[c];
    for (int s = 0; s < kMaxVertexStreams; ++s)
        sameLayout = sameLayout && oldStreams[s] == m_Streams[s];
    // The same channels and streams: the single stream (or none) keeps its bytes in place. Only
    // one stream can grow in place; with several, a later stream's offset moves with the count.
    if (oldData != nullptr && sameLayout)
    {
        // m_DataSize already holds the new size here. Stream offsets are part of the comparison
        // above, so the vertices kept need no moving.
        uint8_t* data = static_cast<uint8_t*>(MIREL_REALLOC_ALIGNED(kMemVertexData, oldData, m_DataSize + kVertexDataSlack, kVertexDataAlignment));
        if (data == nullptr)
        {
            m_Data = oldData;
            // The tables compared equal, so building them again with the old mask and count brings
            // the old layout back, and oldData remains the owned block.
            BuildLayout(oldMask, oldCount, streamMasks, formats);
            m_DataSize = oldSize;
            return false;
        }
        m_Data = data;
        return true;
    }
    // Also reached when there is no block yet, for example after FreeData, which keeps the layout.
    // The old block has to live until the copy is done, so both exist for a while.
    uint8_t* data = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemVertexData, m_DataSize + kVertexDataSlack, kVertexDataAlignment));
    if (data == nullptr)
    {
        std::memcpy(m_Channels, oldChannels, sizeof(oldChannels));
        std::memcpy(m_Streams, oldStreams, sizeof(oldStreams));
        m_CurrentChannels = oldMask;
        m_VertexCount = oldCount;
        m_DataSize = oldSize;
        m_Data = oldData;
        return false;
    }
    m_Data = data;
    if (oldData != nullptr)
    {
        // Only channels present in both layouts and vertices within both counts are copied.
        // Growing from 100 to 150 vertices copies 100 and leaves the other 50 uninitialised. A
        // channel whose format change CopyChannels does not support is logged and stays
        // uninitialised too.
        CopyChannels(std::min(oldCount, vertexCount), m_CurrentChannels & oldMask, oldChannels, oldStreams, oldData, m_Channels, m_Streams, m_Data);
        MIREL_FREE(kMemVertexData, oldData);
    }
    return true;
}

void VertexData::Swap(VertexData& other)
{
    // Exchanges ownership of the blocks along with the tables that describe them; no vertex is
    // copied. A new member must be added here, or the two halves would no longer match.
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

void VertexData::FreeData()
{
    if (m_Data != nullptr)
        MIREL_FREE(kMemVertexData, m_Data);
    // Keeps the destructor or a second call from freeing the block again. m_DataSize and the count
    // stay set, so a caller must test the pointer, not the size, to learn whether there is data.
    m_Data = nullptr;
}

void VertexData::Clear()
{
    FreeData();
    for (ChannelInfo& channel : m_Channels)
        channel = ChannelInfo();
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo();
    m_VertexSize = m_CurrentChannels = m_VertexCount = 0;
    m_DataSize = 0;
}

StrideIterator VertexData::GetChannelIterator(int channel) const
{
    StrideIterator it;
    // The range check has to come first, because HasChannel shifts by the channel number.
    if (channel < 0 || channel >= kVertexChannelCount || !HasChannel(channel) || m_Data == nullptr)
        return it;
    const ChannelInfo& info = m_Channels[channel];
    const StreamInfo& stream = m_Streams[info.stream];
    it.pointer = m_Data + stream.offset + info.offset;
    // The step is the stride of the whole stream, not the size of the channel, since the stream's
    // channels are interleaved.
    it.stride = stream.stride;
    return it;
}

void VertexData::GetStreamMasks(uint32_t outMasks[kMaxVertexStreams]) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        outMasks[s] = m_Streams[s].channelMask;
}

void VertexData::GetFormatSet(VertexFormatSet& outFormats) const
{
    // Absent channels come out with format 0 and dimension 0. Whoever passes the set back to
    // Resize with an additional channel must fill in that channel's entry first.
    for (int c = 0; c < kVertexChannelCount; ++c)
        outFormats.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
}

bool VertexData::IsLayoutCompatible(const uint32_t streamMasks[kMaxVertexStreams], const VertexFormatSet& formats) const
{
    // A stream may hold fewer channels than its mask allows, but none outside it. Position, normal
    // and uv in stream 0 (mask 11) fit the default masks, while against the skinned masks 11 & ~35
    // leaves 8, the uv bit, and the answer is false.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if ((m_Streams[s].channelMask & ~streamMasks[s]) != 0)
            return false;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (HasChannel(c) && (m_Channels[c].format != formats.channels[c].format || m_Channels[c].dimension != formats.channels[c].dimension))
            return false;
    return true;
}

// ---- Channel copy -----------------------------------------------------------------------------

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1fu;
    uint32_t mantissa = half & 0x3ffu;
    // The exponent biases are 15 and 127, hence the 112 added below, and the mantissa grows from
    // 10 to 23 bits, hence the shift by 13. For 0x3c00 the exponent 15 becomes 127, which is 1.0.
    uint32_t bits;
    if (exponent == 0x1f)
        bits = sign | 0x7f800000u | (mantissa << 13); // infinity, NaN (payload kept)
    else if (exponent != 0)
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign; // signed zero
    else
    {
        // Subnormal half: normalise into the single's exponent range.
        exponent = 113;
        // Ends because the mantissa is not zero here. Each shift halves the exponent's weight
        // until the leading one reaches bit 10, where the mask below drops it as the implicit bit.
        // For 0x0001 ten shifts take the exponent from 113 to 103, giving 2^-24.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3ffu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

namespace
{
// The size is a compile-time constant so that each memcpy can become a few plain moves; memcpy
// also puts no alignment demand on either pointer.
template<size_t kBytes>
void CopyFixed(const uint8_t* source, size_t sourceStride, uint8_t* destination, size_t destinationStride, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
        std::memcpy(destination, source, kBytes);
}

void CopyBytes(const uint8_t* source, size_t sourceStride, uint8_t* destination, size_t destinationStride, uint32_t count, size_t bytes)
{
    // The fixed sizes cover float positions and normals (12), float uv and four-half channels (8),
    // and colours, half uv and byte normals (4). Others, such as 16-byte float tangents, take the
    // general loop.
    switch (bytes)
    {
    case 12: CopyFixed<12>(source, sourceStride, destination, destinationStride, count); return;
    case 8: CopyFixed<8>(source, sourceStride, destination, destinationStride, count); return;
    case 4: CopyFixed<4>(source, sourceStride, destination, destinationStride, count); return;
    default:
        for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
            std::memcpy(destination, source, bytes);
    }
}

// Converts the components both sides have and writes zeros for those only the destination has: two
// source components into four give x, y, 0, 0. The caller must keep destinationDimension at 4 or
// less, the size of the local array.
template<class Convert>
void ConvertToFloat(const uint8_t* source, size_t sourceStride, int sourceDimension, size_t componentSize, uint8_t* destination,
                    size_t destinationStride, int destinationDimension, uint32_t count, Convert convert)
{
    const int converted = std::min(sourceDimension, destinationDimension);
    for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
    {
        float out[4] = {};
        for (int i = 0; i < converted; ++i)
            out[i] = convert(source + i * componentSize);
        // Writes exactly the destination's components. Four halves going into a three-float normal
        // write 12 bytes, so the next channel in the vertex is not overwritten.
        std::memcpy(destination, out, sizeof(float) * destinationDimension);
    }
}
} // namespace

void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels, const StreamInfo* sourceStreams,
                  const uint8_t* sourceData, const ChannelInfo* destinationChannels, const StreamInfo* destinationStreams, uint8_t* destinationData)
{
    // Neither block is bounds-checked here: vertexCount must fit both layouts, and the blocks must
    // not overlap.
    if (sourceData == nullptr || destinationData == nullptr)
        return;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destinationChannels[c];
        if (!from.IsValid() || !to.IsValid())
            continue;
        const StreamInfo& fromStream = sourceStreams[from.stream];
        const StreamInfo& toStream = destinationStreams[to.stream];
        const uint8_t* source = sourceData + fromStream.offset + from.offset;
        uint8_t* destination = destinationData + toStream.offset + to.offset;
        if (from.format == to.format)
        {
            // Never more than the destination holds.
            const int dimension = std::min(from.dimension, to.dimension);
            // When the destination has more components than the source, the extra ones keep their
            // previous bytes; the converting branches below write zeros there instead. Bytes are
            // converted from 0..255 to -1..1, so 0 gives -1, 255 gives 1 and 128 gives about
            // 0.004.
            CopyBytes(source, fromStream.stride, destination, toStream.stride, vertexCount, static_cast<size_t>(dimension) * GetChannelFormatSize(from.format));
        }
        else if (to.format == kChannelFormatFloat && to.dimension <= 4 && from.format == kChannelFormatFloat16)
            ConvertToFloat(source, fromStream.stride, from.dimension, 2, destination, toStream.stride, to.dimension, vertexCount,
                           [](const uint8_t* p) { uint16_t h; std::memcpy(&h, p, 2); return HalfToFloat(h); });
        else if (to.format == kChannelFormatFloat && to.dimension <= 4 && from.format == kChannelFormatByte)
            ConvertToFloat(source, fromStream.stride, from.dimension, 1, destination, toStream.stride, to.dimension, vertexCount,
                           [](const uint8_t* p) { return static_cast<float>(*p) / 255.0f * 2.0f - 1.0f; });
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}

void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination)
{
    // Clamps to what both sides hold, which the pointer version leaves to its caller.
    const uint32_t count = std::min({vertexCount, source.GetVertexCount(), destination.GetVertexCount()});
    CopyChannels(count, channelMask, source.GetChannels(), source.GetStreams(), source.GetDataPtr(), destination.GetChannels(),
                 destination.GetStreams(), destination.GetDataPtr());
}
