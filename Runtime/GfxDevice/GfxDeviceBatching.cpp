// GfxDevice: dynamic and static batching and CPU skinning, the device-independent part of the
// base class. Dynamic batches transform the vertices of several meshes into one chunk of the
// device's streaming buffer; static batches draw ranges of one shared vertex buffer with one
// merged index list; skinning jobs run on the job scheduler's worker threads.
//
// The batch state is module-wide: one batch (dynamic or static) is open at a time, on the main
// thread. The skinning records are written by the main thread before their job is submitted and
// read by it again only after EndSkinning has waited for the group.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Platform/Linux/MachTimebase.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"
#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
enum { kStaticBatchIndexCount = 49152 };

// The channel pointers and the transform plan of the last mesh layout of a dynamic batch: the
// meshes of a batch usually share one layout (often one mesh), which is then resolved once. The
// layout itself is kept to tell when the next mesh's differs.
struct DynamicBatchLayout
{
    const VertexBufferData* source = nullptr;
    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const uint8_t* buffer = nullptr;
    StrideIterator firstVertex[kVertexChannelCount]; // each written channel at vertex 0, or null
    VertexTransformPlan plan;
};

// Whether two objects of the same type are bytewise equal, compared a word at a time with the
// loop unrolled: the layout is compared once per batched mesh, and a library memcmp call costs
// more than the compare itself.
template<class T>
bool SameBytes(const T& a, const T& b)
{
    static_assert(sizeof(T) % sizeof(uint64_t) == 0);
    const uint8_t* left = reinterpret_cast<const uint8_t*>(&a);
    const uint8_t* right = reinterpret_cast<const uint8_t*>(&b);
    uint64_t difference = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < sizeof(T); i += sizeof(uint64_t))
    {
        uint64_t l, r;
        std::memcpy(&l, left + i, sizeof(l));
        std::memcpy(&r, right + i, sizeof(r));
        difference |= l ^ r;
    }
    return difference == 0;
}

bool SameLayout(const DynamicBatchLayout& layout, const VertexBufferData& vertices)
{
    return layout.source == &vertices && layout.buffer == vertices.buffer && SameBytes(layout.channels, vertices.channels) &&
           SameBytes(layout.streams, vertices.streams);
}

void ResolveLayout(DynamicBatchLayout& layout, const VertexBufferData& vertices, uint32_t channelMask)
{
    layout.source = &vertices;
    layout.buffer = vertices.buffer;
    std::memcpy(layout.channels, vertices.channels, sizeof(layout.channels));
    std::memcpy(layout.streams, vertices.streams, sizeof(layout.streams));
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = vertices.channels[c];
        layout.firstVertex[c] = StrideIterator();
        if ((channelMask & (1u << c)) == 0 || !channel.IsValid() || channel.stream >= kMaxVertexStreams || vertices.buffer == nullptr)
            continue;
        const StreamInfo& stream = vertices.streams[channel.stream];
        layout.firstVertex[c].pointer = vertices.buffer + stream.offset + channel.offset;
        layout.firstVertex[c].stride = stream.stride;
    }
    PlanTransformVertices(layout.firstVertex, channelMask, layout.plan);
}

struct DynamicBatchState
{
    DynamicBatchLayout layout;
    Quelvar::ChannelAssigns channels;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint64_t startTime = 0;
    bool open = false;
};

struct StaticBatchState
{
    Quelvar::ChannelAssigns channels;
    uint16_t* indices = nullptr; // kStaticBatchIndexCount, kept for the process life
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int meshCount = 0;
    uint32_t rangeBegin = 0xFFFFFFFF;
    uint32_t rangeEnd = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint64_t startTime = 0;
    bool open = false;
};

struct SkinJobRecord
{
    SkinMeshInfo info;
    VBO* vbo; // the buffer whose stream 0 receives the result, or null
};

DynamicBatchState s_Dynamic;
StaticBatchState s_Static;
int s_SkinGroup = -1;
// Made on first use and kept for the process life (reachable, so no leak at exit).
dynamic_array<SkinJobRecord>& SkinJobs()
{
    static dynamic_array<SkinJobRecord>* jobs = new dynamic_array<SkinJobRecord>(kMemVertexData);
    return *jobs;
}
size_t s_SkinJobCapacity = 0; // records reserved by BeginSkinning: jobs keep pointers into the array

