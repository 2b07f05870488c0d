#pragma once
// VertexData: the vertices of one mesh. Up to six channels (position, normal, colour, two texture
// coordinates, tangent) packed into up to four interleaved streams inside one block (32-byte
// aligned, streams start on 16-byte boundaries, 16 bytes of slack past the last vertex, label
// kMemVertexData). The layout rule (BuildLayout) is what the mesh setters, the stored form and
// the graphics device all rely on.
//
// Also here: the device-facing copies of a layout (VertexBufferData, IndexBufferData), the channel
// copy with format conversion (CopyChannels) and the vertex transform of dynamic batching
// (TransformVertices), both in the mesh's form (present channels only, 18 interleaved fast paths
// identical to the generic path) and in the device's per-mask form with its per-layout plan.
// Main thread, except skinning jobs, which read blocks they were handed.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/StrideIterator.h"

class Matrix4x4f;

enum
{
    kVertexDataSlackBytes = 16,     // past the last vertex, for 16-byte vector reads
    kVertexDataAlignmentBytes = 32, // of the block
    kMaxVertexStreams = 4,
    kVertexChannelCount = 6, // position, normal, colour, uv0, uv1, tangent
};

// Vertex channels: the index is stored in files (channel tables) and is the bit of channel masks.
enum VertexChannel
{
    kVertexChannelVertex = 0,    // "vertices", 3 floats
    kVertexChannelNormal = 1,    // "normals"
    kVertexChannelColor = 2,     // "colors", 4 bytes r, g, b, a
    kVertexChannelTexCoord0 = 3, // "uv"
    kVertexChannelTexCoord1 = 4, // "uv2"
    kVertexChannelTangent = 5,   // "tangents", w = handedness
};

enum VertexChannelMask : uint32_t
{
    kVertexChannelMaskVertex = 1u << kVertexChannelVertex,
    kVertexChannelMaskNormal = 1u << kVertexChannelNormal,
    kVertexChannelMaskColor = 1u << kVertexChannelColor,
    kVertexChannelMaskTexCoord0 = 1u << kVertexChannelTexCoord0,
    kVertexChannelMaskTexCoord1 = 1u << kVertexChannelTexCoord1,
    kVertexChannelMaskTangent = 1u << kVertexChannelTangent,
    kVertexChannelMaskAll = 63u,
};

// The script name of a channel ("vertices", "normals", "colors", "uv", "uv2", "tangents").
const char* GetVertexChannelName(int channel);

// Component formats; the code is stored in files.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,   // 4 bytes, IEEE single
    kChannelFormatFloat16 = 1, // 2 bytes, IEEE half
    kChannelFormatColor = 2,   // 4 bytes: one packed r, g, b, a colour (dimension 1)
    kChannelFormatByte = 3,    // 1 byte, unsigned
    kChannelFormatCount = 4,
};

// Bytes of one component of the format (0 for codes outside the table).
int GetChannelFormatSize(int format);

// Where one channel lives: its stream, its byte offset inside one vertex of that stream, its
// format code and its component count. Absent channels are all zero. 4 bytes, stored as
// "ChannelInfo".
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
    bool operator==(const ChannelInfo&) const = default;

    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ChannelInfo) == 4);

// One vertex stream: the channels it holds, its byte offset in the block and the bytes of one of
// its vertices. dividerOp and frequency are always 0. 12 bytes, stored as "StreamInfo".
struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    uint8_t dividerOp = 0;
    uint16_t frequency = 0;

    bool operator==(const StreamInfo&) const = default;

    static const char* GetTypeString() { return "StreamInfo"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(StreamInfo) == 12);

// Format and dimension of each of the six channels, in channel order.
struct VertexFormatSet
{
    struct Entry
    {
        uint8_t format;
        uint8_t dimension;
    };
    Entry channels[kVertexChannelCount];
};

// The three sets the meshes use: full floats; half floats; bytes for normals and tangents.
extern const VertexFormatSet kFullPrecisionFormats;
extern const VertexFormatSet kHalfPrecisionFormats;
extern const VertexFormatSet kCompactFormats;

// Channel masks of streams 0 to 3: everything in stream 0; or the channels skinning rewrites
// (position, normal, tangent) in stream 0 and colour and texture coordinates in stream 1.
extern const uint32_t kDefaultStreamMasks[kMaxVertexStreams];
extern const uint32_t kSkinnedStreamMasks[kMaxVertexStreams];

// A device-facing copy of a mesh's layout and its block (the block belongs to the mesh; null when
// the mesh keeps no CPU copy).
struct VertexBufferData
{
    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer = nullptr;
    size_t bufferSize = 0;
    int vertexCount = 0;
};

