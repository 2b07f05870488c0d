#pragma once
// What the render textures need of the scene's cameras, which stand above them: the viewport over
// the whole window when the screen becomes the render target again, and the current camera's
// viewport for a temporary buffer asked for at "camera size". The render manager installs its
// answers (Runtime/Camera/RenderManager.cpp); without them the screen's viewport is left as it is
// and there is no current camera. Main thread only.
#include "Runtime/Math/Rect.h"

class GfxDevice;

struct ScreenTargetQueries
{
    // Sets the device viewport to the render manager's window rectangle, in the device's origin.
    void (*setWindowViewport)(GfxDevice& device);
    // The current camera's viewport in pixels; false when no camera is current.
    bool (*currentCameraViewport)(Rectf& viewport);
};

void SetScreenTargetQueries(const ScreenTargetQueries* queries);
const ScreenTargetQueries* GetScreenTargetQueries();
