// Vertex buffers of the OpenGL ES 2.0 device.
//
// Sections:
//   [SECTION] Attribute set-up
//   [SECTION] GLES2VBO
//   [SECTION] DynamicGLES2VBO
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

#include "Platform/Linux/MachTimebase.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cstring>

namespace
{
// Attribute location of each shader input (-1: none): 1 position, 2 colour, 3 normal,
// 5..12 texture coordinates 0..7.
const int kInputLocationGLES2[Quelvar::kShaderInputCount] = {-1, kGLES2AttribPosition, kGLES2AttribColor, kGLES2AttribNormal, -1, 3, 4, 5, 6, 7, 8, 9, 10};
// An index into the shader inputs of the table above. It is neither an attribute location nor a
// source channel, which have numberings of their own.
const int kInputColor = 2;

// True only when the colour input is in use and is fed by the colour channel itself. A colour
// input fed from another channel answers false.
bool ReadsColorChannel(const Quelvar::ChannelAssigns& channels)
{
    return channels.IsInputUsed(kInputColor) && channels.GetSourceForInput(kInputColor) == Quelvar::kSourceColor;
}
} // namespace

// [SECTION] Attribute set-up

void SetupVertexAttributes(GfxDeviceGLES20& device, const Quelvar::ChannelAssigns& channels, const void* const pointers[kVertexChannelCount],
                           const int strides[kVertexChannelCount], const int componentCounts[kVertexChannelCount],
                           const GLenum types[kVertexChannelCount], uint32_t missingChannels, GLuint arrayBuffer)
{
    // Collects one bit per attribute location that receives a pointer. Input 5, for example, maps
    // to location 3 and sets bit 0x8. Both passes below add to the mask, and it is applied once at
    // the end, so a location that got no pointer in this call is not in the enabled set.
    uint32_t enabled = 0;
    for (int input = 0; input < Quelvar::kShaderInputCount; ++input)
    {
        const int location = kInputLocationGLES2[input];
        if (location < 0 || !channels.IsInputUsed(input))
            continue;
        const int source = channels.GetSourceForInput(input);
        // The source number is range-checked before it is used as a shift count and array index.
        // An input whose channel is absent from the mesh gets no pointer, and its bit stays clear.
        if (source < 0 || source >= kVertexChannelCount || (missingChannels & (1u << source)) != 0)
            continue;
        // Colour bytes must reach the shader as 0..1 (255 becomes 1.0) and signed bytes as -1..1.
        // For float data GL ignores the flag, so a float colour passes through unchanged.
        const bool normalized = input == kInputColor || types[source] == GL_BYTE;
        SetVertexAttributePointer(location, componentCounts[source], types[source], normalized, strides[source], pointers[source], arrayBuffer);
        enabled |= 1u << location;
    }

    // Fixed-function coordinate generation reads the position or normal through the unit's
    // texture-coordinate attribute.
    const int units = std::min(gGraphicsCaps.maxTexUnits, static_cast<int>(kMaxSupportedTextureUnitsGLES));
    struct Feed
    {
        bool required;
        int source;
    };
    // A feed counts only if the device needs it for some unit and the channel assignment includes
    // that source. The per-unit question is asked again in the loop, since one unit may generate
    // from the position while another uses the normal.
    const Feed feeds[2] = {{device.IsPositionRequiredForTexGen() && (channels.sourceMask & (1u << Quelvar::kSourceVertex)) != 0, Quelvar::kSourceVertex},
                           {device.IsNormalRequiredForTexGen() && (channels.sourceMask & (1u << Quelvar::kSourceNormal)) != 0, Quelvar::kSourceNormal}};
    for (const Feed& feed : feeds)
    {
        if (!feed.required || (missingChannels & (1u << feed.source)) != 0)
            continue;
        for (int unit = 0; unit < units; ++unit)
        {
            const bool needed = feed.source == Quelvar::kSourceVertex ? device.IsPositionRequiredForTexGen(unit) : device.IsNormalRequiredForTexGen(unit);
            if (!needed)
                continue;
            const int location = kGLES2AttribTexCoord0 + unit;
            // This runs after the input loop, so where a unit generates its coordinates, this
            // pointer replaces one set there for the same location. The mesh's own texture
            // coordinates are then not read for that unit.
            SetVertexAttributePointer(location, componentCounts[feed.source], types[feed.source], false, strides[feed.source], pointers[feed.source], arrayBuffer);
            enabled |= 1u << location;
        }
    }
    SetEnabledVertexAttributes(enabled);
}

