/*
 * Collects what one camera render needs to know about shadows and decides which renderers cast
 * into a light's map. SetupShadowCullData fills the record first; its cut frustum, inverse matrix
 * and camera position are the input of CalculateShadowCasterCullingPlanes, which builds the planes
 * for the scene cull. The cull then calls one of three callbacks with a shared
 * ShadowCasterCullContext: it runs CanCastShadow, a test against the light's shape, and last
 * AddShadowCaster, which appends to the context's lists. The record and the lists point to the
 * camera, nodes and bounds without owning them, so those must outlive their use.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Geometry/FrustumCorners.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const QualitySetting& CurrentQuality()
{
    // Stands in when there are no quality settings; being static, it can be returned by reference.
    static const QualitySetting kDefaults;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : kDefaults;
}

void ToPlanes(const float source[6][4], Plane out[kPlaneFrustumCount])
{
    for (int i = 0; i < kPlaneFrustumCount; ++i)
        out[i] = Plane(source[i][0], source[i][1], source[i][2], source[i][3]);
}

// The frustum corners each plane holds (corner order of FrustumCorners.h), and the edges between
// two planes: the corners they share.
struct CasterEdge
{
    // Plane a decides for the whole edge: its leaveOut flag is tested, that of b is not.
    int a, b;
    int corner0, corner1;
};
// Four side edges (near corner i to far corner i + 4), four around the near plane, four around the
// far plane. Near and far come first in their rows, so a caller that leaves out the side planes
// still gets the edges at both ends.
constexpr CasterEdge kCasterEdges[] = {
    {kPlaneLeft, kPlaneBottom, 0, 4}, {kPlaneBottom, kPlaneRight, 1, 5}, {kPlaneRight, kPlaneTop, 2, 6}, {kPlaneTop, kPlaneLeft, 3, 7},
    {kPlaneNear, kPlaneLeft, 0, 3},   {kPlaneNear, kPlaneBottom, 0, 1},  {kPlaneNear, kPlaneRight, 1, 2}, {kPlaneNear, kPlaneTop, 2, 3},
    {kPlaneFar, kPlaneLeft, 4, 7},    {kPlaneFar, kPlaneBottom, 4, 5},   {kPlaneFar, kPlaneRight, 5, 6},  {kPlaneFar, kPlaneTop, 6, 7},
};
} // namespace

float GetShadowDistance(const Camera& camera)
{
    return std::min(camera.GetFar(), CurrentQuality().shadowDistance);
}

float CalculateShadowFadeFactor(const Camera& camera)
{
    // A 60 degree camera gives (1 - 1/3) × 0.4 = 0.267; at 180 degrees the factor is 0.
    return std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f) * 0.4f;
}

bool CalculateShadowFadeSphere(Camera& camera, Vector3f& center, float& radius)
{
    if (CurrentQuality().shadowProjection == 0)
        return false;
    const float f = CalculateShadowFadeFactor(camera);
    const float d = GetShadowDistance(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The camera looks along its local -z, hence the negated third column.
    const Vector3f view(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    // With f = 0.267 and d = 150 the centre lies 40 ahead and the radius is 110, so on the view
    // axis the sphere ends exactly at the shadow distance.
    center = camera.GetPosition() + view * (f * d);
    radius = (1.0f - f) * d;
    return true;
}

void CalculateShadowFadeParams(Camera& camera, float shadowStrength, Vector4f& outLightShadowData, Vector4f& outFadeCenterAndType)
{
    const float d = GetShadowDistance(camera);
    Vector3f center = camera.GetPosition();
    // Both values stay as they are when there is no fade sphere: the camera position and the full
    // shadow distance.
    float r = d;
    const bool sphere = CalculateShadowFadeSphere(camera, center, r);
    const float far = camera.GetFar();
    // z × distance + w is 0 at r - d / 5 and 1 at r. Without a sphere r equals d, so for d = 150
    // the ramp runs from 120 to 150. A shadow distance of 0 makes r 0 and takes the other branch,
    // which does not divide by d.
    if (r > 0.0f)
        outLightShadowData = Vector4f(1.0f - shadowStrength, far / d, 5.0f / d, 1.0f - 5.0f * r / d);
    else
        outLightShadowData = Vector4f(1.0f - shadowStrength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    outFadeCenterAndType = Vector4f(center.x, center.y, center.z, sphere ? 1.0f : 0.0f);
}

void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, ShadowCullData& out)
{
    // Drops cascade values left in a reused record.
    out = ShadowCullData();
    out.camera = &camera;
    out.cameraPosition = cameraPosition;
    const Rectf viewport = camera.GetScreenViewportRect();
    out.viewWidth = viewport.width;
    out.viewHeight = viewport.height;
    out.shadowDistance = GetShadowDistance(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    out.viewDirection = Vector3f(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    // Factor that pulls the far corners back to the shadow distance: 150 / 1000 = 0.15.
    out.shadowDistanceOverFar = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 0.0f;

    out.worldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4Full(out.worldToClip.GetPtr(), out.clipToWorld.GetPtr());
    // A projection whose far corners are not the near corners pushed out along their rays (a
    // script's oblique projection) is replaced by the camera's own perspective. An orthographic
    // camera's corners never line up that way, so only perspective cameras are checked.
    if (!camera.GetOrthographic() && out.projectionNear > 0.0f)
    {
        Vector3f corners[8];
        GetFrustumCornersFromInverseMatrix(out.clipToWorld, corners);
        const float ratio = out.projectionFar / out.projectionNear;
        bool skewed = false;
        for (int i = 0; i < 4 && !skewed; ++i)
        {
            const Vector3f expected = cameraPosition + (corners[i] - cameraPosition) * ratio;
            // Squared lengths are compared, so 0.01 allows an error of a tenth of the near-to-far
            // edge length.
            skewed = SqrMagnitude(corners[i + 4] - expected) > 0.01f * SqrMagnitude(corners[i + 4] - corners[i]);
        }
        if (skewed)
        {
            Matrix4x4f projection;
            projection.SetPerspective(camera.GetFov(), camera.GetAspect(), out.projectionNear, out.projectionFar);
            // The matrix and its inverse must change together: the planes below come from the one,
            // the frustum corners of the caster planes from the other.
            out.worldToClip = projection.MultiplyInPlace(camera.GetWorldToCameraMatrix());
            InvertMatrix4x4Full(out.worldToClip.GetPtr(), out.clipToWorld.GetPtr());
        }
    }

    float planes[6][4];
    float base = 0.0f;
    camera.CalculateFrustumPlanes(planes, out.worldToClip, out.shadowDistance, base);
    planes[kPlaneNear][3] = -base; // through the camera position
    ToPlanes(planes, out.shadowCullPlanes);
    out.cameraPlaneDistance = base;
    out.farPlaneDistance = camera.GetFar() + base;

    out.shadowFadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
    // Stays in place when the fade sphere is off; its square, 1e30, still fits in a float.
    out.shadowFadeRadius = 1e15f;
    out.useSphereFade = CalculateShadowFadeSphere(camera, out.shadowFadeCenter, out.shadowFadeRadius);
    out.sqrShadowFadeRadius = out.shadowFadeRadius * out.shadowFadeRadius;

    // Copies 32 floats, one per layer, so the camera's array must hold that many.
    std::memcpy(out.layerCullDistances, camera.GetLayerCullDistances(), sizeof(out.layerCullDistances));
    out.layerCullSpherical = camera.GetLayerCullSpherical();
}

int CalculateShadowCasterCullingPlanes(const Plane frustum[kPlaneFrustumCount], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                       float nearScale, float farScale, LightTypeForCasterPlanes lightType, const Vector3f& lightVector,
                                       const bool leaveOut[kPlaneFrustumCount], Plane outPlanes[kMaxShadowCasterPlanes])
{
    const bool directional = lightType == kCasterPlanesDirectional;
    bool facing[kPlaneFrustumCount];
    bool usable[kPlaneFrustumCount];
    int count = 0;
    for (int i = 0; i < kPlaneFrustumCount; ++i)
    {
        Plane plane = frustum[i];
        if (directional)
        {
            // The normals point into the frustum, so a negative product means light leaves through
            // this plane. A caster beyond it throws its shadow further out, and the plane can
            // bound the casters. Planes where light enters are dropped, because a caster outside
            // them can still shade the inside.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
            usable[i] = true;
        }
        else
        {
            const float s = plane.GetDistanceToPoint(lightVector);
            // The light counts as inside up to 0.01 behind the plane. Within 0.01 on either side
            // its edges are not used, since a plane through such an edge and the light would
            // nearly repeat this one; if the light is slightly behind, the plane is moved to pass
            // through it.
            facing[i] = s > -0.01f;
            usable[i] = !(facing[i] && s < 0.01f);
            if (facing[i] && s < 0.0f)
                plane.distance -= s;
        }
        if (facing[i] && !leaveOut[i] && count < kMaxShadowCasterPlanes)
            outPlanes[count++] = plane;
    }

    Vector3f corners[8];
    GetFrustumCornersFromInverseMatrix(clipToWorld, corners);
    Vector3f inside(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i)
    {
        // Scaling along the ray from the camera moves a corner to another depth without leaving
        // the frustum's edges. The mean of the eight corners lies inside and later tells which way
        // an edge plane must face.
        corners[i] = cameraPosition + (corners[i] - cameraPosition) * (i < 4 ? nearScale : farScale);
        inside = inside + corners[i];
    }
    inside = inside * 0.125f;

    for (const CasterEdge& edge : kCasterEdges)
    {
        if (count >= kMaxShadowCasterPlanes)
            break;
        // An edge is on the silhouette when exactly one of its two planes faces the light.
        if (leaveOut[edge.a] || facing[edge.a] == facing[edge.b] || !usable[edge.a] || !usable[edge.b])
            continue;
        const Vector3f& p0 = corners[edge.corner0];
        const Vector3f& p1 = corners[edge.corner1];
        const Vector3f toLight = directional ? lightVector : lightVector - p0;
        Vector3f normal = Cross(p1 - p0, toLight);
        const float length = Magnitude(normal);
        // An edge parallel to the light, or a light on the edge's line, gives no usable normal.
        // The negated comparison also rejects NaN for positional lights.
        if (directional ? length < 0.001f : !(length > 1e-12f))
            continue;
        normal = normal / length;
        Plane plane(normal, -Dot(normal, p0));
        // The cross product may point either way; the frustum's middle must end up on the positive
        // side.
        if (plane.GetDistanceToPoint(inside) < 0.0f)
            plane = Plane(-normal, Dot(normal, p0));
        outPlanes[count++] = plane;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Casters

bool CanCastShadow(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    // Masking with 31 keeps the shift within the 32 bits.
    if ((context.layerMask & (1u << (node.layer & 31))) == 0)
        return false;
    const ShadowCullData& data = *context.cullData;
    // Zero means that the layer has no distance limit.
    const float distance = data.layerCullDistances[node.layer & 31];
    if (distance == 0.0f)
        return true;
    // Measured to the box's centre, so a large box is dropped although its near side is within the
    // distance.
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.GetCenter() - data.cameraPosition) <= distance * distance;
    // The far plane moved to that distance from the camera.
    const Plane far(-data.viewDirection, Dot(data.viewDirection, data.cameraPosition) + distance);
    return TestAABBAgainstPlanes(bounds, &far, 1);
}

void AddShadowCaster(const SceneNode& node, const AABB& bounds, ShadowCasterCullContext& context, bool growBounds)
{
    BaseRenderer& renderer = *node.renderer;
    dynamic_array<ShadowCasterMaterial>& materials = *context.casterMaterials;
    // The caster refers to its materials as an index range, because the shared array may move when
    // it grows. The caller must have checked node.renderer, as CanCastShadow does.
    const int first = static_cast<int>(materials.size());
    const int slotCount = renderer.GetMaterialCount();
    for (int slot = 0; slot < slotCount; ++slot)
    {
        PPtr<Mirel::Material> reference;
        reference.SetInstanceID(renderer.GetMaterialInstanceID(slot));
        Mirel::Material* material = reference.Get();
        const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        if (shader != nullptr && shader->GetShadowCasterPass() != nullptr)
            materials.push_back(ShadowCasterMaterial { renderer.GetSubmeshForMaterial(slot), material });
    }
    const int end = static_cast<int>(materials.size());
    if (end == first)
        return;
    // The mask starts with cascade 0, which suits spot lights and single maps; cascades and cube
    // faces overwrite it.
    context.casters->push_back(ShadowCasterData { &node, &bounds, first, end, 1u });
    if (growBounds)
    {
        context.casterBounds.Encapsulate(bounds.GetMin());
        context.casterBounds.Encapsulate(bounds.GetMax());
    }
}

bool CullDirectionalCaster(void* userData, const SceneNode& node, const AABB& bounds)
{
    ShadowCasterCullContext& context = *static_cast<ShadowCasterCullContext*>(userData);
    if (!CanCastShadow(context, node, bounds))
        return false;
    // A caster outside the view can still throw a shadow into it, so it is added either way. It
    // just does not grow the caster bounds, from which the depth range of the cascades is taken.
    const bool inside = TestAABBAgainstPlanes(bounds, context.cullData->shadowCullPlanes, kPlaneFrustumCount);
    AddShadowCaster(node, bounds, context, inside);
    return true;
}

bool CullPointCaster(void* userData, const SceneNode& node, const AABB& bounds)
{
    ShadowCasterCullContext& context = *static_cast<ShadowCasterCullContext*>(userData);
    if (!CanCastShadow(context, node, bounds))
        return false;
    if (!IntersectSphereAABB(bounds, context.light->GetWorldPosition(), context.light->GetRange()))
        return false;
    AddShadowCaster(node, bounds, context, true);
    return true;
}

bool CullSpotCaster(void* userData, const SceneNode& node, const AABB& bounds)
{
    ShadowCasterCullContext& context = *static_cast<ShadowCasterCullContext*>(userData);
    if (!CanCastShadow(context, node, bounds))
        return false;
    if (!TestAABBAgainstPlanes(bounds, context.spotPlanes, kPlaneFrustumCount))
        return false;
    BaseRenderer& renderer = *node.renderer;
    // The world matrix and local box read below come from this cache, so it must be current first.
    if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
    {
        renderer.RefreshTransformCache();
        renderer.ClearDirtyFlags();
    }
    const RendererTransformCache& info = renderer.GetTransformInfo();
    // With the world matrix multiplied in, the extracted planes are in object space. The object's
    // own box fits a rotated object more tightly than its world box, so this second test drops
    // casters the first one lets through.
    Matrix4x4f objectToSpot = context.spotProjectionWorldToLight;
    objectToSpot.MultiplyInPlace(info.worldMatrix);
    float planes[6][4];
    ExtractProjectionPlanes(objectToSpot, planes);
    Plane local[kPlaneFrustumCount];
    ToPlanes(planes, local);
    if (!TestAABBAgainstPlanes(info.localAABB, local, kPlaneFrustumCount))
        return false;
    AddShadowCaster(node, bounds, context, node.skipCallback == 0);
    return true;
}
