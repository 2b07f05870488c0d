#pragma once
// Mesh (class 43): the triangle geometry asset. Vertex channels in one VertexData, one shared
// 16-bit index buffer cut into submeshes, bone weights and bind poses for skinning, bounds, and a
// vertex buffer on the graphics device created on first draw (GetSharedVBO). Scripts reach it
// through the setters below after their own readable check. Main thread only, except
// AfterLoadOnLoadingThread.
//
// Stored form (Mesh_Transfer.cpp): "m_Name", "m_SubMeshes", "m_MeshCompression",
// "m_StreamCompression", "m_IsReadable", "m_KeepVertices", "m_KeepIndices", align,
// "m_IndexBuffer" (+ align), "m_Skin", "m_BindPose", "m_VertexData", align, "m_CompressedMesh",
// "m_LocalAABB", "m_MeshUsageFlags". A compressed mesh (m_MeshCompression 1 to 3) stores its
// geometry in "m_CompressedMesh" only; the compression code plugs in through
// SetMeshCompressionHooks.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h" // BoneInfluence, BoneInfluence2
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MessageIdentifier;
class VBO;
struct Vector2f;
struct Vector4f;
struct ColorRGBAf;
struct ColorRGBA32;
class Mesh;

enum MeshTopology
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
};

// One material slot's share of the index buffer. 44 bytes stored (five 4-byte fields and the
// 24-byte box).
struct SubMesh
{
    uint32_t firstByte = 0;   // byte offset of the first index in the index buffer
    uint32_t indexCount = 0;  // number of 16-bit indices
    int32_t topology = 0;     // MeshTopology
    uint32_t firstVertex = 0; // smallest index used
    uint32_t vertexCount = 0; // largest index used - smallest + 1
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A component that receives the mesh's messages ("OnDidModifyMesh", "OnDidModifyMeshBounds",
// "OnDidModifyMeshDelete"). Renderers embed one and link it with Mesh::AddUser; it unlinks
// itself when destroyed.
struct MeshUserNode : ListElement
{
    Object* user = nullptr;
};

// The compression code's entry points (m_MeshCompression 1 to 3). Writing builds the compressed
// form from the mesh at its level and transfers it as "m_CompressedMesh"; reading transfers it
// and decompresses it into the mesh; the type tree describes it. Null until the compression code
// installs them: a compressed mesh is then written uncompressed and a stored compressed mesh is
// refused with a message.
struct MeshCompressionHooks
{
    void (*write)(Mesh& mesh, BinaryWriteTransfer& transfer) = nullptr;
    // False when the stored form does not decompress into a consistent mesh.
    bool (*read)(Mesh& mesh, BinaryReadTransfer& transfer) = nullptr;
    void (*typeTree)(TypeTreeTransfer& transfer) = nullptr;
};
void SetMeshCompressionHooks(const MeshCompressionHooks& hooks);
const MeshCompressionHooks& GetMeshCompressionHooks();

class Mesh : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(Mesh);
    // Setter limit: 16-bit indices (the message says 65000).
    static constexpr uint32_t kMaxVertexCount = 65535;

    // SetIndicesComplex options.
    enum
    {
        k16BitIndices = 1 << 0,
        kDontSupportSubMeshVertexRanges = 1 << 1,
        kRebuildCollisionTriangles = 1 << 2,
    };

    typedef dynamic_array<uint8_t> IndexContainer;
    typedef dynamic_array<SubMesh> SubMeshContainer;
    typedef dynamic_array<BoneInfluence> BoneInfluenceContainer;
    typedef dynamic_array<Matrix4x4f> MatrixContainer;
    typedef dynamic_array<uint32_t> TemporaryIndexContainer;

    Mesh(MemLabelId label, ObjectCreationMode mode);
    // "OnDidModifyMeshDelete" to the users, the vertex buffer deleted, everything freed.
    ~Mesh() override;

