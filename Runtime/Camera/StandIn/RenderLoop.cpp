/*
 * Creates and destroys a small loop object per camera and, when a loop runs, passes its camera to
 * one hook shared by all loops.
 */
#include "Runtime/Camera/StandIn/RenderLoop.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <new>

struct RenderLoop
{
    Camera* camera;
};

namespace
{
RenderLoopHook s_Hook = nullptr;
void* s_HookData = nullptr;
} // namespace

RenderLoop* CreateRenderLoop(Camera& camera)
{
    void* memory = MIREL_MALLOC(kMemRenderer, sizeof(RenderLoop));
    return new (memory) RenderLoop { &camera };
}

void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    // Placement new built the loop in MIREL_MALLOC memory, so the destructor is called by hand and
    // the block goes back under the same label.
    loop->~RenderLoop();
    MIREL_FREE(kMemRenderer, loop);
}

void DoRenderLoop(RenderLoop& loop, int, VisibleNodes&)
{
    if (s_Hook != nullptr)
        s_Hook(*loop.camera, s_HookData);
}

void RunImageEffects(RenderLoop&, RenderTexture*, bool)
{
}

void CleanupRenderLoop(RenderLoop&)
{
}

bool RenderLoopHasImageFilters(const RenderLoop&)
{
    return false;
}

void SetRenderLoopHookForTests(RenderLoopHook hook, void* userData)
{
    s_Hook = hook;
    s_HookData = userData;
}
