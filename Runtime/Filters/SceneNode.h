#pragma once
// SceneNode: one registered renderer of the scene of cullable renderers (MirelScene), addressed
// by its SceneHandle, the node's index.
#include <cstdint>

class BaseRenderer;

typedef int SceneHandle;
constexpr SceneHandle kInvalidSceneHandle = -1;

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null: an empty slot
    int layer = 0;                    // the renderer's game-object layer (0..31)
    int pvsIndex = -1;                // index in the occlusion data's objects while mapping, else -1
    int lodGroupIndex = 0;            // the renderer's LOD group in the LOD group manager; 0 none
    int lodMask = 0;                  // bit i: the renderer belongs to LOD i; 0 not LOD-controlled
    uint8_t skipCallback = 0;         // the culler's per-object message step skips the node
    uint8_t wantsRenderMessage = 0;   // the game object handles "OnWillRenderObject"
    uint8_t boundsDirty = 0;          // listed in the scene's dirty bounds
    uint8_t pendingRemoval = 0;       // removal deferred; the node takes part in no cull
};
