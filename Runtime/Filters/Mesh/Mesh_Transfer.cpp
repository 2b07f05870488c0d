// The stored form of meshes and of their value types: ChannelInfo, StreamInfo and VertexData
// ("m_VertexData"), SubMesh, BoneInfluence, and the mesh itself (an uncompressed mesh carries an
// empty CompressedMesh). Reading checks that what was read fits together before anything
// draws from it.
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Runtime/Filters/Mesh/Compression/CompressedMesh.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cstring>

// ---- Value types ------------------------------------------------------------------------------

// Four weights, then four bone indices. 32 bytes, its memory form.
template<>
struct SerializeTraits<BoneInfluence> : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kIsPlainData = true;
    static constexpr size_t kMinimumStreamSize = sizeof(BoneInfluence);
    static const char* GetTypeString() { return "BoneInfluence"; }

    template<class TransferFunction>
    static void Transfer(BoneInfluence& data, TransferFunction& transfer)
    {
        // The elements go out one by one in memory order, so that the field-by-field form and the
        // 32-byte memory form agree.
        transfer.Transfer(data.weight[0], "weight[0]");
        transfer.Transfer(data.weight[1], "weight[1]");
        transfer.Transfer(data.weight[2], "weight[2]");
        transfer.Transfer(data.weight[3], "weight[3]");
        transfer.Transfer(data.boneIndex[0], "boneIndex[0]");
        transfer.Transfer(data.boneIndex[1], "boneIndex[1]");
        transfer.Transfer(data.boneIndex[2], "boneIndex[2]");
        transfer.Transfer(data.boneIndex[3], "boneIndex[3]");
    }
};

template<class TransferFunction>
void ChannelInfo::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this order, so moving a line changes the stored form of every
    // mesh.
    transfer.Transfer(stream, "stream");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(format, "format");
    transfer.Transfer(dimension, "dimension");
}

template<class TransferFunction>
void StreamInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(channelMask, "channelMask");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(stride, "stride");
    transfer.Transfer(dividerOp, "dividerOp");
    transfer.Transfer(frequency, "frequency");
}

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
}

// ---- VertexData -------------------------------------------------------------------------------