// [SECTION] GLES2VBO

GLES2VBO::GLES2VBO(GfxDeviceGLES20& device)
    : m_Device(device)
    , m_Indices(kMemVertexData)
{
}

// Deletes GL names, so the context that created them must be current. After a context loss,
// Recreate has to drop the old names first.
GLES2VBO::~GLES2VBO()
{
    ReleaseGLObjects();
}

// Called whenever a buffer or the vertex layout changes, because a vertex array records buffer
// names, offsets and strides that would then be stale. Entries are only made when
// es2HasVertexArrayObject is set, which requires all three entry points, so the delete call needs
// no check of its own. With empty caches no GL call is made.
void GLES2VBO::DeleteVertexArrays()
{
    const GLESFunctions& gl = gles();
    bool any = false;
    for (auto& cache : m_VertexArrays)
    {
        for (auto& entry : cache)
        {
            if (!any && gl.BindVertexArrayOES != nullptr)
            {
                // Each array is unbound from both buffers before it goes.
                gl.BindVertexArrayOES(0);
                any = true;
            }
            gl.DeleteVertexArraysOES(1, &entry.second);
        }
        cache.clear();
    }
}

void GLES2VBO::ReleaseGLObjects()
{
    DeleteVertexArrays();
    if (m_VertexBuffer != 0)
    {
        // The device must drop the name before it is deleted: GL may hand the same number out
        // again, and a remembered binding would then make the new buffer look already bound. The
        // same order is kept wherever this class deletes a buffer.
        m_Device.ForgetBufferBinding(m_VertexBuffer);
        gles().DeleteBuffers(1, &m_VertexBuffer);
        m_VertexBuffer = 0;
    }
    if (m_IndexBuffer != 0)
    {
        m_Device.ForgetBufferBinding(m_IndexBuffer);
        gles().DeleteBuffers(1, &m_IndexBuffer);
        m_IndexBuffer = 0;
    }
    m_VertexBufferSize = 0;
}

// Sends the whole CPU copy to GL. Storage is specified anew for a new name, on request, or when
// the size differs; otherwise the existing storage is overwritten in place. With 4800 bytes held
// and 4800 to send it takes the BufferSubData path, with 4900 the BufferData path. A change of
// m_Usage needs no test here, because UpdateVertexData deletes the GL buffer when the data turns
// dynamic.
void GLES2VBO::UploadVertexBuffer(bool recreate)
{
    const GLESFunctions& gl = gles();
    const bool created = m_VertexBuffer == 0;
    if (created)
        gl.GenBuffers(1, &m_VertexBuffer);
    m_Device.BindArrayBuffer(m_VertexBuffer);
    if (created || recreate || m_VertexBufferSize != m_DataSize)
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_DataSize), m_Data, m_Usage);
    else
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_DataSize), m_Data);
    m_VertexBufferSize = m_DataSize;
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    ++stats.vertexBufferUploads;
    stats.vertexBufferUploadBytes += static_cast<int32_t>(m_DataSize);
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& buffer)
{
    if (!CopyVertexData(buffer))
        ErrorString("Vertex data does not fit its buffer; the mesh is not uploaded");
    const bool dynamic = HasStreamWithMode(kStreamModeDynamic);
    m_Usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Must happen on both paths below: the cached arrays point into the old buffer with the old
    // channel layout.
    DeleteVertexArrays();
    if (dynamic || m_Data == nullptr || m_DataSize == 0)
    {
        // Drawn from the CPU copy.
        if (m_VertexBuffer != 0)
        {
            m_Device.ForgetBufferBinding(m_VertexBuffer);
            gles().DeleteBuffers(1, &m_VertexBuffer);
            m_VertexBuffer = 0;
        }
        m_VertexBufferSize = 0;
        return;
    }
    UploadVertexBuffer(false);
}

