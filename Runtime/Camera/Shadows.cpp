/*
 * Renders the shadow map of one light and prepares what receivers need to read it. RenderShadowMap
 * drives the work: it sets the splits in ShadowCullData, picks a size that fits video memory,
 * takes a pool texture, gathers casters through the scene cull and draws them by light type. For
 * directional lights CalculateDirectionalCascades must run before AssignCasterCascades, which
 * reads its slices and spheres to set the masks that RenderShadowCasters filters by. On success
 * the texture is returned unreleased; on failure it goes back to the pool and the result is null.
 * The keyword, split constant and blur functions serve the later use of the map.
 */
#include "Runtime/Camera/Shadows.h"

#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/FrustumCorners.h"
#include "Runtime/Geometry/FrustumHull.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "External/quelvar/State/PropertySheet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
const QualitySetting& ShadowQuality()
{
    // Used while no quality settings exist, so callers get a valid reference in both cases.
    static const QualitySetting kDefaults;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : kDefaults;
}

struct ShadowKeywords
{
    int off, depth, screen, cube, soft, splitSpheres, native;
    ShadowKeywords()
        : off(GetShaderKeywordIndex("SHADOWS_OFF"))
        , depth(GetShaderKeywordIndex("SHADOWS_DEPTH"))
        , screen(GetShaderKeywordIndex("SHADOWS_SCREEN"))
        , cube(GetShaderKeywordIndex("SHADOWS_CUBE"))
        , soft(GetShaderKeywordIndex("SHADOWS_SOFT"))
        , splitSpheres(GetShaderKeywordIndex("SHADOWS_SPLIT_SPHERES"))
        , native(GetShaderKeywordIndex("SHADOWS_NATIVE"))
    {
    }
};

const ShadowKeywords& Keywords()
{
    // The keyword lookups run at the first call, not during static initialisation of the program.
    static const ShadowKeywords keywords;
    return keywords;
}

void SwitchKeyword(int index, bool on)
{
    if (on)
        EnableShaderKeyword(index);
    else
        DisableShaderKeyword(index);
}

int ShadowBuiltinVector(const char* name)
{
    // Stays -1 for a name that is not a built-in vector; callers must test for that before they
    // use the index.
    int index = -1;
    Quelvar::PropertyName::Init(name); // builds the built-in tables on first use
    return FindBuiltinVectorParam(name, index) ? index : -1;
}

int ShadowBuiltinMatrix(const char* name)
{
    int index = -1;
    Quelvar::PropertyName::Init(name);
    return FindBuiltinMatrixParam(name, index) ? index : -1;
}

void SetShadowVector(int index, const Vector4f& v)
{
    // A missing parameter is skipped silently, so callers may pass an index of -1.
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, v.x, v.y, v.z, v.w);
}

// The global (non built-in) shader values of the shadow passes.
struct ShadowGlobalProperties
{
    int projectionParams = Quelvar::PropertyName::Init("_ShadowProjectionParams");
    // These two are built-in vector slots and may be -1, unlike the property name above.
    int lightShadowBias = ShadowBuiltinVector("mirel_LightShadowBias");
    int lightPositionRange = ShadowBuiltinVector("_LightPositionRange");
};

const ShadowGlobalProperties& GlobalProperties()
{
    static const ShadowGlobalProperties properties;
    return properties;
}