// A mesh's 16-bit indices (the data belongs to the mesh) and the topologies its submeshes use
// (bit 1 << topology).
struct IndexBufferData
{
    const void* indices = nullptr;
    size_t byteSize = 0;
    int count = 0;
    uint32_t topologyMask = 0;
};

class VertexData
{
public:
    VertexData() = default;
    ~VertexData(); // frees the block
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Lays out count vertices of the channels in channelMask; allocates nothing.
    void BuildLayout(uint32_t channelMask, uint32_t vertexCount, const uint32_t streamMasks[kMaxVertexStreams], const VertexFormatSet& formats);
    // New count and layout, keeping the vertices and channels that survive (vertices past the
    // old count and new channels are left uninitialised). False when the block cannot be had.
    bool Resize(uint32_t vertexCount, uint32_t channelMask, const uint32_t streamMasks[kMaxVertexStreams], const VertexFormatSet& formats);
    void Swap(VertexData& other);
    // Releases the block; layout and count stay.
    void FreeData();

    StrideIterator GetChannelIterator(int channel) const;
    void GetStreamMasks(uint32_t outMasks[kMaxVertexStreams]) const;
    void GetFormatSet(VertexFormatSet& outFormats) const;
    bool IsLayoutCompatible(const uint32_t streamMasks[kMaxVertexStreams], const VertexFormatSet& formats) const;

    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    size_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    // The byte size the layout needs: the end of the last stream (what BuildLayout computes).
    size_t GetLayoutSize() const;

    // "m_CurrentChannels", "m_VertexCount", "m_Channels", "m_Streams", "m_DataSize" (the block).
    // Reading refuses (logs, leaves the data empty) a stored layout whose channels do not fit
    // in the stored bytes or whose formats are not in the table.
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Reads the stored tables and bytes; false (data emptied) when they do not fit together.
    template<class TransferFunction>
    bool ReadStored(TransferFunction& transfer);
    void Clear();

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr; // owned, kMemVertexData, 32-byte aligned, data size + 16 bytes
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    size_t m_DataSize = 0;
};

// Copies the channels of channelMask for vertexCount vertices between two layouts, converting
// Float16 and Byte sources into Float; any other format pair logs "Unsupported conversion of
// vertex formats" and leaves that channel as it is.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels, const StreamInfo* sourceStreams,
                  const uint8_t* sourceData, const ChannelInfo* destinationChannels, const StreamInfo* destinationStreams, uint8_t* destinationData);
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination);

// IEEE half to single, bit exact (signed zero, subnormals, infinity and NaN kept).
float HalfToFloat(uint16_t half);

// The mesh's batching transform: writes vertexCount vertices interleaved as position (3 floats),
// normal (3 floats), colour (4 bytes), uv0 (2 floats), uv1 (2 floats), tangent (4 floats), each
// only when its channel's pointer is set. Positions by the matrix as points; normals and tangent
// xyz by its upper 3x3 divided by the length of its first column (not renormalised); the rest is
// copied. Without useGenericPath, interleaved sources take one of 18 specialised routines that
// give the same bytes. All channels are full floats (colour 4 bytes).
void TransformVertices(const StrideIterator channels[kVertexChannelCount], uint32_t vertexCount, const Matrix4x4f& matrix,
                       void* destination, bool useGenericPath);

// ---- The device's form of the batching transform ------------------------------------------
// Writes `vertexCount` vertices, interleaved, with the channels of `channelMask` in channel order
// at their default sizes (12, 12, 4, 8, 8, 16 bytes), into `destination`; positions are
// transformed by `matrix` as points, normals and the xyz of tangents as directions. A channel of
// the mask with a null pointer is written as zeros. Answers whether the source keeps some of the
// written channels outside one stream (the first channel's pointer and stride).
bool TransformVertices(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, uint8_t* destination,
                       const Matrix4x4f& matrix, int vertexCount);

// The routine's choice for one layout, made once and reused for every mesh of that layout: the
// interleaved kernel (null: the per-channel loop), the channel whose pointer starts the copied
// block (-1: none), and what the routine answers on the per-channel loop.
struct VertexTransformPlan
{
    void (*kernel)(const void*, const void*, const void*, const float*, void*, size_t, const void*) = nullptr;
    int copyChannel = -1;
    bool multiStream = false;
};
void PlanTransformVertices(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, VertexTransformPlan& plan);
// TransformVertices with a plan made by PlanTransformVertices for the same mask and layout.
bool TransformVertices(const VertexTransformPlan& plan, const StrideIterator channels[kVertexChannelCount], uint32_t channelMask,
                       uint8_t* destination, const Matrix4x4f& matrix, int vertexCount);