// The element array binding belongs to the bound vertex array. SetupAndDraw goes back to array 0
// after using a cached one, so binding here does not alter a cached array.
void GLES2VBO::UploadIndexBuffer()
{
    const GLESFunctions& gl = gles();
    if (m_IndexBuffer == 0)
        gl.GenBuffers(1, &m_IndexBuffer);
    m_Device.BindElementArrayBuffer(m_IndexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_IndexBufferSize), m_Indices.data(), GL_STATIC_DRAW);
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    ++stats.indexBufferUploads;
    stats.indexBufferUploadBytes += static_cast<int32_t>(m_IndexBufferSize);
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // The buffer keeps its own copy: the mesh may change or free its indices after this call.
    size_t count = buffer.count > 0 ? static_cast<size_t>(buffer.count) : 0;
    // The count is cut to what the source really holds: 100 indices announced with 150 bytes
    // become 75. A null pointer or a negative count gives 0.
    if (buffer.indices == nullptr || count * sizeof(uint16_t) > buffer.byteSize)
        count = buffer.indices == nullptr ? 0 : buffer.byteSize / sizeof(uint16_t);
    m_Indices.resize_uninitialized(count);
    if (count != 0)
        std::memcpy(m_Indices.data(), buffer.indices, count * sizeof(uint16_t));
    m_IndexBufferSize = count * sizeof(uint16_t);
    DeleteVertexArrays();

    // The copy in m_Indices is kept in both modes. With CPU indices draws read it directly;
    // otherwise it still serves quad expansion and the upload after a context loss.
    m_CPUIndices = m_AuxFlag;
    if (m_CPUIndices)
    {
        if (m_IndexBuffer != 0)
        {
            m_Device.ForgetBufferBinding(m_IndexBuffer);
            gles().DeleteBuffers(1, &m_IndexBuffer);
            m_IndexBuffer = 0;
        }
        return;
    }
    UploadIndexBuffer();
}

