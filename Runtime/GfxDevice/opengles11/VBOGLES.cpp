// Vertex buffers of the OpenGL ES 1.1 device.
//
// Sections:
//   [SECTION] Client arrays
//   [SECTION] GLESVBO
//   [SECTION] DynamicGLESVBO
#include "Runtime/GfxDevice/opengles11/VBOGLES.h"

#include "Platform/Linux/MachTimebase.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLESVertexFormats.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>

namespace
{
// One bit per client array that GL currently has enabled, with the target number as the bit
// position. It describes whichever vertex array object is bound, so a change of binding has to
// swap this value too.
uint32_t s_EnabledArrays = 0;
uint32_t s_SetupCount = 0;
// The value -1 means the active unit is unknown, which makes the next ClientActiveUnit call reach
// GL whatever unit it asks for.
int s_ClientActiveUnit = -1;

int TexCoordUnitCount()
{
    return std::clamp(gGraphicsCaps.maxTexUnits, 0, static_cast<int>(kMaxTextureUnitsGLES1));
}

// Texture-coordinate enables and pointers act on the client-active unit, so it is selected before
// them. The remembered unit filters out repeated selections.
void ClientActiveUnit(int unit)
{
    if (s_ClientActiveUnit != unit)
    {
        gles().ClientActiveTexture(GL_TEXTURE0 + unit);
        s_ClientActiveUnit = unit;
    }
}

// Everything but 1 to 3 falls to the texture-coordinate array, including target 4, so callers must
// not pass 4.
GLenum ClientStateOf(int target)
{
    switch (target)
    {
    case 1: return GL_VERTEX_ARRAY;
    case 2: return GL_COLOR_ARRAY;
    case 3: return GL_NORMAL_ARRAY;
    default: return GL_TEXTURE_COORD_ARRAY;
    }
}

// Changes GL only. The caller updates s_EnabledArrays, which lets SetupClientArrays compare
// against the old set until its loop is finished.
void EnableTarget(int target, bool enable)
{
    if (target >= kClientArrayTexCoordShift)
        ClientActiveUnit(target - kClientArrayTexCoordShift);
    if (enable)
        gles().EnableClientState(ClientStateOf(target));
    else
        gles().DisableClientState(ClientStateOf(target));
}

// The pointer is a byte offset when an array buffer is bound and a memory address otherwise, so
// the GL_ARRAY_BUFFER binding must be right before this call.
void PointTarget(int target, int components, GLenum type, GLsizei stride, const void* pointer)
{
    const GLESFunctions& gl = gles();
    switch (target)
    {
    case 1: gl.VertexPointer(components, type, stride, pointer); break;
    // OpenGL ES 1.1 accepts only four-component colours, so the component count is ignored here,
    // and normals have no count at all.
    case 2: gl.ColorPointer(4, type, stride, pointer); break;
    case 3: gl.NormalPointer(type, stride, pointer); break;
    default:
        ClientActiveUnit(target - kClientArrayTexCoordShift);
        gl.TexCoordPointer(components, type, stride, pointer);
        break;
    }
}

// Binding a vertex array object swaps the client-array state: the record becomes that state.
void ResetClientArrayRecord(uint32_t enabled)
{
    s_EnabledArrays = enabled;
    s_ClientActiveUnit = -1;
}
} // namespace

// [SECTION] Client arrays

uint32_t GetEnabledClientArrays()
{
    return s_EnabledArrays;
}

uint32_t GetClientArraySetupCount()
{
    return s_SetupCount;
}

// Disables without consulting the record, so it also works when the record and GL no longer agree.
void DisableAllClientArrays()
{
    const GLESFunctions& gl = gles();
    // Unbinding comes first, or the disables below would be written into the bound vertex array
    // object instead of the default state.
    if (gGraphicsCaps.gles1.hasVertexArrayObject && gl.BindVertexArrayOES != nullptr)
        gl.BindVertexArrayOES(0);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_NORMAL_ARRAY);
    const int units = TexCoordUnitCount();
    s_ClientActiveUnit = -1;
    for (int unit = 0; unit < units; ++unit)
    {
        ClientActiveUnit(unit);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    s_EnabledArrays = 0;
}

