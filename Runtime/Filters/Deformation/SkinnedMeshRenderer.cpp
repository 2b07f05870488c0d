/*
 * Multiplies root, bone and bind-pose matrices into skinning jobs and passes them to the graphics
 * device or, when baking, straight to the deformer. PrepareSkin is the common step: the per-frame
 * pass, the on-demand skinning in Render and BakeMesh fill their job records through it.
 * Visibility, enabled and active states decide membership of the shared skin list that the pass
 * walks. The pass leaves the renderers it prepared in a second shared array, which the upload of
 * CPU results reads later.
 */
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "External/quelvar/State/ChannelAssigns.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// The renderers to skin: seen by a camera, enabled and active. Appended when they join.
List<ListElement>& SkinList()
{
    static List<ListElement> list;
    return list;
}

// The renderers prepared by the last pass (for the CPU-output upload).
dynamic_array<SkinnedMeshRenderer*>& PreparedRenderers()
{
    // Allocated with new and not deleted, so the array still exists when a renderer is destroyed
    // during program exit.
    static dynamic_array<SkinnedMeshRenderer*>* prepared = new dynamic_array<SkinnedMeshRenderer*>(kMemRenderer);
    return *prepared;
}

// Stream 0 of a skinned mesh holds positions, normals and tangents only.
constexpr uint32_t kSkinnedStreamChannels = kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskTangent;

// A temporary array: on the stack when it fits in StackBytes, else from the renderer's
// temporary label.
template<class T, size_t StackBytes>
class TempArray
{
public:
    // Picks the storage once, by size in bytes. For TempMatrices, with 64-byte matrices, 31 of
    // them take 1984 bytes and stay in m_Stack, while 32 take 2048, more than 2047, and go to the
    // heap.
    explicit TempArray(size_t count) : m_Heap(kMemRendererTemp)
    {
        if (count * sizeof(T) <= StackBytes)
            m_Data = m_Stack.data();
        else
        {
            m_Heap.resize(count);
            m_Data = m_Heap.data();
        }
    }
    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }

private:
    std::array<T, StackBytes / sizeof(T)> m_Stack;
    dynamic_array<T> m_Heap;
    T* m_Data = nullptr;
};

typedef TempArray<Matrix4x4f, 2047> TempMatrices;

GfxDevice* CurrentDevice()
{
    return IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
}

AABB ToAABB(const MinMaxAABB& box)
{
    return AABB(box.GetCenter(), box.GetExtent());
}

void OnBecameVisibleMessage(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameVisible();
}

void OnBecameInvisibleMessage(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameInvisible();
}

void OnDidModifyMeshMessage(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->MeshModified();
}

void OnMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->MeshDeleted();
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererType)
    , m_CPUOutput(kMemSkinning)
{
    m_MeshNode.user = this;
    m_SkinListLink.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    DeleteVertexBuffer();
    m_SkinListLink.RemoveFromList();
    m_MeshNode.RemoveFromList();
    // The shared array holds bare pointers, which the CPU upload would follow after this object is
    // gone. The loop closes the gap in place and keeps the order: from A, this, B, the B moves to
    // index 1 and kept ends at 2.
    dynamic_array<SkinnedMeshRenderer*>& prepared = PreparedRenderers();
    size_t kept = 0;
    for (size_t i = 0; i < prepared.size(); ++i)
        if (prepared[i] != this)
            prepared[kept++] = prepared[i];
    prepared.resize(kept);
}

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

