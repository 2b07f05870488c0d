#pragma once
// Stand-in for the forward render loop, under its own name (ForwardShaderRenderLoop): made with
// its RenderLoop and handed the opaque and then the transparent list by the dispatch. It draws
// nothing yet; a test may hook the drawing loops to see each camera's opaque pass
// (SetRenderLoopHookForTests; the vertex-lit loop calls the hook too). The forward issue replaces
// this file with Runtime/Camera/RenderLoops/ForwardShaderRenderLoop. Main thread only.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

class ForwardShaderRenderLoop
{
public:
    explicit ForwardShaderRenderLoop(RenderLoop&) {}
    // Draws the objects of the loop's current queue range.
    void PrepareRender(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool sRGB);
};

// Called with the loop's camera when a drawing loop is handed a camera's opaque list (null: none).
typedef void (*RenderLoopHook)(Camera& camera, void* userData);
void SetRenderLoopHookForTests(RenderLoopHook hook, void* userData);
// Calls the hook for a camera's opaque list.
void CallDrawingLoopHook(RenderLoop& loop, bool opaque);