// Only the enable is filtered by the record. The pointer is set on each call, because the record
// does not remember addresses.
void SetClientArray(int target, int components, GLenum type, GLsizei stride, const void* pointer)
{
    const uint32_t bit = 1u << target;
    if ((s_EnabledArrays & bit) == 0)
    {
        EnableTarget(target, true);
        s_EnabledArrays |= bit;
    }
    PointTarget(target, components, type, stride, pointer);
}

void SetupClientArrays(const GfxDeviceGLES& device, const Quelvar::ChannelAssigns& channels, const ClientChannelsGLES& sources, uint32_t missingChannels)
{
    ++s_SetupCount;
    // With two units the last target is 5 + 2 - 1 = 6. With no units it is 4, which the loop
    // skips, so only vertex, colour and normal remain.
    const int lastTarget = kClientArrayTexCoordShift + (gGraphicsCaps.maxTexUnits > 2 ? TexCoordUnitCount() : std::min(TexCoordUnitCount(), 2)) - 1;
    uint32_t wanted = 0;
    for (int target = 1; target <= lastTarget; ++target)
    {
        // Target 4 has no client array. Passed on, it would toggle the texture coordinates of
        // whichever unit happens to be active.
        if (target == 4)
            continue;
        const uint32_t bit = 1u << target;
        const int source = channels.IsInputUsed(target) ? channels.GetSourceForInput(target) : -1;
        // A target without a usable source is switched off rather than left pointing at the data
        // of an earlier draw.
        if (source >= 0 && source < kVertexChannelCount && (missingChannels & (1u << source)) == 0 && sources.components[source] != 0)
        {
            if ((s_EnabledArrays & bit) == 0)
                EnableTarget(target, true);
            PointTarget(target, sources.components[source], sources.types[source], sources.strides[source], sources.addresses[source]);
            wanted |= bit;
        }
        else if (s_EnabledArrays & bit)
            EnableTarget(target, false);
    }
    // Assigned only now because the tests in the loop need the set that was enabled on entry. It
    // must also precede the coordinate generation below, whose SetClientArray calls add their own
    // bits.
    s_EnabledArrays = wanted;

    // Coordinate generation: the unit reads positions or normals as its texture coordinates.
    struct Feed
    {
        bool required;
        int source;
    };
    // Positions are handled before normals, so on a unit that asks for both the normals are the
    // pointer that stays.
    const Feed feeds[2] = {{device.IsPositionRequiredForTexGen(), Quelvar::kSourceVertex}, {device.IsNormalRequiredForTexGen(), Quelvar::kSourceNormal}};
    for (const Feed& feed : feeds)
    {
        if (!feed.required || sources.components[feed.source] == 0 || (missingChannels & (1u << feed.source)) != 0)
            continue;
        // These pointers replace any the loop above gave the same unit. Their bits enter the
        // record, so the next setup disables the arrays if nothing wants them any more.
        for (int unit = 0; unit < TexCoordUnitCount(); ++unit)
        {
            const bool needed = feed.source == Quelvar::kSourceVertex ? device.IsPositionRequiredForTexGen(unit) : device.IsNormalRequiredForTexGen(unit);
            if (needed)
                SetClientArray(kClientArrayTexCoordShift + unit, 3, sources.types[feed.source], sources.strides[feed.source], sources.addresses[feed.source]);
        }
    }
}

// [SECTION] GLESVBO

GLESVBO::GLESVBO(GfxDeviceGLES& device) : m_Device(&device)
{
}

// After DetachFromDevice no GL call is made, and the names are simply dropped.
GLESVBO::~GLESVBO()
{
    if (m_Device != nullptr)
        DeleteGLBuffer();
}

