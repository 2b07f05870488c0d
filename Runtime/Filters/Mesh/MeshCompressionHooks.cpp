/*
 * Converts a mesh to and from its compressed serialized form and registers the functions that do
 * so. Writing unpacks the mesh into plain MeshArrays, compresses them and transfers the result.
 * Reading runs the other way and changes the mesh only after the stream and the decompression have
 * both succeeded. GetMeshArrays and SetMeshArrays are the two ends of that path and share one
 * convention: an empty array means the mesh lacks that channel.
 */
#include "Runtime/Filters/Mesh/MeshCompressionHooks.h"

#include "Runtime/Filters/Mesh/Compression/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cstring>

namespace
{
    // Writes one value per vertex at the channel's stride. A channel left out of the layout has a
    // null pointer and is skipped, so SetMeshArrays can call this for all six channels without
    // testing each.
    template<class T>
    void CopyIntoChannel(VertexData& vertices, int channel, const std::vector<T>& values)
    {
        const StrideIterator it = vertices.GetChannelIterator(channel);
        if (it.pointer == nullptr)
            return;
        // The channel was laid out with full-precision formats: its bytes are the value's.
        uint8_t* p = const_cast<uint8_t*>(it.pointer);
        for (size_t v = 0; v < values.size(); ++v, p += it.stride)
            std::memcpy(p, &values[v], sizeof(T));
    }

    // The field name and type must stay the same here, in ReadCompressed and in
    // TypeTreeOfCompressed, since all three describe the same data.
    void WriteCompressed(Mesh& mesh, BinaryWriteTransfer& transfer)
    {
        MeshArrays arrays;
        GetMeshArrays(mesh, arrays);
        CompressedMesh compressed;
        compressed.Compress(arrays, mesh.GetMeshCompression());
        transfer.Transfer(compressed, "m_CompressedMesh");
    }

    bool ReadCompressed(Mesh& mesh, BinaryReadTransfer& transfer)
    {
        CompressedMesh compressed;
        transfer.Transfer(compressed, "m_CompressedMesh");
        // A count the reader refused (or a stream cut short) leaves the later fields zero, which
        // could read as a consistent but different mesh.
        if (transfer.GetCachedReader().IsOutOfRange())
        {
            ErrorString(FormatString("Compressed mesh data is corrupted: the stream of mesh '%s' ends or breaks off before its compressed form does; "
                                     "the mesh is not loaded",
                                     mesh.GetName()));
            return false;
        }
        MeshArrays arrays;
        // The bind poses arrived in "m_BindPose"; the compressed form replaces them only when it
        // stores its own.
        arrays.bindPoses.assign(mesh.GetBindposes().begin(), mesh.GetBindposes().end());
        // Decompression works on local arrays, so a failure returns before any of the mesh's data
        // is replaced.
        if (!compressed.Decompress(arrays))
            return false;
        SetMeshArrays(mesh, arrays);
        return true;
    }

    // Only the layout matters here, so a default-constructed object is enough.
    void TypeTreeOfCompressed(TypeTreeTransfer& transfer)
    {
        CompressedMesh empty;
        transfer.Transfer(empty, "m_CompressedMesh");
    }
}

void InstallMeshCompressionHooks()
{
    MeshCompressionHooks hooks;
    hooks.write = WriteCompressed;
    hooks.read = ReadCompressed;
    hooks.typeTree = TypeTreeOfCompressed;
    SetMeshCompressionHooks(hooks);
}

