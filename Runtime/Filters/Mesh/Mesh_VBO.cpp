// The mesh's vertex buffer on the graphics device and the after-load step that fills it and may
// drop the CPU copies.
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <cstring>

// Widens the CPU vertices by a colour channel and gives just that channel its default value. The
// fill is left out when ResizeVertices returns 0.
void Mesh::AddWhiteColorChannel()
{
    const uint32_t count = GetVertexCount();
    if (ResizeVertices(count, m_VertexData.GetChannelMask() | kVertexChannelMaskColor) != 0)
        InitChannelsToDefault(0, count, kVertexChannelMaskColor);
}

// Can change the mesh, as a missing colour channel is added to it. The result points into the
// mesh's own block, so it must be used before the vertices are resized or freed.
void Mesh::GetVertexBufferData(VertexBufferData& out, uint32_t wantedChannels)
{
    if (m_VertexData.GetDataPtr() != nullptr && (wantedChannels & kVertexChannelMaskColor) != 0 && !m_VertexData.HasChannel(kVertexChannelColor))
        AddWhiteColorChannel();
    // Copied after the colour step, which can change the layout.
    std::memcpy(out.channels, m_VertexData.GetChannels(), sizeof(out.channels));
    std::memcpy(out.streams, m_VertexData.GetStreams(), sizeof(out.streams));
    if ((wantedChannels & kVertexChannelMaskTexCoord1) != 0 && !m_VertexData.HasChannel(kVertexChannelTexCoord1) &&
        m_VertexData.HasChannel(kVertexChannelTexCoord0))
    {
        // The second set reads the first set's bytes.
        out.channels[kVertexChannelTexCoord1] = out.channels[kVertexChannelTexCoord0];
        out.streams[out.channels[kVertexChannelTexCoord0].stream].channelMask |= kVertexChannelMaskTexCoord1;
    }
    out.buffer = m_VertexData.GetDataPtr();
    out.bufferSize = m_VertexData.GetDataSize();
    out.vertexCount = static_cast<int>(GetVertexCount());
}

void Mesh::GetIndexBufferData(IndexBufferData& out) const
{
    out.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
    out.byteSize = m_IndexBuffer.size();
    out.count = static_cast<int>(m_IndexBuffer.size() / 2);
    // One bit per topology in use: submeshes with topologies 0 and 3 give 1 | 8 = 9. The & 31
    // keeps the shift within 32 bits.
    out.topologyMask = 0;
    for (const SubMesh& sub : m_SubMeshes)
        out.topologyMask |= 1u << (sub.topology & 31);
}

void Mesh::UpdateVBO(uint32_t wantedChannels)
{
    // Without a device (tools, tests of loading) the buffer waits for the first draw.
    if (!IsGfxDevicePresent())
        return;
    // No indices means nothing to draw, unless they were freed after an upload; then the device
    // buffer is kept.
    if (m_IndexBuffer.empty() && !m_IndicesFreed)
    {
        if (m_VBO != nullptr)
            GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
        m_ChannelsInVBO = 0;
        return;
    }
    if (m_VBO == nullptr)
    {
        m_VBO = GetGfxDevice().CreateVBO();
        // The dirty flags stay set on this return, so a later call tries again.
        if (m_VBO == nullptr)
            return;
        m_VBO->SetRendererHint(m_IsInternalMesh);
    }
    // Channels are added and not taken away: a buffer holding mask 1 that is asked for 8 is filled
    // with 9.
    wantedChannels |= m_ChannelsInVBO;
    if (m_VerticesDirty || wantedChannels != m_ChannelsInVBO)
    {
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
        VertexBufferData vertices;
        GetVertexBufferData(vertices, wantedChannels);
        m_VBO->UpdateVertexData(vertices);
    }
    if (m_IndicesDirty && !m_IndicesFreed)
    {
        if (m_IsDynamic)
            m_VBO->SetAuxFlag(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
    }
    m_VerticesDirty = m_IndicesDirty = false;
    m_ChannelsInVBO = wantedChannels;
}

VBO* Mesh::GetSharedVBO(uint32_t wantedChannels)
{
    if (wantedChannels == 0)
        wantedChannels = kVertexChannelMaskVertex;
    const uint32_t held = m_ChannelsInVBO;
    const uint32_t wanted = wantedChannels | held;
    if (m_IsReadable || m_KeepVertices || m_VBO == nullptr)
    {
        // A lost buffer has to be filled again even though the mesh itself has not changed.
        if (m_IsDynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
            m_VerticesDirty = true;
        if (wanted != held || m_VerticesDirty || m_IndicesDirty)
            UpdateVBO(wantedChannels);
    }
    else if (wanted != held)
    {
        // The CPU copy may be gone: the buffer learns the layout without data.
        VertexBufferData vertices;
        GetVertexBufferData(vertices, wanted);
        vertices.buffer = nullptr;
        m_VBO->UpdateVertexData(vertices);
        m_ChannelsInVBO = wanted;
    }
    return m_VBO;
}

// Fills a buffer the caller supplies and leaves the mesh's own buffer, its channel record and its
// dirty flags alone. It returns false without indices, which includes indices freed after loading.
bool Mesh::CopyToVBO(uint32_t wantedChannels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, wantedChannels);
    vbo.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

void Mesh::AfterLoadOnLoadingThread()
{
    // Cooks what the usage flags ask for while the CPU copies are sure to be here.
    m_PhysicsData.PrepareThreaded(*this);
}

void Mesh::AfterLoad(AfterLoadMode mode)
{
    NamedObject::AfterLoad(mode);
    ClearSkinCache();
    m_PhysicsData.AfterLoad(mode);
    // Comes before the mask is read and the buffer filled, so that both see the final vertex
    // layout.
    ApplyStreamFormats();

    const bool skinned = IsSkinned();
    uint32_t wanted = m_VertexData.GetChannelMask();
    // Colour is added now because GetVertexBufferData can do so only while the CPU vertices exist,
    // and they may be freed below.
    if (!m_IsReadable && !skinned && !m_KeepVertices)
        wanted |= kVertexChannelMaskColor;
    if (!skinned)
        UpdateVBO(wanted);

    // The CPU copies go only once a buffer holds the data.
    if (!m_IsReadable && !skinned && m_VBO != nullptr)
    {
        if (!m_KeepVertices && !m_VBO->HasClientVertexData())
            m_VertexData.FreeData();
        if (!m_KeepIndices && !m_VBO->HasClientIndexData())
        {
            m_IndexBuffer.clear();
            m_IndexBuffer.shrink_to_fit();
            // Tells UpdateVBO that the empty index buffer was freed on purpose; without this its
            // next call would delete the device buffer.
            m_IndicesFreed = true;
        }
    }
}