void GLESVBO::DeleteVertexArrays()
{
    const GLESFunctions& gl = gles();
    for (const auto& entry : m_VertexArrays)
    {
        if (gl.DeleteVertexArraysOES != nullptr)
            gl.DeleteVertexArraysOES(1, &entry.second);
    }
    m_VertexArrays.clear();
}

// The vertex array objects go with the buffer, since their recorded pointers refer to it. Called
// from the destructor, this resolves to the version of this class even if a subclass overrides it.
void GLESVBO::DeleteGLBuffer()
{
    if (m_Buffer != 0)
    {
        gles().DeleteBuffers(1, &m_Buffer);
        m_Buffer = 0;
    }
    DeleteVertexArrays();
}

// Sends the whole CPU copy and leaves the buffer bound. An existing name is reused, so BufferData
// only replaces its storage. Callers check first that m_Data and m_DataSize are set.
void GLESVBO::UploadBuffer()
{
    const GLESFunctions& gl = gles();
    if (m_Buffer == 0)
        gl.GenBuffers(1, &m_Buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_DataSize), m_Data, GL_STATIC_DRAW);
    if (m_Device != nullptr)
    {
        GfxDeviceStats& stats = m_Device->GetFrameStats();
        ++stats.vertexBufferUploads;
        stats.vertexBufferUploadBytes += static_cast<int32_t>(m_DataSize);
    }
}

void GLESVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    if (m_Device == nullptr)
        return;
    if (!CopyVertexData(buffer))
        ErrorString("Vertex data does not fit its buffer; the mesh is not uploaded");
    // With a dynamic stream or no data the GL buffer is removed. A zero m_Buffer is what tells
    // DrawIndices to read client memory.
    if (HasStreamWithMode(kStreamModeDynamic) || m_Data == nullptr || m_DataSize == 0)
    {
        if (m_Buffer != 0)
        {
            gles().DeleteBuffers(1, &m_Buffer);
            m_Buffer = 0;
        }
    }
    else
        UploadBuffer();
    // The cached objects hold offsets and strides of the previous layout, so later draws have to
    // record them anew.
    DeleteVertexArrays();
}

// Keeps only the pointer, which draws read later, so the mesh must call this again whenever its
// index memory moves.
void GLESVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    m_Indices = static_cast<const uint8_t*>(buffer.indices);
    m_IndexBytes = buffer.byteSize;
    m_IndexCount = buffer.count;
}

void GLESVBO::Recreate()
{
    if (m_Device == nullptr)
        return;
    // The old names died with the context.
    m_Buffer = 0;
    // Cleared without deleting, because in the new context the same numbers could belong to other
    // objects.
    m_VertexArrays.clear();
    if (!HasStreamWithMode(kStreamModeDynamic) && m_Data != nullptr && m_DataSize != 0)
        UploadBuffer();
}

// The base class finishes the unmap first, then the complete copy is sent, not just this stream.
// Name and layout stay the same, so cached vertex array objects remain usable.
void GLESVBO::UnmapVertexStream(unsigned stream)
{
    BufferedVBO::UnmapVertexStream(stream);
    if (m_Buffer != 0 && m_Device != nullptr)
    {
        const GLESFunctions& gl = gles();
        gl.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_DataSize), m_Data, GL_STATIC_DRAW);
    }
}

// Also true before the first upload. A mesh with a dynamic stream draws from client memory and so
// has no buffer to lose.
bool GLESVBO::IsVertexBufferLost() const
{
    return m_Buffer == 0 && !HasStreamWithMode(kStreamModeDynamic);
}