    int GetClassID() const override { return kClassID; }
    bool HasNoObjectReferences() const override { return true; }
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLoadOnLoadingThread() override;

    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    // ---- Script-facing ----
    void SetVertices(const Vector3f* values, uint32_t count);
    void SetNormals(const Vector3f* values, uint32_t count);
    void SetTangents(const Vector4f* values, uint32_t count);
    void SetUV(int uvIndex, const Vector2f* values, uint32_t count);
    void SetColors(const ColorRGBAf* values, uint32_t count);
    void SetColors32(const ColorRGBA32* values, uint32_t count);
    bool SetBoneWeights(const BoneInfluence* values, uint32_t count);
    void SetBindposes(const Matrix4x4f* values, uint32_t count);

    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(Vector4f* out) const;
    void GetUV(int uvIndex, Vector2f* out) const;
    void GetColors(ColorRGBAf* out) const;
    void GetColors32(ColorRGBA32* out) const;

    void GetIndices(TemporaryIndexContainer& out, unsigned submesh) const;
    void GetTriangles(TemporaryIndexContainer& out, unsigned submesh) const;
    void GetAllTriangles(TemporaryIndexContainer& out) const;
    void GetTriangleStrip(TemporaryIndexContainer& out, unsigned submesh) const;
    void SetIndices(const uint32_t* indices, uint32_t count, unsigned submesh, MeshTopology topology);
    bool SetIndicesComplex(const void* indices, uint32_t count, unsigned submesh, int topology, int options);

    void SetSubMeshCount(unsigned count);
    unsigned GetSubMeshCount() const { return static_cast<unsigned>(m_SubMeshes.size()); }
    void Clear(bool keepVertexLayout);

    void RecalculateNormals();
    // Mesh and submesh bounds, then "OnDidModifyMeshBounds" (the script operation).
    void RecalculateBounds();
    void SetBounds(const AABB& bounds);
    const AABB& GetBounds() const { return m_LocalAABB; }

    void MarkDynamic() { m_IsDynamic = true; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = static_cast<uint8_t>(level); }
    int GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(int mode) { m_StreamCompression = static_cast<uint8_t>(mode); }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    void SetInternalMesh(bool internal) { m_IsInternalMesh = internal; }

    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    const SubMesh& GetSubMeshFast(unsigned submesh) const { return m_SubMeshes[submesh]; }
    const SubMeshContainer& GetSubMeshes() const { return m_SubMeshes; }
    int GetSubMeshTopology(unsigned submesh) const { return submesh < m_SubMeshes.size() ? m_SubMeshes[submesh].topology : 0; }

    // ---- Engine-facing ----
    // Lays the vertices out anew when count, mask, streams or formats differ; answers the
    // channels that were added.
    uint32_t ResizeVertices(uint32_t count, uint32_t channelMask, const uint32_t streamMasks[kMaxVertexStreams], const VertexFormatSet& formats);
    // The same with the mesh's own stream masks and format set.
    uint32_t ResizeVertices(uint32_t count, uint32_t channelMask);
    void ApplyStreamFormats();
    // Defaults for count vertices from first in the channels of mask.
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t mask);
    void SetChannelsDirty(uint32_t channelMask, bool indicesDirty);

    VBO* GetSharedVBO(uint32_t wantedChannels);
    void UpdateVBO(uint32_t wantedChannels);
    void GetVertexBufferData(VertexBufferData& out, uint32_t wantedChannels);
    void GetIndexBufferData(IndexBufferData& out) const;
    bool CopyToVBO(uint32_t wantedChannels, VBO& vbo);
    VBO* GetVBO() const { return m_VBO; }

    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // 4: the skin; 2: the two-bone cache; 1: the one-bone cache; null when not skinned or for
    // any other count.
    const void* GetSkinInfluence(int bonesPerVertex);
    int GetMaxBoneIndex();
    // Per bind pose, the box of the vertices it influences in the bone's space (cached until
    // the vertices change).
    const dynamic_array<MinMaxAABB>& GetCachedBonesBounds();

    VertexData& GetVertexData() { return m_VertexData; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    IndexContainer& GetIndexBuffer() { return m_IndexBuffer; }
    const IndexContainer& GetIndexBuffer() const { return m_IndexBuffer; }
    SubMeshContainer& GetSubMeshesForWrite() { return m_SubMeshes; }
    BoneInfluenceContainer& GetSkin() { return m_Skin; }
    const BoneInfluenceContainer& GetSkin() const { return m_Skin; }
    MatrixContainer& GetBindposes() { return m_BindPose; }
    const MatrixContainer& GetBindposes() const { return m_BindPose; }
    bool IsSkinned() const { return !m_Skin.empty(); }
    MeshPhysicsData& GetMeshPhysicsData() { return m_PhysicsData; }
    const MeshPhysicsData& GetMeshPhysicsData() const { return m_PhysicsData; }

    void AddUser(MeshUserNode& node) { m_Users.push_back(node); }
    // Tells every user (used by the setters; tests reach it through a user's message handler).
    void NotifyUsers(const MessageIdentifier& message);
    // Whether the vertex or index data is waiting for the vertex buffer.
    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }
    // Counts every change of the vertex channels or indices (SetChannelsDirty), so that a cache
    // built from the geometry knows when to rebuild.
    uint32_t GetGeometryChangeCount() const { return m_GeometryChangeCount; }
    // The device's sync token of the last batch or skinning pass that read this mesh's data;
    // the mesh has the device wait for it before its geometry changes.
    void SetCachedDeviceHandle(int token)
    {
        m_CachedDeviceHandle = token;
        m_HasCachedDeviceHandle = true;
    }
    bool HasCachedDeviceHandle() const { return m_HasCachedDeviceHandle; }
    int GetCachedDeviceHandle() const { return m_CachedDeviceHandle; }

    // Checks the stored geometry after a read: indices within the vertex count, submeshes within
    // the index buffer, the skin one per vertex. False (with a message) when it does not fit.
    bool CheckStoredGeometry() const;

