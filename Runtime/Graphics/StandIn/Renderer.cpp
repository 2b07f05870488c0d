#include "Runtime/Graphics/StandIn/Renderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
void RenderEachItem(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < count; ++i)
    {
        device.SetWorldMatrixAndType(items[i].worldMatrix, items[i].transformType);
        items[i].renderer->Render(items[i].subsetIndex, pass);
    }
}
} // namespace

void MeshRenderer::RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    // One dynamic batch of triangle lists when every item offers its mesh data with the same
    // channels and all fit one chunk.
    // The meshes are asked for once; the answers are kept for the batch (main thread only).
    static dynamic_array<Renderer::BatchMesh>* meshes = new dynamic_array<Renderer::BatchMesh>(kMemBatchedGeometry);
    if (meshes->capacity() < count)
        meshes->reserve(count);
    meshes->resize_uninitialized(count);
    size_t vertices = 0, indices = 0;
    uint32_t channels = 0;
    bool mergeable = count > 1;
    const VertexBufferData* previous = nullptr;
    for (size_t i = 0; i < count && mergeable; ++i)
    {
        Renderer::BatchMesh& mesh = (*meshes)[i];
        mergeable = items[i].renderer->GetBatchMesh(items[i].subsetIndex, mesh) && mesh.vertices != nullptr && mesh.indices != nullptr;
        if (!mergeable)
            break;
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
    if (!mergeable || vertices > 0xFFFF || !device.BeginDynamicBatching(pass, channels, vertices, indices, kPrimitiveTriangles))
    {
        RenderEachItem(items, count, pass);
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const Renderer::BatchMesh& mesh = (*meshes)[i];
        device.DynamicBatchMesh(items[i].worldMatrix, *mesh.vertices, mesh.firstVertex, mesh.vertexCount, *mesh.indices, mesh.firstIndexByte, mesh.indexCount);
    }
    device.EndDynamicBatching(items[0].transformType);
}

void ParticleRenderer::RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    RenderEachItem(items, count, pass);
}