// Expects a fresh out: arrays of missing channels are not cleared, and leftovers would later count
// as present. The submesh table is not part of the exchange, only the raw index buffer.
void GetMeshArrays(const Mesh& mesh, MeshArrays& out)
{
    const uint32_t n = mesh.GetVertexCount();
    const uint32_t channels = mesh.GetAvailableChannels();
    // Channel numbers are bit positions in the mask, so channel 3 is tested with 8.
    auto has = [channels](int channel) { return (channels & (1u << channel)) != 0; };
    // A mesh that dropped its CPU copy has nothing to compress.
    if (mesh.GetVertexData().GetDataPtr() == nullptr)
        return;

    if (has(kVertexChannelVertex))
    {
        out.vertices.resize(n);
        mesh.GetVertices(out.vertices.data());
    }
    if (has(kVertexChannelNormal))
    {
        out.normals.resize(n);
        mesh.GetNormals(out.normals.data());
    }
    if (has(kVertexChannelTangent))
    {
        // The mesh hands out Vector4f while MeshArrays has its own tangent element, so the values
        // pass through a temporary and are copied by component.
        std::vector<Vector4f> tangents(n);
        mesh.GetTangents(tangents.data());
        out.tangents.resize(n);
        for (uint32_t v = 0; v < n; ++v)
            out.tangents[v] = {tangents[v].x, tangents[v].y, tangents[v].z, tangents[v].w};
    }
    if (has(kVertexChannelTexCoord0))
    {
        out.uv0.resize(n);
        mesh.GetUV(0, out.uv0.data());
    }
    if (has(kVertexChannelTexCoord1))
    {
        out.uv1.resize(n);
        mesh.GetUV(1, out.uv1.data());
    }
    if (has(kVertexChannelColor))
    {
        out.colors.resize(n);
        mesh.GetColors32(out.colors.data());
    }
    out.skin.assign(mesh.GetSkin().begin(), mesh.GetSkin().end());
    out.bindPoses.assign(mesh.GetBindposes().begin(), mesh.GetBindposes().end());
    // The index buffer is stored as bytes with two per index, so 12 bytes give 6 indices.
    const Mesh::IndexContainer& indexBytes = mesh.GetIndexBuffer();
    out.indices.resize(indexBytes.size() / 2);
    if (!out.indices.empty())
        std::memcpy(out.indices.data(), indexBytes.data(), out.indices.size() * 2);
}

void SetMeshArrays(Mesh& mesh, const MeshArrays& arrays)
{
    // The positions alone set the vertex count, so each other non-empty channel array must hold
    // one entry per position.
    const uint32_t n = static_cast<uint32_t>(arrays.vertices.size());
    uint32_t mask = n != 0 ? static_cast<uint32_t>(kVertexChannelMaskVertex) : 0u;
    if (!arrays.normals.empty())
        mask |= kVertexChannelMaskNormal;
    if (!arrays.tangents.empty())
        mask |= kVertexChannelMaskTangent;
    if (!arrays.uv0.empty())
        mask |= kVertexChannelMaskTexCoord0;
    if (!arrays.uv1.empty())
        mask |= kVertexChannelMaskTexCoord1;
    if (!arrays.colors.empty())
        mask |= kVertexChannelMaskColor;

    // The skin first: it decides the streams (skinned meshes keep what skinning rewrites apart).
    mesh.GetSkin().assign(arrays.skin.begin(), arrays.skin.end());
    mesh.ResizeVertices(n, mask, arrays.skin.empty() ? kDefaultStreamMasks : kSkinnedStreamMasks, kFullPrecisionFormats);
    // Fetched after the resize, so the copies below go into the new layout.
    VertexData& vertices = mesh.GetVertexData();
    CopyIntoChannel(vertices, kVertexChannelVertex, arrays.vertices);
    CopyIntoChannel(vertices, kVertexChannelNormal, arrays.normals);
    CopyIntoChannel(vertices, kVertexChannelTangent, arrays.tangents);
    CopyIntoChannel(vertices, kVertexChannelTexCoord0, arrays.uv0);
    CopyIntoChannel(vertices, kVertexChannelTexCoord1, arrays.uv1);
    CopyIntoChannel(vertices, kVertexChannelColor, arrays.colors);

    Mesh::IndexContainer& indexBytes = mesh.GetIndexBuffer();
    // Sized in bytes, two per index, mirroring GetMeshArrays.
    indexBytes.resize_uninitialized(arrays.indices.size() * 2);
    if (!arrays.indices.empty())
        std::memcpy(indexBytes.data(), arrays.indices.data(), arrays.indices.size() * 2);
    // Replaces the mesh's poses outright. That loses nothing on reading, because ReadCompressed
    // first put the poses already loaded into the arrays.
    mesh.GetBindposes().assign(arrays.bindPoses.begin(), arrays.bindPoses.end());
}