// The meaning of indices depends on cpuIndices: an address in CPU memory when true, a byte offset
// into m_IndexBuffer when false. The argument cache picks the map of vertex arrays: 0 for draws
// from the GL index buffer, 1 for CPU indices, -1 for no caching. The maps are separate because a
// vertex array also records its element buffer, and one array cannot serve both kinds of draw.
void GLES2VBO::SetupAndDraw(const Quelvar::ChannelAssigns& channels, const void* indices, bool cpuIndices, int cache, GLenum mode,
                            GLsizei indexCount, int primitiveCount, uint32_t vertexCount)
{
    const GLESFunctions& gl = gles();
    const bool hasVAO = gGraphicsCaps.es2HasVertexArrayObject;
    VertexAttributeCacheSnapshot saved;
    bool boundVertexArray = false;
    bool cacheHit = false;

    // 1. A cached vertex array for this channel assignment, when caching applies.
    if (hasVAO && cache >= 0 && m_AllowVertexArrays && m_VertexBuffer != 0 && channels.cacheVertexArray &&
        !m_Device.IsPositionRequiredForTexGen() && !m_Device.IsNormalRequiredForTexGen())
    {
        // Taken before another array is bound: the attribute cache describes array 0, and step 7
        // puts this snapshot back.
        SaveVertexAttributeCache(saved);
        boundVertexArray = true;
        const uint64_t key = ChannelAssignKeyGLES(channels);
        auto found = m_VertexArrays[cache].find(key);
        if (found != m_VertexArrays[cache].end())
        {
            gl.BindVertexArrayOES(found->second);
            cacheHit = true;
        }
        else
        {
            gl.BindVertexArrayOES(0);
            GLuint array = 0;
            gl.GenVertexArraysOES(1, &array);
            m_VertexArrays[cache][key] = array;
            // A new vertex array starts with no attribute enabled. The cache has to forget what it
            // knew of array 0, or calls that look redundant would be skipped and the new array
            // would be recorded incomplete. Steps 3 and 4 then fill the array, which is why it can
            // already sit in the map.
            ForgetVertexAttributeCache();
            gl.BindVertexArrayOES(array);
        }
    }
    else if (hasVAO)
        gl.BindVertexArrayOES(0);

    // 2. Vertex colour from the stream only when the pass reads the colour channel.
    m_Device.SetVertexColorAttribute(ReadsColorChannel(channels) && m_Channels[Quelvar::kSourceColor].IsValid());

    // 3. Indices. A bound vertex array keeps its own element binding, outside the device cache.
    const GLuint indexBuffer = cpuIndices ? 0 : m_IndexBuffer;
    if (boundVertexArray)
    {
        if (!cacheHit)
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }
    else
        m_Device.BindElementArrayBuffer(indexBuffer);

    // 4. Attributes, unless the cached vertex array holds them.
    if (!cacheHit)
    {
        // GL captures the bound array buffer at the moment a pointer is set, so this must come
        // before SetupVertexAttributes. With m_VertexBuffer 0 the pointers are read as client
        // memory addresses.
        m_Device.BindArrayBuffer(m_VertexBuffer);
        const void* pointers[kVertexChannelCount];
        int strides[kVertexChannelCount];
        int counts[kVertexChannelCount];
        GLenum types[kVertexChannelCount];
        uintptr_t offsets[kVertexChannelCount];
        GetChannelOffsets(offsets, strides);
        uint32_t missing = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            const ChannelInfo& channel = m_Channels[c];
            types[c] = GL_FLOAT;
            counts[c] = channel.format == kChannelFormatColor ? 4 : channel.dimension;
            // An unusable channel sets its bit, so channel 3 gives 0x8. SetupVertexAttributes
            // tests that bit before it reads the channel's pointer, count or type.
            if (!channel.IsValid() || strides[c] == 0)
            {
                missing |= 1u << c;
                pointers[c] = nullptr;
                continue;
            }
            if (!GetChannelGLType(channel.format, types[c]))
                ErrorString("Vertex channel has invalid type for GLES");
            // With a GL buffer bound the pointer carries a byte offset, otherwise a real address
            // in the CPU copy.
            pointers[c] = m_VertexBuffer != 0 ? reinterpret_cast<const void*>(offsets[c]) : static_cast<const void*>(m_Data + offsets[c]);
        }
        SetupVertexAttributes(m_Device, channels, pointers, strides, counts, types, missing, m_VertexBuffer);
    }

    // 5. Draw.
    m_Device.BeforeDrawCall(false);
    // Taken directly before the draw, so the time handed to the statistics leaves out the
    // attribute and state set-up.
    const uint64_t start = GetMachAbsoluteTime();
    gl.DrawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);

    // 6. Statistics.
    AddBufferDrawStatsGLES(m_Device.GetFrameStats(), primitiveCount, vertexCount, start);

    // 7. Back to vertex array 0, whose attribute state the cache describes.
    if (boundVertexArray)
    {
        gl.BindVertexArrayOES(0);
        RestoreVertexAttributeCache(saved);
    }
}

