#pragma once
// BatchRenderer: the small queue that decides which consecutive draws of a render loop may be
// merged, and hands runs of them to the mesh or particle renderer, which drive the device's
// batching operations. Main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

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
