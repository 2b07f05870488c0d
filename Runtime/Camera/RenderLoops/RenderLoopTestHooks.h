#pragma once
// What tests set and read of RenderLoop beyond its product interface; only tests and the
// implementation include this.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

// Called with the loop's camera when a drawing loop is handed a camera's opaque list (null: none).
typedef void (*RenderLoopHook)(Camera& camera, void* userData);
void SetRenderLoopHookForTests(RenderLoopHook hook, void* userData);