void GLESVBO::DrawVBO(const Quelvar::ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                      uint32_t, uint32_t vertexCount)
{
    // The cast to unsigned turns a negative topology into a large number, so one comparison covers
    // both ends of the table.
    if (m_Indices == nullptr || m_Device == nullptr || static_cast<unsigned>(topology) >= std::size(kTopologyModeGLES))
        return;
    // The range must lie inside the mesh's indices.
    if (firstIndexByte > m_IndexBytes || indexCount > (m_IndexBytes - firstIndexByte) / sizeof(uint16_t))
    {
        ErrorString("DrawVBO: index range outside the mesh's indices");
        return;
    }
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_Indices + firstIndexByte);
    if (topology != kPrimitiveQuads)
    {
        DrawIndices(channels, indices, kTopologyModeGLES[topology], static_cast<GLsizei>(indexCount), GetPrimitiveCount(static_cast<int>(indexCount), topology), vertexCount);
        return;
    }
    // Incomplete quads are dropped: 10 indices give 2 quads, which become 12 indices in 24 bytes
    // and draw 4 triangles.
    const uint32_t quads = indexCount / 4;
    if (quads == 0)
        return;
    uint16_t* triangles = static_cast<uint16_t*>(MIREL_MALLOC_ALIGNED(kMemVertexData, quads * 12, 16));
    if (triangles == nullptr)
        return;
    ExpandQuadsToTriangles(triangles, quads * 12, indices, quads);
    DrawIndices(channels, triangles, GL_TRIANGLES, static_cast<GLsizei>(quads * 6), static_cast<int>(quads * 2), vertexCount);
    // GL has finished reading client-memory indices when DrawElements returns, so the block can be
    // freed at once.
    MIREL_FREE(kMemVertexData, triangles);
}

// The indices come from the caller without a byte size, so no range check is possible here. They
// must hold indexCount 16-bit values.
void GLESVBO::DrawCustomIndexed(const Quelvar::ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                uint32_t, uint32_t, uint32_t drawVertexCount)
{
    if (indices == nullptr || m_Device == nullptr || static_cast<unsigned>(topology) >= std::size(kTopologyModeGLES))
        return;
    DrawIndices(channels, static_cast<const uint16_t*>(indices), kTopologyModeGLES[topology], static_cast<GLsizei>(indexCount),
                GetPrimitiveCount(static_cast<int>(indexCount), topology), drawVertexCount);
}

// Shared end of both draw calls. It binds a cached vertex array object or sets up the arrays,
// draws, and then puts the client-array record back if an object was bound.
void GLESVBO::DrawIndices(const Quelvar::ChannelAssigns& channels, const uint16_t* indices, GLenum mode, GLsizei indexCount, int primitives, uint32_t vertexCount)
{
    const GLESFunctions& gl = gles();
    GfxDeviceGLES& device = *m_Device;
    const uint64_t start = GetMachAbsoluteTime();
    uint32_t present = 0;
    for (const StreamInfo& stream : m_Streams)
        present |= stream.channelMask;
    const uint32_t missing = channels.sourceMask & ~present;
    const uint32_t enabledAtEntry = GetEnabledClientArrays();

    const bool vaoAvailable = gGraphicsCaps.gles1.hasVertexArrayObject && gl.BindVertexArrayOES != nullptr;
    bool vaoBound = false;
    bool setUp = true;
    // An object is cached only for data in a GL buffer, since client addresses may change between
    // draws. Coordinate generation is excluded because the key covers the channel assignment
    // alone.
    if (vaoAvailable && m_Buffer != 0 && !device.IsPositionRequiredForTexGen() && !device.IsNormalRequiredForTexGen() && channels.cacheVertexArray)
    {
        const uint64_t key = ChannelAssignKeyGLES(channels);
        auto found = m_VertexArrays.find(key);
        if (found != m_VertexArrays.end())
        {
            // The object already carries the enables, pointers and their buffer, so the whole
            // setup is skipped.
            gl.BindVertexArrayOES(found->second);
            setUp = false;
        }
        else
        {
            GLuint array = 0;
            gl.GenVertexArraysOES(1, &array);
            m_VertexArrays[key] = array;
            gl.BindVertexArrayOES(array);
            // A new vertex array object starts with every array disabled; the record describes
            // it while it is bound.
            ResetClientArrayRecord(0);
        }
        vaoBound = true;
    }
    else if (vaoAvailable)
        gl.BindVertexArrayOES(0);

    if (setUp)
    {
        // Must precede the pointer calls, which capture this binding. A zero name makes GL take
        // the pointers as client memory.
        gl.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        ClientChannelsGLES sources;
        uintptr_t offsets[kVertexChannelCount];
        void* pointers[kVertexChannelCount];
        int strides[kVertexChannelCount];
        if (m_Buffer != 0)
            GetChannelOffsets(offsets, strides);
        else
            GetChannelPointers(pointers, strides);
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            const ChannelInfo& info = m_Channels[c];
            sources.addresses[c] = m_Buffer != 0 ? reinterpret_cast<const void*>(offsets[c]) : pointers[c];
            sources.strides[c] = strides[c];
            // Zero components mark the channel as absent for SetupClientArrays. Packed colours
            // count as four whatever their dimension says.
            sources.components[c] = !info.IsValid() ? 0 : info.format == kChannelFormatColor ? 4 : info.dimension;
            GLenum type = 0;
            if (info.IsValid() && !GetChannelGLType(info.format, type))
                ErrorString("Vertex channel has invalid type for GLES");
            sources.types[c] = type;
        }
        SetupClientArrays(device, channels, sources, missing);
    }

    device.BeforeDrawCall(false);
    gl.DrawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);
    AddBufferDrawStatsGLES(device.GetFrameStats(), primitives, vertexCount, start);

    // The default state was not touched while the object was bound, so the record from entry is
    // correct again after unbinding.
    if (vaoBound)
    {
        gl.BindVertexArrayOES(0);
        ResetClientArrayRecord(enabledAtEntry);
    }
}

