#pragma once
// RendererLODGroup: the LOD group that claimed a renderer, as the renderer sees it. The LOD
// group component (Runtime/Camera/LODGroup.h) stands above the renderers and implements it; the
// renderer keeps the group that claimed it, fills its scene node's LOD fields from it and lets
// it go when the renderer is destroyed. Main thread only.
#include <cstdint>

class Renderer;

class RendererLODGroup
{
public:
    // -1 not registered, 0 registered while disabled, else the group's LOD manager entry.
    virtual int GetLODGroupIndex() const = 0;
    // Bit i for every level whose list holds the renderer.
    virtual uint32_t GetLODMask(const Renderer& renderer) const = 0;
    // Forgets a renderer that goes away.
    virtual void RemoveFromCachedRenderers(Renderer* renderer) = 0;

protected:
    ~RendererLODGroup() = default;
};
