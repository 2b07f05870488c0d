#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/StandIn/Renderer.h"
#include "External/quelvar/Library/ChannelAssigns.h"

BatchRenderer::BatchRenderer()
    : m_Items(kMemBatchedGeometry)
{
    Init();
}

void BatchRenderer::Init()
{
    m_Items.clear();
    m_Items.reserve(128);
    m_ActivePass = nullptr;
    m_ActiveRendererType = kRendererNone;
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const Quelvar::ChannelAssigns* pass, const Matrix4x4f& worldMatrix, DeviceTransformType transformType)
{
    if (renderer == nullptr || pass == nullptr)
        return;
    const RendererType type = static_cast<RendererType>(renderer->GetRendererType());
    if (pass != m_ActivePass || type != m_ActiveRendererType)
    {
        Flush();
        m_ActivePass = pass;
        m_ActiveRendererType = static_cast<uint8_t>(type);
    }

    GfxDevice& device = GetGfxDevice();
    // The pass and the renderer decide first: the device's texture-coordinate generation is asked
    // only about draws that could otherwise be queued.
    const bool batchable = pass->batchingAllowed && (type == kRendererMesh || (type == kRendererParticle && GetParticleRenderModeOf(*renderer) != 4)) &&
                           !device.IsPositionRequiredForTexGen() && !device.IsNormalRequiredForTexGen();
    if (!batchable)
    {
        device.SetWorldMatrixAndType(worldMatrix, transformType);
        renderer->Render(subsetIndex, *pass);
        return;
    }
    m_Items.push_back(BatchItem{worldMatrix, renderer, subsetIndex, transformType});
}

void BatchRenderer::Flush()
{
    const size_t count = m_Items.size();
    if (count == 1)
    {
        const BatchItem& item = m_Items[0];
        GetGfxDevice().SetWorldMatrixAndType(item.worldMatrix, item.transformType);
        item.renderer->Render(item.subsetIndex, *m_ActivePass);
    }
    else if (count > 1)
    {
        if (m_ActiveRendererType == kRendererParticle)
            RenderParticleRenderersMultiple(m_Items.data(), count, *m_ActivePass);
        else if (m_ActiveRendererType == kRendererMesh)
            RenderMeshRenderersMultiple(m_Items.data(), count, *m_ActivePass);
    }
    m_Items.clear();
    m_ActivePass = nullptr;
    m_ActiveRendererType = kRendererNone;
}