// [SECTION] DynamicGLESVBO

namespace
{
// Vertex bytes padded to a multiple of 8 (strides are multiples of 4), index bytes exact.
const DynamicChunkLayoutGLES kChunkLayoutGLES1 = {
    DynamicGLESVBO::kInitialVertexBytes, DynamicGLESVBO::kInitialIndexBytes, 32, 4, 32, 8, 1};
} // namespace

DynamicGLESVBO::DynamicGLESVBO(GfxDeviceGLES& device) : DynamicChunkBufferGLES(kChunkLayoutGLES1), m_Device(device)
{
}

// Draws the chunk written last. Its vertices are interleaved, so the present channels differ only
// in their offset from the common base and share one stride.
void DynamicGLESVBO::Draw(const Quelvar::ChannelAssigns& channels)
{
    if (m_LastChunkChannels == 0)
        return;
    const GLESFunctions& gl = gles();
    const uint64_t start = GetMachAbsoluteTime();
    // With a buffer still bound, GL would read the addresses below as offsets into it.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    if (gGraphicsCaps.gles1.hasVertexArrayObject && gl.BindVertexArrayOES != nullptr)
        gl.BindVertexArrayOES(0);
    ClientChannelsGLES sources;
    const uint8_t* base = static_cast<const uint8_t*>(m_Vertices);
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const bool present = (m_LastChunkChannels & (1u << c)) != 0;
        sources.addresses[c] = present ? base + m_ChannelOffsets[c] : nullptr;
        sources.strides[c] = static_cast<int>(m_LastChunkStride);
        sources.components[c] = present ? kDefaultChunkComponentCounts[c] : 0;
        sources.types[c] = kDefaultChunkChannelTypes[c];
    }
    SetupClientArrays(m_Device, channels, sources, channels.sourceMask & ~m_LastChunkChannels);
    m_Device.BeforeDrawCall(false);

    const uint16_t* quadIndices = nullptr;
    // Quads need the shared index list. Without it nothing is drawn and no statistics are added.
    if (m_RenderMode == kDrawQuads && (quadIndices = GetQuadIndices()) == nullptr)
        return;
    const uint32_t vertices = m_LastChunkVertices;
    const int primitives = DrawChunkElements(vertices, quadIndices);
    AddBufferDrawStatsGLES(m_Device.GetFrameStats(), primitives, vertices, start);
}