void SkinnedMeshRenderer::DeleteVertexBuffer()
{
    if (m_VBO == nullptr)
        return;
    if (GfxDevice* device = CurrentDevice())
        device->DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

bool SkinnedMeshRenderer::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void SkinnedMeshRenderer::AfterLoad(AfterLoadMode mode)
{
    Renderer::AfterLoad(mode);
    RefreshMesh();
    UpdateSkinListMembership(IsGameObjectActive());
    TransformChanged();
}

void SkinnedMeshRenderer::Reset()
{
    Renderer::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Renderer::Deactivate(operation);
    m_SkinListLink.RemoveFromList();
}

void SkinnedMeshRenderer::UpdateSkinListMembership(bool active)
{
    // All three conditions must hold. Testing the present membership makes repeated calls
    // harmless: a renderer already linked isn't linked twice.
    const bool wanted = m_Seen && m_Enabled && active;
    if (wanted && !IsInSkinList())
        SkinList().push_back(m_SkinListLink);
    else if (!wanted && IsInSkinList())
        m_SkinListLink.RemoveFromList();
}

void SkinnedMeshRenderer::BecameVisible()
{
    // m_Seen must be set before the membership test reads it. The request below makes the next
    // Render skin on the spot unless the per-frame pass prepares this renderer first, since its
    // buffer may hold an old pose.
    m_Seen = true;
    if (m_UpdateWhenOffscreen || !m_RootBone.IsNull())
        m_TransformDirty = true;
    UpdateSkinListMembership(IsGameObjectActive());
    m_SkinningRequested = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_Seen = false;
    UpdateSkinListMembership(IsGameObjectActive());
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = IsGameObjectActive();
    if (m_Enabled && active && (m_UpdateWhenOffscreen || !m_RootBone.IsNull()))
    {
        // Bones can move without the renderer's own transform changing, so it marks its bounds
        // stale itself and asks to be queued again.
        SetQueuedForUpdate(true);
        TransformChanged();
    }
    UpdateSkinListMembership(active);
    Renderer::UpdateRenderer();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    RefreshMesh();
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh.Get();
}

void SkinnedMeshRenderer::MeshDeleted()
{
    // m_Mesh is left as it is. With m_CachedMesh null, a later RefreshMesh that resolves m_Mesh to
    // a mesh sees a change and sets it up again.
    m_MeshNode.RemoveFromList();
    m_CachedMesh = nullptr;
}

void SkinnedMeshRenderer::RefreshMesh()
{
    Mesh* mesh = m_Mesh.Get();
    // Compares resolved pointers, so edits inside the same mesh go unnoticed here; those arrive
    // through MeshModified. The node must leave the old mesh's user list before it joins the new
    // one.
    if (mesh == m_CachedMesh)
        return;
    m_MeshDataChanged = true;
    m_CachedMesh = mesh;
    BoundsChanged();
    m_TransformDirty = true;
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddUser(m_MeshNode);
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    if (m_Quality != 0)
        return m_Quality;
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent().blendWeights : 1;
}

Transform* SkinnedMeshRenderer::GetRootBone() const
{
    return m_RootBone.Get();
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone = PPtr<Transform>(root);
}

Transform* SkinnedMeshRenderer::GetRootTransform() const
{
    if (Transform* root = m_RootBone.Get())
        return root;
    return GetTransformForRendering();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    if (IsGameObjectActive())
        SetQueuedForUpdate(true);
    BoundsChanged();
}

void SkinnedMeshRenderer::SetLocalBounds(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
    BoundsChanged();
}

AABB SkinnedMeshRenderer::GetLocalBounds()
{
    // Refreshes first because a dirty m_AABB gets its value in RefreshTransformCache. The two
    // results differ in space: localAABB is in the scale-free drawing space, m_AABB in the root's
    // own scaled space.
    if (m_TransformDirty || m_BoundsDirty)
    {
        RefreshTransformCache();
        ClearDirtyFlags();
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

bool SkinnedMeshRenderer::GetBoneMatrices(Matrix4x4f* out) const
{
    bool anyBone = false;
    for (size_t i = 0; i < m_Bones.size(); ++i)
    {
        if (Transform* bone = m_Bones[i].Get())
        {
            out[i] = bone->GetLocalToWorldMatrix();
            anyBone = true;
        }
        else
            out[i] = Matrix4x4f::identity;
    }
    return anyBone;
}

// Turns the world matrices in out, in place, into root * bone * bind pose. A mesh vertex thus goes
// to bone space, to the world and then to root space: x = 2 with a bind pose of -2, a bone at 6
// and a root at 3 gives 0, 6 and 3. m_CachedMesh must be set and have a bind pose for each bone,
// which PrepareSkin checks beforehand.
void SkinnedMeshRenderer::ComputeSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, bool& anyBone) const
{
    anyBone = GetBoneMatrices(out);
    const Mesh::MatrixContainer& bindPoses = m_CachedMesh->GetBindposes();
    for (size_t i = 0; i < m_Bones.size(); ++i)
    {
        Matrix4x4f boneInRoot;
        MultiplyMatrices3x4(root, out[i], boneInRoot);
        MultiplyMatrices3x4(boneInRoot, bindPoses[i], out[i]);
    }
}

// On success info holds bone matrices that the caller must pass on to the device or release; on
// failure nothing is left to release. Success doesn't promise a vertex buffer: m_VBO can still be
// null, and so can inVertices.
bool SkinnedMeshRenderer::PrepareSkin(SkinMeshInfo& info, uint32_t channelMask, int flags)
{
    m_SkinningRequested = false;
    RefreshMesh();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || !mesh->IsSkinned())
        return false;
    // The kernels read one influence per vertex: weights left over from fewer vertices would be
    // read past their end.
    if (mesh->GetSkin().size() < mesh->GetVertexCount())
        return false;

    const int boneCount = static_cast<int>(m_Bones.size());
    // Bone indices count from 0, so the highest must stay below boneCount: with 20 bones index 19
    // passes and 20 is refused. Otherwise the kernels would read matrices past the array.
    if (static_cast<size_t>(boneCount) != mesh->GetBindposes().size() || mesh->GetMaxBoneIndex() >= boneCount)
    {
        ErrorStringObject("Number of bind poses doesn't match number of bones in skinned mesh.", GetInstanceID());
        return false;
    }

    Transform* rootTransform = GetRootTransform();
    Matrix4x4f root = Matrix4x4f::identity;
    if (rootTransform != nullptr)
    {
        // Leaving the root's scale out of the inverse keeps its effect in the skinned vertices, to
        // match the drawing matrix, which has just position and rotation. The translate-only form
        // keeps the world's axes as well.
        if (flags & kPrepareTranslateOnly)
        {
            const Vector3f position = rootTransform->GetPosition();
            root.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
        }
        else
            root = rootTransform->GetWorldToLocalMatrixNoScale();
    }

    const int bonesPerVertex = GetBonesPerVertex();
    const void* influences = mesh->GetSkinInfluence(bonesPerVertex);
    if (influences == nullptr)
        return false; // a blend-weight count the mesh has no skin form for
    info.AllocateBoneMatrices(boneCount);
    info.boneCount = boneCount;
    info.bonesPerVertex = bonesPerVertex;
    info.vertexCount = static_cast<int>(mesh->GetVertexCount());
    info.influences = influences;
    bool anyBone = false;
    ComputeSkinMatrices(root, info.skinMatrices, anyBone);
    if (!anyBone)
    {
        info.Release();
        return false;
    }

    // A buffer made static elsewhere is replaced by a dynamic one.
    bool replaced = false;
    if (m_VBO != nullptr && m_VBO->GetVertexStreamMode(0) == kStreamModeNoAccess)
    {
        DeleteVertexBuffer();
        replaced = true;
    }
    // A buffer deleted just above is made anew even when the flags ask for none, so that baking
    // doesn't take away the buffer the renderer had.
    if (m_VBO == nullptr && (replaced || (flags & kPrepareNoVertexBuffer) == 0))
    {
        if (GfxDevice* device = CurrentDevice())
        {
            m_VBO = device->CreateVBO();
            if (m_VBO != nullptr)
            {
                m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
                m_VBO->SetAuxFlag(false); // static indices
            }
        }
        replaced = replaced && m_VBO != nullptr;
    }

    VertexData& vertexData = mesh->GetVertexData();
    if (vertexData.GetDataPtr() != nullptr && (channelMask & kVertexChannelMaskColor) != 0 && !vertexData.HasChannel(kVertexChannelColor))
    {
        // The same white colours the mesh adds for its own buffer.
        const uint32_t count = mesh->GetVertexCount();
        if (mesh->ResizeVertices(count, vertexData.GetChannelMask() | kVertexChannelMaskColor) != 0)
            mesh->InitChannelsToDefault(0, count, kVertexChannelMaskColor);
    }
    // Read after the possible resize, which can change both the channel set and the place of the
    // data.
    m_ChannelMask = mesh->GetAvailableChannels();

    const StreamInfo& stream = vertexData.GetStream(0);
    info.inVertices = vertexData.GetDataPtr() != nullptr ? vertexData.GetDataPtr() + stream.offset : nullptr;
    info.inStride = stream.stride;
    info.outStride = stream.stride;
    if ((stream.channelMask & ~kSkinnedStreamChannels) != 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x", stream.channelMask);
        ErrorStringObject(message, GetInstanceID());
    }

    if (m_VBO != nullptr && ((flags & kPrepareNoVertexBuffer) == 0 || replaced))
    {
        // Skinning writes stream 0 alone, so the other streams have to come from the mesh when its
        // data changed or the device lost the buffer. The flag stays set while there is no buffer
        // to fill.
        if (m_MeshDataChanged || m_VBO->IsVertexBufferLost())
        {
            mesh->CopyToVBO(m_ChannelMask, *m_VBO);
            m_MeshDataChanged = false;
        }
    }

    const ChannelInfo& normal = vertexData.GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = vertexData.GetChannel(kVertexChannelTangent);
    // The input pointer and stride describe stream 0. A normal or tangent kept in another stream
    // can't be reached with them, so it is left unskinned.
    info.skinNormals = vertexData.HasChannel(kVertexChannelNormal) && normal.stream == 0;
    info.normalOffset = normal.offset;
    info.skinTangents = vertexData.HasChannel(kVertexChannelTangent) && tangent.stream == 0;
    info.tangentOffset = tangent.offset;

    if (flags & kPrepareCPUOutput)
    {
        m_CPUOutput.resize(static_cast<size_t>(info.outStride) * static_cast<size_t>(info.vertexCount));
        info.outVertices = m_CPUOutput.data();
    }
    return true;
}

bool SkinnedMeshRenderer::SkinNow(uint32_t channelMask)
{
    GfxDevice* device = CurrentDevice();
    if (device == nullptr)
        return false;
    // The token is peeked before the job and issued after EndSkinning, so the number stored on the
    // mesh stands for a point behind the job that reads its data. The begin, end and token calls
    // also run when preparation fails, which keeps them paired.
    const int fence = device->PeekNextSyncToken();
    device->BeginSkinning(1);
    SkinMeshInfo info;
    info.Clear();
    bool skinned = PrepareSkin(info, channelMask, 0);
    if (skinned)
    {
        if (m_VBO != nullptr)
        {
            m_CachedMesh->SetCachedDeviceHandle(fence);
            skinned = device->SkinMesh(info, m_VBO);
        }
        else
        {
            info.Release();
            skinned = false;
        }
    }
    device->EndSkinning();
    device->IssueSyncToken();
    return skinned;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool regular)
{
    dynamic_array<SkinnedMeshRenderer*>& prepared = PreparedRenderers();
    // Cleared before the early return, so a pass that isn't regular leaves nothing for
    // UploadCPUSkinnedVertices.
    prepared.clear();
    prepared.reserve(8);
    // No cloth is ever attached here: the cloth pass has nothing to prepare.
    if (!regular)
        return;
    const int flags = kPrepareRegularPass;

    List<ListElement>& list = SkinList();
    size_t count = 0;
    for (ListElement* e = list.begin().element(); e != list.end().element(); e = e->GetNext())
        ++count;
    if (count == 0)
        return;
    TempArray<SkinMeshInfo, 1999 - 15> records(count);
    size_t k = 0;
    // k moves on after a success alone, so records[i] belongs to prepared[i] and a failed slot is
    // reused. If the second of three renderers fails, the third takes slot 1 and k ends at 2.
    for (ListElement* e = list.begin().element(); e != list.end().element(); e = e->GetNext())
    {
        SkinnedMeshRenderer* renderer = static_cast<SkinLink*>(e)->owner;
        SkinMeshInfo& info = records[k];
        info.Clear();
        if (renderer->PrepareSkin(info, renderer->m_ChannelMask, flags))
        {
            prepared.push_back(renderer);
            ++k;
        }
    }
    if (k == 0)
        return;
    GfxDevice* device = CurrentDevice();
    if (device == nullptr)
    {
        for (size_t i = 0; i < k; ++i)
            records[i].Release();
        return;
    }
    const int fence = device->PeekNextSyncToken();
    device->BeginSkinning(static_cast<int>(k));
    for (size_t i = 0; i < k; ++i)
    {
        SkinnedMeshRenderer* renderer = prepared[i];
        if (renderer->m_VBO != nullptr)
        {
            renderer->m_CachedMesh->SetCachedDeviceHandle(fence);
            device->SkinMesh(records[i], renderer->m_VBO);
        }
        else
            records[i].Release();
    }
    device->EndSkinning();
    device->IssueSyncToken();
}

void SkinnedMeshRenderer::UploadCPUSkinnedVertices()
{
    for (SkinnedMeshRenderer* renderer : PreparedRenderers())
    {
        if (renderer->m_CPUOutput.empty() || renderer->m_VBO == nullptr)
            continue;
        VertexStreamData mapped;
        if (!renderer->m_VBO->MapVertexStream(mapped, 0))
            continue;
        // The smaller size bounds the copy on both sides: 40000 bytes of output into a stream of
        // 40 * 900 copies 36000.
        const size_t bytes = std::min(renderer->m_CPUOutput.size(), static_cast<size_t>(mapped.stride) * static_cast<size_t>(mapped.vertexCount));
        std::memcpy(mapped.buffer, renderer->m_CPUOutput.data(), bytes);
        renderer->m_VBO->UnmapVertexStream(0);
    }
}

size_t SkinnedMeshRenderer::GetSkinListSize()
{
    size_t count = 0;
    List<ListElement>& list = SkinList();
    for (ListElement* e = list.begin().element(); e != list.end().element(); e = e->GetNext())
        ++count;
    return count;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const Quelvar::ChannelAssigns& channels)
{
    RefreshMesh();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (!mesh->IsSkinned())
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning information.", GetInstanceID());
        return;
    }
    // PrepareSkin clears m_SkinningRequested, so a mesh drawn in three subsets is skinned for the
    // first and reused for the others. Past this block m_VBO is not null: either the test found
    // one or SkinNow succeeded, which needs one.
    if (m_SkinningRequested || m_MeshDataChanged || m_VBO == nullptr || m_VBO->IsVertexBufferLost())
    {
        if (!SkinNow(channels.sourceMask))
            return;
    }
    if (GfxDevice* device = CurrentDevice())
        SetPropertyOverridesOnDevice(*device);
    DrawMeshSubset(*m_VBO, *mesh, channels, subsetIndex);
}

