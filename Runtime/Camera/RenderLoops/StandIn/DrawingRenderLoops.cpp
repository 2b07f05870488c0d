/*
 * Keeps one hook and its user data in file statics and calls it from PrepareRender for opaque
 * lists only; nothing is drawn. A transparent list, a null hook or a loop without a camera is
 * passed over silently.
 */
#include "Runtime/Camera/RenderLoops/StandIn/DrawingRenderLoops.h"

namespace
{
RenderLoopHook s_DrawingLoopHook = nullptr;
void* s_DrawingLoopHookData = nullptr;
} // namespace

void CallDrawingLoopHook(RenderLoop& loop, bool opaque)
{
    if (opaque && s_DrawingLoopHook != nullptr && loop.camera != nullptr)
        s_DrawingLoopHook(*loop.camera, s_DrawingLoopHookData);
}

void ForwardShaderRenderLoop::PrepareRender(RenderLoop& loop, RenderObjectList&, bool opaque, bool)
{
    CallDrawingLoopHook(loop, opaque);
}

void SetRenderLoopHookForTests(RenderLoopHook hook, void* userData)
{
    s_DrawingLoopHook = hook;
    s_DrawingLoopHookData = userData;
}
