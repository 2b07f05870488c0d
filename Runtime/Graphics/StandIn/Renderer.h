#pragma once
// Stand-in for what the batch queue of the graphics device uses of the renderers: the renderer
// base with its type and its render operation for one item, the particle renderer's mode, and the
// multi-item renders of the mesh and particle renderers. The multi-item renders here draw each
// item on its own (no merging); the mesh and particle renderers replace this file with the ones
// that choose runs for the device's batching.
#include "Runtime/GfxDevice/BatchRenderer.h"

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
