/*
 * Chooses and ranks the lights that affect one object and turns the result into shader values.
 * Visible lights are culled against the object's bounds, sorted by importance, then split into a
 * main light, per-pixel lights, vertex lights and spherical-harmonics terms. The split is stored
 * in a memory block as a header followed by light pointers, and SetupForwardBaseLights later reads
 * such a block to fill the device's built-in parameters. The scratch list works as a stack: a
 * caller notes its size, lets the search append, and shrinks it back before returning. Blocks are
 * handed out as offsets because the buffer may move when it grows.
 */
#include "Runtime/Camera/LightSelection.h"

#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"

#include <algorithm>
#include <cmath>

namespace
{
enum { kMaxFoundLights = 8 };

// Gives -1 for a name that is not a built-in vector; the setup code tests for this before it
// writes a value.
int SelectionBuiltinVector(const char* name)
{
    int index = -1;
    Quelvar::PropertyName::Init(name); // builds the built-in tables on first use
    return FindBuiltinVectorParam(name, index) ? index : -1;
}

// Built-in vectors and the keyword the base pass sets, looked up once.
struct ForwardBaseParams
{
    // Slots 0 to 2 hold the constant and linear terms for red, green and blue, slots 3 to 5 the
    // quadratic terms, and slot 6 the last quadratic term of all three channels. SetSHConstants
    // depends on this order.
    int sh[7];
    int lightColor[kMaxForwardVertexLights];
    int lightPosX, lightPosY, lightPosZ, lightAtten;
    int lightColor0;
    int vertexLightKeyword;