template<class TransferFunction>
bool VertexData::ReadStored(TransferFunction& transfer)
{
    // The header goes into locals, in the order Transfer writes it, because the layout is checked
    // and rebuilt before any vertex bytes are read. Of the stored streams only the channel masks
    // are taken.
    uint32_t currentChannels = 0, vertexCount = 0;
    transfer.Transfer(currentChannels, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    dynamic_array<ChannelInfo> channels(kMemTempOverflow);
    dynamic_array<StreamInfo> streams(kMemTempOverflow);
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");
    int32_t size = 0;
    // The byte count comes ahead of the body, so the layout can be tested against it before memory
    // is allocated.
    transfer.TransferTypelessData("m_DataSize", size);

    FreeData();
    // Copied only from a list of exactly kVertexChannelCount entries; a shorter one would be read
    // past its end.
    if (channels.size() == kVertexChannelCount)
        std::memcpy(m_Channels, channels.data(), sizeof(m_Channels));
    uint32_t streamMasks[kMaxVertexStreams] = {};
    // Union of the channels of all streams. It stays 0 when there is no full stream list, and then
    // the default streams and full-precision formats are used with m_CurrentChannels.
    uint32_t storedMask = 0;
    bool consistent = true;
    if (streams.size() == kMaxVertexStreams)
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            streamMasks[s] = streams[s].channelMask;
            // A channel lives in one stream, and only the six channels exist.
            consistent = consistent && (streamMasks[s] & ~kVertexChannelMaskAll) == 0 && (storedMask & streamMasks[s]) == 0;
            // Added after the test, so each stream is compared with those before it: masks 3 and 4
            // pass and give 7, while masks 3 and 2 share bit 1 and fail.
            storedMask |= streamMasks[s];
        }
    }
    if (storedMask != 0)
    {
        VertexFormatSet formats;
        GetFormatSet(formats);
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            // A channel that no stream carries is not checked, so its format and dimension may
            // hold anything.
            if ((storedMask & (1u << c)) == 0)
                continue;
            const VertexFormatSet::Entry& entry = formats.channels[c];
            consistent = consistent && entry.format < kChannelFormatCount && entry.dimension >= 1 && entry.dimension <= 4;
        }
        // Positions are always three floats; everything that reads them relies on it.
        if ((storedMask & kVertexChannelMaskVertex) != 0)
            consistent = consistent && formats.channels[kVertexChannelVertex].format == kChannelFormatFloat &&
                         formats.channels[kVertexChannelVertex].dimension == 3;
        // An inconsistent layout is built with no channels, so that nothing is laid out from bad
        // formats. The error is reported further down, together with the size test.
        BuildLayout(consistent ? storedMask : 0, vertexCount, streamMasks, formats);
    }
    else
        BuildLayout(currentChannels & kVertexChannelMaskAll, vertexCount, kDefaultStreamMasks, kFullPrecisionFormats);

    // Every channel of every vertex must lie inside the stored bytes.
    const size_t needed = m_CurrentChannels != 0 ? m_DataSize : 0;
    // Spare bytes are accepted, missing ones are not: if the layout needs 1200 bytes, a stored
    // size of 1216 passes and 1199 fails. Vertices without any channel are refused too, as no
    // bytes stand behind them.
    consistent = consistent && size >= 0 && needed <= static_cast<size_t>(size) && (vertexCount == 0 || m_CurrentChannels != 0);
    if (!consistent)
    {
        ErrorString(FormatString("The vertex data does not match its layout (%u vertices, channels %u, %d bytes stored, %zu needed); it is not loaded",
                                 vertexCount, storedMask != 0 ? storedMask : currentChannels, size, needed));
        // The body call is made on this path too, with nowhere to put the bytes, because further
        // mesh fields follow it in the stream.
        transfer.TransferTypelessDataBody(size, nullptr);
        Clear();
        return false;
    }
    // The stored size replaces the computed one, which may be smaller, so that the block has room
    // for the whole body.
    m_DataSize = static_cast<size_t>(size);
    if (size > 0)
        m_Data = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemVertexData, m_DataSize + kVertexDataSlackBytes, kVertexDataAlignmentBytes));
    transfer.TransferTypelessDataBody(size, m_Data);
    return true;
}

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    // Vertex data names no objects, so remapping has nothing to visit here.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else if constexpr (TransferFunction::kIsReading)
        ReadStored(transfer);
    else
    {
        // A block dropped after upload stores as no vertices, so that the stored form stays
        // consistent.
        const bool hasData = m_Data != nullptr || m_DataSize == 0;
        // A null block with a non-zero m_DataSize is a dropped one. A mesh that has no vertices
        // has size 0 and still counts as having data.
        uint32_t currentChannels = hasData ? m_CurrentChannels : 0;
        uint32_t vertexCount = hasData ? m_VertexCount : 0;
        transfer.Transfer(currentChannels, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        dynamic_array<ChannelInfo> channels(kMemTempOverflow);
        dynamic_array<StreamInfo> streams(kMemTempOverflow);
        // Both lists go out at full length, because ReadStored makes no use of a list of another
        // length.
        channels.resize(kVertexChannelCount);
        streams.resize(kMaxVertexStreams);
        for (int c = 0; c < kVertexChannelCount; ++c)
            channels[c] = hasData ? m_Channels[c] : ChannelInfo();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            streams[s] = hasData ? m_Streams[s] : StreamInfo();
            // Written as 0 whatever the stream holds; ReadStored does not look at either field.
            streams[s].dividerOp = 0;
            streams[s].frequency = 0;
        }
        transfer.Transfer(channels, "m_Channels");
        transfer.Transfer(streams, "m_Streams");
        // The stored size is a signed 32-bit number, which limits a block to 2147483647 bytes.
        int32_t size = hasData ? static_cast<int32_t>(m_DataSize) : 0;
        transfer.TransferTypelessData("m_DataSize", size);
        transfer.TransferTypelessDataBody(size, m_Data);
    }
}

// The template's body is in this file, so a transfer type that calls it from another file needs
// its instantiation here to link.
template void VertexData::Transfer(BinaryWriteTransfer&);
template void VertexData::Transfer(BinaryReadTransfer&);
template void VertexData::Transfer(RemapTransfer&);
template void VertexData::Transfer(TypeTreeTransfer&);

// ---- Mesh -------------------------------------------------------------------------------------