private:
    template<class TransferFunction>
    void TransferUncompressed(TransferFunction& transfer);
    void ClearGeometryAfterRefusedRead();
    // After a read: bone weights naming a bone index past the bind poses are dropped (with a
    // message); the geometry stays and draws unskinned.
    void DropSkinPastBindPosesAfterRead();

    void ReleaseCachedDeviceHandle();
    void NotifyBoundsChanged();
    void ClearSkinCache();
    void RecalculateSubmeshBounds(unsigned submesh);
    void RecalculateMeshBounds();
    bool SetChannelValues(int channel, const void* values, uint32_t count, size_t elementSize);
    const VertexFormatSet& GetFormatSetInUse() const;
    const uint32_t* GetStreamMasksInUse() const;
    void RemoveChannel(int channel);
    void AddWhiteColorChannel();
    const uint16_t* GetSubMeshIndices(unsigned submesh) const;
    // Whether the submesh's range lies in the index buffer (not after the indices were freed).
    bool HasSubMeshIndices(unsigned submesh) const;

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    int m_MeshUsageFlags = 0;

    IndexContainer m_IndexBuffer;
    SubMeshContainer m_SubMeshes;
    MatrixContainer m_BindPose;
    BoneInfluenceContainer m_Skin;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    // Caches: per-bone bounds, the two- and one-bone skins, the largest bone index (-1: not yet).
    dynamic_array<MinMaxAABB> m_CachedBonesAABB;
    dynamic_array<BoneInfluence2> m_CachedSkin2;
    dynamic_array<int32_t> m_CachedSkin1;
    int m_MaxBoneIndex = -1;
    // Collision data cooked for the physics kit, and whether it is out of date.
    MeshPhysicsData m_PhysicsData;

    List<MeshUserNode> m_Users;

    // Device state: the buffer (created on demand) and the channels it was filled with.
    VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInVBO = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    uint32_t m_GeometryChangeCount = 0;
    bool m_IsDynamic = false;
    // Set when AfterLoad freed the index buffer because the device keeps its own copy: the
    // buffer then stays, and the index setters refuse.
    bool m_IndicesFreed = false;
    bool m_IsInternalMesh = false;
    bool m_HasCachedDeviceHandle = false;
    int m_CachedDeviceHandle = 0;
    // True when the colour bytes are in the device's order; the OpenGL ES devices use the stored
    // order, so this stays false.
    bool m_ColorsInDeviceOrder = false;
};