    ForwardBaseParams()
    {
        static const char* const kSHNames[7] = { "mirel_SHAr", "mirel_SHAg", "mirel_SHAb", "mirel_SHBr", "mirel_SHBg", "mirel_SHBb", "mirel_SHC" };
        for (int i = 0; i < 7; ++i)
            sh[i] = SelectionBuiltinVector(kSHNames[i]);
        static const char* const kColorNames[kMaxForwardVertexLights] = { "mirel_LightColor0", "mirel_LightColor1", "mirel_LightColor2", "mirel_LightColor3" };
        for (int i = 0; i < kMaxForwardVertexLights; ++i)
            lightColor[i] = SelectionBuiltinVector(kColorNames[i]);
        lightPosX = SelectionBuiltinVector("mirel_4LightPosX0");
        lightPosY = SelectionBuiltinVector("mirel_4LightPosY0");
        lightPosZ = SelectionBuiltinVector("mirel_4LightPosZ0");
        lightAtten = SelectionBuiltinVector("mirel_4LightAtten0");
        lightColor0 = SelectionBuiltinVector("_LightColor0");
        vertexLightKeyword = GetShaderKeywordIndex("VERTEXLIGHT_ON");
    }
};

const ForwardBaseParams& GetForwardBaseParams()
{
    // Built on the first call rather than at program start, so the name tables and keywords are
    // looked up when they are first needed.
    static const ForwardBaseParams params;
    return params;
}

// Added to a light's importance so that the render mode outweighs ordinary brightness in the sort:
// an important light of raw importance 0.5 scores 1000.5 and comes before an auto light at 3.
// NeighbourFade's limit of 1000 is on the same scale.
float ModeBias(int mode)
{
    if (mode == kLightRenderModeImportant)
        return 1000.0f;
    if (mode == kLightRenderModeNotImportant)
        return -1000.0f;
    return 0.0f;
}

// An area light fails this test even when it is baked, so the bakedLit skip in FindLightsForObject
// does not remove it.
bool IsAutoLightmapped(const Light& light)
{
    return light.GetType() != kLightArea && light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingAuto;
}

// Brings the spot's frustum into the object's own space, so the tight local box can be tested as
// it is instead of being enlarged by a transform to world axes.
bool SpotReachesObject(const Light& light, const AABB& localBounds, const Matrix4x4f& objectToWorld)
{
    const float range = light.GetRange();
    Matrix4x4f objectToSpot;
    // The near plane grows with the range, which keeps the far to near ratio at 100000 or less:
    // range 100 gives 0.001. The floor of 1e-4 keeps it above zero for very short ranges.
    objectToSpot.SetPerspectiveCotan(light.GetSpotCotangent(), std::max(range * 1e-5f, 1e-4f), range);
    // The light shines along its +z axis while the projection looks down -z, hence the flip. Each
    // product is appended on the right, so a point passes through objectToWorld, the light's
    // matrix, the flip and the projection, in that order.
    objectToSpot.Scale(Vector3f(1.0f, 1.0f, -1.0f));
    objectToSpot.MultiplyInPlace(light.GetWorldToLightMatrix());
    objectToSpot.MultiplyInPlace(objectToWorld);
    float planes[6][4];
    ExtractProjectionPlanes(objectToSpot, planes);
    Plane local[6];
    for (int i = 0; i < 6; ++i)
        local[i] = Plane(planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
    return TestAABBAgainstPlanes(localBounds, local, 6);
}

// Moves the light's centre and radius into the object's space and tests the sphere against the
// local box. This holds for a uniform scale, with invScale as its reciprocal; under an uneven
// scale the sphere would become an ellipsoid.
bool PointReachesObject(const Light& light, const AABB& localBounds, const Matrix4x4f& objectToWorld, float invScale)
{
    const Vector3f offset = light.GetWorldPosition() - Vector3f(objectToWorld[12], objectToWorld[13], objectToWorld[14]);
    // The transposed 3x3 part undoes the rotation; the scale left in it comes out with invScale².
    Vector3f local;
    for (int row = 0; row < 3; ++row)
        local[row] = objectToWorld.Get(0, row) * offset.x + objectToWorld.Get(1, row) * offset.y + objectToWorld.Get(2, row) * offset.z;
    // With scale 2 (invScale 0.5), a world offset of 6 along an object axis comes out of the loop
    // as 12, and 12 * 0.25 gives 3 local units. A range of 10 becomes a radius of 5.
    local = local * (invScale * invScale);
    return IntersectSphereAABB(localBounds, local, light.GetRange() * invScale);
}

// The weights add up to 1, so a white light's importance starts out equal to its intensity.
float Luminance(const ColorRGBAf& color)
{
    return 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
}

// Alpha is left as it is; just the three colour channels are converted.
ColorRGBAf LightColorInActiveSpace(const Light& light)
{
    ColorRGBAf color = light.GetColor();
    if (GetActiveColorSpace() == 1)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    return color;
}

// The direction a directional light shines from (its transform's -z axis, towards the light).
Vector3f TowardsDirectionalLight(const Light& light)
{
    return -light.GetWorldAxis(2);
}

int MaxFoundLights()
{
    return std::min<int>(gGraphicsCaps.maxLights, kMaxFoundLights);
}

// The blend of the light at index between its two neighbours in the sorted list; false when the
// index has no two neighbours or their importances are 1000 or more apart.
bool NeighbourFade(const LightWithImportance* sorted, int count, int index, float& blend)
{
    // The light needs one neighbour on each side: in a list of three, index 1 alone qualifies.
    if (index < 1 || index >= count - 1)
        return false;
    const float span = sorted[index - 1].importance - sorted[index + 1].importance;
    if (span >= 1000.0f)
        return false;
    // Importances 5, 3 and 1 give 2 / 4.001, about 0.5. The blend falls to 0 as the light drops to
    // its lower neighbour's importance, so it has faded out by the time the two swap places. The
    // 0.001 prevents a division by zero when all three are equal.
    blend = std::clamp((sorted[index].importance - sorted[index + 1].importance) / (span + 0.001f), 0.0f, 1.0f);
    return true;
}
} // namespace

// Sizes are rounded up to 16 bytes, so 20 bytes take 32 and the next offset is again a multiple of
// 16. The new bytes are uninitialized: the caller must write whatever is read later. Pointers from
// an earlier At may dangle after this call.
size_t RenderLoopMemoryBlock::Append(size_t bytes)
{
    const size_t offset = m_Data.size();
    const size_t size = offset + ((bytes + 15) & ~size_t(15));
    // Growth at least doubles the capacity, so many small appends cause few copies.
    if (size > m_Data.capacity())
        m_Data.reserve(std::max(size, m_Data.capacity() * 2));
    m_Data.resize_uninitialized(size);
    return offset;
}

// Appends to output and sorts just the part it added, leaving earlier entries alone. The return
// value is the number added, not the size of the list.
int FindLightsForObject(const VisibleLights& lights, const AABB& worldBounds, const AABB& localBounds,
                        const Matrix4x4f& objectToWorld, float invScale, uint32_t layerMask,
                        LightImportanceList& output, bool bakedLit)
{
    const size_t first = output.size();
    for (const VisibleLight& visible : lights)
    {
        const Light& light = *visible.light;
        const int type = light.GetType();
        if (bakedLit && IsAutoLightmapped(light))
            continue;
        if ((light.GetCullingMask() & layerMask) == 0 || !light.IsValidToRender())
            continue;
        if (type == kLightSpot)
        {
            // The cheap world box test runs first and spares most distant lights the matrix work.
            // Directional lights have no such test, as they reach everything.
            if (!IntersectAABBAABBExclusive(worldBounds, visible.bounds) || !SpotReachesObject(light, localBounds, objectToWorld))
                continue;
        }
        else if (type == kLightPoint)
        {
            if (!IntersectAABBAABBExclusive(worldBounds, visible.bounds) || !PointReachesObject(light, localBounds, objectToWorld, invScale))
                continue;
        }
        float importance = Luminance(light.GetColor()) * light.GetIntensity();
        if (type == kLightDirectional)
        {
            // Lifts a shadow-casting directional light above brighter ones without shadows: a
            // white one of intensity 0.5 scores 8.
            if (light.GetShadows() != kShadowNone)
                importance *= 16.0f;
        }
        else if (type == kLightSpot || type == kLightPoint)
            importance *= light.AttenuationAtSqrDistance(SqrMagnitude(light.GetWorldPosition() - worldBounds.GetCenter()));
        // The mode bias is added after shadows and attenuation have been applied, so distance
        // cannot shrink it.
        output.push_back(LightWithImportance { visible.light, importance + ModeBias(light.GetRenderMode()), visible.onScreen });
    }
    // Equal importances may come out in any order, since this sort is not stable.
    std::sort(output.begin() + first, output.end(),
              [](const LightWithImportance& a, const LightWithImportance& b) { return a.importance > b.importance; });
    return static_cast<int>(output.size() - first);
}

namespace
{
// The layer becomes a single-bit mask to match the lights' culling masks: layer 5 gives 32.
int FindLightsForNode(const VisibleLights& lights, const VisibleNode& node, LightImportanceList& output, bool bakedLit)
{
    return FindLightsForObject(lights, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale,
                               1u << node.renderer->GetLayer(), output, bakedLit);
}

// The pointers start directly behind the header, which is where the callers and GetLights expect
// them.
size_t AppendLightList(RenderLoopMemoryBlock& buffer, size_t headerBytes, int count)
{
    return buffer.Append(headerBytes + sizeof(Light*) * static_cast<size_t>(count));
}

// The level's light probes when the node's renderer samples them (its use-light-probes flag is
// set and the lightmap settings have probes with cells), with that renderer; null otherwise.
const LightProbes* FindLightProbesForNode(const VisibleNode& node, Renderer*& renderer)
{
    // The renderer is handed back even when the result is null; it is itself null when the node's
    // object is not a Renderer.
    renderer = dynamic_cast<Renderer*>(node.renderer);
    if (renderer == nullptr || !renderer->GetUseLightProbes())
        return nullptr;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    return probes != nullptr && probes->GetCellCount() > 0 ? probes : nullptr;
}
} // namespace

size_t FindForwardLightsForObject(const LightManager& manager, const VisibleNode& node, bool lightmapped,
                                  bool dualLightmaps, bool noBasePass, int pixelLightCount, bool noAddPass,
                                  const ColorRGBAf& ambient, RenderLoopMemoryBlock& buffer, LightImportanceList& scratch)
{
    return FindForwardLightsForObject(manager.GetVisibleLights(), manager.GetMainLight(), node, lightmapped, dualLightmaps,
                                      noBasePass, pixelLightCount, noAddPass, ambient, buffer, scratch);
}

// Returns the offset of a ForwardLightsBlock followed by its per-pixel lights and then its vertex
// lights. Lights are handed out in order of importance, so the strongest get the per-pixel places
// and the weakest end up in the spherical harmonics.
size_t FindForwardLightsForObject(const VisibleLights& lights, const Light* mainLight, const VisibleNode& node,
                                  bool lightmapped, bool dualLightmaps, bool noBasePass, int pixelLightCount,
                                  bool noAddPass, const ColorRGBAf& ambient, RenderLoopMemoryBlock& buffer,
                                  LightImportanceList& scratch)
{
    // An object that samples the level's light probes takes its baked lighting from them, so
    // lights baked into the probes are left out for it (unless dual lightmaps keep the
    // real-time lights near the camera).
    Renderer* probeRenderer = nullptr;
    const LightProbes* probes = FindLightProbesForNode(node, probeRenderer);
    const bool usesProbes = probes != nullptr;
    const bool bakedLit = lightmapped || (usesProbes && !dualLightmaps);
    const size_t scratchStart = scratch.size();
    const int count = FindLightsForNode(lights, node, scratch, bakedLit);
    // Taken after the search because appending may move the list. Nothing may be added to scratch
    // while this pointer is in use.
    const LightWithImportance* sorted = scratch.data() + scratchStart;

    ForwardLightsBlock header = {};
    // A blend of 1 means no fade; SetupForwardBaseLights compares against exactly this value.
    header.lastAddLightBlend = 1.0f;
    header.lastVertexLightBlend = 1.0f;
    const uint32_t layerMask = 1u << node.renderer->GetLayer();

    if (noBasePass)
    {
        // Without a base pass the list is not split: the most important lights are all stored as
        // vertex lights, with no main light and zero harmonics.
        const int n = std::min(count, MaxFoundLights());
        header.vertexLightCount = n;
        const size_t offset = AppendLightList(buffer, sizeof(ForwardLightsBlock), n);
        *reinterpret_cast<ForwardLightsBlock*>(buffer.At(offset)) = header;
        const Light** out = reinterpret_cast<const Light**>(buffer.At(offset + sizeof(ForwardLightsBlock)));
        for (int i = 0; i < n; ++i)
            out[i] = sorted[i].light;
        scratch.resize_uninitialized(scratchStart);
        return offset;
    }

    if (const Light* main = mainLight)
    {
        // The scene's main light is refused if it ignores this layer, has a cookie, or is already
        // contained in the probes. The loop below may then pick another directional light.
        if ((main->GetCullingMask() & layerMask) != 0 && main->GetCookie() == nullptr && !(usesProbes && !dualLightmaps && IsAutoLightmapped(*main)))
            header.mainLight = main;
    }
    // This factor times the 0.282094777 in SetSHConstants is 1, so an ambient of 0.2 is stored as
    // about 0.709 and reaches the shader as 0.2 again.
    header.sh[0] = ambient.r * 3.54490781f;
    header.sh[1] = ambient.g * 3.54490781f;
    header.sh[2] = ambient.b * 3.54490781f;

    // Per-pixel lights in order; vertex lights collected apart (one spare place for the
    // boundary light inserted in front).
    dynamic_array<const Light*> additional;
    additional.reserve(static_cast<size_t>(count));
    const Light* vertex[kMaxForwardVertexLights + 1];
    int vertexCount = 0;
    // Index in the sorted list of the auto light that took the last per-pixel place, or -1 when
    // there is none.
    int boundary = -1;
    for (int i = 0; i < count; ++i)
    {
        const Light& light = *sorted[i].light;
        const int mode = light.GetRenderMode();
        const bool baked = light.GetType() == kLightArea || (light.GetActuallyLightmapped() && light.GetLightmappingMode() != kLightmappingRealtimeOnly);
        const bool keep = !lightmapped || baked;
        if (&light == header.mainLight && keep)
            continue;
        // The strongest directional light that qualifies fills an empty main place. One with a
        // cookie falls through and competes for a per-pixel place instead.
        if (header.mainLight == nullptr && light.GetType() == kLightDirectional && mode != kLightRenderModeNotImportant)
        {
            if (light.GetCookie() == nullptr && keep)
            {
                header.mainLight = &light;
                continue;
            }
        }
        // Important lights ignore the limit but still use it up: with a limit of 2 and three
        // important lights, all three are per-pixel and no auto light is.
        bool perPixel = mode == kLightRenderModeImportant ||
                        (mode == kLightRenderModeAuto && static_cast<int>(additional.size()) < pixelLightCount);
        if (perPixel && !noAddPass)
        {
            // An off-screen light is dropped altogether. It uses no per-pixel place and is not
            // turned into a vertex light either.
            if (!sorted[i].onScreen)
                continue;
            additional.push_back(&light);
            if (static_cast<int>(additional.size()) == pixelLightCount && mode != kLightRenderModeImportant)
                boundary = i;
            continue;
        }
        if (lightmapped)
            continue;
        // The vertex constants hold positions, which a directional light lacks, and have four
        // places. Lights that do not fit are added to the harmonics, so their light is
        // approximated rather than lost.
        if (light.GetType() == kLightDirectional || vertexCount == kMaxForwardVertexLights)
            AddLightToSH(node, light, header.sh, 1.0f);
        else
            vertex[vertexCount++] = &light;
    }

    const int addBefore = static_cast<int>(additional.size());
    const int vertexBefore = vertexCount;
    bool droppedFifth = false;
    float fade = 1.0f;
    // The boundary light is shared between two paths so that it does not pop when the ranking
    // changes. With a fade of 0.3 the header records 0.3 for the per-pixel part and the remaining
    // 0.7 goes to the harmonics or to a vertex place.
    if (boundary >= 0 && NeighbourFade(sorted, count, boundary, fade))
    {
        header.lastAddLightBlend = fade;
        if (!lightmapped)
        {
            const Light& light = *sorted[boundary].light;
            if (light.GetType() == kLightDirectional)
                AddLightToSH(node, light, header.sh, 1.0f - fade);
            else
            {
                // Shifts from the back so that no entry is overwritten. The boundary light has to
                // be in front because SetupForwardBaseLights applies the remaining share to place
                // 0.
                for (int k = vertexCount; k > 0; --k)
                    vertex[k] = vertex[k - 1];
                vertex[0] = &light;
                if (++vertexCount > kMaxForwardVertexLights)
                {
                    vertexCount = kMaxForwardVertexLights;
                    droppedFifth = true;
                }
            }
        }
    }
    if (vertexCount > 0)
    {
        header.lastVertexLightBlend = 1.0f;
        const int last = addBefore + vertexBefore - 1 - (droppedFifth ? 1 : 0);
        float vertexFade;
        if (NeighbourFade(sorted, count, last, vertexFade))
            header.lastVertexLightBlend = vertexFade;
    }

    if (usesProbes)
    {
        float interpolated[kSHFloatCount];
        // No cell is known yet, so the walk falls back on the renderer's hint, which it updates
        // for the next call.
        int cell = -1;
        Vector4f weights;
        float t = 0.0f;
        InterpolateLightProbes(*probes, probeRenderer->GetLightProbeSamplePosition(&node.worldAABB), probeRenderer, interpolated, cell,
                               weights, t);
        // Added rather than assigned, as sh already holds the ambient term and the lights folded
        // in above.
        for (int i = 0; i < kSHFloatCount; ++i)
            header.sh[i] += interpolated[i];
    }

    header.addLightCount = addBefore;
    header.vertexLightCount = vertexCount;
    // Both counts are final here; the boundary light may be in both lists and then takes two
    // pointers.
    const size_t offset = AppendLightList(buffer, sizeof(ForwardLightsBlock), addBefore + vertexCount);
    *reinterpret_cast<ForwardLightsBlock*>(buffer.At(offset)) = header;
    const Light** out = reinterpret_cast<const Light**>(buffer.At(offset + sizeof(ForwardLightsBlock)));
    std::copy(additional.begin(), additional.end(), out);
    std::copy(vertex, vertex + vertexCount, out + addBefore);
    scratch.resize_uninitialized(scratchStart);
    return offset;
}

// A plain list of the strongest lights, with no main light, fades or harmonics.
size_t FindVertexLightsForObject(const VisibleLights& lights, const VisibleNode& node, bool bakedLit,
                                 RenderLoopMemoryBlock& buffer, LightImportanceList& scratch)
{
    const size_t scratchStart = scratch.size();
    const int count = FindLightsForNode(lights, node, scratch, bakedLit);
    const int n = std::min(count, MaxFoundLights());
    const size_t offset = AppendLightList(buffer, sizeof(VertexLightsBlock), n);
    reinterpret_cast<VertexLightsBlock*>(buffer.At(offset))->lightCount = n;
    const Light** out = reinterpret_cast<const Light**>(buffer.At(offset + sizeof(VertexLightsBlock)));
    for (int i = 0; i < n; ++i)
        out[i] = scratch[scratchStart + i].light;
    scratch.resize_uninitialized(scratchStart);
    return offset;
}

// Treats the light as coming from one direction, seen from the centre of the bounds, and projects
// it onto nine basis functions. Results are summed into the coefficients, so the caller must
// initialize them.
void AddLightToSH(const VisibleNode& node, const Light& light, float coefficients[kSHFloatCount], float weight)
{
    const Vector3f center = node.worldAABB.GetCenter();
    Vector3f direction(0.0f, 0.0f, 0.0f);
    float brightness = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
        direction = TowardsDirectionalLight(light);
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - center;
        const float distance = Magnitude(toLight);
        // A light at the centre keeps a zero direction, which avoids dividing by zero. Just basis
        // 0 and basis 6 (about -0.315) then contribute.
        if (distance > 1e-5f)
            direction = toLight / distance;
        // Turns the local half size into world units: an extent of 1 with invScale 0.5 becomes 2.
        const Vector3f extent = node.localAABB.GetExtent() / node.invScale;
        const float sizeSqr = SqrMagnitude(extent);
        const float rangeSqr = light.GetRange() * light.GetRange();
        // A light smaller than the object reaches just part of it, so its brightness is spread: a
        // squared range of 25 against a squared size of 100 leaves a quarter.
        if (sizeSqr > rangeSqr)
            brightness *= rangeSqr / sizeSqr;
        // The distance is at least the object's half diagonal, which stops a light inside or close
        // to the object from becoming far too bright.
        brightness *= light.AttenuationAtSqrDistance(std::max(sizeSqr, distance * distance));
    }
    const ColorRGBAf color = LightColorInActiveSpace(light);
    const float scale = brightness * 2.0f * weight * 2.95679307f;
    const float x = direction.x, y = direction.y, z = direction.z;
    // The order is constant, y, z, x, xy, yz, z squared, xz, x squared minus y squared.
    // SetSHConstants relies on this order and on the minus signs.
    const float basis[kSHCoefficientCount] = {
        0.282094806f,
        -0.488602519f * y,
        0.488602519f * z,
        -0.488602519f * x,
        1.09254849f * x * y,
        -1.09254849f * y * z,
        0.946174681f * (z * z - 1.0f / 3.0f),
        -1.09254849f * x * z,
        0.546274245f * (x * x - y * y),
    };
    for (int k = 0; k < kSHCoefficientCount; ++k)
    {
        // Channels are interleaved, so green of basis 3 is at index 10.
        coefficients[3 * k + 0] += color.r * scale * basis[k];
        coefficients[3 * k + 1] += color.g * scale * basis[k];
        coefficients[3 * k + 2] += color.b * scale * basis[k];
    }
}

