#pragma once
// SkinnedMeshRenderer (class 137, renderer type 2): draws a mesh deformed by a hierarchy of bone
// transforms. The skinned vertices are in the space of the root transform without scale (its
// position and rotation) and are drawn with that matrix. Each frame the skinning pass
// (UpdateAllSkinnedMeshes, called by the player loop after the animations and before the
// cameras) prepares one job per renderer some camera saw (the skin list) and hands them to the
// graphics device, whose workers write the skinned vertices straight into each renderer's own
// dynamic vertex buffer. A renderer drawn before it was skinned this frame (the first draw, or
// after its mesh changed) is skinned on the spot. Bounds follow the bones every frame with
// "m_UpdateWhenOffscreen", else they are the stored box "m_AABB", computed once from the bones.
// Main thread only (the jobs run between the device's BeginSkinning and EndSkinning).
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

class Mesh;
class VBO;
struct SkinMeshInfo;

class SkinnedMeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID(SkinnedMeshRenderer);
    static constexpr uint8_t kRendererType = kRendererSkinnedMesh;

    // PrepareSkin flags.
    enum
    {
        kPrepareNoVertexBuffer = 1,   // make no vertex buffer (baking)
        kPrepareCPUOutput = 2,        // skin into the CPU output array
        kPrepareTranslateOnly = 4,    // root matrix: translation by minus the root position only
        kPrepareRegularPass = 8,      // the per-frame pass of the player loop
    };

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    // Deletes the skin vertex buffer through the device, leaves the skin list and the mesh.
    ~SkinnedMeshRenderer() override;

    int GetClassID() const override { return kClassID; }

    // After the Renderer fields: "m_Quality", "m_UpdateWhenOffscreen" (aligned to 4), "m_Mesh",
    // "m_Bones", "m_RootBone", "m_AABB", "m_DirtyAABB". Type-tree version 2.
    DECLARE_OBJECT_SERIALIZE()

    void AfterLoad(AfterLoadMode mode) override;
    // Quality 0, bounds not following the bones, a zero box.
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    // Drawing matrix: the root's position and rotation; bounds from the bones or m_AABB.
    void RefreshTransformCache() override;
    // Renderers whose bounds follow the bones (or a root bone) queue themselves every frame.
    void UpdateRenderer() override;
    // Skins now when not skinned this frame, then draws the subset from the skin vertex buffer.
    void Render(int subsetIndex, const Quelvar::ChannelAssigns& channels) override;

    // Answers to "OnBecameVisible" / "OnBecameInvisible": join or leave the skin list.
    void BecameVisible();
    void BecameInvisible();

    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const;
    // Picks up a changed m_Mesh: the vertex buffer is refilled and the bounds recomputed.
    void RefreshMesh();
    // Answers to the mesh's "OnDidModifyMeshDelete" (forget it) and "OnDidModifyMesh" (refill
    // the vertex buffer at the next skinning).
    void MeshDeleted();
    void MeshModified() { m_MeshDataChanged = true; }

    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    // m_Quality, or the current quality level's blend weights when it is 0.
    int GetBonesPerVertex() const;

    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }
    Transform* GetRootBone() const;
    void SetRootBone(Transform* root);
    // m_RootBone when it resolves, else the transform for rendering.
    Transform* GetRootTransform() const;

    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    // m_AABB = bounds, no longer recomputed from the bones.
    void SetLocalBounds(const AABB& bounds);
    AABB GetLocalBounds();
    const AABB& GetStoredBounds() const { return m_AABB; }
    bool IsStoredBoundsDirty() const { return m_DirtyAABB; }

    // Writes the current pose into target: no bone weights, the renderer's own space without
    // scale, bounds enclosing the pose. The root bone is ignored for the duration.
    void BakeMesh(Mesh& target);

    // Fills the job record (flags: the enum above). False when the renderer cannot be skinned:
    // no mesh, no bone weights, bones not matching the bind poses, or no bone at all.
    bool PrepareSkin(SkinMeshInfo& info, uint32_t channelMask, int flags);
    // Skins into the vertex buffer at once through the device. False when it could not.
    bool SkinNow(uint32_t channelMask);

    bool IsInSkinList() const { return m_SkinListLink.IsInList(); }
    bool IsSeen() const { return m_Seen; }
    bool IsSkinningRequested() const { return m_SkinningRequested; }
    VBO* GetSkinVertexBuffer() const { return m_VBO; }
    const dynamic_array<uint8_t>& GetCPUOutput() const { return m_CPUOutput; }

    // The per-frame pass (regular: the player loop; not regular: the cloth step, which has
    // nothing to prepare without a cloth).
    static void UpdateAllSkinnedMeshes(bool regular);
    // Copies the CPU output of the renderers of the last pass into their vertex buffers.
    static void UploadCPUSkinnedVertices();
    static size_t GetSkinListSize();

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

private:
    struct SkinLink : ListElement
    {
        SkinnedMeshRenderer* owner = nullptr;
    };

    void UpdateSkinListMembership(bool active);
    bool IsGameObjectActive() const;
    void ComputeSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, bool& anyBone) const;
    // Bone world matrices (identity for a missing bone); false when no bone exists.
    bool GetBoneMatrices(Matrix4x4f* out) const;
    bool CalculateBoneBasedBounds(const Matrix4x4f* boneMatrices, MinMaxAABB& bounds);
    bool CalculateRootRelativeBounds(MinMaxAABB& bounds);
    void DeleteVertexBuffer();

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    AABB m_AABB = AABB::zero;
    int m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_Seen = false;
    VBO* m_VBO = nullptr;
    dynamic_array<uint8_t> m_CPUOutput;
    uint32_t m_ChannelMask = 0;
    bool m_MeshDataChanged = false;
    bool m_SkinningRequested = false;
    MeshUserNode m_MeshNode;
    SkinLink m_SkinListLink;
};
