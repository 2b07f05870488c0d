#pragma once
// RendererScene: the scene of cullable renderers as the renderer components reach it. The scene
// (Runtime/Camera/MirelScene.h) stands above the renderers, which are its nodes, and implements
// this; CreateScene installs it and DestroyScene takes it away again. A renderer registers,
// refreshes and leaves its node only through here. Main thread only.
#include "Runtime/Filters/SceneNode.h"

class AABB;
class Renderer;

class RendererScene
{
public:
    // The renderer's new node, or kInvalidSceneHandle while the scene takes no new nodes.
    virtual SceneHandle AddRenderer(Renderer& renderer) = 0;
    // Removes the node (or defers the removal); the renderer it held, or null.
    virtual BaseRenderer* RemoveRenderer(SceneHandle handle) = 0;
    // The node's world bounds are to be read again before the next cull.
    virtual void SetDirtyAABB(SceneHandle handle) = 0;
    virtual SceneNode& GetNode(SceneHandle handle) = 0;
    virtual void SetBounds(SceneHandle handle, const AABB& bounds) = 0;

protected:
    ~RendererScene() = default;
};

// The installed scene, or null when there is none.
RendererScene* GetRendererScene();
void SetRendererScene(RendererScene* scene);
