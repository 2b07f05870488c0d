/*
 * Records the camera's address and position for shadow culling; there is no light manager, and
 * starting or ending light culling does nothing.
 */
#include "Runtime/Camera/RenderLoops/StandIn/LightCulling.h"

void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, ShadowCullData& out)
{
    out.camera = &camera;
    out.cameraPosition = cameraPosition;
}

LightManager* GetLightManager()
{
    return nullptr;
}

void StartCullingLights(LightManager*, ShadowCullData&, bool)
{
}

void EndCullingLights(LightManager*)
{
}
