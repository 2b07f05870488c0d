#pragma once
// The shadow culling data of one camera render (its position and view direction, the shadow
// distance, its clip matrices, the frustum cut at the shadow distance, per-layer cull distances
// and the shadow fade sphere), read by the light culling and the shadow maps; the shader values
// that fade shadows out with distance; the planes that bound the casters of one light; and the
// selection of shadow casters for the scene's cull. Main thread only, except that the light
// culling job reads a filled data record.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Light;
namespace Mirel
{
class Material;
}
struct SceneNode;

// Plane numbering of frustum plane sets here: left, right, bottom, top, near, far.
enum { kPlaneLeft = 0, kPlaneRight, kPlaneBottom, kPlaneTop, kPlaneNear, kPlaneFar, kPlaneFrustumCount };
enum { kMaxShadowCasterPlanes = 10, kMaxShadowCascades = 4 };

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f viewDirection = Vector3f(0.0f, 0.0f, 1.0f); // the camera's forward axis
    float viewWidth = 0.0f;                              // pixels
    float viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    // The camera's side planes, a near plane through the camera position and a far plane at the
    // shadow distance.
    Plane shadowCullPlanes[kPlaneFrustumCount] = {};
    float cameraPlaneDistance = 0.0f;                    // view direction · camera position
    float farPlaneDistance = 0.0f;                       // far clip + that distance
    Vector3f shadowFadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
    float shadowFadeRadius = 0.0f;
    float sqrShadowFadeRadius = 0.0f;
    bool useSphereFade = false;
    float shadowDistance = 0.0f;                         // min(far clip, quality shadowDistance)
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float shadowDistanceOverFar = 0.0f;
    // Cascades, filled by the shadow maps.
    int shadowCascadeCount = 1;
    float shadowSplitDistances[kMaxShadowCascades + 1] = {};
    float shadowSplitFractions[kMaxShadowCascades + 1] = {};
    Vector4f shadowSplitSpheres[kMaxShadowCascades] = {};
    int resolutionShift = 0;
};

// The smaller of the camera's far clip distance and the current quality level's shadowDistance.
float GetShadowDistance(const Camera& camera);
void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, ShadowCullData& out);
// clamp(1 - fieldOfView / 180, 0, 1) × 0.4.
float CalculateShadowFadeFactor(const Camera& camera);
// False (inputs kept) when the quality level's shadowProjection is 0; otherwise the sphere of
// the shadow fade: centre = position + view direction × f × d, radius (1 - f) × d.
bool CalculateShadowFadeSphere(Camera& camera, Vector3f& center, float& radius);
// "_LightShadowData" and "mirel_ShadowFadeCenterAndType" for a light of that shadow strength.
void CalculateShadowFadeParams(Camera& camera, float shadowStrength, Vector4f& outLightShadowData, Vector4f& outFadeCenterAndType);

enum LightTypeForCasterPlanes { kCasterPlanesDirectional, kCasterPlanesPositional };
// The planes that bound what can cast shadows into the frustum for a light: the frustum planes
// facing the light, then the planes through the silhouette edges and the light (direction L for
// directional lights, position P otherwise). Corners come from clipToWorld, moved along their
// rays from the camera by nearScale (near corners) and farScale (far corners). leaveOut[i]
// keeps plane i (and the edges it starts) out. At most kMaxShadowCasterPlanes; returns the count.
int CalculateShadowCasterCullingPlanes(const Plane frustum[kPlaneFrustumCount], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                       float nearScale, float farScale, LightTypeForCasterPlanes lightType, const Vector3f& lightVector,
                                       const bool leaveOut[kPlaneFrustumCount], Plane outPlanes[kMaxShadowCasterPlanes]);

// One renderer that casts into the current shadow map.
struct ShadowCasterData
{
    const SceneNode* node;
    const AABB* worldBounds;
    int firstMaterial;   // index of its first caster-material entry
    int endMaterial;     // past its last
    uint32_t cascadeMask;
};
struct ShadowCasterMaterial
{
    int subsetIndex;
    Mirel::Material* material;
};

// What the caster callbacks read and fill for one light.
struct ShadowCasterCullContext
{
    const ShadowCullData* cullData = nullptr;
    const Light* light = nullptr;
    bool excludeLightmapped = false;
    uint32_t layerMask = 0;                  // the camera's culling mask and the light's
    Plane spotPlanes[kPlaneFrustumCount] = {}; // world space (spot lights)
    Matrix4x4f spotProjectionWorldToLight = Matrix4x4f::identity; // spot projection × world-to-light
    dynamic_array<ShadowCasterData>* casters = nullptr;
    dynamic_array<ShadowCasterMaterial>* casterMaterials = nullptr;
    MinMaxAABB casterBounds;                 // grows with the accepted casters
};

bool CanCastShadow(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& bounds);
// Appends the renderer's slots whose shader has a shadow caster pass, and a caster record when
// any; growBounds extends the context's caster bounds by the renderer's.
void AddShadowCaster(const SceneNode& node, const AABB& bounds, ShadowCasterCullContext& context, bool growBounds);
// The scene cull's callbacks by light type (context: a ShadowCasterCullContext).
bool CullDirectionalCaster(void* context, const SceneNode& node, const AABB& bounds);
bool CullPointCaster(void* context, const SceneNode& node, const AABB& bounds);
bool CullSpotCaster(void* context, const SceneNode& node, const AABB& bounds);
