#pragma once
// BatchRenderer: the small queue that decides which consecutive draws of a render loop may be
// merged, and hands runs of them to the mesh or particle renderer, which drive the device's
// batching operations. Main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
namespace Quelvar
{
struct ChannelAssigns;
}

// One queued draw. The render loops and the mesh and particle renderers share this record.
struct BatchItem
{
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer;
    int32_t subsetIndex;                 // which sub-mesh or material slot
    DeviceTransformType transformType;   // as for SetWorldMatrixAndType
};

// A renderer class's multi-item render: draws a run of queued items of its renderer type with
// the pass, merging what it can.
typedef void BatchMultiItemRender(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass);
// Installed by the renderer classes that merge runs when they are initialised (the mesh renderer
// for type 1), removed with null at their cleanup. A type without one has its runs drawn item
// by item, each with its own matrix.
void SetBatchMultiItemRender(uint8_t rendererType, BatchMultiItemRender* render);

class BatchRenderer
{
public:
    BatchRenderer();

    // Empties the queue (capacity 128).
    void Init();
    // Queues the draw when it may be batched (flushing first when the pass or the renderer type
    // changes); draws it at once otherwise.
    void Add(BaseRenderer* renderer, int subsetIndex, const Quelvar::ChannelAssigns* pass, const Matrix4x4f& worldMatrix, DeviceTransformType transformType);
    // Draws what is queued: one item with its own matrix, more through the renderer's
    // multi-item render. Then the queue, the pass and the renderer type are cleared.
    void Flush();

    size_t GetQueuedCount() const { return m_Items.size(); }

private:
    dynamic_array<BatchItem> m_Items;
    const Quelvar::ChannelAssigns* m_ActivePass = nullptr;
    uint8_t m_ActiveRendererType = 0; // 1 mesh renderer, 7 particle renderer, 0 none
};