void GLES2VBO::DrawVBO(const Quelvar::ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    // This range check also protects the lookup in kTopologyModeGLES below.
    if (topology < kPrimitiveTriangles || topology > kPrimitivePoints)
        return;
    // Never read past the indices the buffer holds.
    const size_t available = firstIndexByte <= m_IndexBufferSize ? (m_IndexBufferSize - firstIndexByte) / sizeof(uint16_t) : 0;
    if ((firstIndexByte & 1) != 0 || indexCount > available)
    {
        ErrorString("DrawVBO: the index range lies outside the buffer's indices");
        return;
    }
    // Counted from the caller's topology and index count, before quads are turned into triangles.
    const int primitives = GetPrimitiveCount(static_cast<int>(indexCount), topology);
    if (topology == kPrimitiveQuads)
    {
        // Two triangles (a, b, c) and (a, c, d) per quad, from a temporary CPU array.
        const uint32_t quads = indexCount / 4;
        if (quads == 0)
            return;
        uint16_t* triangles = static_cast<uint16_t*>(MIREL_MALLOC_ALIGNED(kMemVertexData, quads * 6 * sizeof(uint16_t), 16));
        if (triangles == nullptr)
            return;
        // Read from the CPU copy even when a GL index buffer exists, since GL ES 2.0 has no way to
        // read a buffer back.
        const uint16_t* source = m_Indices.data() + firstIndexByte / sizeof(uint16_t);
        ExpandQuadsToTriangles(triangles, quads * 6 * sizeof(uint16_t), source, quads);
        SetupAndDraw(channels, triangles, true, m_AllowVertexArrays ? 1 : -1, GL_TRIANGLES, static_cast<GLsizei>(quads * 6), primitives, vertexCount);
        // The array can go at once: glDrawElements has consumed client-side indices by the time it
        // returns.
        MIREL_FREE(kMemVertexData, triangles);
        return;
    }
    const GLenum mode = kTopologyModeGLES[topology];
    // With a GL index buffer the start is passed as a byte offset cast to a pointer; otherwise it
    // is added to the address of the CPU copy.
    if (!m_CPUIndices && m_IndexBuffer != 0)
        SetupAndDraw(channels, reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndexByte)), false, m_AllowVertexArrays ? 0 : -1, mode,
                     static_cast<GLsizei>(indexCount), primitives, vertexCount);
    else
        SetupAndDraw(channels, reinterpret_cast<const uint8_t*>(m_Indices.data()) + firstIndexByte, true, m_AllowVertexArrays ? 1 : -1, mode,
                     static_cast<GLsizei>(indexCount), primitives, vertexCount);
}

// Draws this buffer's vertices with the caller's 16-bit indices, which must hold at least
// indexCount entries and stay valid until the call returns. Quads are refused because this path
// does not expand them to triangles. Vertex arrays come from map 1, where the element buffer
// binding is 0.
void GLES2VBO::DrawCustomIndexed(const Quelvar::ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                 GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t drawVertexCount)
{
    if (indices == nullptr || topology < kPrimitiveTriangles || topology > kPrimitivePoints || topology == kPrimitiveQuads)
        return;
    SetupAndDraw(channels, indices, true, m_AllowVertexArrays ? 1 : -1, kTopologyModeGLES[topology], static_cast<GLsizei>(indexCount),
                 GetPrimitiveCount(static_cast<int>(indexCount), topology), drawVertexCount);
}

// The old names are cleared, not deleted: in the new context the same numbers may belong to other
// objects. A name of 0 makes the upload methods generate fresh ones, and the contents come from
// the CPU copies. Dynamic vertices and CPU indices have no GL buffer to rebuild.
void GLES2VBO::Recreate()
{
    // Every GL name is gone with the old context.
    for (auto& cache : m_VertexArrays)
        cache.clear();
    m_VertexBuffer = 0;
    m_IndexBuffer = 0;
    m_VertexBufferSize = 0;
    if (!HasStreamWithMode(kStreamModeDynamic) && m_Data != nullptr && m_DataSize != 0)
        UploadVertexBuffer(true);
    if (!m_CPUIndices && m_IndexBufferSize != 0)
        UploadIndexBuffer();
}

