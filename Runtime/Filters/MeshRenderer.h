#pragma once
// MeshRenderer (class 23, renderer type 1): draws the mesh its game object's mesh filter gives
// it, one subset per material. Beyond the renderer base it draws non-uniformly scaled objects
// through a scaled copy of the mesh (kept per renderer, rebuilt only when the scale or the mesh
// changes), and merges runs of draws that the device's batch queue hands it (RenderMultiple):
// statically batched renderers sharing a combined mesh into one static batch, small meshes into
// one dynamic batch transformed on the CPU. It has no stored fields of its own. Main thread only.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"

#include <cstddef>

struct BatchItem;

// The scale matrix a scaled copy was built with, and the copy (a run-time mesh, hide flags 13).
struct ScaledMeshCache
{
    Matrix4x4f scaleMatrix;
    Mesh* mesh = nullptr;
};

// The meshes dynamic batching takes: at most this many vertices, and vertices times channels
// read by the pass at most kDynamicBatchingMaxChannelVertices.
constexpr uint32_t kDynamicBatchingMaxVertices = 300;
constexpr uint32_t kDynamicBatchingMaxChannelVertices = 900;
// A dynamic run stays at or below this many indices and below 65536 vertices.
constexpr uint32_t kDynamicBatchingMaxIndices = 32000;
constexpr uint32_t kDynamicBatchingVertexLimit = 65536;

// Whether a mesh may join a dynamic batch: uncompressed, with index data, vertexCount at most
// 300 and vertexCount times the channels of sourceMask at most 900.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t sourceMask, uint32_t vertexCount);
// The submesh at min(index, count - 1); null for a mesh without submeshes.
const SubMesh* GetSubMeshClamped(const Mesh& mesh, int index);

class MeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID(MeshRenderer);
    static constexpr uint8_t kRendererType = kRendererMesh;

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    // Frees the scaled copy and leaves the mesh's user list.
    ~MeshRenderer() override;

    int GetClassID() const override { return kClassID; }

    // Renderer's step, then the mesh is resolved again.
    void AfterLoad(AfterLoadMode mode) override;
    // Renderer's step, then the scaled copy is freed.
    void Deactivate(DeactivateOperation operation) override;
    // The mesh's bounds; for a statically batched renderer those of its submeshes; zero
    // without a mesh.
    void ComputeLocalBounds() override;
    // Draws one subset of the mesh for rendering (nothing without one), with the renderer's
    // shader values applied first when it has any.
    void Render(int subsetIndex, const Quelvar::ChannelAssigns& channels) override;
    // 0 when not statically batched, else the instance ID of the combined mesh.
    int GetStaticBatchKey() const override;

    // Stores the reference (set by the mesh filter) and resolves it.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The resolved mesh (null: none).
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // Resolves m_Mesh; a changed mesh empties the static-batch subsets and dirties the copy,
    // the transform and the bounds, and moves the renderer to the new mesh's user list.
    void RefreshMesh();
    // The mesh to draw: the scaled copy for a non-uniformly scaled transform (built or rebuilt
    // here when needed), else the mesh; null without a mesh.
    Mesh* GetMeshForRendering();
    // Destroys the scaled copy now.
    void FreeScaledMesh();
    const ScaledMeshCache* GetScaledMeshCache() const { return m_ScaledMesh; }
    bool IsStaticBatched() const { return !m_SubsetIndices.empty(); }

    // Draws a run of queued items of mesh renderers with the pass: merges what can be merged
    // into static or dynamic batches and draws the rest one by one.
    static void RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& channels);

    // Answers to the mesh's and the transform's messages.
    void TransformChangedWithMask(int changeMask);
    void MeshBoundsModified();
    void MeshDeleted();
    void MeshModified();

    // Registers the message answers and hands RenderMultiple to the device's batch queue.
    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

private:
    MeshUserNode m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_Mesh;
    ScaledMeshCache* m_ScaledMesh = nullptr;
    bool m_ScaledMeshDirty = true;
    bool m_MeshWasModified = false;
};
