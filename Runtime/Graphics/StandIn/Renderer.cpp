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
    RenderEachItem(items, count, pass);
}

void ParticleRenderer::RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    RenderEachItem(items, count, pass);
}
