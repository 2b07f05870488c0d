#pragma once
// Stand-in for the scene of cullable renderers: its per-frame start and end, the preparation
// before each on-screen camera and the removals applied after it, and the identity transform of
// statically batched renderers. No renderer joins the scene yet, so every call has nothing to do;
// the calls are virtual so that tests can stand a recording scene in (SetSceneForTests). The
// scene rendering area replaces this file.

class MirelScene
{
public:
    virtual ~MirelScene() = default;
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual void PrepareCameraRender() {}
    virtual void ApplyPendingRemovals() {}
};

namespace SceneStandIn
{
inline MirelScene*& Override()
{
    static MirelScene* scene = nullptr;
    return scene;
}
}

// The one scene (or the scene a test stood in).
inline MirelScene& GetScene()
{
    static MirelScene scene;
    return SceneStandIn::Override() != nullptr ? *SceneStandIn::Override() : scene;
}

// Stands a scene in for GetScene (null: the process's own again).
inline void SetSceneForTests(MirelScene* scene)
{
    SceneStandIn::Override() = scene;
}

// The shared identity transform of statically batched renderers: made when the engine's graphics
// start, destroyed at shutdown. No renderer is batched yet.
inline void CreateIdentityTransformForRenderers() {}
inline void DestroyIdentityTransformForRenderers() {}