int NextPowerOfTwo(int value)
{
    int result = 1;
    // 1000 gives 1024, 1024 stays 1024, and zero or a negative value gives 1. The limit of 1 << 30
    // keeps the shift from overflowing.
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Texture space: x, y and z scaled by 0.5 and moved by 0.5.
Matrix4x4f TextureSpaceMatrix()
{
    // Takes the clip range -1..1 to 0..1: -1 becomes 0 and 1 becomes 1.
    Matrix4x4f s = Matrix4x4f::identity;
    s.Get(0, 0) = s.Get(1, 1) = s.Get(2, 2) = 0.5f;
    s.Get(0, 3) = s.Get(1, 3) = s.Get(2, 3) = 0.5f;
    return s;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The result is a × b, so b is applied to a point first.
    Matrix4x4f result = a;
    result.MultiplyInPlace(b);
    return result;
}

Matrix4x4f ZeroMatrix()
{
    Matrix4x4f m;
    for (float& value : m.m_Data)
        value = 0.0f;
    return m;
}

void SetProjectionAndView(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    SetupCameraWorldClipPlanes();
}

void SetProjectionParams(float nearPlane, float farPlane)
{
    Quelvar::GetGlobalProperties().SetVector(GlobalProperties().projectionParams, 0.0f, nearPlane, farPlane, 0.0f);
}

void ClearShadowTarget(GfxDevice& device)
{
    // White and depth 1 are the farthest values, so a texel that no caster covers shades nothing.
    const float white[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    device.Clear(kGfxClearAll, white, 1.0f, 0);
}

// The bounds pass the four side planes of a world-to-clip matrix.
bool InsideSidePlanes(const Matrix4x4f& worldToClip, const AABB& bounds)
{
    float planes[6][4];
    ExtractProjectionPlanes(worldToClip, planes);
    // Near and far are left out of the test: a caster is judged by direction alone.
    Plane sides[4];
    for (int i = 0; i < 4; ++i)
        sides[i] = Plane(planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
    return TestAABBAgainstPlanes(bounds, sides, 4);
}

void PlanesToLeaveOutNone(bool out[kPlaneFrustumCount])
{
    for (int i = 0; i < kPlaneFrustumCount; ++i)
        out[i] = false;
}

// The quality level's cascade count as the maps use it: 1, 2 or 4.
int SupportedCascadeCount(int count)
{
    // A count of 3 falls to 2, and zero or less becomes 1. CalculateCascadeTiles has layouts for
    // just these three results.
    return count >= 4 ? 4 : count >= 2 ? 2 : 1;
}

// Frees the pool texture on the way out of a failed render.
RenderTexture* ReleaseShadowTexture(RenderTexture* texture)
{
    // Returns null so that a failing caller can release and leave in one statement.
    if (texture != nullptr && GetRenderBufferManager() != nullptr)
        GetRenderBufferManager()->ReleaseTempBuffer(texture);
    return nullptr;
}

// The camera's far top-right corner in camera space, through the inverse of its projection
// between n and f.
float FarCornerRatio(Camera& camera, float n, float f)
{
    Matrix4x4f projection = camera.GetProjectionMatrixWithPlanes(n, f);
    Matrix4x4f inverse;
    InvertMatrix4x4Full(projection.GetPtr(), inverse.GetPtr());
    // Summing a row is the same as multiplying it by the clip corner (1, 1, 1, 1).
    const float x = inverse.Get(0, 0) + inverse.Get(0, 1) + inverse.Get(0, 2) + inverse.Get(0, 3);
    const float y = inverse.Get(1, 0) + inverse.Get(1, 1) + inverse.Get(1, 2) + inverse.Get(1, 3);
    const float z = inverse.Get(2, 0) + inverse.Get(2, 1) + inverse.Get(2, 2) + inverse.Get(2, 3);
    const float w = inverse.Get(3, 0) + inverse.Get(3, 1) + inverse.Get(3, 2) + inverse.Get(3, 3);
    Vector3f v(0.0f, 0.0f, 0.0f);
    // A w near zero has no finite corner; the zero vector then gives a ratio of 0, which
    // CalculateDirectionalCascades takes as no result.
    if (std::fabs(w) > 1e-7f)
        v = Vector3f(x / w, y / w, z / w);
    // Length of the corner ray per unit of depth. A square 90 degree camera has the corner (f, f,
    // -f) and so a ratio of about 1.732.
    return f != 0.0f ? Magnitude(v) / f : 0.0f;
}

// Native shadow maps are used when the device has them and can render into the format (the
// OpenGL ES 2.0 device reports them without the format; its maps then take depth format 1).
bool UsesNativeShadowMaps()
{
    return gGraphicsCaps.hasNativeShadowMap && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatShadowMap];
}

float LightSpaceDot(const Vector3f& axis, const Vector3f& p, const Vector3f& origin)
{
    return Dot(axis, p - origin);
}
// The smallest rectangle across the light (its x and y axes) that holds the points.
void LightSpaceRectangle(const Vector3f* points, size_t count, const Vector3f& X, const Vector3f& Y, const Vector3f& origin, float& xmin,
                         float& xmax, float& ymin, float& ymax)
{
    // Without points the limits stay inverted infinities, so the caller must check for an empty
    // set first.
    xmin = ymin = std::numeric_limits<float>::infinity();
    xmax = ymax = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
    {
        const float x = LightSpaceDot(X, points[i], origin), y = LightSpaceDot(Y, points[i], origin);
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Capabilities and keywords

bool AreShadowsSupported()
{
    // One answer for all light types: a device without cube map rendering gets false even if the
    // light is a spot light.
    return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.shaderLevel >= 20 && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] &&
           gGraphicsCaps.hasRenderToCubemap && gGraphicsCaps.npotSupport > 0;
}

void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    // Leaves exactly one of the screen, cube and depth keywords on. Screen space wins over the
    // light type, so a directional light drawn through the screen mask gets the screen keyword.
    // The native keyword is cleared first and comes back just in the depth case.
    const ShadowKeywords& k = Keywords();
    DisableShaderKeyword(k.off);
    DisableShaderKeyword(k.native);
    SwitchKeyword(k.soft, softAllowed && shadowType == kShadowSoft);
    SwitchKeyword(k.splitSpheres, lightType == kLightDirectional && shadowType != kShadowNone && ShadowQuality().shadowProjection == 1);
    if (screenSpace)
    {
        EnableShaderKeyword(k.screen);
        DisableShaderKeyword(k.depth);
        DisableShaderKeyword(k.cube);
    }
    else if (lightType == kLightPoint)
    {
        EnableShaderKeyword(k.cube);
        DisableShaderKeyword(k.depth);
        DisableShaderKeyword(k.screen);
    }
    else
    {
        EnableShaderKeyword(k.depth);
        DisableShaderKeyword(k.cube);
        DisableShaderKeyword(k.screen);
        SwitchKeyword(k.native, UsesNativeShadowMaps());
    }
}

void SetNoShadowsKeywords()
{
    // The counterpart of SetShadowsKeywords, which switches the off keyword back off.
    const ShadowKeywords& k = Keywords();
    EnableShaderKeyword(k.off);
    for (int index : { k.depth, k.screen, k.cube, k.soft, k.splitSpheres, k.native })
        DisableShaderKeyword(index);
}

// ---------------------------------------------------------------------------------------------
// Sizes, cascades and splits

void CalculatePSSMDistances(float nearPlane, float farPlane, int cascadeCount, float outSplits[kMaxShadowCascades + 1],
                            float outFractions[kMaxShadowCascades + 1])
{
    // The count is reduced the same way as in RenderShadowMap, so that the last fraction written
    // is the 1 of the last cascade. Entries beyond it are not touched here; the caller fills them.
    cascadeCount = SupportedCascadeCount(cascadeCount);
    outFractions[0] = 0.0f;
    outFractions[cascadeCount] = 1.0f;
    if (cascadeCount == 4)
    {
        // The slices are 1, 2, 4 and 8 fifteenths long, each twice the one before. From 0 to 150
        // the splits are 10, 30, 70 and 150. Two cascades follow the same rule with one and two
        // thirds.
        outFractions[1] = 1.0f / 15.0f;
        outFractions[2] = 0.2f;
        outFractions[3] = 7.0f / 15.0f;
    }
    else if (cascadeCount == 2)
        outFractions[1] = 1.0f / 3.0f;
    for (int i = 0; i <= cascadeCount; ++i)
        outSplits[i] = nearPlane + (farPlane - nearPlane) * outFractions[i];
    // Both ends are written again without arithmetic, so that rounding cannot move them off the
    // given planes.
    outSplits[0] = nearPlane;
    outSplits[cascadeCount] = farPlane;
}

// Takes a size in pixels from the view, rounds it up to a power of two and halves it once per
// resolution step. Spot and point lights scale the view by their screen rectangle, directional
// lights use the whole view. A light type without a case gets 128.
int CalculateShadowMapSize(const ShadowMapSizeInput& input)
{
    const bool lowMemory = input.videoMemoryMB < 480.0f;
    const float w = input.screenRect.width;
    const float h = input.screenRect.height;
    // Shifting by a negative count is undefined, so a negative step counts as 0.
    const int shift = std::max(input.resolutionShift, 0);
    switch (input.lightType)
    {
    case kLightSpot:
    {
        // A view of 1920 × 1080 half covered in both directions gives 2 × 960 = 1920, rounded up
        // to 2048; a shift of 1 leaves 1024.
        const int s = NextPowerOfTwo(static_cast<int>(2.0f * std::max(input.viewWidth * w, input.viewHeight * h))) >> shift;
        const int limit = std::min(input.maxRenderBufferSize, lowMemory ? 1024 : 2048);
        // std::clamp needs a lower bound that does not exceed the upper one, so a device limit
        // below 16 is raised to 16.
        return std::clamp(s, 16, std::max(limit, 16));
    }
    case kLightPoint:
    {
        const int s = NextPowerOfTwo(static_cast<int>(std::max(input.viewWidth * w, input.viewHeight * h))) >> shift;
        const int limit = std::min(input.maxCubeMapSize, lowMemory ? 512 : 1024);
        return std::clamp(s, 16, std::max(limit, 16));
    }
    case kLightDirectional:
    {
        // A view 1920 wide gives 7296, rounded up to 8192; a shift of 1 leaves 4096, which the
        // limit cuts to 2048 when memory is low.
        const int s = NextPowerOfTwo(static_cast<int>(std::max(input.viewWidth, input.viewHeight) * 3.8f)) >> shift;
        const int limit = std::min(input.maxRenderBufferSize, lowMemory ? 2048 : 4096);
        return std::clamp(s, 32, std::max(limit, 32));
    }
    default:
        return 128;
    }
}

bool FitShadowMapIntoMemoryBudget(int& width, int& height, int format, bool cube, float videoMemoryMB, int64_t usedBytes)
{
    // Three tenths of the memory still free, in kilobytes. With 512 MB in total and 112 MB used
    // that is 409600 × 0.3 = 122880 KB. The result is negative when more is used than the card
    // reports.
    const double budgetKB = (static_cast<double>(videoMemoryMB) * 1024.0 - static_cast<double>(usedBytes) / 1024.0) * 0.3;
    const int dimension = cube ? kTexDimCUBE : kTexDim2D;
    for (;;)
    {
        const double sizeKB = static_cast<double>(GetRenderTextureMemorySize(width, height, 1, format, 1, dimension, false)) / 1024.0;
        if (sizeKB < budgetKB)
            break;
        // Ends the loop even when no size can fit. Under a negative budget a 1024 map is halved
        // down to 8, then once more to 4, and the function returns false. Both sides are halved
        // together, so the shape of the map is kept.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last || (width == 0 && height == 0))
            break;
    }
    return width >= 5 && height >= 5;
}

ShadowCascadeTiles CalculateCascadeTiles(int cascadeCount, int mapWidth, int mapHeight)
{
    ShadowCascadeTiles tiles;
    // Four cascades form a 2 × 2 grid, two stand side by side, and one fills the map.
    // RenderShadowMap makes the map half as high for two, so a 2048 × 1024 map has two square
    // tiles of 1024.
    tiles.columns = cascadeCount == 4 || cascadeCount == 2 ? 2 : 1;
    tiles.rows = cascadeCount == 4 ? 2 : 1;
    tiles.tileWidth = mapWidth / tiles.columns;
    tiles.tileHeight = mapHeight / tiles.rows;
    return tiles;
}

Matrix4x4f CalculateCascadeTileMatrix(int cascade, const ShadowCascadeTiles& tiles)
{
    // Cascades fill the grid row by row. Of four, cascade 3 is in column 1 and row 1, so texture
    // coordinates are halved and moved by 0.5 both ways. CalculateCascadeViewport must use the
    // same order, or receivers would read another cascade's tile.
    const int column = cascade % tiles.columns;
    const int row = cascade / tiles.columns;
    Matrix4x4f t = Matrix4x4f::identity;
    t.Get(0, 0) = 1.0f / static_cast<float>(tiles.columns);
    t.Get(1, 1) = 1.0f / static_cast<float>(tiles.rows);
    t.Get(0, 3) = static_cast<float>(column) / static_cast<float>(tiles.columns);
    t.Get(1, 3) = static_cast<float>(row) / static_cast<float>(tiles.rows);
    return t;
}

void CalculateCascadeViewport(int cascade, int cascadeCount, const ShadowCascadeTiles& tiles, int out[4])
{
    const int column = cascade % tiles.columns;
    const int row = cascade / tiles.columns;
    out[0] = column * tiles.tileWidth;
    out[1] = row * tiles.tileHeight;
    out[2] = tiles.tileWidth;
    out[3] = tiles.tileHeight;
    // A single map keeps a border of one texel at its cleared value, so a lookup held at the edge
    // finds no caster. A 1024 map is drawn from 1 with a size of 1022.
    if (cascadeCount == 1)
    {
        out[0] += 1;
        out[1] += 1;
        out[2] -= 2;
        out[3] -= 2;
    }
}

Matrix4x4f CalculateCubeFaceView(int face, const Vector3f& position)
{
    // The faces stand in the order +x, -x, +y, -y, +z, -z, which must match the face index given
    // to the render target.
    static const float kAxes[6][3][3] = {
        { { 0, 0, -1 }, { 0, -1, 0 }, { -1, 0, 0 } }, { { 0, 0, 1 }, { 0, -1, 0 }, { 1, 0, 0 } },
        { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },   { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
        { { 1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } },  { { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, 1 } },
    };
    // The three axes are the rows of the rotation: the face's direction maps to -z (the view
    // looks along it) and its up vector to +y.
    Matrix4x4f axes = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            axes.Get(row, column) = kAxes[face][row][column];
    Matrix4x4f translation;
    // The light moves to the origin first, and then the world is turned around it.
    translation.SetTranslate(-position);
    return Multiply(axes, translation);
}

// Works out one orthographic light camera per cascade. The casters and receivers set a common
// depth range, and the slice of the camera frustum sets the rectangle across the light. The
// rectangle is snapped to whole texels and turned into view, projection and texture matrices.
// Besides the output arrays this also writes the split spheres in cullData. The matrices returned
// here do not yet include the atlas tile, which RenderShadowMap multiplies in.
void CalculateDirectionalCascades(ShadowCullData& cullData, const Light& light, const MinMaxAABB& casterBoundsIn, const MinMaxAABB& receiverBounds,
                                  int cascadeCount, int shadowProjection, const ShadowCascadeTiles& tiles, ShadowCascadeInfo out[kMaxShadowCascades],
                                  Matrix4x4f outMatrices[kMaxShadowCascades])
{
    Camera& camera = *cullData.camera;
    const Matrix4x4f lightToWorld = light.GetLightToWorldMatrix();
    const Vector3f X = lightToWorld.MultiplyVector3(Vector3f(1.0f, 0.0f, 0.0f));
    const Vector3f Y = lightToWorld.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f Z = lightToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));

    // A caster box no caster grew: the receivers set the origin and, with themselves, the depth.
    const bool casterBoxEmpty = (casterBoundsIn.m_Min.x == std::numeric_limits<float>::infinity() && casterBoundsIn.m_Min.y == std::numeric_limits<float>::infinity() &&
                                 casterBoundsIn.m_Min.z == std::numeric_limits<float>::infinity()) ||
                                (casterBoundsIn.m_Max.x == -std::numeric_limits<float>::infinity() && casterBoundsIn.m_Max.y == -std::numeric_limits<float>::infinity() &&
                                 casterBoundsIn.m_Max.z == -std::numeric_limits<float>::infinity());
    // Without this choice the infinities of an empty box would spread into the origin and every
    // matrix made from it.
    const MinMaxAABB casterBounds = casterBoxEmpty ? receiverBounds : casterBoundsIn;

    const Vector3f casterCenter = casterBounds.GetCenter();
    const float halfDiagonal = Magnitude(casterBounds.m_Max - casterBounds.m_Min) * 0.5f;
    // No corner of the caster box is further than half a diagonal from its centre, so stepping
    // back 1.2 of them puts the whole box in front of the origin.
    const Vector3f origin = casterCenter - Z * (1.2f * halfDiagonal);

    MinMaxAABB both;
    MinMaxBoxUnion(both, casterBounds, receiverBounds);
    Vector3f corners[8];
    GetMinMaxAABBCorners(both, corners);
    float zmin = std::numeric_limits<float>::infinity(), zmax = -std::numeric_limits<float>::infinity();
    for (const Vector3f& corner : corners)
    {
        const float z = LightSpaceDot(Z, corner, origin);
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }
    // Half the depth of the combined box along the light; near and far planes below are multiples
    // of it.
    const float s = (zmax - zmin) * 0.5f;
    const float zmid = (zmin + zmax) * 0.5f;

    const float d = cullData.shadowDistance;
    const float n = cullData.projectionNear;
    const float f = cullData.projectionFar;
    const Matrix4x4f textureSpace = TextureSpaceMatrix();

    Vector3f frustum[8];
    // The sphere mode needs the corners in camera space, because it reads depth from the sphere's
    // centre before moving it to the world. The other modes take world space corners straight from
    // clipToWorld.
    if (shadowProjection == 1)
    {
        Matrix4x4f projection = camera.GetProjectionMatrixWithPlanes(n, f);
        Matrix4x4f inverse;
        InvertMatrix4x4Full(projection.GetPtr(), inverse.GetPtr());
        GetFrustumCornersFromInverseMatrix(inverse, frustum);
    }
    else
        GetFrustumCornersFromInverseMatrix(cullData.clipToWorld, frustum);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();

    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        // The output is set for the full array, so unused cascades hold defaults and a zero
        // matrix.
        out[k] = ShadowCascadeInfo();
        outMatrices[k] = k < cascadeCount ? Matrix4x4f::identity : ZeroMatrix();
    }

    for (int k = 0; k < cascadeCount; ++k)
    {
        ShadowCascadeInfo& cascade = out[k];
        float D = d;
        if (shadowProjection == 1)
        {
            // D becomes the depth at which the frustum's corner ray leaves the fade sphere; beyond
            // it the slice corners would cover ground where shadows have faded out. The formula
            // solves r2·t² - 2·phi·t + phi² = (1 - phi)² for t. A square 90 degree camera has r2 =
            // 3 and phi = 0.2, so t is about 0.519 and a shadow distance of 150 gives D of about
            // 78.
            const float rho = FarCornerRatio(camera, n, f);
            const float phi = CalculateShadowFadeFactor(camera);
            if (rho > 0.0f)
            {
                const float r2 = rho * rho;
                const float t = (phi + std::sqrt(r2 * (1.0f - phi) * (1.0f - phi) - r2 * phi * phi + phi * phi)) / r2;
                D = d * t;
            }
        }
        // Where the shadows end, as a fraction of the way from near to far. Near 0.3, far 1000 and
        // D = 150 give about 0.15. When there is almost no depth to cover, the cascade is marked
        // inactive instead of getting an empty projection.
        const float q = f != n ? (D - n) / (f - n) : 0.0f;
        bool active = q > 1e-5f;
        float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
        bool hasSphere = false;
        if (active)
        {
            // The split fractions divide the shadowed part, and q turns them into positions along
            // the frustum's edges.
            const float t0 = q * cullData.shadowSplitFractions[k];
            const float t1 = q * cullData.shadowSplitFractions[k + 1];
            cascade.sliceNear = n + t0 * (f - n);
            cascade.sliceFar = n + t1 * (f - n);
            Vector3f slice[8];
            GetFrustumSliceCorners(frustum, t0, t1, slice);
            if (shadowProjection == 1)
            {
                Vector3f center;
                float radius = 0.0f;
                CalculateSliceBoundingSphere(slice, center, radius);
                // The sphere bulges past the flat end of its slice, so the far depth grows to
                // where it really ends, up to the shadow distance. AssignCasterCascades uses this
                // value and would otherwise drop casters for that part.
                cascade.sliceFar = std::min(d, std::fabs(center.z) + radius);
                center = cameraToWorld.MultiplyPoint3(center);
                cascade.sphereCenter = center;
                cascade.sphereRadius = radius;
                hasSphere = true;
                // A sphere gives a square whose size does not change when the camera turns. The
                // texel size then stays constant, which the snapping below needs to hold shadow
                // edges still.
                const float cx = LightSpaceDot(X, center, origin), cy = LightSpaceDot(Y, center, origin);
                xmin = cx - radius;
                xmax = cx + radius;
                ymin = cy - radius;
                ymax = cy + radius;
            }
            else if (shadowProjection == 0)
            {
                dynamic_array<Vector3f> points(kMemDefaultTemp);
                CalculateFrustumHullInBox(slice, Z, receiverBounds, points);
                // No points means that no receiver lies in this slice, so there is nothing to draw
                // for it.
                if (points.empty())
                    active = false;
                else
                    LightSpaceRectangle(points.data(), points.size(), X, Y, origin, xmin, xmax, ymin, ymax);
            }
            else
                LightSpaceRectangle(slice, 8, X, Y, origin, xmin, xmax, ymin, ymax);
        }

        if (active)
        {
            const float width = xmax - xmin;
            const float height = ymax - ymin;
            Vector3f e = origin + X * ((xmin + xmax) * 0.5f) + Y * ((ymin + ymax) * 0.5f) + Z * zmid;
            // World size of one texel: a rectangle 40 wide on a tile of 1024 gives about 0.039.
            const double tw = tiles.tileWidth > 0 ? static_cast<double>(width) / tiles.tileWidth : 0.0;
            const double th = tiles.tileHeight > 0 ? static_cast<double>(height) / tiles.tileHeight : 0.0;
            const double dx = static_cast<double>(X.x) * e.x + static_cast<double>(X.y) * e.y + static_cast<double>(X.z) * e.z;
            const double dy = static_cast<double>(Y.x) * e.x + static_cast<double>(Y.y) * e.y + static_cast<double>(Y.z) * e.z;
            // Removes the part of the centre's position that is not a whole number of texels. With
            // a texel of 0.04, a centre at 10.07 has a remainder of 0.03 and moves to 10.04.
            // Without this the edges of shadows would crawl as the camera moves. The remainder is
            // taken in doubles, since a float far from the world origin has too few digits left
            // for it.
            const float rx = tw > 0.0 ? static_cast<float>(std::fmod(dx, tw)) : 0.0f;
            const float ry = th > 0.0 ? static_cast<float>(std::fmod(dy, th)) : 0.0f;
            e = e - X * rx - Y * ry;

            // Standing 1.1 s before the middle with planes at 0.1 s and 2.2 s covers the range
            // from s before it to 1.1 s behind it. For s = 50 that is -50 to +55, which holds the
            // combined box with some room at the far end.
            cascade.lightToWorld.SetPositionAndAxes(e - Z * (1.1f * s), X, Y, Z);
            Matrix4x4f view;
            InvertMatrix4x4Affine(cascade.lightToWorld.GetPtr(), view.GetPtr());
            // The light shines along its +Z while the projection looks along -z, so the depth row
            // is negated.
            for (int c = 0; c < 4; ++c)
                view.Get(2, c) = -view.Get(2, c);
            cascade.view = view;
            cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, 0.1f * s, 2.2f * s);
            cascade.lightNear = 0.1f * s;
            cascade.lightFar = 2.2f * s;
            cascade.viewProjection = Multiply(cascade.projection, cascade.view);
            cascade.cascadeMatrix = Multiply(textureSpace, cascade.viewProjection);
            cascade.active = true;
        }
        else
        {
            // An inactive cascade gets harmless finite matrices, so that the multiplication below
            // has valid input.
            cascade.view = Matrix4x4f::identity;
            cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            cascade.viewProjection = cascade.projection;
            cascade.cascadeMatrix = Multiply(textureSpace, cascade.viewProjection);
        }
        outMatrices[k] = cascade.cascadeMatrix;
        if (!hasSphere || !cascade.active)
        {
            cascade.sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
            cascade.sphereRadius = -1e9f;
        }
        // w takes the squared radius, which SetShadowSplitConstants also gathers into a vector of
        // its own.
        cullData.shadowSplitSpheres[k] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                                  cascade.sphereRadius * cascade.sphereRadius);
    }
}

