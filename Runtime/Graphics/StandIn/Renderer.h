#pragma once
// Stand-in for what the batch queue of the graphics device uses of the renderers: the renderer
// base with its type and its render operation for one item, the particle renderer's mode, and the
// multi-item renders of the mesh and particle renderers. Here the mesh renderer's multi-item
// render merges a run into one dynamic batch when every item offers its mesh data (and draws the
// items one by one otherwise); the particle renderer's draws each item on its own. The mesh and
// particle renderers replace this file with the ones that choose runs for the device's batching.
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Filters/Mesh/VertexData.h"

#include <cstddef>

enum RendererType
{
    kRendererNone = 0,
    kRendererMesh = 1,
    kRendererParticle = 7,
};

class Renderer
{
public:
    explicit Renderer(RendererType type) : m_Type(type) {}
    virtual ~Renderer() = default;

    RendererType GetRendererType() const { return m_Type; }
    // Draws one item (sub-mesh or material slot) with the pass, the world matrix being set.
    virtual void Render(int subsetIndex, const Quelvar::ChannelAssigns& pass) = 0;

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
    RendererType m_Type;
    int m_ParticleRenderMode = 0;
};

namespace MeshRenderer
{
void RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass);
}
namespace ParticleRenderer
{
void RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass);
}
