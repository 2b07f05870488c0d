#pragma once
// Stand-in for the scene of cullable renderers: its per-frame start and end, and the identity
// transform of statically batched renderers. No renderer joins the scene yet. The scene rendering area replaces this file.

class MirelScene
{
public:
    void BeginFrame() {}
    void EndFrame() {}
};

inline MirelScene& GetScene()
{
    static MirelScene scene;
    return scene;
}

// The shared identity transform of statically batched renderers: made when the engine's graphics
// start, destroyed at shutdown. No renderer is batched yet.
inline void CreateIdentityTransformForRenderers() {}
inline void DestroyIdentityTransformForRenderers() {}