bool Mesh::CheckStoredGeometry() const
{
    const uint32_t vertexCount = GetVertexCount();
    // Holds the first fault found. Each later check runs only while this is null, so the message
    // names the earliest problem.
    const char* problem = nullptr;
    // Indices are 16 bits wide; an odd count would leave half an index at the end.
    if (m_IndexBuffer.size() % 2 != 0)
        problem = "the index buffer has an odd byte count";
    for (size_t s = 0; problem == nullptr && s < m_SubMeshes.size(); ++s)
    {
        const SubMesh& sub = m_SubMeshes[s];
        // The sums are made in 64 bits because 32 could wrap: firstByte 4294967292 with 4 indices
        // ends at 4294967300, which 32 bits would turn into 4 and let pass. The vertex range is
        // tested only for a submesh with indices.
        if (sub.firstByte % 2 != 0 || static_cast<uint64_t>(sub.firstByte) + 2ull * sub.indexCount > m_IndexBuffer.size())
            problem = "a submesh reaches past the index buffer";
        else if (sub.topology < 0 || sub.topology > 5)
            problem = "a submesh has an unknown topology";
        else if (sub.indexCount > 0 && static_cast<uint64_t>(sub.firstVertex) + sub.vertexCount > vertexCount)
            problem = "a submesh's vertex range reaches past the vertices";
    }
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    // Goes through the whole buffer, including indices that no submesh uses. With 300 vertices,
    // 299 passes and 300 is refused.
    for (size_t i = 0; problem == nullptr && i < m_IndexBuffer.size() / 2; ++i)
        if (indices[i] >= vertexCount)
            problem = "an index is past the vertex count";
    // A skin is optional, but one that is present has exactly one entry per vertex.
    if (problem == nullptr && !m_Skin.empty() && m_Skin.size() != vertexCount)
        problem = "the bone weights do not match the vertex count";
    // Skinning reads the skin matrix of every bone index; the renderer checks only the largest.
    for (size_t v = 0; problem == nullptr && v < m_Skin.size(); ++v)
        for (int i = 0; i < 4; ++i)
            if (m_Skin[v].boneIndex[i] < 0)
                problem = "a bone index is negative";
    // A mesh with 0 vertices may come without a block; any other count needs one.
    if (problem == nullptr && vertexCount > 0 && m_VertexData.GetDataPtr() == nullptr)
        problem = "the vertex data is missing";
    if (problem == nullptr)
        return true;
    ErrorString(FormatString("Mesh '%s' is not loaded: %s (%u vertices, %zu index bytes, %zu submeshes)", GetName(), problem, vertexCount,
                             m_IndexBuffer.size(), m_SubMeshes.size()));
    return false;
}

// Must run after CheckStoredGeometry, which refuses negative bone indices, so the cast to size_t
// keeps the value. With 20 bind poses index 19 is kept and index 20 drops the skin. The whole skin
// goes, not one vertex's entry, since m_Skin holds either one entry per vertex or none; the
// geometry stays.
void Mesh::DropSkinPastBindPosesAfterRead()
{
    // Skinning reads the skin matrix of every index of every vertex, whatever its weight, from
    // one matrix per bind pose.
    const size_t bindPoses = m_BindPose.size();
    for (size_t v = 0; v < m_Skin.size(); ++v)
        for (int i = 0; i < 4; ++i)
            if (static_cast<size_t>(m_Skin[v].boneIndex[i]) >= bindPoses)
            {
                ErrorString(FormatString("Mesh '%s': vertex %zu names bone %d, past its %zu bind poses; its bone weights are not loaded and it "
                                         "is drawn unskinned",
                                         GetName(), v, m_Skin[v].boneIndex[i], bindPoses));
                m_Skin.clear();
                // The skin has just been emptied, so neither loop may go on.
                return;
            }
}

// Leaves a mesh without vertices or indices but with one default submesh. The bind poses and the
// settings already read are kept.
void Mesh::ClearGeometryAfterRefusedRead()
{
    VertexData empty;
    m_VertexData.Swap(empty);
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    m_Skin.clear();
    ClearSkinCache();
}

