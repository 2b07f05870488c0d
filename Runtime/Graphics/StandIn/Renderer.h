#pragma once
// Stand-in for what the batch queue of the graphics device uses of the mesh and particle
// renderers beyond the renderer base (Runtime/Camera/BaseRenderer.h): the mesh data an item
// offers for merging, the particle renderer's mode, and the multi-item renders. Renderers that
// offer these derive from BatchedRenderer. Here the mesh renderer's multi-item render merges a
// run into one dynamic batch when every item offers its mesh data (and draws the items one by
// one otherwise); the particle renderer's draws each item on its own. The mesh and particle
// renderers replace this file with the ones that choose runs for the device's batching.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Filters/Mesh/VertexData.h"

#include <cstddef>

class BatchedRenderer : public BaseRenderer
{
public:
    explicit BatchedRenderer(RendererType type) : BaseRenderer(static_cast<uint8_t>(type)) {}
    BatchedRenderer(const BatchedRenderer& other) : BaseRenderer(other.GetRendererType()), m_ParticleRenderMode(other.m_ParticleRenderMode) {}

    // The renderer base's other operations do not matter to the batch queue.
    void RefreshTransformCache() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialInstanceID(int) const override { return 0; }

    // The mesh data of one item for dynamic batching: its vertices (all of them in the buffer)
    // and the range of its indices. False when the item cannot be merged.
    struct BatchMesh
    {
        const VertexBufferData* vertices;
        const IndexBufferData* indices;
        uint32_t firstVertex, vertexCount, firstIndexByte, indexCount;
    };
    virtual bool GetBatchMesh(int, BatchMesh&) const { return false; }

    // Particle renderers: the render mode (4 is never batched).
    int GetParticleRenderMode() const { return m_ParticleRenderMode; }
    void SetParticleRenderMode(int mode) { m_ParticleRenderMode = mode; }

private:
    int m_ParticleRenderMode = 0;
};

// The item's mesh data when its renderer offers it; false otherwise.
bool GetBatchMeshOf(const BaseRenderer& renderer, int subsetIndex, BatchedRenderer::BatchMesh& out);
// The particle render mode of a renderer that has one, else 0.
int GetParticleRenderModeOf(const BaseRenderer& renderer);

void RenderMeshRenderersMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass);
void RenderParticleRenderersMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass);