// Clears the bits of cascades a caster cannot reach, so it is drawn into fewer tiles. Needs the
// slices and spheres that CalculateDirectionalCascades has filled in. With one cascade and
// shadowProjection 0 it returns at once, and the mask of 1 set by AddShadowCaster stands.
void AssignCasterCascades(const ShadowCullData& cullData, const Light& light, const ShadowCascadeInfo cascades[kMaxShadowCascades], int cascadeCount,
                          int shadowProjection, dynamic_array<ShadowCasterData>& casters)
{
    if (shadowProjection == 0 && cascadeCount == 1)
        return;
    // Starts with a bit for each cascade in use: 4 cascades give 15. From here on bits are only
    // taken away.
    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCasterData& caster : casters)
        caster.cascadeMask = all;

    const Vector3f X = light.GetWorldAxis(0);
    const Vector3f Y = light.GetWorldAxis(1);
    const Vector3f lightDirection = light.GetWorldAxis(2);

    Plane planes[kMaxShadowCascades][kMaxShadowCasterPlanes];
    int planeCounts[kMaxShadowCascades] = {};
    if (cascadeCount > 1)
    {
        const float n = cullData.projectionNear;
        const float f = cullData.projectionFar;
        for (int k = 0; k < cascadeCount; ++k)
        {
            if (!cascades[k].active)
                continue;
            Plane frustum[kPlaneFrustumCount];
            for (int i = 0; i < kPlaneFrustumCount; ++i)
                frustum[i] = cullData.shadowCullPlanes[i];
            frustum[kPlaneNear].distance += cascades[k].sliceNear - n;
            // The far plane stands at the shadow distance, so the difference, usually negative,
            // brings it in to the end of the slice.
            frustum[kPlaneFar].distance += cascades[k].sliceFar - cullData.shadowDistance;
            bool leaveOut[kPlaneFrustumCount];
            PlanesToLeaveOutNone(leaveOut);
            // The scene cull has already tested the sides and the two outer ends of the whole
            // range. What remains are the planes between cascades and the silhouette edges around
            // them.
            leaveOut[kPlaneLeft] = leaveOut[kPlaneRight] = leaveOut[kPlaneBottom] = leaveOut[kPlaneTop] = true;
            leaveOut[kPlaneNear] = k == 0;
            leaveOut[kPlaneFar] = k == cascadeCount - 1;
            // The corners lie at the camera's near and far planes, and these ratios move them to
            // the slice. With a near plane of 0.3, a slice that begins at 10 has a factor of about
            // 33.3. A zero plane leaves the corners where they are, to avoid the division.
            planeCounts[k] = CalculateShadowCasterCullingPlanes(frustum, cullData.clipToWorld, cullData.cameraPosition, n != 0.0f ? cascades[k].sliceNear / n : 1.0f,
                                                                f != 0.0f ? cascades[k].sliceFar / f : 1.0f, kCasterPlanesDirectional, lightDirection, leaveOut,
                                                                planes[k]);
        }
    }

    for (ShadowCasterData& caster : casters)
    {
        const AABB& bounds = *caster.worldBounds;
        for (int k = 0; k < cascadeCount; ++k)
        {
            if (!cascades[k].active)
                continue;
            const uint32_t bit = 1u << k;
            if (shadowProjection == 1)
            {
                const Vector3f c = bounds.GetCenter();
                const Vector3f& sc = cascades[k].sphereCenter;
                // Compares positions across the light and ignores depth along it, since a caster
                // shades a sphere from any distance. Half the box's diagonal stands for its size,
                // so the test may keep a caster too many but does not lose one that reaches the
                // sphere.
                const float dx = Dot(X, c) - Dot(X, sc);
                const float dy = Dot(Y, c) - Dot(Y, sc);
                const float reach = Magnitude(bounds.GetExtent()) + cascades[k].sphereRadius;
                if (dx * dx + dy * dy > reach * reach)
                    caster.cascadeMask &= ~bit;
            }
            // A count of 0 means that no plane bounds this slice, and the caster keeps its bit.
            if (cascadeCount > 1 && planeCounts[k] > 0 && !TestAABBAgainstPlanes(bounds, planes[k], planeCounts[k]))
                caster.cascadeMask &= ~bit;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rendering the map

void RenderShadowCasters(int cascade, const dynamic_array<ShadowCasterData>& casters, const dynamic_array<ShadowCasterMaterial>& casterMaterials)
{
    // Expects the render target, viewport, projection and view to be set already. The filtered
    // list is built first, so the draw loop and the counter see just the casters of this cascade.
    const uint32_t bit = 1u << cascade;
    dynamic_array<const ShadowCasterData*> list(kMemDefaultTemp);
    list.reserve(casters.size());
    for (const ShadowCasterData& caster : casters)
        if ((caster.cascadeMask & bit) != 0)
            list.push_back(&caster);

    GfxDevice& device = GetGfxDevice();
    // Copies, not references: the loop replaces the device's world matrix, and both are put back
    // at the end for the next face or cascade.
    Matrix4x4f view(device.GetViewMatrix());
    Matrix4x4f world(device.GetWorldMatrix());
    device.SetInverseScale(1.0f);
    // Counts casters per pass, so one that falls into three cascades adds three.
    device.GetFrameStats().renderLoopCounters[kShadowCasterStatsCounter] += static_cast<int32_t>(list.size());
    for (const ShadowCasterData* caster : list)
    {
        BaseRenderer& renderer = *caster->node->renderer;
        // Casters of point and directional lights have not been refreshed by their callbacks, so a
        // moved renderer would otherwise be drawn at its old place.
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
        {
            renderer.RefreshTransformCache();
            renderer.ClearDirtyFlags();
        }
        const RendererTransformCache& info = renderer.GetTransformInfo();
        SetWorldMatrixAndType(info.worldMatrix, static_cast<DeviceTransformType>(info.transformType));
        for (int m = caster->firstMaterial; m < caster->endMaterial; ++m)
        {
            const ShadowCasterMaterial& entry = casterMaterials[static_cast<size_t>(m)];
            // The pass must be set before each draw, because it yields the vertex channels for it.
            // A null result skips this slot, and the other slots are still drawn.
            const Quelvar::ChannelAssigns* channels = entry.material->SetShadowCasterPass();
            if (channels != nullptr)
                renderer.Render(entry.subsetIndex, *channels);
        }
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Returns a pool texture that the caller has to give back, or null when there is nothing to
// receive or cast, the map does not fit into memory, or the device cannot make it. The matrices
// take world positions to the map's texture space; for point lights they stay zero.
RenderTexture* RenderShadowMap(ShadowCullData& cullData, const MinMaxAABB& receiverBounds, bool excludeLightmapped, Light& light,
                               Matrix4x4f outMatrices[kMaxShadowCascades])
{
    for (int k = 0; k < kMaxShadowCascades; ++k)
        outMatrices[k] = ZeroMatrix();
    if (receiverBounds.IsEmpty() || cullData.camera == nullptr)
        return nullptr;
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr || !IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *cullData.camera;
    const QualitySetting& quality = ShadowQuality();
    const int lightType = light.GetType();

    // Cascades and splits.
    cullData.resolutionShift = 3 - light.GetShadowResolution();
    int cascadeCount = 1;
    if (lightType == kLightDirectional && !camera.GetOrthographic())
    {
        // Orthographic cameras and the OpenGL ES 2.0 device get a single map. The split fractions
        // set here are read by CalculateDirectionalCascades, so this has to come first.
        cascadeCount = device.GetRenderer() == kGfxRendererOpenGLES20 ? 1 : SupportedCascadeCount(quality.shadowCascades);
        CalculatePSSMDistances(cullData.projectionNear, cullData.shadowDistance, cascadeCount, cullData.shadowSplitDistances, cullData.shadowSplitFractions);
        // Entries past the last cascade keep rising by a tenth, so the splits stay in order. For
        // one cascade ending at 100 they are 110, 121 and 133.1.
        for (int i = cascadeCount + 1; i <= kMaxShadowCascades; ++i)
        {
            cullData.shadowSplitDistances[i] = cullData.shadowSplitDistances[i - 1] * 1.1f;
            cullData.shadowSplitFractions[i] = cullData.shadowSplitFractions[i - 1] * 1.1f;
        }
    }
    else
    {
        cullData.shadowSplitDistances[0] = cullData.projectionNear;
        cullData.shadowSplitDistances[1] = cullData.shadowDistance;
        cullData.shadowSplitFractions[0] = 0.0f;
        cullData.shadowSplitFractions[1] = 1.0f;
        for (int i = 2; i <= kMaxShadowCascades; ++i)
        {
            cullData.shadowSplitDistances[i] = cullData.shadowSplitDistances[i - 1] * 1.1f;
            cullData.shadowSplitFractions[i] = cullData.shadowSplitFractions[i - 1] * 1.1f;
        }
    }
    cullData.shadowCascadeCount = cascadeCount;
    // No squared distance is below minus infinity, so a sphere that stays unused holds no point.
    // Directional lights overwrite the entries of their cascades.
    for (Vector4f& sphere : cullData.shadowSplitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());

    // Size, format and budget.
    const bool cube = lightType == kLightPoint;
    if (cube && !gGraphicsCaps.hasRenderToCubemap)
        return nullptr;
    ShadowMapSizeInput sizeInput;
    sizeInput.lightType = lightType;
    sizeInput.viewWidth = cullData.viewWidth;
    sizeInput.viewHeight = cullData.viewHeight;
    sizeInput.screenRect = light.GetScreenRect();
    // Set above as 3 minus the light's resolution setting, so a setting of 1 shifts by 2 and
    // leaves a quarter of the size.
    sizeInput.resolutionShift = cullData.resolutionShift;
    sizeInput.videoMemoryMB = gGraphicsCaps.videoMemoryMB;
    sizeInput.maxRenderBufferSize = gGraphicsCaps.maxRenderTextureSize;
    sizeInput.maxCubeMapSize = gGraphicsCaps.maxCubeMapSize;
    int width = CalculateShadowMapSize(sizeInput);
    // Two tiles side by side need half the height to be square.
    int height = cascadeCount == 2 ? width / 2 : width;
    const int format = UsesNativeShadowMaps() ? kRTFormatShadowMap : kRTFormatDepth;
    const int64_t usedBytes = device.GetFrameStats().screen[7];
    if (!FitShadowMapIntoMemoryBudget(width, height, format, cube, gGraphicsCaps.videoMemoryMB, usedBytes))
        return nullptr;

    RenderTexture* map = pool->GetTempBuffer(width, height, 1, format, cube ? static_cast<uint32_t>(RenderBufferManager::kFlagCube) : 0u, RenderBufferManager::kColorSpaceLinear);
    if (map == nullptr)
        return nullptr;
    // A native map is compared before it is filtered, so bilinear lookups soften the edge. Plain
    // depths must not be averaged: the mean of two depths is a surface that does not exist.
    map->SetFilterMode(format == kRTFormatShadowMap ? kTexFilterBilinear : kTexFilterNearest);
    if (!map->IsCreated() && !map->Create())
        return ReleaseShadowTexture(map);

    // Casters.
    dynamic_array<ShadowCasterData> casters(kMemDefaultTemp);
    dynamic_array<ShadowCasterMaterial> casterMaterials(kMemDefaultTemp);
    casters.reserve(120);
    casterMaterials.reserve(64);
    ShadowCasterCullContext context;
    context.cullData = &cullData;
    context.light = &light;
    context.excludeLightmapped = excludeLightmapped;
    // A caster must be on a layer that both the camera and the light accept.
    context.layerMask = camera.GetCullingMask() & light.GetCullingMask();
    context.casters = &casters;
    context.casterMaterials = &casterMaterials;
    MirelScene* scene = GetScenePtr();
    // If any of these fails the list stays empty, and the function leaves further down by the same
    // way as for a scene without casters.
    if (cullData.shadowDistance > camera.GetNear() && context.layerMask != 0 && scene != nullptr)
    {
        bool leaveOut[kPlaneFrustumCount];
        PlanesToLeaveOutNone(leaveOut);
        Plane casterPlanes[kMaxShadowCasterPlanes];
        const bool directional = lightType == kLightDirectional;
        // The near corners stay, and the far ones are pulled in to the shadow distance. A
        // directional light passes its direction, other lights their position.
        const int planeCount = CalculateShadowCasterCullingPlanes(cullData.shadowCullPlanes, cullData.clipToWorld, cullData.cameraPosition, 1.0f,
                                                                  cullData.shadowDistanceOverFar, directional ? kCasterPlanesDirectional : kCasterPlanesPositional,
                                                                  directional ? light.GetWorldAxis(2) : light.GetWorldPosition(), leaveOut, casterPlanes);
        CullingParameters parameters;
        // Starts from the camera's own parameters, then replaces the mask and planes: the planes
        // of the view itself would drop casters outside it whose shadows fall inside.
        camera.CalculateCullingParameters(parameters, false);
        parameters.cullingMask = context.layerMask;
        parameters.cullingPlaneCount = planeCount;
        for (int i = 0; i < planeCount; ++i)
        {
            parameters.cullingPlanes[i][0] = casterPlanes[i].normal.x;
            parameters.cullingPlanes[i][1] = casterPlanes[i].normal.y;
            parameters.cullingPlanes[i][2] = casterPlanes[i].normal.z;
            parameters.cullingPlanes[i][3] = casterPlanes[i].distance;
        }
        // The caster callbacks apply the camera's layer distances themselves.
        parameters.layerCull = CullingParameters::kLayerCullNone;
        // Also serves any light type that is neither directional nor spot.
        CullSceneCallback* callback = &CullPointCaster;
        if (directional)
            callback = &CullDirectionalCaster;
        else if (lightType == kLightSpot)
        {
            Matrix4x4f spotProjection;
            // The near plane is almost at the light here, so the cull cuts off next to nothing in
            // front. The map itself is drawn from 4 percent of the range on.
            spotProjection.SetPerspectiveCotan(light.GetSpotCotangent(), 1e-4f, light.GetRange());
            Matrix4x4f mirror;
            // The light faces +z and the projection looks along -z, hence the mirrored axis. The
            // spot branch below builds its view the same way.
            mirror.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            context.spotProjectionWorldToLight = Multiply(Multiply(spotProjection, mirror), light.GetWorldToLightMatrix());
            float planes[6][4];
            ExtractProjectionPlanes(context.spotProjectionWorldToLight, planes);
            for (int i = 0; i < kPlaneFrustumCount; ++i)
                context.spotPlanes[i] = Plane(planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
            callback = &CullSpotCaster;
        }
        // The callbacks write to the local lists through the context, so the cull has to be
        // finished when this call returns.
        scene->CullScene(parameters, callback, &context);
    }
    if (casters.empty())
        return ReleaseShadowTexture(map);

    // Restored just before the final return; a new early exit after this point would have to
    // restore it too.
    const bool savedRenderFlag = device.GetDrawFlag();
    device.SetDrawFlag(false);
    const Matrix4x4f textureSpace = TextureSpaceMatrix();
    const ShadowGlobalProperties& globals = GlobalProperties();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    if (lightType == kLightPoint)
    {
        const Vector3f position = light.GetWorldPosition();
        const float range = light.GetRange();
        if (globals.lightPositionRange >= 0)
            values.SetVectorParam(globals.lightPositionRange, position.x, position.y, position.z, range != 0.0f ? 1.0f / range : 0.0f);
        // A range of 10 gives planes at 0.01 and 10.1, a range of 0.5 gives 0.005 and 0.505. The
        // smaller near plane keeps very short lights valid, and the extra hundredth holds casters
        // at the very edge of the range.
        const float nearPlane = std::min(0.01f, 0.01f * range);
        const float farPlane = 1.01f * range;
        Matrix4x4f projection;
        // Six square views of 90 degrees meet at their edges and cover all directions.
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(map, face, 0);
            ClearShadowTarget(device);
            const Matrix4x4f view = CalculateCubeFaceView(face, position);
            SetProjectionAndView(device, projection, view);
            SetProjectionParams(nearPlane, farPlane);
            const Matrix4x4f faceClip = Multiply(projection, view);
            for (ShadowCasterData& caster : casters)
                caster.cascadeMask = InsideSidePlanes(faceClip, *caster.worldBounds) ? 1u : 0u;
            RenderShadowCasters(0, casters, casterMaterials);
        }
    }
    else if (lightType == kLightSpot)
    {
        RenderTexture::SetActive(map, 0, 0);
        ClearShadowTarget(device);
        Matrix4x4f view;
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        view.MultiplyInPlace(light.GetWorldToLightMatrix());
        const float range = light.GetRange();
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetSpotCotangent(), 0.04f * range, range);
        SetProjectionAndView(device, projection, view);
        if (globals.lightShadowBias >= 0)
            values.SetVectorParam(globals.lightShadowBias, light.GetShadowBias(), 0.0f, 0.0f, 0.0f);
        // Read from right to left: world to light view, to clip space, to the 0..1 range of the
        // texture.
        outMatrices[0] = Multiply(textureSpace, Multiply(projection, view));
        SetProjectionParams(0.04f * range, range);
        RenderShadowCasters(0, casters, casterMaterials);
    }
    else if (lightType == kLightDirectional)
    {
        const int shadowProjection = quality.shadowProjection;
        const ShadowCascadeTiles tiles = CalculateCascadeTiles(cascadeCount, width, height);
        ShadowCascadeInfo cascades[kMaxShadowCascades];
        CalculateDirectionalCascades(cullData, light, context.casterBounds, receiverBounds, cascadeCount, shadowProjection, tiles, cascades, outMatrices);
        AssignCasterCascades(cullData, light, cascades, cascadeCount, shadowProjection, casters);

        RenderTexture::SetActive(map, 0, 0);
        ClearShadowTarget(device);
        for (int k = 0; k < cascadeCount; ++k)
        {
            if (!cascades[k].active)
            {
                // Its tile keeps the cleared depth, and the identity replaces the stand-by matrix.
                outMatrices[k] = Matrix4x4f::identity;
                continue;
            }
            SetProjectionAndView(device, cascades[k].projection, cascades[k].view);
            // Must follow the call above, because it reads back the matrix the device really uses,
            // whose depth scale can differ from the one passed in. In an orthographic matrix this
            // entry is depth per world unit, so the bias turns from world units into depth: with
            // -0.1 a bias of 0.05 becomes 0.005.
            const float p22 = device.GetDeviceProjectionMatrix()[10];
            if (globals.lightShadowBias >= 0)
                values.SetVectorParam(globals.lightShadowBias, -p22 * light.GetShadowBias(), 1.0f, 0.0f, 0.0f);
            SetProjectionParams(cascades[k].lightNear, cascades[k].lightFar);
            // The tile comes last in the chain, as it works on finished texture coordinates.
            outMatrices[k] = Multiply(CalculateCascadeTileMatrix(k, tiles), cascades[k].cascadeMatrix);
            int viewport[4];
            CalculateCascadeViewport(k, cascadeCount, tiles, viewport);
            device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            RenderShadowCasters(k, casters, casterMaterials);
        }
    }

    // Just the flag is put back. The active target, the matrices and the viewport stay as the last
    // pass left them, so the caller has to set its own.
    device.SetDrawFlag(savedRenderFlag);
    return map;
}

// ---------------------------------------------------------------------------------------------
// Receiver constants and the soft-shadow blur

void SetShadowSplitConstants(const Matrix4x4f matrices[kMaxShadowCascades], const float splits[kMaxShadowCascades + 1],
                             const Vector4f spheres[kMaxShadowCascades])
{
    // Looked up once at the first call. The names begin at 1 because this function sets the
    // matrices of cascades 1 to 3 and leaves that of cascade 0 alone.
    static const int kWorld2Shadow[3] = { ShadowBuiltinMatrix("_World2Shadow1"), ShadowBuiltinMatrix("_World2Shadow2"), ShadowBuiltinMatrix("_World2Shadow3") };
    static const int kSplitsNear = ShadowBuiltinVector("_LightSplitsNear");
    static const int kSplitsFar = ShadowBuiltinVector("_LightSplitsFar");
    static const int kSpheres[4] = { ShadowBuiltinVector("mirel_ShadowSplitSpheres0"), ShadowBuiltinVector("mirel_ShadowSplitSpheres1"),
                                     ShadowBuiltinVector("mirel_ShadowSplitSpheres2"), ShadowBuiltinVector("mirel_ShadowSplitSpheres3") };
    static const int kSqRadii = ShadowBuiltinVector("mirel_ShadowSplitSqRadii");
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < 3; ++i)
        if (kWorld2Shadow[i] >= 0)
            values.GetMatrixParam(kWorld2Shadow[i]) = matrices[i + 1];
    // Cascade i covers the depths from component i of the near vector to component i of the far
    // one. Splits at 0, 10, 30, 70 and 150 give (0, 10, 30, 70) and (10, 30, 70, 150).
    SetShadowVector(kSplitsNear, Vector4f(splits[0], splits[1], splits[2], splits[3]));
    SetShadowVector(kSplitsFar, Vector4f(splits[1], splits[2], splits[3], splits[4]));
    for (int i = 0; i < 4; ++i)
        SetShadowVector(kSpheres[i], spheres[i]);
    SetShadowVector(kSqRadii, Vector4f(spheres[0].w, spheres[1].w, spheres[2].w, spheres[3].w));
}

Vector4f CalculateShadowBlurParams(float farDistance, float softnessFade)
{
    // The distance must not be zero. At 100 and a fade of 1 this gives 0.002 and 0.04.
    return Vector4f(0.2f / farDistance, (4.0f / farDistance) * softnessFade, 0.0f, 0.0f);
}

void CalculateShadowBlurOffsets(float softness, float screenWidth, float screenHeight, float texelWidth, float texelHeight, Vector4f out[8])
{
    static const float kKernel[8][2] = {
        { -0.957152f, -0.387798f }, { -0.799006f, 0.953368f }, { 0.940856f, 0.726248f },  { 0.599230f, -0.881100f },
        { -0.288248f, -0.855525f }, { 0.038728f, 0.890072f },  { 0.954100f, -0.130284f }, { -0.455428f, 0.317178f },
    };
    // Widens the blur with the number of pixels, up to twice. 640 × 480 and smaller give 1, 800 ×
    // 600 gives about 1.56, and 1024 × 768 would give 2.56 and is held at 2.
    const float k = std::clamp(screenWidth * screenHeight / (640.0f * 480.0f), 1.0f, 2.0f);
    for (int i = 0; i < 8; ++i)
        out[i] = Vector4f(kKernel[i][0] * softness * k * texelWidth, kKernel[i][1] * softness * k * texelHeight, 0.0f, 0.0f);
}

// Swaps the screen shadow image for a blurred copy. If a new texture is returned, the input has
// gone back to the pool and must not be used again. If the input itself is returned, no blur was
// made and the caller still holds it.
RenderTexture* BlurScreenShadowMap(RenderTexture* input, float farDistance, float softness, float softnessFade)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (input == nullptr || pool == nullptr || !IsGfxDevicePresent())
        return input;
    struct BlurState
    {
        Mirel::Material* plain = nullptr;
        Mirel::Material* rotated = nullptr;
        int mainTex = Quelvar::PropertyName::Init("_MainTex");
        int params = Quelvar::PropertyName::Init("mirel_ShadowBlurParams");
        int offsets[8] = {};
        BlurState()
        {
            // Gives the names _BlurOffsets0 to _BlurOffsets7, in the order of the kernel.
            for (int i = 0; i < 8; ++i)
                offsets[i] = Quelvar::PropertyName::Init(("_BlurOffsets" + std::to_string(i)).c_str());
        }
        // Each material is made once, when its shader is first found (a shader missing now may
        // come with a later load of the built-in resources).
        void FindMaterials()
        {
            ScriptMapper* mapper = GetScriptMapperPtr();
            if (mapper == nullptr)
                return;
            if (plain == nullptr)
                if (Shader* shader = mapper->FindShader("Hidden/Shadow-ScreenBlur"))
                    plain = Mirel::Material::CreateMaterial(*shader, 13);
            if (rotated == nullptr)
                if (Shader* shader = mapper->FindShader("Hidden/Shadow-ScreenBlurRotated"))
                    rotated = Mirel::Material::CreateMaterial(*shader, 13);
        }
    };
    // Shared by later calls, so the materials and names are set up once. A material still null is
    // looked for again at the next call.
    static BlurState state;
    if (state.plain == nullptr || state.rotated == nullptr)
        state.FindMaterials();

    // The rotated blur when its shader can run (softness x 0.8), else the plain one; when
    // neither can (a missing shader, or one the device cannot run and replaced by the error
    // shader) the unblurred image is kept rather than a texture nothing was drawn into.
    auto runs = [](Mirel::Material* material) { return material != nullptr && material->GetShader() != nullptr && material->GetShader()->IsSupported(); };
    Mirel::Material* material = nullptr;
    if (runs(state.rotated))
    {
        material = state.rotated;
        softness *= 0.8f;
    }
    else if (runs(state.plain))
        material = state.plain;
    if (material == nullptr)
        return input;

    GfxDevice& device = GetGfxDevice();
    const Vector4f params = CalculateShadowBlurParams(farDistance, softnessFade);
    Quelvar::GetGlobalProperties().SetVector(state.params, params.x, params.y, params.z, params.w);
    input->SetFilterMode(kTexFilterNearest);
    RenderTexture* output = pool->GetTempBuffer(-1, -1, 0, 0, 0, RenderBufferManager::kColorSpaceLinear);
    // Nothing has been released up to here, so returning the input leaves the caller with a usable
    // image.
    if (output == nullptr)
        return input;
    RenderTexture::SetActive(output, 0, 0);
    const bool savedRenderFlag = device.GetDrawFlag();
    device.SetDrawFlag(false);

    Vector4f offsets[8];
    const Rectf window = GetRenderManager().GetWindowRect();
    // Offsets are in texels of the input, while the scale follows the window's size.
    CalculateShadowBlurOffsets(softness, window.width, window.height, input->GetTexelSizeX(), input->GetTexelSizeY(), offsets);
    for (int i = 0; i < 8; ++i)
        material->SetColor(state.offsets[i], ColorRGBAf(offsets[i].x, offsets[i].y, offsets[i].z, offsets[i].w));
    material->SetTexture(state.mainTex, input);

    DeviceMatrices matrices;
    // Taken before the full-screen projection replaces the matrices, and put back after the draw.
    SaveDeviceMatrices(matrices);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f);
    if (material->SetPass(0) != nullptr)
    {
        device.ImmediateBegin(kPrimitiveQuads);
        // Texture coordinates equal the positions, so the whole input covers the unit square once.
        const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        for (const auto& corner : corners)
        {
            device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        device.ImmediateEnd();
    }
    // Comes after the draw, which still reads the input; an earlier release would let the pool
    // hand it out again.
    pool->ReleaseTempBuffer(input);
    RestoreDeviceMatrices(matrices);
    device.SetDrawFlag(savedRenderFlag);
    return output;
}
