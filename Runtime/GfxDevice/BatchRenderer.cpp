/*
 * Gathers draws that share a pass and a renderer type into a run, and draws the run through the
 * multi-item render installed for that type, or one by one. Add starts a new run when either
 * changes and draws unbatchable items at once. Queued items reach the device only in Flush, so a
 * render loop has to end with one.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "External/quelvar/State/ChannelAssigns.h"

namespace
{
// The multi-item renders by renderer type (main thread only).
BatchMultiItemRender* s_MultiItemRenders[256] = {};

void RenderBatchItemsOneByOne(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < count; ++i)
    {
        // Render receives no matrix, so the item's own has to be set on the device just before it.
        device.SetWorldMatrixAndType(items[i].worldMatrix, items[i].transformType);
        items[i].renderer->Render(items[i].subsetIndex, pass);
    }
}
} // namespace

// A uint8_t cannot index outside the 256 entries, so no range check is needed.
void SetBatchMultiItemRender(uint8_t rendererType, BatchMultiItemRender* render)
{
    s_MultiItemRenders[rendererType] = render;
}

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
    // After a Flush the active pass is null, so the next Add always enters here. Flush clears both
    // fields, which is why they are assigned after it.
    if (pass != m_ActivePass || type != m_ActiveRendererType)
    {
        Flush();
        m_ActivePass = pass;
        m_ActiveRendererType = static_cast<uint8_t>(type);
    }

    GfxDevice& device = GetGfxDevice();
    // The pass and the renderer decide first: the device's texture-coordinate generation is asked
    // only about draws that could otherwise be queued.
    const bool batchable = pass->batchingAllowed && (type == kRendererMesh || type == kRendererParticle) && renderer->JoinsBatches() &&
                           !device.IsPositionRequiredForTexGen() && !device.IsNormalRequiredForTexGen();
    if (!batchable)
    {
        device.SetWorldMatrixAndType(worldMatrix, transformType);
        renderer->Render(subsetIndex, *pass);
        return;
    }
    // The matrix is copied, but the renderer and the pass are kept as pointers and must stay alive
    // until Flush.
    m_Items.push_back(BatchItem{worldMatrix, renderer, subsetIndex, transformType});
}

void BatchRenderer::Flush()
{
    const size_t count = m_Items.size();
    BatchMultiItemRender* render = s_MultiItemRenders[m_ActiveRendererType];
    // The pass is dereferenced only with items queued, and by then Add has set it. A single item
    // skips the multi-item render, as there is nothing to merge.
    if (count > 1 && render != nullptr)
        render(m_Items.data(), count, *m_ActivePass);
    else if (count > 0)
        RenderBatchItemsOneByOne(m_Items.data(), count, *m_ActivePass);
    m_Items.clear();
    m_ActivePass = nullptr;
    m_ActiveRendererType = kRendererNone;
}