// Without a GL buffer the base class handles the request in full. With one, the caller also writes
// to CPU memory, and GL sees the change only after UnmapVertexStream, so a draw between the two
// calls still uses the old contents.
bool GLES2VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    if (m_VertexBuffer == 0)
        return BufferedVBO::MapVertexStream(outData, stream);
    // The writer fills the CPU copy; unmapping moves the stream into the GL buffer, so that the
    // copy stays what a context loss re-uploads.
    if (m_Data == nullptr || m_BufferedStreams[stream].stride == 0)
        return false;
    return MapBufferedStream(outData, stream);
}

// Ends a mapping and brings the GL buffer up to date. Buffer name, size and layout stay the same,
// so the cached vertex arrays remain valid and are kept. A stream that is not mapped is ignored.
void GLES2VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams || !m_IsStreamMapped[stream])
        return;
    m_IsStreamMapped[stream] = false;
    // Draws read the CPU copy directly in this case, so there is nothing to transfer.
    if (m_VertexBuffer == 0)
        return;
    const GLESFunctions& gl = gles();
    const StreamInfo& info = m_BufferedStreams[stream];
    // Size of this stream alone: a stride of 24 with 100 vertices is 2400 bytes. It is used only
    // when mapping fails; the other two routes send the whole buffer.
    const size_t bytes = static_cast<size_t>(info.stride) * m_VertexCount;
    m_Device.BindArrayBuffer(m_VertexBuffer);
    if (gGraphicsCaps.hasMapBuffer)
    {
        uint8_t* mapped = static_cast<uint8_t*>(gl.MapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
        if (mapped != nullptr)
        {
            // Mapping write-only replaces the whole buffer's contents; write all of it.
            std::memcpy(mapped, m_Data, m_DataSize);
            gl.UnmapBufferOES(GL_ARRAY_BUFFER);
        }
        else
            gl.BufferSubData(GL_ARRAY_BUFFER, info.offset, static_cast<GLsizeiptr>(bytes), m_Data + info.offset);
    }
    else
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_DataSize), m_Data);
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    ++stats.vertexBufferUploads;
    stats.vertexBufferUploadBytes += static_cast<int32_t>(m_DataSize);
}

// Dynamic data is drawn from the CPU copy and has no GL buffer by design, so its absence does not
// count as a loss.
bool GLES2VBO::IsVertexBufferLost() const
{
    return m_VertexBuffer == 0 && !HasStreamWithMode(kStreamModeDynamic);
}

int GLES2VBO::GetRuntimeMemorySize() const
{
    // Index bytes count once, for the CPU copy, whether or not a GL index buffer holds them as
    // well.
    return static_cast<int>(m_IndexBufferSize + m_AllocatedSize);
}

// [SECTION] DynamicGLES2VBO

namespace
{
// Chunk bytes rounded up to 1024 for vertices and indices alike.
const DynamicChunkLayoutGLES kChunkLayoutGLES2 = {
    DynamicGLES2VBO::kInitialVertexMemory, DynamicGLES2VBO::kInitialIndexMemory, 32, 32, 16, 1024, 1024};
} // namespace

// Makes no GL call; the quad index buffer is created by the first quad draw.
DynamicGLES2VBO::DynamicGLES2VBO(GfxDeviceGLES20& device) : DynamicChunkBufferGLES(kChunkLayoutGLES2), m_Device(device)
{
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (m_QuadIndexBuffer != 0)
    {
        m_Device.ForgetBufferBinding(m_QuadIndexBuffer);
        gles().DeleteBuffers(1, &m_QuadIndexBuffer);
    }
}

// Forgets the name without deleting it, as it went with the old context. Draw tests for 0 and
// builds the buffer again at the next quad chunk.
void DynamicGLES2VBO::Recreate()
{
    m_QuadIndexBuffer = 0;
}

