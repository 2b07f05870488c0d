/*
 * Keeps the list of lights and turns it, for one camera at a time, into an array of visible-light
 * records. StartCullingLights runs CullLights at once or as a single scheduler job;
 * GetJobCulledLights waits for that job and hands out its array; EndCullingLights also waits, then
 * drops the results and resets the state. The direct form fills the manager's own array, the job
 * form a separate static one, and s_JobGroup tells whether a job is still pending. CullLights also
 * stores a screen rectangle in every light it records, so the rectangles belong to the camera
 * culled last.
 */
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/PolygonClipping.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
LightManager* s_LightManager = nullptr;

// The job form's output, group and input.
VisibleLights* s_JobLights = nullptr;
// Group of the pending culling job; -1 means there is nothing to wait for.
int s_JobGroup = -1;

// Created on first use and kept between renders until DestroyLightManager deletes it.
VisibleLights& JobLights()
{
    if (s_JobLights == nullptr)
        s_JobLights = new VisibleLights(kMemRenderer);
    return *s_JobLights;
}

// The input comes through the manager's cull data pointer, so that pointer must be set before the
// job is submitted and stay valid until the job has been waited for.
int32_t CullLightsJob(void* userData)
{
    LightManager& manager = *static_cast<LightManager*>(userData);
    CullLights(*manager.GetCullData(), manager, JobLights());
    return 0;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
} // namespace

LightManager::LightManager()
    : m_VisibleLights(kMemRenderer)
{
}

LightManager::~LightManager()
{
    // The lights stay alive; they just leave the list.
    while (!m_Lights.empty())
        m_Lights.front().RemoveFromList();
}

void LightManager::AddLight(Light& light)
{
    m_Lights.push_back(light.GetListNode());
}

// Walks the whole list, so the cost grows with the number of lights.
int LightManager::GetLightCount()
{
    int count = 0;
    for (auto it = m_Lights.begin(); it != m_Lights.end(); ++it)
        ++count;
    return count;
}

LightManager* GetLightManager()
{
    return s_LightManager;
}

void CreateLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = new LightManager();
}

void DestroyLightManager()
{
    // A pending job still uses the manager and the job array, so it is waited for before either is
    // deleted.
    if (s_LightManager != nullptr)
        EndCullingLights(s_LightManager);
    delete s_LightManager;
    s_LightManager = nullptr;
    delete s_JobLights;
    s_JobLights = nullptr;
}

const VisibleLights& GetJobCulledLights()
{
    // Resetting the group lets later calls skip the wait. If the culling ran in place for want of
    // a scheduler or group, s_JobGroup is -1 and the array is already filled.
    if (s_JobGroup >= 0)
    {
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(s_JobGroup);
        s_JobGroup = -1;
        if (s_LightManager != nullptr)
            s_LightManager->m_CullingDone = true;
    }
    return JobLights();
}

void StartCullingLights(LightManager* manager, ShadowCullData& data, bool asJob)
{
    if (manager == nullptr)
        return;
    // Set before submission because the job reads m_CullData. Only the address of data is kept, so
    // the caller's object must outlive the culling.
    manager->m_CullingStarted = true;
    manager->m_CullingAsJob = asJob;
    manager->m_CullData = &data;
    JobScheduler* scheduler = asJob ? GetJobScheduler() : nullptr;
    const int group = scheduler != nullptr ? scheduler->BeginGroup(1) : -1;
    if (group >= 0)
    {
        s_JobGroup = group;
        scheduler->SubmitJob(group, &CullLightsJob, manager, nullptr);
        return;
    }
    // Without a scheduler (or a free group) the culling runs here, into the array the job
    // would have filled.
    CullLights(data, *manager, asJob ? JobLights() : manager->m_VisibleLights);
    manager->m_CullingDone = true;
}

void EndCullingLights(LightManager* manager)
{
    if (manager == nullptr)
        return;
    // The wait comes before the clearing below; a running job would otherwise lose its input and
    // have its output array replaced while writing it.
    if (s_JobGroup >= 0)
    {
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(s_JobGroup);
        s_JobGroup = -1;
    }
    manager->m_CullingAsJob = false;
    manager->m_CullData = nullptr;
    if (s_JobLights != nullptr)
        *s_JobLights = VisibleLights(kMemRenderer); // storage freed
    manager->m_CullingStarted = false;
    manager->m_CullingDone = false;
    manager->m_VisibleLights.clear();
}

// ---------------------------------------------------------------------------------------------
// Culling

void GetSpotLightCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f out[5])
{
    const Vector3f x(lightToWorld.Get(0, 0), lightToWorld.Get(1, 0), lightToWorld.Get(2, 0));
    const Vector3f y(lightToWorld.Get(0, 1), lightToWorld.Get(1, 1), lightToWorld.Get(2, 1));
    const Vector3f z(lightToWorld.Get(0, 2), lightToWorld.Get(1, 2), lightToWorld.Get(2, 2));
    const Vector3f p(lightToWorld.Get(0, 3), lightToWorld.Get(1, 3), lightToWorld.Get(2, 3));
    const float range = light.GetRange();
    // Half the side of the pyramid's square base: with range 10 and cotangent 2, b is 5, so the
    // corners lie 5 to each side of the axis at distance 10.
    const float b = range / light.GetSpotCotangent();
    const Vector3f far = p + z * range;
    out[0] = p;
    out[1] = far - x * b - y * b;
    out[2] = far + x * b - y * b;
    out[3] = far + x * b + y * b;
    out[4] = far - x * b + y * b;
}

// Builds the light's volume as polygons, a box for a point light and a pyramid for a spot, clips
// them at the near plane, projects them and bounds the result. A directional light covers the
// whole viewport.
Rectf CalculateLightScreenRect(const Matrix4x4f& worldToClip, const Light& light, const Matrix4x4f& lightToWorld)
{
    if (light.GetType() == kLightDirectional)
        return Rectf(0.0f, 0.0f, 1.0f, 1.0f);

    // Sized for the box, 6 faces of 4 vertices; the spot's base and four triangles need only 16.
    Vector3f vertices[24];
    uint8_t counts[6];
    int polygonCount = 0;
    if (light.GetType() == kLightPoint)
    {
        const Vector3f c = light.GetWorldPosition();
        const float r = light.GetRange();
        Vector3f corner[8];
        // Bits 0, 1 and 2 of the index choose the positive side in x, y and z, so corner 5 is (+r,
        // -r, +r).
        for (int i = 0; i < 8; ++i)
            corner[i] = c + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        // Neighbouring entries differ in one bit, so each face is walked around its outline and
        // not across a diagonal.
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                vertices[f * 4 + k] = corner[kFaces[f][k]];
            counts[polygonCount++] = 4;
        }
    }
    else if (light.GetType() == kLightSpot)
    {
        Vector3f corner[5];
        GetSpotLightCorners(light, lightToWorld, corner);
        int v = 0;
        for (int k = 1; k <= 4; ++k)
            vertices[v++] = corner[k];
        counts[polygonCount++] = 4;
        for (int k = 1; k <= 4; ++k)
        {
            vertices[v++] = corner[0];
            vertices[v++] = corner[k];
            vertices[v++] = corner[k == 4 ? 1 : k + 1];
            counts[polygonCount++] = 3;
        }
    }

    // The sum of clip rows 3 and 2 gives w + z, which is zero on the near plane where z = -w.
    const Vector3f normal(worldToClip.Get(3, 0) + worldToClip.Get(2, 0), worldToClip.Get(3, 1) + worldToClip.Get(2, 1),
                          worldToClip.Get(3, 2) + worldToClip.Get(2, 2));
    const float length = Magnitude(normal);
    float distance = (worldToClip.Get(3, 3) + worldToClip.Get(2, 3)) / length;
    // Lowering the distance, whatever its sign, moves the plane slightly into the view, so clipped
    // points end up just in front of the true near plane.
    distance -= 1e-4f * std::fabs(distance);
    const Plane nearPlane(normal / length, distance);

    MinMaxAABB bounds;
    CalculateProjectedPolygonsBounds(vertices, counts, polygonCount, nearPlane, worldToClip, bounds);
    // Maps -1..1 to 0..1: bounds from -0.5 to 0.5 give a start of 0.25 and a width of 0.5.
    return Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f,
                 (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
}

bool IsInsideShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (data.useSphereFade)
    {
        // A centre inside the fade sphere settles the question without the costlier box test.
        if (SqrMagnitude(bounds.GetCenter() - data.shadowFadeCenter) < data.sqrShadowFadeRadius)
            return true;
        return IntersectSphereAABB(bounds, data.shadowFadeCenter, data.shadowFadeRadius);
    }
    return TestAABBAgainstPlanes(bounds, &data.shadowCullPlanes[kPlaneFar], 1);
}

