#pragma once
// Stand-in for the render-loop dispatch of the scene-rendering area, under its own names: every
// camera owns one RenderLoop; DoRenderLoop would turn the visible list into render objects and
// draw the opaque and transparent queues, RunImageEffects the camera's image filters and
// CleanupRenderLoop would return the grab textures. No renderer is culled yet and no image filter
// exists, so the dispatch draws nothing; a test may hook it to see each camera's turn
// (SetRenderLoopHookForTests). The render-loop area replaces this file. Main thread only.
#include "Runtime/Camera/StandIn/Culler.h"

class Camera;
class RenderTexture;
struct RenderLoop;

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);

// Rendering paths: 0 vertex lit, 1 forward.
void DoRenderLoop(RenderLoop& loop, int renderingPath, VisibleNodes& visibleNodes);
void RunImageEffects(RenderLoop& loop, RenderTexture* destination, bool afterOpaque);
void CleanupRenderLoop(RenderLoop& loop);
// The loop's image filters hold any filter (none can be added yet).
bool RenderLoopHasImageFilters(const RenderLoop& loop);

// Called by DoRenderLoop with the loop's camera (null: none).
typedef void (*RenderLoopHook)(Camera& camera, void* userData);
void SetRenderLoopHookForTests(RenderLoopHook hook, void* userData);