// Regroups the coefficients by channel, so a shader can evaluate the linear and quadratic parts
// with dot products on the normal and its products.
void SetSHConstants(const float c[kSHFloatCount], BuiltinShaderParamValues& values)
{
    const ForwardBaseParams& params = GetForwardBaseParams();
    for (int ch = 0; ch < 3; ++ch)
    {
        // The vector is (x, y, z, constant). The negative factors on x and y cancel the signs in
        // the basis. The last term is the -1/3 of basis 6: 0.0788478926 is a third of the
        // 0.236543685 used for z squared below.
        if (params.sh[ch] >= 0)
            values.SetVectorParam(params.sh[ch], -0.325734973f * c[9 + ch], -0.325734973f * c[3 + ch], 0.325734973f * c[6 + ch],
                                  0.282094777f * c[ch] - 0.0788478926f * c[18 + ch]);
        if (params.sh[3 + ch] >= 0)
            values.SetVectorParam(params.sh[3 + ch], 0.273137093f * c[12 + ch], -0.273137093f * c[15 + ch], 0.236543685f * c[18 + ch],
                                  -0.273137093f * c[21 + ch]);
    }
    // The x squared minus y squared term needs one number per channel, so all three share a
    // vector.
    if (params.sh[6] >= 0)
        values.SetVectorParam(params.sh[6], 0.13656855f * c[24], 0.13656855f * c[25], 0.13656855f * c[26], 1.0f);
}

