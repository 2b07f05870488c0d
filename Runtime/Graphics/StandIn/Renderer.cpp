/*
 * Draws runs of batch items, merging a run of mesh items into one dynamic batch where possible.
 * RenderMeshRenderersMultiple first collects the mesh data of the whole run, then asks the device
 * to open a batch, and falls back to RenderEachItem if either step fails. Nothing is drawn before
 * that decision, so the fallback can start again from the first item.
 */
#include "Runtime/Graphics/StandIn/Renderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
void RenderEachItem(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < count; ++i)
    {
        // The matrix must be set before Render, since Render is not given the item's transform.
        device.SetWorldMatrixAndType(items[i].worldMatrix, items[i].transformType);
        items[i].renderer->Render(items[i].subsetIndex, pass);
    }
}
} // namespace

bool GetBatchMeshOf(const BaseRenderer& renderer, int subsetIndex, BatchedRenderer::BatchMesh& out)
{
    const BatchedRenderer* batched = dynamic_cast<const BatchedRenderer*>(&renderer);
    return batched != nullptr && batched->GetBatchMesh(subsetIndex, out);
}

int GetParticleRenderModeOf(const BaseRenderer& renderer)
{
    const BatchedRenderer* batched = dynamic_cast<const BatchedRenderer*>(&renderer);
    // A result of 0 can also come from a BatchedRenderer whose mode was left at its default.
    return batched != nullptr ? batched->GetParticleRenderMode() : 0;
}

void RenderMeshRenderersMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    // One dynamic batch of triangle lists when every item offers its mesh data with the same
    // channels and all fit one chunk.
    // The meshes are asked for once; the answers are kept for the batch (main thread only).
    static dynamic_array<BatchedRenderer::BatchMesh>* meshes = new dynamic_array<BatchedRenderer::BatchMesh>(kMemBatchedGeometry);
    if (meshes->capacity() < count)
        meshes->reserve(count);
    // Entries hold no usable data until GetBatchMeshOf fills them. If the loop below stops early,
    // the rest stay unfilled, which is harmless because the fallback does not read them.
    meshes->resize_uninitialized(count);
    size_t vertices = 0, indices = 0;
    uint32_t channels = 0;
    bool mergeable = count > 1;
    const VertexBufferData* previous = nullptr;
    for (size_t i = 0; i < count && mergeable; ++i)
    {
        BatchedRenderer::BatchMesh& mesh = (*meshes)[i];
        mergeable = GetBatchMeshOf(*items[i].renderer, items[i].subsetIndex, mesh) && mesh.vertices != nullptr && mesh.indices != nullptr;
        if (!mergeable)
            break;
        // The channel mask is rebuilt only when the vertex buffer changes; neighbouring items that
        // share a buffer have the same channels. The first item sets the mask that later ones must
        // equal.
        if (mesh.vertices != previous)
        {
            uint32_t mask = 0;
            for (int c = 0; c < kVertexChannelCount; ++c)
                mask |= mesh.vertices->channels[c].IsValid() ? 1u << c : 0;
            mergeable = i == 0 || mask == channels;
            channels = mask;
            previous = mesh.vertices;
        }
        mergeable = mergeable && items[i].transformType == items[0].transformType;
        vertices += mesh.vertexCount;
        indices += mesh.indexCount;
    }
    GfxDevice& device = GetGfxDevice();
    // The device is asked last, so a batch is opened only for a run that passed the other tests.
    // Two meshes of 40000 and 30000 vertices total 70000, above 65535, and are drawn singly.
    if (!mergeable || vertices > 0xFFFF || !device.BeginDynamicBatching(pass, channels, vertices, indices, kPrimitiveTriangles))
    {
        RenderEachItem(items, count, pass);
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const BatchedRenderer::BatchMesh& mesh = (*meshes)[i];
        device.DynamicBatchMesh(items[i].worldMatrix, *mesh.vertices, mesh.firstVertex, mesh.vertexCount, *mesh.indices, mesh.firstIndexByte, mesh.indexCount);
    }
    // The first item's transform type stands for the run, because the loop above required them to
    // be equal.
    device.EndDynamicBatching(items[0].transformType);
}

void RenderParticleRenderersMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    RenderEachItem(items, count, pass);
}
