#pragma once
// Stand-in for the two render loops that draw a list of render objects, under their own names:
// the forward loop (ForwardShaderRenderLoop) and the vertex-lit loop (VertexLitRenderLoop), each
// made with its RenderLoop and handed the opaque and then the transparent list by the dispatch.
// They draw nothing yet; a test may hook them to see each camera's opaque pass
// (SetRenderLoopHookForTests). The forward and vertex-lit issues replace this file with
// Runtime/Camera/RenderLoops/ForwardShaderRenderLoop and VertexLitRenderLoop. Main thread only.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

class ForwardShaderRenderLoop
{
public:
    explicit ForwardShaderRenderLoop(RenderLoop&) {}
    // Draws the objects of the loop's current queue range.
    void PrepareRender(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool sRGB);
};

class VertexLitRenderLoop
{
public:
    explicit VertexLitRenderLoop(RenderLoop&) {}
    void PrepareRender(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool sRGB);
};

// Called with the loop's camera when a drawing loop is handed a camera's opaque list (null: none).
typedef void (*RenderLoopHook)(Camera& camera, void* userData);
void SetRenderLoopHookForTests(RenderLoopHook hook, void* userData);