void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    const ForwardBaseParams& params = GetForwardBaseParams();
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    SetSHConstants(block.sh, values);

    const Light* const* vertexLights = block.GetLights() + block.addLightCount;
    // A block made without a base pass can list up to eight lights, but the constants have four
    // places.
    const int vertexCount = std::min<int>(block.vertexLightCount, kMaxForwardVertexLights);
    if (vertexCount > 0)
    {
        float posX[4] = {}, posY[4] = {}, posZ[4] = {};
        float atten[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        // Runs over all four places even when fewer are used, so unused ones are set to black and
        // no colour from the previous object remains.
        for (int i = 0; i < kMaxForwardVertexLights; ++i)
        {
            float color[4] = {};
            if (i < vertexCount)
            {
                const Light& light = *vertexLights[i];
                float brightness = 2.0f * light.GetIntensity();
                // The two fades exclude each other: a lone light in place 0 with an add blend of
                // 0.3 is scaled by 0.7 and not by the vertex blend as well.
                if (i == 0 && block.lastAddLightBlend != 1.0f)
                    brightness *= 1.0f - block.lastAddLightBlend;
                else if (i == vertexCount - 1)
                    brightness *= block.lastVertexLightBlend;
                const ColorRGBAf c = LightColorInActiveSpace(light);
                color[0] = c.r * brightness;
                color[1] = c.g * brightness;
                color[2] = c.b * brightness;
                color[3] = c.a * brightness;
                const Vector3f& position = light.GetWorldPosition();
                posX[i] = position.x;
                posY[i] = position.y;
                posZ[i] = position.z;
                atten[i] = QuadraticAttenuation(light.GetRange());
            }
            if (params.lightColor[i] >= 0)
                values.SetVectorParam(params.lightColor[i], color);
        }
        if (params.lightPosX >= 0)
            values.SetVectorParam(params.lightPosX, posX);
        if (params.lightPosY >= 0)
            values.SetVectorParam(params.lightPosY, posY);
        if (params.lightPosZ >= 0)
            values.SetVectorParam(params.lightPosZ, posZ);
        if (params.lightAtten >= 0)
            values.SetVectorParam(params.lightAtten, atten);
        // The keyword stays set beyond this object, so both branches must set its state.
        EnableShaderKeyword(params.vertexLightKeyword);
    }
    else
        DisableShaderKeyword(params.vertexLightKeyword);

    const Light* main = block.mainLight;
    if (main == nullptr)
    {
        // Black is enough to switch the main light off; its direction and matrix keep their
        // previous values.
        if (params.lightColor0 >= 0)
            values.SetVectorParam(params.lightColor0, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const Vector3f towards = TowardsDirectionalLight(*main);
    // A w of 0 marks the vector as a direction rather than a position.
    values.SetVectorParam(kShaderVecWorldSpaceLightPos0, towards.x, towards.y, towards.z, 0.0f);
    main->SetLightMatrix(main->GetWorldToLightMatrix(), values.GetMatrixParam(kShaderMatLightMatrix));
    main->SetLightKeyword();
    main->SetLightColorAndTexture(1.0f);
}
