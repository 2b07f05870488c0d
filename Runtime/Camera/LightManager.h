#pragma once
// The light manager: the one registry of the scene's lights (enabled lights on active game
// objects join it) and, once per camera render, the visible lights culled against the camera's
// shadow culling data: each light's bounds, view depth, whether it reaches into the shadow range
// and whether it is on screen, and each light's screen rectangle. Made by the render settings'
// class initialisation and destroyed by its cleanup. Main thread only; the culling job (the
// third rendering path's form) reads the lights and writes only its own array.
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct VisibleLight
{
    Light* light;
    uint8_t inShadowRange; // the light's volume reaches into the camera's shadow distance
    uint8_t onScreen;      // its volume meets the view and its screen rectangle is not empty
    float viewDepth;       // along the view direction from the camera; -infinity for directional
    AABB bounds;           // world; directional lights: centre 0, infinite extents
};
typedef dynamic_array<VisibleLight> VisibleLights;

class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Appends the light to the list (a light already in it moves to the end).
    void AddLight(Light& light);
    void RemoveLight(Light& light) { light.GetListNode().RemoveFromList(); }
    List<LightListNode>& GetLights() { return m_Lights; }
    int GetLightCount();

    // The last cull's visible lights (empty outside a camera's render).
    const VisibleLights& GetVisibleLights() const { return m_VisibleLights; }
    // The main directional light of forward base passes (nothing sets it in this player).
    Light* GetMainLight() const { return m_MainLight; }
    void SetMainLight(Light* light) { m_MainLight = light; }

    bool IsCullingStarted() const { return m_CullingStarted; }
    bool IsCullingDone() const { return m_CullingDone; }
    bool IsCullingAsJob() const { return m_CullingAsJob; }
    const ShadowCullData* GetCullData() const { return m_CullData; }

private:
    friend void StartCullingLights(LightManager* manager, ShadowCullData& data, bool asJob);
    friend void EndCullingLights(LightManager* manager);
    friend const VisibleLights& GetJobCulledLights();

    List<LightListNode> m_Lights;
    VisibleLights m_VisibleLights;
    Light* m_MainLight = nullptr;
    bool m_CullingStarted = false;
    bool m_CullingAsJob = false;
    bool m_CullingDone = false;
    const ShadowCullData* m_CullData = nullptr;
};

// The instance (null before the render settings' class initialisation).
LightManager* GetLightManager();
void CreateLightManager();
void DestroyLightManager();

// Culls the lights of the manager for the data's camera: at once into the manager's visible
// lights, or asJob on the job scheduler into the job-side array. Nothing for a null manager.
void StartCullingLights(LightManager* manager, ShadowCullData& data, bool asJob);
// The end of the camera's render: waits for a culling job, forgets the culled lights.
void EndCullingLights(LightManager* manager);
// The visible lights of the last culling job, waited for first (valid until EndCullingLights).
const VisibleLights& GetJobCulledLights();

void CullLights(const ShadowCullData& data, LightManager& manager, VisibleLights& out);
// The apex, then the four far corners of the spot's pyramid.
void GetSpotLightCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f out[5]);
// Viewport-relative (x, y, width, height) rectangle of the light's volume.
Rectf CalculateLightScreenRect(const Matrix4x4f& worldToClip, const Light& light, const Matrix4x4f& lightToWorld);
bool IsInsideShadowRange(const ShadowCullData& data, const AABB& bounds);