// Replaces the content of out with one record per light that passes the early filters. Lights
// found off screen are recorded too, so readers must check onScreen.
void CullLights(const ShadowCullData& data, LightManager& manager, VisibleLights& out)
{
    out.clear();
    const Vector3f& view = data.viewDirection;
    const float cameraDepth = Dot(data.cameraPosition, view);
    const float far = data.camera != nullptr ? data.camera->GetFar() : data.projectionFar;
    const float shadowDistance = data.shadowDistance;
    // On screen is judged against the view out to the far clip: the culling planes with their
    // far plane moved from the shadow distance to the far clip (the stored far plane distance).
    // Judged at the shadow distance, every light past it (and with a shadow distance of 0 every
    // light) would count as off screen and lose its per-pixel lighting.
    Plane viewPlanes[kPlaneFrustumCount];
    std::copy(data.shadowCullPlanes, data.shadowCullPlanes + kPlaneFrustumCount, viewPlanes);
    viewPlanes[kPlaneFar].distance = data.farPlaneDistance;
    for (LightListNode& node : manager.GetLights())
    {
        Light& light = *node.light;
        const int type = light.GetType();
        if (type == kLightArea)
            continue;
        if (light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly)
            continue;
        if (light.GetCullingMask() == 0 || light.GetIntensity() < 0.01f)
            continue;

        VisibleLight record;
        record.light = &light;
        if (type == kLightDirectional)
        {
            light.SetScreenRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
            record.inShadowRange = 1;
            record.onScreen = 1;
            // Lower than any finite depth, as a directional light has no position to measure from.
            record.viewDepth = -kInfinity;
            record.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(kInfinity, kInfinity, kInfinity));
            out.push_back(record);
            continue;
        }

        const Matrix4x4f lightToWorld = light.GetLightToWorldMatrix();
        const Vector3f p(lightToWorld.Get(0, 3), lightToWorld.Get(1, 3), lightToWorld.Get(2, 3));
        float r = light.GetRange();
        // A spot's base corners lie farther from the apex than its range (about 12.2 for range 10
        // and half side 5), so the range alone would be too small a radius.
        if (type == kLightSpot)
            r *= light.GetSpotCullFactor();
        const float depth = Dot(p, view) - cameraDepth;
        bool onScreen = TestSphereAgainstPlanes(p, r, viewPlanes, kPlaneFrustumCount);
        float nearestDepth = 0.0f;
        if (type == kLightPoint)
        {
            record.bounds = AABB(p, Vector3f(r, r, r));
            // Depth 30 and range 10 give 20, which is within a shadow distance of 25 although the
            // centre is not.
            nearestDepth = depth - r;
        }
        else if (type == kLightSpot)
        {
            Vector3f corners[5];
            GetSpotLightCorners(light, lightToWorld, corners);
            MinMaxAABB box;
            nearestDepth = kInfinity;
            for (const Vector3f& corner : corners)
            {
                nearestDepth = std::min(nearestDepth, Dot(corner, view) - cameraDepth);
                box.Encapsulate(corner);
            }
            // The pyramid's nearest corner and the sphere's nearest point are both lower limits
            // for the light's depth; the larger one is the tighter.
            nearestDepth = std::max(nearestDepth, depth - r);
            if (nearestDepth > far)
                onScreen = false;
            record.bounds = AABB(box.GetCenter(), box.GetExtent());
        }
        else
            record.bounds = AABB(p, Vector3f(0.0f, 0.0f, 0.0f));

        // The second test matters when the light reaches behind the camera: its negative nearest
        // depth would pass the first one even with a shadow distance of 0.
        bool inShadowRange = nearestDepth < shadowDistance && shadowDistance > 0.0f;
        if (inShadowRange && data.useSphereFade)
        {
            // A sphere-against-sphere test rejects distant lights first; the box test then refines
            // the answer.
            if (Magnitude(p - data.shadowFadeCenter) > data.shadowFadeRadius + r)
                inShadowRange = false;
            else if (!IsInsideShadowRange(data, record.bounds))
                inShadowRange = false;
        }
        // An automatic light that is already in the lightmaps counts as on screen only where it
        // reaches the shadow range.
        if (light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingAuto && !inShadowRange)
            onScreen = false;
        // The rectangle is computed only for lights still on screen; the others get an empty one
        // so that none remains from an earlier camera.
        if (onScreen)
        {
            const Rectf rect = CalculateLightScreenRect(data.worldToClip, light, lightToWorld);
            light.SetScreenRect(rect);
            // Written as negated comparisons so that a NaN size also counts as empty.
            if (!(rect.width > 1e-5f) || !(rect.height > 1e-5f))
                onScreen = false;
        }
        else
            light.SetScreenRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));

        record.inShadowRange = inShadowRange ? 1 : 0;
        record.onScreen = onScreen ? 1 : 0;
        record.viewDepth = depth;
        out.push_back(record);
    }
}