// Writes a mesh's indices at `out`, rebased by `offset`, joining it to what the batch holds for
// strips (two joining indices before it when `join`, one repeat after an odd mesh). Answers the
// number written.
uint32_t AppendIndices(uint16_t* out, const uint16_t* source, uint32_t count, int offset, bool strip, bool join)
{
    if (!strip)
    {
        // Triangle lists, the common case: the rebased indices and nothing else. Wrapping
        // arithmetic in 16 bits gives the same result as rebasing in int and narrowing.
        const uint16_t base = static_cast<uint16_t>(offset);
        for (uint32_t i = 0; i < count; ++i)
            out[i] = static_cast<uint16_t>(source[i] + base);
        return count;
    }
    uint16_t* start = out;
    if (strip && join)
    {
        out[0] = out[-1];
        out[1] = static_cast<uint16_t>(source[0] + offset);
        out += 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = static_cast<uint16_t>(source[i] + offset);
    if (strip && (count & 1) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - start);
}

// The most indices a mesh of `count` indices adds: its own, two joining ones and one repeat.
uint32_t MaxAppendedIndices(uint32_t count, bool strip)
{
    return strip ? count + 3 : count;
}

// The mesh's indices [firstIndexByte, + count), or null when the range lies outside its buffer.
const uint16_t* IndexRange(const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t count)
{
    if (indices.indices == nullptr || count == 0 || (firstIndexByte & 1) != 0 || firstIndexByte > indices.byteSize ||
        count > (indices.byteSize - firstIndexByte) / sizeof(uint16_t))
        return nullptr;
    return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
}
} // namespace

// [SECTION] Dynamic batching

bool GfxDevice::BeginDynamicBatching(const Quelvar::ChannelAssigns& channels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology)
{
    DynamicBatchState& s = s_Dynamic;
    s.startTime = GetMachAbsoluteTime();
    s.channels = channels;
    s.channelMask = channelsInVBO & ((1u << kVertexChannelCount) - 1);
    s.maxVertices = static_cast<uint32_t>(std::min<size_t>(maxVertices, 0xFFFF));
    s.maxIndices = static_cast<uint32_t>(std::min<size_t>(maxIndices, 0xFFFFFFu));
    s.topology = topology;
    s.vertexCount = s.indexCount = 0;
    s.meshCount = 0;
    s.stride = static_cast<uint32_t>(GetDefaultVertexStride(s.channelMask));
    s.layout.source = nullptr; // the plan depends on the mask
    s.open = false;
    DynamicVBO* vbo = GetDynamicVBO();
    if (vbo == nullptr)
        return false;
    void* vertices = nullptr;
    void* indices = nullptr;
    const DynamicVBORenderMode mode = topology == kPrimitiveTriangleStrip ? kDrawIndexedTriangleStrip : kDrawIndexedTriangles;
    s.open = vbo->Reserve(s.channelMask, s.maxVertices, s.maxIndices, mode, &vertices, &indices);
    s.vertexWrite = static_cast<uint8_t*>(vertices);
    s.indexWrite = static_cast<uint16_t*>(indices);
    return s.open;
}

int GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    DynamicBatchState& s = s_Dynamic;
    if (!s.open)
        return s.meshCount;
    const bool strip = s.topology == kPrimitiveTriangleStrip;
    const uint16_t* source = IndexRange(indices, firstIndexByte, indexCount);
    // A mesh that would overrun the chunk or read outside its own data is left out.
    if (source == nullptr || vertexCount > s.maxVertices - s.vertexCount || MaxAppendedIndices(indexCount, strip) > s.maxIndices - s.indexCount ||
        vertices.vertexCount < 0 || firstVertex > static_cast<uint32_t>(vertices.vertexCount) ||
        vertexCount > static_cast<uint32_t>(vertices.vertexCount) - firstVertex)
    {
        ErrorString("DynamicBatchMesh: the mesh does not fit the batch or its data");
        return s.meshCount;
    }

    const int offset = static_cast<int>(s.vertexCount) - static_cast<int>(firstVertex);
    const uint32_t written = AppendIndices(s.indexWrite, source, indexCount, offset, strip, s.vertexCount > 0);
    s.indexWrite += written;
    s.indexCount += written;

    if (!SameLayout(s.layout, vertices))
        ResolveLayout(s.layout, vertices, s.channelMask);
    // Meshes usually start at their first vertex: the resolved pointers serve as they stand.
    if (firstVertex == 0)
        TransformVertices(s.layout.plan, s.layout.firstVertex, s.channelMask, s.vertexWrite, matrix, static_cast<int>(vertexCount));
    else
    {
        StrideIterator channels[kVertexChannelCount];
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            const StrideIterator& first = s.layout.firstVertex[c];
            if (first.pointer != nullptr)
                channels[c] = {first.pointer + first.stride * firstVertex, first.stride};
        }
        TransformVertices(s.layout.plan, channels, s.channelMask, s.vertexWrite, matrix, static_cast<int>(vertexCount));
    }
    s.vertexWrite += static_cast<size_t>(s.stride) * vertexCount;
    s.vertexCount += vertexCount;
    return ++s.meshCount;
}

void GfxDevice::EndDynamicBatching(DeviceTransformType transformType)
{
    DynamicBatchState& s = s_Dynamic;
    if (!s.open)
        return;
    DynamicVBO* vbo = GetDynamicVBO();
    vbo->Release(s.vertexCount, s.indexCount);
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    vbo->Draw(s.channels);
    AddBatchingStats(GetPrimitiveCount(static_cast<int>(s.indexCount), s.topology), static_cast<int>(s.vertexCount), s.meshCount);
    m_Stats.batchingTime += static_cast<int64_t>(GetMachAbsoluteTime() - s.startTime);
    s.open = false;
}

