#pragma once
// Stand-in for what the graphics device uses of the mesh code: the vertex data of a mesh (up to
// four streams holding six channels), its index buffer, the vertex-transform routine of dynamic
// batching and the CPU skinning record with its job function. The layouts and routines are the
// ones the mesh module will own; it replaces this file. The routines here are plain and correct,
// not tuned.
#include <cstddef>
#include <cstdint>

class Matrix4x4f;

enum
{
    kMaxVertexStreams = 4,
    kVertexChannelCount = 6, // position, normal, colour, uv0, uv1, tangent
};

// Channel formats: 0 float, 1 half float, 2 unsigned bytes (always four, normalised), 3 bytes.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16,
    kChannelFormatColor,
    kChannelFormatByte,
};

// Where one channel lives: its stream, its byte offset inside one vertex of that stream, its
// format and its component count (0: the mesh has no such channel).
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;
    bool IsValid() const { return dimension != 0; }
};

// One vertex stream: the channels it holds (bit per channel), its byte offset in the buffer and
// the byte size of one of its vertices. 12 bytes.
struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    uint8_t reserved[3] = {};
};

// A mesh's vertices: the channel layout, the streams and one buffer that holds all streams.
// The buffer belongs to the mesh.
struct VertexBufferData
{
    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer = nullptr;
    size_t bufferSize = 0;
    int vertexCount = 0;
};

// A mesh's 16-bit indices. The data belongs to the mesh.
struct IndexBufferData
{
    const void* indices = nullptr;
    size_t byteSize = 0;
    int count = 0;
};

// The vertex-transform routine of dynamic batching: writes `vertexCount` vertices, interleaved,
// with the channels of `channelMask` in channel order at their default sizes (12, 12, 4, 8, 8, 16
// bytes), into `destination`; positions are transformed by `matrix` as points, normals and the
// xyz of tangents as directions. A channel of the mask with a null pointer is written as zeros.
// Answers whether the source keeps some of the written channels outside one stream (the first
// channel's pointer and stride), which the mesh code uses to choose its copy path.
struct StrideIterator
{
    const uint8_t* pointer = nullptr;
    size_t stride = 0;
};
bool TransformVertices(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, uint8_t* destination,
                       const Matrix4x4f& matrix, int vertexCount);

// The routine's choice for one layout, made once and reused for every mesh of that layout: the
// interleaved kernel (null: the per-channel loop), the channel whose pointer starts the copied
// block (-1: none), and what the routine answers on the per-channel loop. The choice depends on
// the mask and on where the channels lie relative to each other, not on the first vertex.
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

// One CPU-skinning job: bone matrices (16 floats each, 16-byte aligned), the source vertices
// (position, then normal and tangent when skinned, packed at `inStride`), one influence record per
// vertex (1 bone: an index each; 2: BoneInfluence2; 4: BoneInfluence) and the output, written
// packed (position, normal, tangent). `allocatedBuffer` is memory the renderer gave the record
// (kMemVertexData) and Release frees.
struct SkinMeshInfo
{
    const float* bones = nullptr;
    const void* inVertices = nullptr;
    void* outVertices = nullptr;
    const void* influences = nullptr;
    int vertexCount = 0;
    int inStride = 0;
    int bonesPerVertex = 1;
    bool skinNormals = false;
    bool skinTangents = false;
    void* allocatedBuffer = nullptr;

    // Frees the record's allocated buffer.
    static void Release(SkinMeshInfo& info);
};

// The CPU skinning routine: skins the record's vertices into its output pointer. False (nothing
// written) for a record without input, output or influences, or with a bone count other than
// 1, 2 and 4.
bool DeformSkinnedMesh(SkinMeshInfo& info);