// Merges into bounds, which must arrive empty, and gives a box in whatever space boneMatrices lead
// to: the world, or the root when the caller has multiplied by its inverse. False is returned
// before bounds is touched.
bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* boneMatrices, MinMaxAABB& bounds)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const int boneCount = static_cast<int>(m_Bones.size());
    const dynamic_array<MinMaxAABB>& boneBounds = mesh->GetCachedBonesBounds();
    if (boneBounds.size() != static_cast<size_t>(boneCount) || mesh->GetMaxBoneIndex() > boneCount)
        return false;
    for (int i = 0; i < boneCount; ++i)
    {
        // An empty box runs from +infinity to -infinity; its centre would not be a number and
        // would spoil the transform.
        if (boneBounds[i].IsEmpty())
            continue;
        AABB transformed;
        TransformAABB(ToAABB(boneBounds[i]), boneMatrices[i], transformed);
        bounds.Encapsulate(transformed.GetMin());
        bounds.Encapsulate(transformed.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootRelativeBounds(MinMaxAABB& bounds)
{
    Transform* root = GetRootTransform();
    TempMatrices matrices(m_Bones.size());
    if (!GetBoneMatrices(matrices.data()))
        return false;
    // Unlike skinning, this inverse includes the root's scale, because m_AABB is stored in the
    // root's scaled space and RefreshTransformCache puts the scale back.
    const Matrix4x4f worldToRoot = root != nullptr ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    for (size_t i = 0; i < m_Bones.size(); ++i)
        MultiplyMatrices3x4(worldToRoot, matrices[i], matrices[i]);
    return CalculateBoneBasedBounds(matrices.data(), bounds);
}

void SkinnedMeshRenderer::RefreshTransformCache()
{
    RefreshMesh();
    Transform* root = GetRootTransform();
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    int type = kNoScaleTransformType;
    if (root != nullptr)
        type = root->GetPositionAndRotation(position, rotation);
    // Of the root's type bits just the negative-scale one is kept. worldMatrix has no scale, since
    // the bone matrices already bring it into the vertices, and so invScale is 1.
    m_TransformInfo.transformType = type & kNegativeScaleTransformType;
    m_TransformInfo.worldMatrix.SetTR(position, rotation);
    if (GetBonesPerVertex() != 1)
        m_TransformInfo.transformType |= kNonUniformScaleTransformType;
    m_TransformInfo.invScale = 1.0f;

    MinMaxAABB bounds;
    if (m_UpdateWhenOffscreen)
    {
        TempMatrices matrices(m_Bones.size());
        // The bones give the world box directly, and the drawing-space box is derived from it. On
        // failure bounds is still empty, so the code below can use it again and falls back to the
        // stored box.
        if (GetBoneMatrices(matrices.data()) && CalculateBoneBasedBounds(matrices.data(), bounds))
        {
            m_TransformInfo.worldAABB = ToAABB(bounds);
            InverseTransformAABB(m_TransformInfo.worldAABB, position, rotation, m_TransformInfo.localAABB);
            return;
        }
    }
    // Worked out once. If it fails, for example because no bone exists yet, the flag stays set and
    // a later refresh tries again; until then the box is zero.
    if (m_DirtyAABB)
    {
        if (CalculateRootRelativeBounds(bounds))
        {
            m_AABB = ToAABB(bounds);
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB::zero;
    }
    if (type == kNoScaleTransformType || root == nullptr)
    {
        m_TransformInfo.localAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, m_TransformInfo.worldAABB);
        return;
    }
    const Matrix4x4f localToWorld = root->GetLocalToWorldMatrix();
    TransformAABB(m_AABB, localToWorld, m_TransformInfo.worldAABB);
    // Removing position and rotation from localToWorld leaves the scale. With a root scaled by 2,
    // a stored extent of 1 becomes 2 in localAABB, which is what the scale-free worldMatrix needs.
    Matrix4x4f toDrawingSpace;
    toDrawingSpace.SetTRInverse(position, rotation);
    Matrix4x4f scaleInDrawingSpace;
    MultiplyMatrices3x4(toDrawingSpace, localToWorld, scaleInDrawingSpace);
    TransformAABB(m_AABB, scaleInDrawingSpace, m_TransformInfo.localAABB);
}

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    RefreshMesh();
    Mesh* source = m_CachedMesh;
    if (source == nullptr || source == &target)
        return;
    // With the root bone cleared, GetRootTransform falls back to the transform for rendering, so
    // the pose lands in that space. Both branches below run on to the line that restores it; a
    // return added between them would lose the root bone.
    const PPtr<Transform> rootBone = m_RootBone;
    m_RootBone = PPtr<Transform>();

    SkinMeshInfo info;
    info.Clear();
    // The else branch also covers a successful preparation without input vertices, whose matrices
    // still need releasing.
    if (PrepareSkin(info, source->GetAvailableChannels(), kPrepareNoVertexBuffer) && info.inVertices != nullptr)
    {
        const VertexData& sourceData = source->GetVertexData();
        uint32_t streamMasks[kMaxVertexStreams];
        sourceData.GetStreamMasks(streamMasks);
        VertexFormatSet formats;
        sourceData.GetFormatSet(formats);
        target.SetBoneWeights(nullptr, 0);
        // The target gets the source's streams and formats, so the offsets in info, taken from the
        // source, fit the output as well. Its data pointer is read after this, since the resize
        // decides where the data lies.
        target.ResizeVertices(source->GetVertexCount(), m_ChannelMask, streamMasks, formats);
        VertexData& targetData = target.GetVertexData();
        info.outVertices = targetData.GetDataPtr() + targetData.GetStream(0).offset;
        info.outStride = targetData.GetStream(0).stride;
        DeformSkinnedMesh(info);
        info.Release();

        // What the skinning does not write: the channels outside stream 0, indices, submeshes.
        CopyChannels(source->GetVertexCount(), m_ChannelMask & ~sourceData.GetStream(0).channelMask, sourceData, targetData);
        target.GetIndexBuffer() = source->GetIndexBuffer();
        target.GetSubMeshesForWrite() = source->GetSubMeshes();
        target.SetChannelsDirty(kVertexChannelMaskVertex, true);

        // The matrices are fetched again because the bone boxes are in bone space and need no bind
        // pose, unlike the skin matrices. Here the root's scale is left out, as in the baked
        // vertices.
        Transform* root = GetRootTransform();
        TempMatrices matrices(m_Bones.size());
        if (GetBoneMatrices(matrices.data()))
        {
            const Matrix4x4f worldToRoot = root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
            for (size_t i = 0; i < m_Bones.size(); ++i)
                MultiplyMatrices3x4(worldToRoot, matrices[i], matrices[i]);
            MinMaxAABB bounds;
            if (CalculateBoneBasedBounds(matrices.data(), bounds))
                target.SetBounds(ToAABB(bounds));
        }
    }
    else
        info.Release();
    m_RootBone = rootBone;
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterMessageCallback(kClassID, kOnBecameVisible, &OnBecameVisibleMessage, kNoMessageParameter);
    RegisterMessageCallback(kClassID, kOnBecameInvisible, &OnBecameInvisibleMessage, kNoMessageParameter);
    RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &OnMeshDeleted, kNoMessageParameter);
    RegisterMessageCallback(kClassID, kOnDidModifyMesh, &OnDidModifyMeshMessage, kNoMessageParameter);
}

void SkinnedMeshRenderer::CleanupClass()
{
    // Drops the pointers but keeps the array, which destructors running later still use.
    PreparedRenderers().clear();
}

void SkinnedMeshRenderer::RegisterClass()
{
    // The base class must be known first, as it is named as the parent below.
    if (Object::GetClassInfo(ClassID(Renderer)) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Renderer), "SkinnedMeshRenderer", sizeof(SkinnedMeshRenderer), &ProduceObject<SkinnedMeshRenderer>, false);
}