// [SECTION] Static batching

void GfxDevice::BeginStaticBatching(const Quelvar::ChannelAssigns& channels, GfxPrimitiveType topology)
{
    StaticBatchState& s = s_Static;
    if (s.indices == nullptr)
        s.indices = static_cast<uint16_t*>(MIREL_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexCount * sizeof(uint16_t), 32));
    s.startTime = GetMachAbsoluteTime();
    s.channels = channels;
    s.topology = topology;
    s.vertexCount = s.indexCount = 0;
    s.meshCount = 0;
    s.rangeBegin = 0xFFFFFFFF;
    s.rangeEnd = 0;
    s.open = s.indices != nullptr;
}

int GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    StaticBatchState& s = s_Static;
    if (!s.open)
        return s.meshCount;
    const bool strip = s.topology == kPrimitiveTriangleStrip;
    const uint16_t* source = IndexRange(indices, firstIndexByte, indexCount);
    // The callers keep batches under the limit; a mesh past it would overrun the index array.
    if (source == nullptr || MaxAppendedIndices(indexCount, strip) > kStaticBatchIndexCount - s.indexCount)
    {
        ErrorString("StaticBatchMesh: the mesh does not fit the batch or its index data");
        return s.meshCount;
    }
    s.vertexCount += vertexCount;
    s.rangeBegin = std::min(s.rangeBegin, firstVertex);
    s.rangeEnd = std::max(s.rangeEnd, firstVertex + vertexCount);
    s.indexCount += AppendIndices(s.indices + s.indexCount, source, indexCount, 0, strip, s.indexCount > 0);
    return ++s.meshCount;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, DeviceTransformType transformType)
{
    StaticBatchState& s = s_Static;
    if (!s.open)
        return;
    SetWorldMatrixAndType(matrix, transformType);
    if (s.indexCount != 0)
        vbo.DrawCustomIndexed(s.channels, s.indices, s.indexCount, s.topology, s.rangeBegin, s.rangeEnd, s.vertexCount);
    AddBatchingStats(GetPrimitiveCount(static_cast<int>(s.indexCount), s.topology), static_cast<int>(s.vertexCount), s.meshCount);
    m_Stats.batchingTime += static_cast<int64_t>(GetMachAbsoluteTime() - s.startTime);
    s.open = false;
}

// [SECTION] Skinning

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    const int count = std::max(maxSkinCount, 0);
    JobScheduler* scheduler = GetJobScheduler();
    s_SkinGroup = scheduler != nullptr && count > 0 ? scheduler->BeginGroup(count) : -1;
    SkinJobs().clear();
    SkinJobs().reserve(static_cast<size_t>(count));
    s_SkinJobCapacity = static_cast<size_t>(count);
}

bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    SkinMeshInfo info = skin; // the device owns the record's skin matrices from here on
    VertexStreamData mapped;
    if (vbo != nullptr && !vbo->MapVertexStream(mapped, 0))
    {
        info.Release();
        return false;
    }
    if (vbo != nullptr && (mapped.stride != info.outStride || mapped.vertexCount < info.vertexCount))
    {
        // The job would write past the stream or across its vertices.
        ErrorString("SkinMesh: the vertex buffer's stream does not fit the skinned vertices");
        vbo->UnmapVertexStream(0);
        info.Release();
        return false;
    }
    if (SkinJobs().size() >= s_SkinJobCapacity)
    {
        // More meshes than BeginSkinning reserved: running jobs point into the record array,
        // which must not move.
        ErrorString("SkinMesh: more meshes than the skinning pass was begun for");
        if (vbo != nullptr)
            vbo->UnmapVertexStream(0);
        info.Release();
        return false;
    }
    if (vbo != nullptr)
        info.outVertices = mapped.buffer;
    SkinJobs().push_back(SkinJobRecord{info, vbo});
    SkinJobRecord* record = &SkinJobs().back();
    JobScheduler* scheduler = GetJobScheduler();
    if (s_SkinGroup < 0 || scheduler == nullptr || !scheduler->SubmitJob(s_SkinGroup, SkinMeshJob, &record->info, nullptr))
        SkinMeshJob(&record->info); // no workers to hand it to: skin now
    return true;
}

void GfxDevice::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    if (s_SkinGroup >= 0 && scheduler != nullptr)
        scheduler->WaitForGroup(s_SkinGroup);
    s_SkinGroup = -1;
    for (SkinJobRecord& record : SkinJobs())
    {
        if (record.vbo != nullptr)
            record.vbo->UnmapVertexStream(0);
        record.info.Release();
    }
    SkinJobs().clear();
    s_SkinJobCapacity = 0;
}
