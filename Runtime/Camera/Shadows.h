#pragma once
// Shadow maps: for a light that casts shadows, a depth image of the casters seen from the light
// (one tile per cascade for directional lights, six cube faces for point lights, one view for
// spot lights) in a temporary render texture, with the matrices that map world positions into
// it; the size of that map within the device's limits and a video-memory budget; the shadow
// keywords and shader values the receivers read; and the blur of soft screen-space shadows.
// Main thread only.
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Light;
class RenderTexture;

// The render-loop counter of the device's frame statistics that counts the shadow casters drawn.
enum { kShadowCasterStatsCounter = 0 };

// The graphics capabilities allow shadows at all: render textures, shader level 20, depth render
// textures, cube render textures and non-power-of-two textures.
bool AreShadowsSupported();

// The shadow keywords for one light (its type and shadow type), collected on screen or not.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed);
// "SHADOWS_OFF" on, the other six shadow keywords off.
void SetNoShadowsKeywords();

// Split distances (count + 1 of them, near first) and fractions of the way from near to far.
void CalculatePSSMDistances(float nearPlane, float farPlane, int cascadeCount, float outSplits[kMaxShadowCascades + 1],
                            float outFractions[kMaxShadowCascades + 1]);

// What decides a shadow map's size.
struct ShadowMapSizeInput
{
    int lightType = 0;
    float viewWidth = 0.0f;   // camera viewport, pixels
    float viewHeight = 0.0f;
    Rectf screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f); // the light's viewport-relative rectangle
    int resolutionShift = 0;  // 3 - the light's resolution level
    float videoMemoryMB = 0.0f;
    int maxRenderBufferSize = 0;
    int maxCubeMapSize = 0;
};
// The side of the map before the memory budget (cube maps: the face size).
int CalculateShadowMapSize(const ShadowMapSizeInput& input);
// Halves width and height while the map takes at least 30 percent of the free video memory
// (usedBytes: what textures and render textures take already); false when the result is below
// 5 pixels on a side.
bool FitShadowMapIntoMemoryBudget(int& width, int& height, int format, bool cube, float videoMemoryMB, int64_t usedBytes);

// The layout of the cascade tiles in the map: 2 x 2 with four cascades, 2 x 1 with two.
struct ShadowCascadeTiles
{
    int columns = 1;
    int rows = 1;
    int tileWidth = 0;
    int tileHeight = 0;
};
ShadowCascadeTiles CalculateCascadeTiles(int cascadeCount, int mapWidth, int mapHeight);
// The transform from a whole-map matrix into cascade k's tile.
Matrix4x4f CalculateCascadeTileMatrix(int cascade, const ShadowCascadeTiles& tiles);
// The tile's viewport (x, y, width, height); inset by a pixel on every side with one cascade.
void CalculateCascadeViewport(int cascade, int cascadeCount, const ShadowCascadeTiles& tiles, int out[4]);

// One cascade of a directional light.
struct ShadowCascadeInfo
{
    bool active = false;
    Matrix4x4f lightToWorld = Matrix4x4f::identity;
    Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Matrix4x4f viewProjection = Matrix4x4f::identity;
    Matrix4x4f cascadeMatrix = Matrix4x4f::identity; // texture space × projection × view
    Vector3f sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
    float sphereRadius = -1e9f;
    float sliceNear = 0.0f;
    float sliceFar = 0.0f;
    float lightNear = 0.0f;
    float lightFar = 0.0f;
};

// The cascades of a directional light over the caster box and the receiver bounds (a caster box
// that no caster grew is replaced by the receivers): their matrices, slices and spheres, the
// provisional output matrices (the cascade matrices) and the split spheres of the cull data.
void CalculateDirectionalCascades(ShadowCullData& cullData, const Light& light, const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds,
                                  int cascadeCount, int shadowProjection, const ShadowCascadeTiles& tiles, ShadowCascadeInfo outCascades[kMaxShadowCascades],
                                  Matrix4x4f outMatrices[kMaxShadowCascades]);
// Clears the cascade bits of the casters that cannot reach a cascade (stable fit: across the
// light direction, outside the cascade's sphere; more than one cascade: outside the cascade's
// caster planes).
void AssignCasterCascades(const ShadowCullData& cullData, const Light& light, const ShadowCascadeInfo cascades[kMaxShadowCascades], int cascadeCount,
                          int shadowProjection, dynamic_array<ShadowCasterData>& casters);

// The view of a point light's cube face (0 +X .. 5 -Z) from the light's position.
Matrix4x4f CalculateCubeFaceView(int face, const Vector3f& position);

// Renders the light's shadow map: a temporary texture (null when there is nothing to draw or it
// cannot be made; then no texture stays taken) and the world-to-shadow matrices (zero beyond the
// cascade count).
RenderTexture* RenderShadowMap(ShadowCullData& cullData, const MinMaxAABB& receiverBounds, bool excludeLightmapped, Light& light,
                               Matrix4x4f outShadowMatrices[kMaxShadowCascades]);

// Draws the casters whose cascade mask has the cascade's bit with their shadow caster passes.
void RenderShadowCasters(int cascade, const dynamic_array<ShadowCasterData>& casters, const dynamic_array<ShadowCasterMaterial>& casterMaterials);

// "_World2Shadow1" .. 3, "_LightSplitsNear", "_LightSplitsFar", the split spheres and radii.
void SetShadowSplitConstants(const Matrix4x4f matrices[kMaxShadowCascades], const float splits[kMaxShadowCascades + 1],
                             const Vector4f spheres[kMaxShadowCascades]);

// "mirel_ShadowBlurParams" for the camera's far distance and the light's softness fade.
Vector4f CalculateShadowBlurParams(float farDistance, float softnessFade);
// The eight blur offsets for the light's softness over a screen of that size and the input's
// texel size.
void CalculateShadowBlurOffsets(float softness, float screenWidth, float screenHeight, float texelWidth, float texelHeight, Vector4f out[8]);
// Blurs the screen-space shadow texture into a new temporary texture (the input is released)
// with "Hidden/Shadow-ScreenBlurRotated", or "Hidden/Shadow-ScreenBlur" when that cannot run.
// When neither can run (missing, or unsupported by the device) the input is returned unblurred.
RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, float farDistance, float softness, float softnessFade);
