/*
 * Runs in two stages that share the member arrays. PrepareRender clears them, gives every object
 * in the list a record and, where a subshader fits, a lights block and packed pass entries, and
 * notes shadow receivers on the way. It then sorts the entries and calls PerformRendering, which
 * renders the shadow maps first, binds the camera's target again and walks the entries in order.
 * Base and vertex-lit passes go through the batcher and are flushed when the draw state changes,
 * while additional lights are drawn directly. Records are matched to objects by index, so the two
 * arrays must stay the same length and order.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/Library/Pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
enum { kForwardMaxUsablePassCount = 2 };

// Hands out a reference, so the fallback used when no quality settings exist is a static that
// outlives the call.
const QualitySetting& ForwardQuality()
{
    static const QualitySetting kDefaults;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : kDefaults;
}

// The flag bits and the light mode lie above the low byte, so masking alone recovers the index.
int ForwardPassIndexOf(const ForwardPassEntry& entry)
{
    return static_cast<int>(entry.data & kForwardPassIndexMask);
}

// The second mask drops the flag bits that the shift brings down: 0x01000203 becomes 0x00010002,
// then light mode 2.
int ForwardLightModeOf(const ForwardPassEntry& entry)
{
    return static_cast<int>((entry.data >> kForwardLightModeShift) & 0xFF);
}

bool IsForwardFirstPass(const ForwardPassEntry& entry)
{
    return (entry.data & kForwardFirstPass) != 0;
}

// An object without a material gets 0, so the sort can compare it without a null test of its own.
int ForwardMaterialID(const RenderObject& object)
{
    return object.material != nullptr ? object.material->GetInstanceID() : 0;
}

int ForwardShaderID(const RenderObject& object)
{
    return object.shader != nullptr ? object.shader->GetInstanceID() : 0;
}

// Returns -1, 0 or 1, which lets the callers chain keys with "if": any nonzero result settles the
// order and 0 moves on to the next key.
template<class T>
int CompareAscending(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Lightmap index, static batch key (descending), material index (unbatched only), shader and
// material instance IDs, pass index: the keys both orders share after their first ones.
int CompareForwardBatchKeys(const RenderObject& a, const RenderObject& b, const ForwardPassEntry& pa, const ForwardPassEntry& pb)
{
    if (int c = CompareAscending(a.lightmapIndex, b.lightmapIndex))
        return c;
    // The arguments are swapped to put larger keys first: for keys 5 and 0 the call compares 0
    // with 5 and returns -1, so the object with key 5 leads.
    if (int c = CompareAscending(b.staticBatchKey, a.staticBatchKey))
        return c;
    // Both keys are equal once this line is reached, so testing one of them covers the pair.
    if (a.staticBatchKey == 0)
        if (int c = CompareAscending(a.materialIndex, b.materialIndex))
            return c;
    // Sorting by shader and then by material puts draws with equal state next to each other.
    // PerformRendering compares an entry only with the one before it, so batches depend on this
    // neighbourhood.
    if (int c = CompareAscending(ForwardShaderID(a), ForwardShaderID(b)))
        return c;
    if (int c = CompareAscending(ForwardMaterialID(a), ForwardMaterialID(b)))
        return c;
    return CompareAscending(ForwardPassIndexOf(pa), ForwardPassIndexOf(pb));
}

bool CastsShadows(const Light* light)
{
    return light != nullptr && light->GetShadows() != kShadowNone;
}

// Compares two blocks by content, because every object has its own block and the addresses differ
// even when the lights are the same. A null block equals nothing, not even another null, so such
// draws are never merged.
bool SameForwardLights(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    // The counts must match before the lists are compared, since the length taken from the first
    // block is also used to read the second.
    if (a->mainLight != b->mainLight || a->addLightCount != b->addLightCount || a->vertexLightCount != b->vertexLightCount)
        return false;
    // One array holds the additional lights followed by the vertex lights, so the sum of both
    // counts covers it all.
    const int count = a->addLightCount + a->vertexLightCount;
    if (!std::equal(a->GetLights(), a->GetLights() + count, b->GetLights()))
        return false;
    for (int i = 0; i < kSHFloatCount; ++i)
        if (a->sh[i] != b->sh[i])
            return false;
    // The blend factors are compared with a small tolerance, unlike the harmonics above, which
    // must match exactly.
    return std::fabs(a->lastAddLightBlend - b->lastAddLightBlend) < 0.000001f &&
           std::fabs(a->lastVertexLightBlend - b->lastVertexLightBlend) < 0.000001f;
}

void GrowBounds(Vector3f& mn, Vector3f& mx, const AABB& bounds)
{
    mn = Min(mn, bounds.GetMin());
    mx = Max(mx, bounds.GetMax());
}

// Widens the box by 0.01 on each side so that a flat receiver still has some volume: an axis
// running from 3 to 3 becomes 2.99 to 3.01.
MinMaxAABB Expanded(const Vector3f& mn, const Vector3f& mx)
{
    const Vector3f margin(0.01f, 0.01f, 0.01f);
    return MinMaxAABB(mn - margin, mx + margin);
}

bool SoftShadowsAllowed(const ShadowCullData& cullData)
{
    return !gGraphicsCaps.forbidSoftShadows && ForwardQuality().shadows >= 2 && cullData.shadowDistance > 0.0f;
}

// Accepts null because a light whose shadow map could not be made keeps a null texture until the
// end of the frame's drawing.
void ReleaseToPool(RenderTexture* texture)
{
    if (texture != nullptr && GetRenderBufferManager() != nullptr)
        GetRenderBufferManager()->ReleaseTempBuffer(texture);
}

// Gives -1 for a name that is not a built-in vector; callers test for that before they write the
// value.
int ForwardBuiltinVector(const char* name)
{
    int index = -1;
    Quelvar::PropertyName::Init(name); // builds the built-in tables on first use
    return FindBuiltinVectorParam(name, index) ? index : -1;
}

int ShadowMapTextureProperty()
{
    static const int id = Quelvar::PropertyName::Init("_ShadowMapTexture");
    return id;
}

// The iterator is taken by reference and moves forward for good, so successive calls with rising
// queues draw each renderable at most once. With renderables at 1000, 2000 and 3000, an inclusive
// call up to 2000 stops at 3000 and the next call goes on from there. Keys below firstQueue are
// stepped over without being drawn. The loop ends at the first key past the limit, so it relies on
// ascending keys.
void DrawRenderables(RenderManager::Renderables::const_iterator& it, const RenderManager::Renderables& renderables, int firstQueue, int lastQueue, bool inclusive)
{
    for (; it != renderables.end() && (inclusive ? it->first <= lastQueue : it->first < lastQueue); ++it)
        if (it->first >= firstQueue)
            it->second->RenderRenderable(it->first);
}
} // namespace

// Differs from the transparent order only in the flag passed to the shared comparison; the
// first-pass test and the batch keys are the same for both.
bool ForwardOpaqueLess::operator()(const ForwardPassEntry& pa, const ForwardPassEntry& pb) const
{
    return RenderPassEntryLess(objects, pa, pb, true, IsForwardFirstPass, CompareForwardBatchKeys);
}

bool ForwardTransparentLess::operator()(const ForwardPassEntry& pa, const ForwardPassEntry& pb) const
{
    return RenderPassEntryLess(objects, pa, pb, false, IsForwardFirstPass, CompareForwardBatchKeys);
}

// Decides by light mode once the soft vegetation requirement is met. The lightmap arguments matter
// only for the vertex-lit subshader, whose rules are left entirely to IsVertexPassUsable.
bool IsForwardPassUsable(bool softVegetation, bool passNeedsSoftVegetation, int lightMode, bool lightmapped, bool rgbm, bool noBasePass, bool hasAddLights)
{
    if (noBasePass)
        return IsVertexPassUsable(softVegetation, passNeedsSoftVegetation, lightMode, lightmapped, rgbm);
    if (passNeedsSoftVegetation && !softVegetation)
        return false;
    switch (lightMode)
    {
    case Quelvar::kLightModeAlways:
    case Quelvar::kLightModeForwardBase:
        return true;
    // Without additional lights this pass would draw nothing, yet it would still count as usable
    // and could mark the object as multi-pass, which stops unbatched objects from sharing a batch.
    case Quelvar::kLightModeForwardAdd:
        return hasAddLights;
    default:
        return false;
    }
}

bool ForwardStateEquals(const ForwardDrawState& a, const ForwardDrawState& b)
{
    return a.rendererType == b.rendererType && a.transformType == b.transformType && a.material == b.material && a.shader == b.shader &&
           a.subShaderIndex == b.subShaderIndex && a.lightMode == b.lightMode && a.passIndex == b.passIndex && a.receiveShadows == b.receiveShadows &&
           a.lightmapIndex == b.lightmapIndex && std::fabs(a.invScale - b.invScale) < 0.000001f && std::fabs(a.lodFade - b.lodFade) < 0.0625f &&
           a.lightmapScaleOffset == b.lightmapScaleOffset && SameForwardLights(a.lights, b.lights);
}

void SetupShadowMapConstants(Camera& camera, RenderTexture& shadowMap, const Matrix4x4f& worldToShadow, bool dualLightmaps, float shadowStrength)
{
    // Indices are looked up once, on the first call, and kept. A name that was not found stays at
    // -1 and its write below is skipped.
    static const int kOffsets[4] = { ForwardBuiltinVector("_ShadowOffsets0"), ForwardBuiltinVector("_ShadowOffsets1"),
                                     ForwardBuiltinVector("_ShadowOffsets2"), ForwardBuiltinVector("_ShadowOffsets3") };
    static const int kLightmapFade = ForwardBuiltinVector("mirel_LightmapFade");
    static const int kLightShadowData = ForwardBuiltinVector("_LightShadowData");
    static const int kFadeCenterAndType = ForwardBuiltinVector("mirel_ShadowFadeCenterAndType");
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.GetMatrixParam(kShaderMatWorldToShadow) = worldToShadow;
    SetGlobalTextureProperty(&shadowMap, ShadowMapTextureProperty());
    // Half a texel in texture coordinates: a map 1024 wide gives 0.5 / 1024, about 0.000488. A
    // zero size gives 0 instead of dividing by zero.
    const float x = shadowMap.GetWidth() > 0 ? 0.5f / static_cast<float>(shadowMap.GetWidth()) : 0.0f;
    const float y = shadowMap.GetHeight() > 0 ? 0.5f / static_cast<float>(shadowMap.GetHeight()) : 0.0f;
    const float offsets[4][2] = { { -x, -y }, { x, -y }, { -x, y }, { x, y } };
    for (int i = 0; i < 4; ++i)
        if (kOffsets[i] >= 0)
            values.SetVectorParam(kOffsets[i], offsets[i][0], offsets[i][1], 0.0f, 0.0f);
    Vector4f lightShadowData, fadeCenterAndType;
    CalculateShadowFadeParams(camera, shadowStrength, lightShadowData, fadeCenterAndType);
    // Must be written before the next step, because it needs the fade terms in z and w that dual
    // lightmaps clear for _LightShadowData.
    if (kLightmapFade >= 0)
        values.SetVectorParam(kLightmapFade, lightShadowData.x, lightShadowData.y, lightShadowData.z, lightShadowData.w);
    if (dualLightmaps)
        lightShadowData.z = lightShadowData.w = 0.0f;
    if (kLightShadowData >= 0)
        values.SetVectorParam(kLightShadowData, lightShadowData.x, lightShadowData.y, lightShadowData.z, lightShadowData.w);
    if (kFadeCenterAndType >= 0)
        values.SetVectorParam(kFadeCenterAndType, fadeCenterAndType.x, fadeCenterAndType.y, fadeCenterAndType.z, fadeCenterAndType.w);
}

// ---------------------------------------------------------------------------------------------
// Preparation

ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoop& owner)
    : m_Loop(&owner)
    , m_Objects(kMemRenderer)
    , m_LightScratch(kMemRenderer)
    , m_Passes(kMemRenderer)
    , m_ShadowLights(kMemRenderer)
    , m_ShadowReceivers(kMemRenderer)
{
}

// Registers an object found inside the shadow range and grows the receiver bounds of the lights
// that shadow it. PerformRendering later passes these bounds on when it renders each light's map,
// so an object left out here does not widen them.
void ForwardShaderRenderLoop::AddShadowReceiver(int objectIndex, const ForwardLightsBlock& block, const VisibleNode& node, const Quelvar::SubShader& subShader,
                                                const ShadowCullData& cullData)
{
    // Added before the test below, so an object that does not receive shadows is still drawn by
    // CollectShadows; it only leaves the bounds and the light list alone.
    m_ShadowReceivers.push_back(objectIndex);
    if (!node.renderer->GetReceiveShadows())
        return;
    if (CastsShadows(block.mainLight))
    {
        // The first shadow-casting main light met becomes the only one with a main shadow map.
        // Objects with a different main light do not grow its bounds, and their base pass is later
        // drawn without main shadows.
        if (m_MainShadowLight == nullptr)
            m_MainShadowLight = const_cast<Light*>(block.mainLight);
        if (block.mainLight == m_MainShadowLight)
            GrowBounds(m_MainLightReceiverBounds.m_Min, m_MainLightReceiverBounds.m_Max, node.worldAABB);
    }
    if (!subShader.forwardAddHasShadows)
        return;
    for (int i = 0; i < block.addLightCount; ++i)
    {
        Light* light = const_cast<Light*>(block.GetLights()[i]);
        if (!CastsShadows(light))
            continue;
        // A light has one entry however many receivers it reaches, so a known light only has its
        // bounds extended.
        ForwardShadowLight* entry = nullptr;
        for (ForwardShadowLight& candidate : m_ShadowLights)
            if (candidate.light == light)
                entry = &candidate;
        if (entry != nullptr)
        {
            GrowBounds(entry->receiverMin, entry->receiverMax, node.worldAABB);
            continue;
        }
        // Skips a positional light whose nearest reach along the view lies past the shadow
        // distance: at depth 60 with range 10 it starts at 50, which is too far for a distance of
        // 40. A directional light has no position to test.
        if (light->GetType() != kLightDirectional)
        {
            const float viewDepth = Dot(light->GetWorldPosition() - cullData.cameraPosition, cullData.viewDirection);
            if (viewDepth - light->GetRange() > cullData.shadowDistance)
                continue;
        }
        // The matrices hold identity and the texture null until PerformRendering fills them.
        // Starting the bounds from this receiver means no empty box is needed for later growth.
        ForwardShadowLight added;
        for (Matrix4x4f& matrix : added.worldToShadow)
            matrix = Matrix4x4f::identity;
        added.receiverMin = node.worldAABB.GetMin();
        added.receiverMax = node.worldAABB.GetMax();
        added.light = light;
        added.shadowTexture = nullptr;
        m_ShadowLights.push_back(added);
    }
}

// Rebuilds all per-list state, then sorts and draws in the same call. The loop's shadowCullData
// must be set, and each object needs a visible node with a renderer, since these are used without
// a test.
void ForwardShaderRenderLoop::PrepareRender(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool sRGB)
{
    CallDrawingLoopHook(loop, opaque);
    m_Loop = &loop;
    m_RenderObjects = &objects;
    ShadowCullData& cullData = *loop.shadowCullData;

    const QualitySetting& quality = ForwardQuality();
    // A transparent list never gets shadows here: with this false no receiver is added, so no
    // shadow map is rendered and receiveShadows stays false.
    const bool shadows = opaque && IsGfxDevicePresent() && AreShadowsSupported() && quality.shadows != 0 && quality.shadowDistance > 0.0f;
    const bool rgbm = CanDecodeRGBMLightmaps();
    const bool softVegetation = IsSoftVegetationOn();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmapSettings != nullptr && lightmapSettings->GetLightmapsMode() == kDualLightmapsMode;
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = renderSettings != nullptr ? renderSettings->GetAmbientInActiveColorSpace() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    LightManager* manager = GetLightManager();
    const VisibleLights& lights = GetRenderLoopVisibleLights();
    const Light* mainLightCandidate = manager != nullptr ? manager->GetMainLight() : nullptr;
    const int pixelLightCount = quality.pixelLightCount;

    // Everything from the previous list is dropped, including the main shadow light further down.
    // AddShadowReceiver keeps the first light it finds, so one left over would block the choice
    // for this list.
    m_Objects.resize_uninitialized(0);
    m_Passes.resize_uninitialized(0);
    m_ShadowLights.resize_uninitialized(0);
    m_ShadowReceivers.resize_uninitialized(0);
    m_LightBuffer.Clear();
    m_LightScratch.resize_uninitialized(0);
    m_MainLightReceiverBounds = MinMaxAABB();
    m_MainShadowLight = nullptr;

    for (size_t k = 0; k < objects.size(); ++k)
    {
        const RenderObject& object = objects[k];
        const VisibleNode& node = *object.visibleNode;
        // Starts as an object with nothing to draw: no subshader and outside the shadow range.
        ForwardObjectRecord record = { node.invScale, node.lodFade, 0, -1, false };
        // Index bytes 0 to 253 count as lightmapped; 254 and 255 do not.
        const bool lightmapped = node.renderer->GetLightmapIndexByte() < 254;
        const Quelvar::IntShader* shader = object.shader != nullptr ? object.shader->GetShader() : nullptr;
        int subShader = shader != nullptr ? shader->GetRenderPathSubShader(2) : -1;
        bool noBasePass = false;
        // Falls back to a vertex-lit subshader, chosen by whether the object is lightmapped.
        // noBasePass then switches both the light selection and the pass test to the vertex-lit
        // rules.
        if (subShader < 0 && shader != nullptr)
        {
            subShader = shader->GetRenderPathSubShader(lightmapped ? 1 : 0);
            noBasePass = true;
        }
        if (subShader < 0)
        {
            // The record is stored even though nothing is drawn, because pass entries use one
            // index for both the object list and m_Objects.
            m_Objects.push_back(record);
            continue;
        }
        const Quelvar::SubShader& sub = shader->GetSubShader(subShader);
        record.subShaderIndex = subShader;
        // Stores an offset into the light buffer and not a pointer; GetLightsBlock resolves it at
        // each use, while later objects are still adding blocks to the buffer.
        record.lightsOffset = FindForwardLightsForObject(lights, mainLightCandidate, node, lightmapped, dualLightmaps, noBasePass, pixelLightCount,
                                                         !sub.hasForwardAdd, ambient, m_LightBuffer, m_LightScratch);
        if (shadows && IsInsideShadowRange(cullData, node.worldAABB))
        {
            record.insideShadowRange = true;
            AddShadowReceiver(static_cast<int>(k), GetLightsBlock(record), node, sub, cullData);
        }
        // Comes after the shadow test because the array takes a copy, and insideShadowRange has to
        // be set by then.
        m_Objects.push_back(record);

        const bool hasAddLights = GetLightsBlock(record).addLightCount > 0;
        // The first callback chooses the passes and the second packs the chosen ones. Both shift
        // the pass's light mode down by 16, so the mode tested is also the mode stored.
        CollectUsablePasses(
            m_Passes, static_cast<int>(k), sub.GetPassCount(), kForwardMaxUsablePassCount, kForwardFirstPass, kForwardMultiPass,
            [&](int p) {
                Quelvar::Pass& pass = *sub.GetPass(p);
                return IsForwardPassUsable(softVegetation, pass.IsSoftVegetation(), pass.GetLightMode() >> 16, lightmapped, rgbm, noBasePass, hasAddLights);
            },
            [&](int p) {
                const int mode = sub.GetPass(p)->GetLightMode() >> 16;
                // Pass 2 with light mode 5 packs to 0x502. Each field has eight bits, so indices
                // and modes must stay within 0 to 255 to come back unchanged.
                return (static_cast<uint32_t>(p) & kForwardPassIndexMask) | (static_cast<uint32_t>(mode & 0xFF) << kForwardLightModeShift);
            });
    }

    SortPassEntries<ForwardOpaqueLess, ForwardTransparentLess>(m_Passes, objects.data(), opaque);

    RenderTexture* target = loop.camera != nullptr ? loop.camera->GetCurrentTargetTexture() : nullptr;
    // No target texture counts as an sRGB target. A texture that is not sRGB turns the conversion
    // on write off, even if the caller asked for it.
    const bool toSRGBTarget = target == nullptr || target->GetSRGB();
    PerformRendering(m_MainShadowLight, cullData, sRGB && toSRGBTarget);
}

// ---------------------------------------------------------------------------------------------
// Shadows

RenderTexture* ForwardShaderRenderLoop::RenderLightShadowMaps(ShadowCullData& cullData, Light& light, const MinMaxAABB& receiverBounds, bool softAllowed,
                                                              bool dualLightmaps, Matrix4x4f outMatrices[kMaxShadowCascades])
{
    // Renders one light's map and returns the texture its receivers should sample, or null. The
    // caller owns the result and gives it back through ReleaseToPool once the drawing that samples
    // it is done.
    SetShadowsKeywords(light.GetType(), light.GetShadows(), false, softAllowed);
    GetGfxDevice().SetViewMatrix(m_Loop->worldToCamera);
    RenderTexture* map = RenderShadowMap(cullData, receiverBounds, dualLightmaps, light, outMatrices);
    // Directional lights with screen-space shadows trade the map for a screen texture.
    // CollectShadows then decides which of the two survives, so the map must not be used after
    // this call.
    if (gGraphicsCaps.hasScreenSpaceShadows && map != nullptr && light.GetType() == kLightDirectional)
        return CollectShadows(map, light, outMatrices, cullData, softAllowed, dualLightmaps);
    SetNoShadowsKeywords();
    return map;
}

RenderTexture* ForwardShaderRenderLoop::CollectShadows(RenderTexture* shadowMap, Light& light, const Matrix4x4f matrices[kMaxShadowCascades],
                                                       ShadowCullData& cullData, bool softAllowed, bool dualLightmaps)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    Camera& camera = *m_Loop->camera;
    GfxDevice& device = GetGfxDevice();
    const RenderObject* objects = m_RenderObjects->data();
    // Larger sort distances come first and ties go by index, since std::sort does not keep equal
    // items in order: distances 9, 4, 9 give the order 0, 2, 1. The member array itself is
    // reordered.
    std::sort(m_ShadowReceivers.begin(), m_ShadowReceivers.end(),
              [objects](int a, int b) { return objects[a].sortDistance > objects[b].sortDistance || (objects[a].sortDistance == objects[b].sortDistance && a < b); });

    RenderTexture* target = camera.GetCurrentTargetTexture();
    const bool targetHasDepth = target == nullptr || target->GetDepthFormat() != 0;
    RenderTexture* screen = nullptr;
    // Pairs the new colour surface with the camera target's own depth surface, so the receivers
    // are tested against the depth of that target.
    if (target != nullptr && targetHasDepth)
    {
        screen = pool->GetTempBuffer(-1, -1, 0, kRTFormatARGB32, 0, RenderBufferManager::kColorSpaceLinear);
        if (screen != nullptr)
        {
            // The colour surface is fetched just below, so the texture has to exist by then.
            if (!screen->IsCreated())
                screen->Create();
            RenderSurfaceHandle color = screen->GetColorSurface();
            RenderTexture::SetActiveSurfaces(1, &color, target->GetDepthSurface(), screen, screen->GetWidth(), screen->GetHeight(), 0, 0);
        }
    }
    else
    {
        screen = pool->GetTempBuffer(-1, -1, 1, kRTFormatARGB32, 0, RenderBufferManager::kColorSpaceLinear);
        if (screen != nullptr)
            RenderTexture::SetActive(screen, 0, 0);
    }
    if (screen == nullptr)
    {
        // No screen texture: the receivers sample the shadow map itself.
        SetNoShadowsKeywords();
        // The map is not released here, so the caller still receives exactly one texture to give
        // back.
        return shadowMap;
    }
    // Pixels that no receiver covers keep this value.
    const float clearColor[4] = { 1.0f, 1.0f, 1.0f, 0.0f };
    // Borrowed depth belongs to the camera's target and must survive, so only colour is cleared
    // then; otherwise depth is cleared too.
    device.Clear(target != nullptr && targetHasDepth ? kGfxClearColor : kGfxClearAll, clearColor, 1.0f, 0);

    // Called without the render target flag, so the screen texture bound above stays the target.
    camera.SetupRender(0);
    // Only the first cascade's matrix goes in here; the full set follows with the split distances
    // and spheres.
    SetupShadowMapConstants(camera, *shadowMap, matrices[0], dualLightmaps, light.GetShadowStrength());
    SetShadowSplitConstants(matrices, cullData.shadowSplitDistances, cullData.shadowSplitSpheres);
    light.SetLightColorAndTexture(1.0f);
    device.SetViewMatrix(m_Loop->worldToCamera);
    for (int index : m_ShadowReceivers)
    {
        // A receiver without a collector pass or material is left out, and its pixels keep
        // whatever is already in the screen texture.
        const RenderObject& object = objects[index];
        if (object.shader == nullptr || object.shader->GetShadowCollectorPass() == nullptr || object.material == nullptr)
            continue;
        const VisibleNode& node = *object.visibleNode;
        SetLODFadeAndInverseScale(device, node.lodFade, node.invScale);
        // Properties are built on demand, and must be ready before the collector pass reads them.
        if (!object.material->HasBuiltProperties())
            object.material->BuildProperties();
        const Quelvar::ChannelAssigns* channels = object.shader->ApplyShadowCollectorPass(&object.material->GetProperties());
        if (channels == nullptr)
            continue;
        SetWorldMatrixAndType(node.worldMatrix, static_cast<DeviceTransformType>(node.transformType));
        node.renderer->Render(object.subsetIndex, *channels);
    }
    // Released only after the last receiver has sampled it. From here on the screen texture is the
    // only result.
    pool->ReleaseTempBuffer(shadowMap);
    // The blur's result replaces the screen texture, so the caller gets that one to release.
    if (softAllowed && light.GetShadows() == kShadowSoft)
        screen = BlurScreenShadowMap(screen, camera.GetFar(), light.GetShadowSoftness(), light.GetShadowSoftnessFade());
    return screen;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void ForwardShaderRenderLoop::PerformRendering(Light* mainShadowLight, ShadowCullData& cullData, bool sRGBWrite)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *m_Loop->camera;
    SetNoShadowsKeywords();
    // The scissor found on entry is put back after each positional light and again at the end, so
    // the caller's clipping is preserved.
    const bool savedScissorOn = device.IsScissorEnabled();
    int savedScissor[4] = {};
    device.GetScissorRect(savedScissor);
    const RectInt savedScissorRect = { savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3] };
    const bool softAllowed = SoftShadowsAllowed(cullData);
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmapSettings != nullptr && lightmapSettings->GetLightmapsMode() == kDualLightmapsMode;

    // Shadow maps of the main light and of the additional lights.
    RenderTexture* mainShadowMap = nullptr;
    Matrix4x4f mainMatrices[kMaxShadowCascades];
    if (mainShadowLight != nullptr)
    {
        mainShadowMap = RenderLightShadowMaps(cullData, *mainShadowLight, Expanded(m_MainLightReceiverBounds.m_Min, m_MainLightReceiverBounds.m_Max), softAllowed,
                                              dualLightmaps, mainMatrices);
        // Without a map the light is treated as if it cast no shadows, and the base passes are
        // drawn unshadowed.
        if (mainShadowMap == nullptr)
            mainShadowLight = nullptr;
    }
    // A light whose map fails keeps a null texture in its entry; the draw loop checks for that and
    // draws the light without shadows. Dual lightmap handling is for the main light alone, hence
    // the false.
    for (ForwardShadowLight& entry : m_ShadowLights)
        entry.shadowTexture = RenderLightShadowMaps(cullData, *entry.light, Expanded(entry.receiverMin, entry.receiverMax), softAllowed, false, entry.worldToShadow);
    if (mainShadowLight != nullptr || !m_ShadowLights.empty())
    {
        // Rendering shadow maps binds other targets, so the camera's own is bound again before
        // objects are drawn.
        camera.SetupRender(Camera::kRenderFlagSetRenderTarget);
        SetNoShadowsKeywords();
    }
    // Only a first gate, since an additional light may have an entry without a texture; each use
    // below also checks its own map.
    const bool anyShadows = mainShadowMap != nullptr || !m_ShadowLights.empty();

    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    device.SetViewMatrix(m_Loop->worldToCamera);
    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    // One iterator serves the whole method: the loop moves it forward as the queue rises, and the
    // final call after the loop draws what is left.
    RenderManager::Renderables::const_iterator renderable = renderables.begin();
    const int firstQueue = m_Loop->firstQueue;
    int currentQueue = firstQueue;
    device.SetSRGBWrite(sRGBWrite);
    m_Batch.Init();

    static const float kZeroSH[kSHFloatCount] = {};
    ForwardDrawState previous;
    bool hasPrevious = false;
    // The channels of the last pass set up for batching, kept across iterations because an entry
    // that continues a batch sets up no pass of its own.
    const Quelvar::ChannelAssigns* previousPass = nullptr;
    const RenderObject* objects = m_RenderObjects != nullptr ? m_RenderObjects->data() : nullptr;
    for (const ForwardPassEntry& entry : m_Passes)
    {
        const RenderObject& object = objects[entry.objectIndex];
        const ForwardObjectRecord& record = m_Objects[static_cast<size_t>(entry.objectIndex)];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const ForwardLightsBlock& block = GetLightsBlock(record);
        // Draws the other renderables up to and including this queue before the object. Moving
        // from queue 1000 to 2000 draws one at 2000 first, while one at 2500 waits. The flush
        // comes first so that batched objects of lower queues are not overtaken.
        if (object.queue > currentQueue)
        {
            m_Batch.Flush();
            DrawRenderables(renderable, renderables, firstQueue, object.queue, true);
            currentQueue = object.queue;
        }

        ForwardDrawState state;
        state.rendererType = renderer.GetRendererType();
        state.transformType = node.transformType;
        state.invScale = record.invScale;
        state.lodFade = record.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShaderIndex = record.subShaderIndex;
        state.lightMode = ForwardLightModeOf(entry);
        state.passIndex = ForwardPassIndexOf(entry);
        state.lights = &block;
        // Needs a receiving renderer and a place inside the shadow range, so a distant object and
        // a near one do not share a batch when shadows are on.
        state.receiveShadows = anyShadows && renderer.GetReceiveShadows() && record.insideShadowRange;
        state.lightmapIndex = object.lightmapIndex;
        state.lightmapScaleOffset = GetLightmapScaleOffset(renderer, object.staticBatchKey);

        const bool batched = object.staticBatchKey != 0;
        const bool multiPass = (entry.data & kForwardMultiPass) != 0;
        // A batch is also broken for reasons the state does not show: additional passes are drawn
        // directly, an unbatched object with several passes keeps its draws apart, and so does an
        // unbatched shadow caster while a main shadow map exists.
        bool newBatch = !hasPrevious || (!batched && multiPass) || state.lightMode == Quelvar::kLightModeForwardAdd ||
                        (!batched && renderer.GetCastShadows() && mainShadowMap != nullptr) || !ForwardStateEquals(state, previous);
        // Pending draws go out before the code below changes lights, lightmaps and pass, as they
        // rely on the setup they were added under.
        if (newBatch)
            m_Batch.Flush();

        if (renderSettings != nullptr)
            renderSettings->ApplyAmbient();
        SetLODFadeAndInverseScale(device, record.lodFade, record.invScale);
        // When the renderer reports overrides, the batch ends and the pass is set up again below,
        // even if the state matched the previous entry.
        if (object.material != nullptr && object.shader != nullptr &&
            renderer.ApplyPropertyOverrides(*object.material, *object.shader, record.subShaderIndex))
        {
            m_Batch.Flush();
            newBatch = true;
        }
        // Updated for every entry, so each draw is compared with its neighbour and not with the
        // start of the batch: LOD fades of 0.50, 0.55 and 0.60 can all join one batch although the
        // ends differ by 0.10.
        previous = state;
        hasPrevious = true;
        const DeviceTransformType transformType = static_cast<DeviceTransformType>(node.transformType);

        if (state.lightMode == Quelvar::kLightModeForwardAdd)
        {
            // Draws the object once per additional light, straight through the renderer. The
            // batcher is empty here because this light mode always forces a flush above.
            for (int i = 0; i < block.addLightCount; ++i)
            {
                Light& light = *const_cast<Light*>(block.GetLights()[i]);
                // Only the last light takes the blend factor: with three lights, the first two are
                // drawn at 1 and the third at lastAddLightBlend.
                light.SetLightShaderProperties(i == block.addLightCount - 1 ? block.lastAddLightBlend : 1.0f);
                const bool positional = light.GetType() != kLightDirectional;
                // Limits the draw to the part of the screen the light covers. A directional light
                // has no such rectangle and uses the scissor already set.
                if (positional)
                    SetLightScissorRect(light.GetScreenRect(), m_Loop->renderRect, device);
                bool shadowsSet = false;
                if (state.receiveShadows && CastsShadows(&light))
                {
                    for (const ForwardShadowLight& shadowLight : m_ShadowLights)
                    {
                        if (shadowLight.light != &light || shadowLight.shadowTexture == nullptr)
                            continue;
                        SetupShadowMapConstants(camera, *shadowLight.shadowTexture, shadowLight.worldToShadow[0], false, light.GetShadowStrength());
                        // Must come before the pass is set, because the shader variant is chosen
                        // at that point from the current keywords.
                        SetShadowsKeywords(light.GetType(), light.GetShadows(), false, softAllowed);
                        shadowsSet = true;
                        break;
                    }
                }
                const Quelvar::ChannelAssigns* channels = object.material->SetPassWithShader(state.passIndex, object.shader, record.subShaderIndex);
                // A pass that cannot be set skips only the draw; the keywords and the scissor are
                // still restored below for the next light.
                if (channels != nullptr)
                {
                    SetWorldMatrixAndType(node.worldMatrix, transformType);
                    renderer.Render(object.subsetIndex, *channels);
                }
                if (shadowsSet)
                    SetNoShadowsKeywords();
                if (positional)
                    SetScissor(savedScissorOn, savedScissorRect, device);
            }
            // The additional passes have replaced the device's pass, so no later entry may
            // continue from an earlier one.
            previousPass = nullptr;
            continue;
        }

        // An object that continues the batch reuses the previous pass setup.
        bool shadowsSet = false;
        if (newBatch)
        {
            switch (state.lightMode)
            {
            case Quelvar::kLightModeForwardBase:
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupForwardBaseLights(block);
                SetupObjectLightmaps(lightmapSettings, object.lightmapIndex, state.lightmapScaleOffset, false);
                // The object's main light has to be the one the map was rendered for; with another
                // main light, this map would shadow it from the wrong source.
                if (state.receiveShadows && mainShadowMap != nullptr && block.mainLight == mainShadowLight)
                {
                    SetupShadowMapConstants(camera, *mainShadowMap, mainMatrices[0], dualLightmaps, mainShadowLight->GetShadowStrength());
                    SetShadowsKeywords(mainShadowLight->GetType(), mainShadowLight->GetShadows(), true, softAllowed);
                    shadowsSet = true;
                }
                break;
            case Quelvar::kLightModeVertex:
            case Quelvar::kLightModeVertexLM:
            case Quelvar::kLightModeVertexLMRGBM:
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupObjectLightmaps(lightmapSettings, object.lightmapIndex, state.lightmapScaleOffset, true);
                // Vertex lights follow the additional ones in the array, so with 2 additional and
                // 3 vertex lights the pointer starts at index 2.
                SetupVertexLights(block.vertexLightCount, const_cast<Light* const*>(block.GetLights() + block.addLightCount));
                break;
            // Passes without forward or vertex lighting get no lights and zero harmonics, so
            // values from the previous object cannot leak into them.
            default:
                device.DisableLights(0);
                SetSHConstants(kZeroSH, device.GetBuiltinParamValues());
                SetupObjectLightmaps(lightmapSettings, object.lightmapIndex, state.lightmapScaleOffset, false);
                break;
            }
            // Set last, after the lights, lightmaps and keywords it depends on. If it returns
            // null, this entry and those that continue its batch are not drawn.
            previousPass = object.material->SetPassWithShader(state.passIndex, object.shader, record.subShaderIndex);
        }
        if (previousPass != nullptr)
            m_Batch.Add(&renderer, object.subsetIndex, previousPass, node.worldMatrix, transformType);
        // The pass took its shader variant when it was set up: the keywords may change now.
        if (shadowsSet)
            SetNoShadowsKeywords();
    }

    // The last batch is still pending when the loop ends. It must be drawn before the scissor is
    // restored and before the shadow maps it samples go back to the pool.
    m_Batch.Flush();
    SetNoShadowsKeywords();
    SetScissor(savedScissorOn, savedScissorRect, device);
    ReleaseToPool(mainShadowMap);
    for (ForwardShadowLight& entry : m_ShadowLights)
    {
        ReleaseToPool(entry.shadowTexture);
        // The light list stays readable through its getter until the next preparation, so the
        // pointer to a texture now back in the pool is cleared.
        entry.shadowTexture = nullptr;
    }
    // Draws the remaining renderables with the end queue excluded: with an end of 2500, one at
    // 2499 is drawn and one at 2500 is not.
    DrawRenderables(renderable, renderables, firstQueue, m_Loop->endQueue, false);
    // Turns sRGB writes off for whatever is drawn next, whichever way this list had them set.
    device.SetSRGBWrite(false);
    device.SetViewMatrix(m_Loop->worldToCamera);
}
