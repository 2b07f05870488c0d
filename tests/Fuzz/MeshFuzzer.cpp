// Fuzz target: the stored form of a mesh (submeshes, index buffer, skin, bind poses, vertex data
// with its channel and stream tables), then what draws and reads from it: the after-load step and
// vertex buffer on a device whose buffers copy what they are given, every getter, the triangle
// lists of each submesh, the bounds and normals, the skin caches and the batching transform; the
// collision data cooked as the loading thread would and made into the physics kit's meshes, and
// the mesh combined into another.
// Input: the object's stream.
//
// Whatever the bytes, a mesh either holds geometry whose every index, submesh range and channel
// lies inside its buffers, or holds none (the sanitizer checks the reads); its bone weights, and
// those of the combined mesh, name only bones that have a bind pose.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Platform/PhysX/PhysicsKit.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <cstring>
#include <vector>

namespace
{
// Reads every byte the mesh hands over, as an upload would.
class CopyingVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        if (buffer.buffer != nullptr)
            copy.assign(buffer.buffer, buffer.buffer + buffer.bufferSize);
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            const ChannelInfo& channel = buffer.channels[c];
            if (!channel.IsValid() || buffer.buffer == nullptr || buffer.vertexCount == 0)
                continue;
            const StreamInfo& stream = buffer.streams[channel.stream];
            const size_t end = stream.offset + static_cast<size_t>(stream.stride) * (buffer.vertexCount - 1) + channel.offset +
                               static_cast<size_t>(channel.dimension) * GetChannelFormatSize(channel.format);
            MIREL_FUZZ_CHECK(end <= buffer.bufferSize, "channel %d ends at %zu past the %zu data bytes", c, end, buffer.bufferSize);
        }
    }
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        if (buffer.indices != nullptr)
            indices.assign(static_cast<const uint8_t*>(buffer.indices), static_cast<const uint8_t*>(buffer.indices) + buffer.byteSize);
    }
    void DrawVBO(const Quelvar::ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const Quelvar::ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return 0; }

    std::vector<uint8_t> copy, indices;
};

class CopyingDevice : public GfxDeviceNull
{
public:
    VBO* CreateVBO() override { return new CopyingVBO(); }
    void DeleteVBO(VBO* vbo) override { delete vbo; }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    static CopyingDevice device;
    SetGfxDevice(&device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data, data + size);
    ReadObjectFromVector(*mesh, stream, 0);

    const uint32_t count = mesh->GetVertexCount();
    const size_t indexCount = mesh->GetIndexBuffer().size() / 2;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->GetIndexBuffer().data());
    for (size_t i = 0; i < indexCount; ++i)
        MIREL_FUZZ_CHECK(indices[i] < count, "index %zu is %u with %u vertices", i, indices[i], count);
    for (unsigned s = 0; s < mesh->GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh->GetSubMeshFast(s);
        MIREL_FUZZ_CHECK(uint64_t(sub.firstByte) + 2ull * sub.indexCount <= mesh->GetIndexBuffer().size(), "submesh %u past the indices", s);
    }

    // The skinning kernels read one skin matrix per bind pose at every bone index of every vertex:
    // loaded weights name only bones that have one.
    if (mesh->IsSkinned())
        MIREL_FUZZ_CHECK(mesh->GetMaxBoneIndex() < static_cast<int>(mesh->GetBindposes().size()), "a weight names bone %d of %zu bind poses",
                         mesh->GetMaxBoneIndex(), mesh->GetBindposes().size());

    if (count <= 70000)
    {
        std::vector<Vector3f> vectors(count);
        std::vector<Vector4f> tangents(count);
        std::vector<Vector2f> uv(count);
        std::vector<ColorRGBAf> colors(count);
        mesh->GetVertices(vectors.data());
        mesh->GetNormals(vectors.data());
        mesh->GetTangents(tangents.data());
        mesh->GetUV(0, uv.data());
        mesh->GetUV(1, uv.data());
        mesh->GetColors(colors.data());
        Mesh::TemporaryIndexContainer triangles;
        mesh->GetAllTriangles(triangles);
        for (unsigned s = 0; s <= mesh->GetSubMeshCount(); ++s)
            mesh->GetTriangleStrip(triangles, s);
        mesh->GetSkinInfluence(2);
        mesh->GetSkinInfluence(1);
        mesh->GetMaxBoneIndex();
        mesh->GetCachedBonesBounds();

        StrideIterator channels[kVertexChannelCount];
        bool floats = true;
        // The interleaved fast paths are for channels of one stream; the caller asks for the
        // generic path otherwise (skinned meshes keep two streams).
        bool oneStream = true;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            channels[c] = mesh->GetVertexData().GetChannelIterator(c);
            const ChannelInfo& info = mesh->GetVertexData().GetChannel(c);
            if (info.IsValid() && info.stream != mesh->GetVertexData().GetChannel(kVertexChannelVertex).stream)
                oneStream = false;
            const int wanted[kVertexChannelCount] = {3, 3, 1, 2, 2, 4};
            if (info.IsValid() && (info.dimension != wanted[c] || info.format != (c == 2 ? kChannelFormatColor : kChannelFormatFloat)))
                floats = false;
        }
        if (floats && count <= 4096)
        {
            std::vector<uint8_t> out(size_t(count) * 64 + 16);
            TransformVertices(channels, count, Matrix4x4f::identity, out.data(), !oneStream);
        }
        // Both parts cooked, whatever the stored usage flags say.
        mesh->SetMeshUsageFlags(kMeshUsageCookConvex | kMeshUsageCookTriangles);
        mesh->AfterLoadOnLoadingThread();
        mesh->AfterLoad(kAfterLoadThreadedIntegration);
        if (const PhysicsTriangleMesh* cooked = mesh->GetMeshPhysicsData().GetTriangleMesh())
            for (uint32_t index : cooked->GetTriangles())
                MIREL_FUZZ_CHECK(index < cooked->GetPoints().size(), "cooked index %u past %zu points", index, cooked->GetPoints().size());

        Mesh* combined = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        CombineInstances instances;
        for (unsigned s = 0; s < mesh->GetSubMeshCount() && s < 4; ++s)
        {
            CombineInstance instance;
            instance.mesh = mesh;
            instance.subMeshIndex = static_cast<int>(s);
            instance.transform.SetScale(Vector3f(-1.0f, 2.0f, 1.0f));
            instance.lightmapTilingOffset = Vector4f(0.5f, 2.0f, 0.25f, 0.0f);
            instances.push_back(instance);
        }
        CombineMeshes(instances, *combined, (size & 1) != 0, true);
        MIREL_FUZZ_CHECK(combined->CheckStoredGeometry(), "the combined mesh does not fit its buffers");
        if (combined->IsSkinned())
            MIREL_FUZZ_CHECK(combined->GetMaxBoneIndex() < static_cast<int>(combined->GetBindposes().size()),
                             "a combined weight names bone %d of %zu bind poses", combined->GetMaxBoneIndex(), combined->GetBindposes().size());
        DeleteObjectWithLabel(combined);

        mesh->GetSharedVBO(kVertexChannelMaskAll);
        mesh->RecalculateBounds();
        mesh->RecalculateNormals();
    }
    DeleteObjectWithLabel(mesh);
    return 0;
}
