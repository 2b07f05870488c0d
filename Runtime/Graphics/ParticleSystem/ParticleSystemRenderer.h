#pragma once
// ParticleSystemRenderer (class 199, renderer type 7): draws the particles of the ParticleSystem
// on its game object and of every descendant system without a renderer of its own. The batch
// queue hands runs of particle renderers to RenderMultiple, which writes the quads of several
// systems into one chunk of the device's dynamic vertex buffer (at most 5333 particles, four
// 52-byte view-space vertices each, drawn with an identity view matrix); a larger system draws
// itself in pieces. Mesh particles (mode 4) are written in world space and drawn in batches whose
// indices all fit 16 bits. It keeps the bounds the system's finish gives it. It has no stored
// form. Main thread only.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemVertices.h"

#include <cstddef>
#include <cstdint>

class ParticleSystem;
struct BatchItem;
struct ParticleBuffer;

class ParticleSystemRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID(ParticleSystemRenderer);
    static constexpr uint8_t kRendererType = kRendererParticle;
    // Particles of one quad chunk; mesh batches close before 65536 vertices or 32000 indices.
    static constexpr uint32_t kMaxParticlesPerChunk = 5333;
    static constexpr uint32_t kQuadChannelMask = 0x2F;
    static constexpr int kMaxMeshes = 4;

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    int GetClassID() const override { return kClassID; }

    // Draws the system alone (the queue's single-item path, and mesh particles).
    void Render(int subsetIndex, const Quelvar::ChannelAssigns& channels) override;
    // The bounds the particle system gave (zero before its first finish).
    void ComputeLocalBounds() override;

    // Mesh particles (mode 4) are drawn item by item.
    bool JoinsBatches() const override { return settings.renderMode != kParticleRenderMesh; }
    int GetRenderMode() const { return settings.renderMode; }
    void SetRenderMode(int mode) { settings.renderMode = mode; }

    // Stores the box (in the renderer transform's space) and queues the renderer for its update.
    void SetLocalBounds(const AABB& box);
    const AABB& GetLocalBounds() const { return m_LocalBounds; }

    // Waits for the particle jobs, then draws the run of queued particle renderers in chunks of
    // at most 5333 particles.
    static void RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& channels);
    // One chunk for k entries of total particles; above 5333 each system draws itself in pieces.
    static void DrawBatch(const BatchItem* items, size_t k, size_t total, const Quelvar::ChannelAssigns& channels);
    // Writes the quads of the system (n particles with its descendants) at destination, or draws
    // them itself without one; mesh particles always draw themselves.
    static void GenerateGeometry(ParticleSystem& system, ParticleSystemRenderer& renderer, const Quelvar::ChannelAssigns& channels,
                                 ParticleQuadVertex* destination, size_t n);
    // The system's particles and those of its renderer-less descendants.
    static size_t CountRenderedParticles(ParticleSystem& system);
    // Appends the particles of the system and its renderer-less descendants behind those of
    // destination (already sized), with their render data; local-space systems are carried into
    // world space. Returns the particles appended.
    static size_t GatherParticles(ParticleBuffer& destination, ParticleRenderData& data, ParticleSystem& system, size_t at, bool first);
    // Axis arrays on the system and its renderer-less descendants.
    static void EnableAxisArraysRecursive(ParticleSystem& system);
    // The system's bounds (and its renderer-less descendants') in the renderer transform's space:
    // set with first, widened otherwise.
    static void UpdateBounds(ParticleSystem& system, ParticleSystemRenderer& renderer, MinMaxAABB& box, bool first);

    // The drawing settings: render and sort modes, size limit, stretching, normals.
    ParticleRendererSettings settings;
    // Mode 4: empty slots and meshes without vertices are skipped.
    PPtr<Mesh> meshes[kMaxMeshes];

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

private:
    AABB m_LocalBounds = AABB::zero;
};

// Reorders the buffer (and the render data's arrays, when given) by mode: 1 by view depth
// through the matrix's third row (farthest first), 2 youngest first, 3 oldest first; 0 nothing.
void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& buffer, int mode, ParticleRenderData* data);