// Vertices and indices live in two separate blocks, each with its own capacity and alignment. The
// block pointer is read after Grow has run, so the caller gets the current one. Null means that
// growing failed or the target is neither of the two. Do not keep an earlier pointer across a
// call, since growing may replace the block.
void* DynamicGLES2VBO::GetDynamicMemory(GLenum target, size_t bytes)
{
    if (target == GL_ARRAY_BUFFER)
        return Grow(m_Vertices, m_VertexCapacity, bytes, m_Layout.vertexAlignment) ? m_Vertices : nullptr;
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        return Grow(m_IndexBlock, m_IndexCapacity, bytes, m_Layout.indexAlignment) ? m_IndexBlock : nullptr;
    return nullptr;
}

void DynamicGLES2VBO::Draw(const Quelvar::ChannelAssigns& channels)
{
    // Nothing is drawn for an empty chunk or while the chunk is still lent out for writing.
    if (m_LastChunkChannels == 0 || m_LastChunkVertices == 0 || m_LendedChunk)
        return;
    const GLESFunctions& gl = gles();
    // Every chunk is read from the CPU memory as client arrays, large or small: the GL copies
    // what it draws into its own upload storage, which costs less on the calling thread than a
    // buffer update of our own (measured with 1,000 GUI quads a frame: no re-specified or
    // orphaned storage to allocate and clear).
    m_Device.BindArrayBuffer(0);
    uint32_t vertices = m_LastChunkVertices;
    if (m_RenderMode == kDrawQuads)
    {
        const uint16_t* quadIndices = GetQuadIndices();
        if (quadIndices == nullptr)
            return;
        // Filled once and reused by later quad chunks, since the index pattern does not depend on
        // the vertices. At 16380 quads it takes 16380 * 6 * 2 = 196560 bytes.
        if (m_QuadIndexBuffer == 0)
        {
            gl.GenBuffers(1, &m_QuadIndexBuffer);
            m_Device.BindElementArrayBuffer(m_QuadIndexBuffer);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexBufferQuads * 6 * sizeof(uint16_t), quadIndices, GL_STATIC_DRAW);
        }
        m_Device.BindElementArrayBuffer(m_QuadIndexBuffer);
        // Whole quads only; the shared index buffer covers 16380 of them.
        vertices = std::min<uint32_t>(vertices / 4 * 4, kQuadIndexBufferQuads * 4);
        if (vertices == 0)
            return;
    }
    else
        m_Device.BindElementArrayBuffer(0);

    m_Device.SetVertexColorAttribute((m_LastChunkChannels & (1u << Quelvar::kSourceColor)) != 0);
    m_Device.BeforeDrawCall(false);

    const uint8_t* base = static_cast<const uint8_t*>(m_Vertices);
    const void* pointers[kVertexChannelCount];
    int strides[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        // The channels are interleaved, so they share one stride and differ only in their offset.
        // Channels the chunk lacks get a pointer too, but the mask passed below keeps it from
        // being used.
        pointers[c] = base + m_ChannelOffsets[c];
        strides[c] = static_cast<int>(m_LastChunkStride);
    }
    // The missing mask holds the channels the shader reads but the chunk lacks: a source mask of
    // 1011 against chunk channels 0011 leaves 1000. The final 0 says that the pointers are client
    // memory, matching the array buffer binding made above.
    SetupVertexAttributes(m_Device, channels, pointers, strides, kDefaultChunkComponentCounts, kDefaultChunkChannelTypes,
                          channels.sourceMask & ~m_LastChunkChannels, 0);

    const uint64_t start = GetMachAbsoluteTime();
    // Quads read the bound quad index buffer (offset 0).
    const int primitives = DrawChunkElements(vertices, nullptr);
    // Uses the vertex count after trimming to whole quads, so the statistics show what was drawn
    // and not what the chunk held.
    AddBufferDrawStatsGLES(m_Device.GetFrameStats(), primitives, vertices, start);
}
