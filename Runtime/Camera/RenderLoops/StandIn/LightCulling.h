#pragma once
// Stand-in for the light manager's visible-light culling and the per-camera shadow culling data
// that the render-loop dispatch calls, under their own names: GetLightManager, StartCullingLights,
// EndCullingLights (the light manager), ShadowCullData and SetupShadowCullData (the shadow
// culling code). No light exists yet, so the manager culls nothing and the shadow culling data
// only remembers its camera. The lights issue replaces this file with Runtime/Camera's light
// manager and shadow culling. Main thread only.
#include "Runtime/Math/Vector3.h"

class Camera;

// What the shadow code prepares for one camera.
struct ShadowCullData
{
    Camera* camera = nullptr;
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
};
void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, ShadowCullData& out);

class LightManager;
// The one light manager (null: none).
LightManager* GetLightManager();
// Culls the lights for the camera of the data (asJob: on the job scheduler).
void StartCullingLights(LightManager* manager, ShadowCullData& data, bool asJob);
// Forgets the culled lights at the end of the camera's rendering.
void EndCullingLights(LightManager* manager);