template<class TransferFunction>
void Mesh::TransferUncompressed(TransferFunction& transfer)
{
    // Names and order must match the branch in Transfer that stores these fields empty, because
    // both forms of a mesh share one layout.
    transfer.Transfer(m_IndexBuffer, "m_IndexBuffer");
    // Three indices take 6 bytes, so without this the skin could start off alignment.
    transfer.Align();
    transfer.Transfer(m_Skin, "m_Skin");
    transfer.Transfer(m_BindPose, "m_BindPose");
    transfer.Transfer(m_VertexData, "m_VertexData");
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    // One body serves writing, reading, remapping and type trees. The settings come first, then
    // the geometry fields, full or empty, then the compressed form, then bounds and usage flags.
    // On reading, the result is checked only after the last field.
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return; // no object references
    else
    {
        transfer.SetVersion(8);
        const MeshCompressionHooks& hooks = GetMeshCompressionHooks();
        // Without the compression code a compressed mesh is written whole, uncompressed, so that
        // nothing is lost.
        uint8_t compression = m_MeshCompression;
        if constexpr (TransferFunction::kIsWriting)
        {
            if (compression != 0 && hooks.write == nullptr)
            {
                ErrorString(FormatString("Mesh '%s': mesh compression is not available; the mesh is written uncompressed", GetName()));
                // Only the local copy is changed: the mesh in memory keeps its level, while the
                // stored level says 0 and matches the geometry written.
                compression = 0;
            }
        }
        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        // Has to come before the geometry, since on reading this value decides which branch takes
        // the fields that follow.
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Transfer(m_StreamCompression, "m_StreamCompression");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_KeepVertices, "m_KeepVertices");
        transfer.Transfer(m_KeepIndices, "m_KeepIndices");
        transfer.Align();

        // A type tree describes the fields and not one mesh's data, so it takes the plain branch
        // whatever the level.
        const bool compressed = compression != 0 && !TransferFunction::kIsTypeTreeTransfer;
        if (!compressed)
            TransferUncompressed(transfer);
        else
        {
            // The geometry lives in the compressed form; these are stored empty.
            IndexContainer indices(kMemTempOverflow);
            BoneInfluenceContainer skin(kMemTempOverflow);
            VertexData vertices;
            // On reading, the locals take these fields and are then discarded; the mesh gets its
            // geometry from the compressed form further down.
            transfer.Transfer(indices, "m_IndexBuffer");
            transfer.Align();
            transfer.Transfer(skin, "m_Skin");
            // The exception in this branch: the mesh's own bind poses are passed, not an empty
            // stand-by.
            transfer.Transfer(m_BindPose, "m_BindPose");
            transfer.Transfer(vertices, "m_VertexData");
        }
        transfer.Align();

        // Remembers a failed read until the end, so that the remaining fields are still read in
        // their places.
        bool refused = false;
        if constexpr (TransferFunction::kIsWriting)
        {
            // The write hook is known to be set here, as compression was put to 0 above when it is
            // missing.
            if (compressed)
                hooks.write(*this, transfer);
            else
            {
                CompressedMesh empty;
                transfer.Transfer(empty, "m_CompressedMesh");
            }
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            if (compressed && hooks.read != nullptr)
                refused = !hooks.read(*this, transfer);
            else
            {
                // Read even when its content cannot be used, because the bounds and usage flags
                // come after it.
                CompressedMesh stored;
                transfer.Transfer(stored, "m_CompressedMesh");
                if (compressed)
                {
                    ErrorString(FormatString("Mesh '%s' is stored compressed and mesh compression is not available; it is not loaded", GetName()));
                    refused = true;
                }
            }
        }
        else
        {
            // Only the type tree gets here, as remapping has returned at the top.
            if (hooks.typeTree != nullptr)
                hooks.typeTree(transfer);
            else
            {
                CompressedMesh empty;
                transfer.Transfer(empty, "m_CompressedMesh");
            }
        }
        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");

        if constexpr (TransferFunction::kIsReading)
        {
            m_MeshCompression = compression;
            // The indices come from storage again, even if an earlier upload had freed them.
            m_IndicesFreed = false;
            // A refused mesh is cleared without being checked, and the bone test runs only on
            // geometry that has passed.
            if (refused || !CheckStoredGeometry())
                ClearGeometryAfterRefusedRead();
            else
                DropSkinPastBindPosesAfterRead();
            ClearSkinCache();
            // A buffer made before this read may still hold the former geometry; the flags make
            // the next UpdateVBO fill it again.
            m_VerticesDirty = m_IndicesDirty = true;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
