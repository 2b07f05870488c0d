#pragma once
// Stand-in for what the device's batch queue reads of the particle renderer (renderer type 7):
// its render mode, of which mode 4 is never batched. No particle renderer exists yet; the
// particle area replaces this file with the renderer, which also installs its multi-item render
// (SetBatchMultiItemRender) for the runs the queue hands it.
#include "Runtime/Camera/BaseRenderer.h"

class ParticleSystemRenderer : public BaseRenderer
{
public:
    ParticleSystemRenderer() : BaseRenderer(kRendererParticle) {}

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }

private:
    int m_RenderMode = 0;
};
