/*
 * Draws a camera's opaque or transparent object list in two stages. PrepareRender makes a record
 * per object and an entry per usable pass, which refers to its object by index, and sorts the
 * entries. PerformRendering then walks them once, comparing each draw's state with the previous
 * one's to extend the open batch or start a new one. Both stages share the member arrays and the
 * light buffer, so drawing relies on the latest preparation. Renderables from the render manager
 * are merged into the walk by queue number.
 */
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/Library/Pass.h"

#include <algorithm>
#include <cmath>

namespace
{
enum { kVertexLitPassIndexMask = 0xFF, kMaxUsablePassCount = 2 };

bool IsPassUsableForObject(Quelvar::Pass& pass, bool softVegetation, bool lightmapped, bool rgbm)
{
    // Read into a local before the call below, because the evaluation order of call arguments is
    // unspecified and IsSoftVegetation relies on this having run. The mode sits above the low 16
    // bits.
    const int mode = pass.GetLightMode() >> 16; // also fills the soft-vegetation bit
    return IsVertexPassUsable(softVegetation, pass.IsSoftVegetation(), mode, lightmapped, rgbm);
}

bool HasLightmapTexture(const LightmapSettings* settings, int lightmapIndex)
{
    // A negative index means no lightmap. An index past the end of the list, or a slot whose
    // texture is gone, also counts as not lightmapped, so the object falls back to the plain
    // vertex passes.
    if (settings == nullptr || lightmapIndex < 0)
        return false;
    const LightmapSettings::LightmapList& lightmaps = settings->GetLightmaps();
    return lightmapIndex < static_cast<int>(lightmaps.size()) && lightmaps[static_cast<size_t>(lightmapIndex)].m_Lightmap.Get() != nullptr;
}

// The state that decides whether two consecutive draws may share a batch.
struct VertexLitDrawState
{
    uint8_t rendererType = 0;
    int transformType = 0;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    Mirel::Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = -1;
    int passIndex = -1;
    const VertexLightsBlock* lights = nullptr;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
};

bool SameLights(const VertexLightsBlock* a, const VertexLightsBlock* b)
{
    // Two missing blocks match, but a missing block never matches a present one, even an empty
    // one.
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->lightCount != b->lightCount)
        return false;
    // Compares light pointers position by position, so the same lights in another order count as
    // different and split the batch.
    return std::equal(a->GetLights(), a->GetLights() + a->lightCount, b->GetLights());
}

bool VertexLitStateEquals(const VertexLitDrawState& a, const VertexLitDrawState& b)
{
    // The two floats have a tolerance while the rest must match exactly: LOD fades 0.50 and 0.55
    // may share a batch, 0.50 and 0.60 may not, since the limit is 0.0625.
    return a.rendererType == b.rendererType && a.transformType == b.transformType && a.material == b.material &&
           a.shader == b.shader && a.subShaderIndex == b.subShaderIndex && a.passIndex == b.passIndex &&
           SameLights(a.lights, b.lights) && std::fabs(a.invScale - b.invScale) <= 0.000001f &&
           std::fabs(a.lodFade - b.lodFade) <= 0.0625f && a.lightmapIndex == b.lightmapIndex &&
           a.lightmapScaleOffset.x == b.lightmapScaleOffset.x && a.lightmapScaleOffset.y == b.lightmapScaleOffset.y &&
           a.lightmapScaleOffset.z == b.lightmapScaleOffset.z && a.lightmapScaleOffset.w == b.lightmapScaleOffset.w;
}

int PassIndexOf(const VertexLitPassEntry& entry)
{
    // The pass index is the low byte and the flags lie above it: 0x30002 is pass 2 with both the
    // first-pass and the multi-pass bit set.
    return static_cast<int>(entry.data & kVertexLitPassIndexMask);
}

bool IsFirstPass(const VertexLitPassEntry& entry)
{
    return (entry.data & kVertexLitFirstPass) != 0;
}

int MaterialInstanceID(const RenderObject& object)
{
    return object.material != nullptr ? object.material->GetInstanceID() : 0;
}

// -1, 0 or 1 for the keys both orders share after their first ones: lightmap index, static batch
// key (ascending), material index (only unbatched), material instance ID, pass index.
int CompareBatchKeys(const RenderObject& a, const RenderObject& b, const VertexLitPassEntry& pa, const VertexLitPassEntry& pb)
{
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex ? -1 : 1;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey < b.staticBatchKey ? -1 : 1;
    // The batch keys are equal by now, so testing one of them is enough. Key 0 marks an object
    // outside any static batch; members of the same static batch skip this key and go on to the
    // material ID.
    if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex ? -1 : 1;
    const int ida = MaterialInstanceID(a), idb = MaterialInstanceID(b);
    if (ida != idb)
        return ida < idb ? -1 : 1;
    if (PassIndexOf(pa) != PassIndexOf(pb))
        return PassIndexOf(pa) < PassIndexOf(pb) ? -1 : 1;
    // All shared keys tie; neither entry comes first as far as this function can tell.
    return 0;
}
} // namespace

bool VertexLitOpaqueLess::operator()(const VertexLitPassEntry& pa, const VertexLitPassEntry& pb) const
{
    return RenderPassEntryLess(objects, pa, pb, true, IsFirstPass, CompareBatchKeys);
}

bool VertexLitTransparentLess::operator()(const VertexLitPassEntry& pa, const VertexLitPassEntry& pb) const
{
    return RenderPassEntryLess(objects, pa, pb, false, IsFirstPass, CompareBatchKeys);
}

bool IsVertexPassUsable(bool softVegetation, bool passNeedsSoftVegetation, int lightMode, bool lightmapped, bool rgbm)
{
    // Checked before the mode, so even an Always pass is dropped when it needs soft vegetation and
    // that is off.
    if (passNeedsSoftVegetation && !softVegetation)
        return false;
    // The three vertex modes exclude each other, so an object gets passes of one of them plus the
    // Always passes. For example, a lightmapped object with rgbm true takes VertexLMRGBM and
    // rejects Vertex and VertexLM.
    switch (lightMode)
    {
    case Quelvar::kLightModeAlways:
        return true;
    case Quelvar::kLightModeVertex:
        return !lightmapped;
    case Quelvar::kLightModeVertexLM:
        return lightmapped && !rgbm;
    case Quelvar::kLightModeVertexLMRGBM:
        return lightmapped && rgbm;
    // Passes made for other light modes are not drawn by this loop.
    default:
        return false;
    }
}

VertexLitRenderLoop::VertexLitRenderLoop(RenderLoop& owner)
    : m_Loop(&owner)
    , m_Objects(kMemRenderer)
    , m_LightScratch(kMemRenderer)
    , m_Passes(kMemRenderer)
{
    m_Objects.reserve(256);
}

void VertexLitRenderLoop::PrepareRender(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool sRGB)
{
    CallDrawingLoopHook(loop, opaque);
    m_Loop = &loop;
    // Only the pointer is kept, and PerformRendering reads the objects through it, so the list
    // must stay alive and unchanged until drawing is done.
    m_RenderObjects = &objects;
    GetGfxDevice().InvalidateTextureCombiners();
    m_Objects.resize_uninitialized(0);
    m_Passes.resize_uninitialized(0);
    m_LightBuffer.Clear();
    m_LightScratch.resize_uninitialized(0);

    const bool softVegetation = IsSoftVegetationOn();
    const bool rgbm = CanDecodeRGBMLightmaps();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const VisibleLights& lights = GetRenderLoopVisibleLights();

    for (size_t k = 0; k < objects.size(); ++k)
    {
        const RenderObject& object = objects[k];
        const VisibleNode& node = *object.visibleNode;
        // Starts as an object without a subshader (-1); the light offset 0 means nothing until it
        // is overwritten below.
        VertexLitObjectRecord record = { node.invScale, node.lodFade, 0, -1 };
        const bool lightmapped = HasLightmapTexture(lightmapSettings, node.renderer->GetLightmapIndex());
        const Quelvar::IntShader* shader = object.shader != nullptr ? object.shader->GetShader() : nullptr;
        const int subShader = shader != nullptr ? shader->GetRenderPathSubShader(lightmapped ? 1 : 0) : -1;
        if (subShader < 0)
        {
            // The record is stored even though the object is not drawn. Pass entries use one index
            // for both objects and m_Objects, so leaving it out would shift the records of all
            // later objects.
            m_Objects.push_back(record);
            continue;
        }
        record.subShaderIndex = subShader;
        // Kept as an offset into the light buffer; GetLightList turns it into a reference when
        // drawing, after the lists of all objects have been added.
        record.lightsOffset = FindVertexLightsForObject(lights, node, lightmapped, m_LightBuffer, m_LightScratch);
        m_Objects.push_back(record);

        const Quelvar::SubShader& sub = shader->GetSubShader(subShader);
        CollectUsablePasses(
            m_Passes, static_cast<int>(k), sub.GetPassCount(), kMaxUsablePassCount, kVertexLitFirstPass, kVertexLitMultiPass,
            [&](int p) { return IsPassUsableForObject(*sub.GetPass(p), softVegetation, lightmapped, rgbm); },
            [](int p) { return static_cast<uint32_t>(p) & kVertexLitPassIndexMask; });
    }

    SortPassEntries<VertexLitOpaqueLess, VertexLitTransparentLess>(m_Passes, objects.data(), opaque);

    RenderTexture* active = RenderTexture::GetActive();
    // With no active render texture the caller's wish decides alone; otherwise the texture must be
    // sRGB as well. For example, sRGB true with a linear texture active gives no sRGB write.
    const bool toSRGBTarget = active == nullptr || active->GetSRGB();
    PerformRendering(sRGB && toSRGBTarget);
}

void VertexLitRenderLoop::PerformRendering(bool sRGBWrite)
{
    GfxDevice& device = GetGfxDevice();
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    // This iterator is shared by the walk below and the loop after it and only moves forward, so
    // no renderable is drawn twice in one call.
    RenderManager::Renderables::const_iterator renderable = renderables.begin();
    const int firstQueue = m_Loop->firstQueue;
    int currentQueue = firstQueue;
    device.SetViewMatrix(m_Loop->worldToCamera);
    device.SetSRGBWrite(sRGBWrite);
    SetTextureCombinerCaching(true);
    m_Batch.Init();

    VertexLitDrawState previous;
    bool hasPrevious = false;
    const Quelvar::ChannelAssigns* previousPass = nullptr;
    const RenderObject* objects = m_RenderObjects != nullptr ? m_RenderObjects->data() : nullptr;
    for (const VertexLitPassEntry& entry : m_Passes)
    {
        const RenderObject& object = objects[entry.objectIndex];
        const VertexLitObjectRecord& record = m_Objects[static_cast<size_t>(entry.objectIndex)];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        // This relies on entries arriving in ascending queue order. With firstQueue 2000,
        // renderables at 1000, 2450 and 3000 and the next object at 2500, the first is skipped,
        // the second is drawn now and the third waits.
        if (object.queue > currentQueue)
        {
            // Pending draws belong to lower queues and must reach the device before the
            // renderables. Combiner caching is off while the renderables draw and on again for the
            // objects.
            m_Batch.Flush();
            SetTextureCombinerCaching(false);
            for (; renderable != renderables.end() && renderable->first <= object.queue; ++renderable)
                if (renderable->first >= firstQueue)
                    renderable->second->RenderRenderable(renderable->first);
            SetTextureCombinerCaching(true);
            currentQueue = object.queue;
        }

        VertexLitDrawState state;
        state.rendererType = renderer.GetRendererType();
        state.transformType = node.transformType;
        state.invScale = record.invScale;
        state.lodFade = record.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShaderIndex = record.subShaderIndex;
        state.passIndex = PassIndexOf(entry);
        state.lights = &GetLightList(record);
        state.lightmapIndex = object.lightmapIndex;
        state.lightmapScaleOffset = GetLightmapScaleOffset(renderer, object.staticBatchKey);
        if (hasPrevious && state.lightmapIndex != previous.lightmapIndex)
            device.InvalidateTextureCombiners();

        const bool multiPass = (entry.data & kVertexLitMultiPass) != 0;
        // An object outside a static batch that has several passes starts a new batch for each of
        // them, even if its state equals the previous draw's.
        bool newBatch = !hasPrevious || (object.staticBatchKey == 0 && multiPass) || !VertexLitStateEquals(state, previous);
        // The open batch must be drawn before the device state below changes, or its objects would
        // be drawn with the state of this one.
        if (newBatch)
            m_Batch.Flush();

        // Each object's own matrix is handed to the batch with its draw instead.
        device.SetWorldMatrix(Matrix4x4f::identity);
        if (renderSettings != nullptr)
            renderSettings->ApplyAmbient();
        SetLODFadeAndInverseScale(device, record.lodFade, record.invScale);
        if (object.material != nullptr && object.shader != nullptr &&
            renderer.ApplyPropertyOverrides(*object.material, *object.shader, record.subShaderIndex))
        {
            m_Batch.Flush();
            // Sends the object to the branch that sets the pass again, since it cannot join the
            // batch that was open.
            newBatch = true;
        }

        const DeviceTransformType transformType = static_cast<DeviceTransformType>(node.transformType);
        // previousPass is null when the last pass could not be set, so an object with equal state
        // tries to set it again instead of joining a batch that has no pass.
        if (!newBatch && previousPass != nullptr)
            m_Batch.Add(&renderer, object.subsetIndex, previousPass, node.worldMatrix, transformType);
        else
        {
            SetupObjectLightmaps(lightmapSettings, object.lightmapIndex, state.lightmapScaleOffset, true);
            SetupVertexLights(state.lights->lightCount, const_cast<Light* const*>(state.lights->GetLights()));
            previousPass = object.material->SetPassWithShader(state.passIndex, object.shader, record.subShaderIndex);
            // Without channel assignments there is nothing to draw with, so the object is left out
            // for this pass.
            if (previousPass != nullptr)
                m_Batch.Add(&renderer, object.subsetIndex, previousPass, node.worldMatrix, transformType);
        }
        previous = state;
        hasPrevious = true;
    }

    // The last batch is still open here and must be drawn before caching, sRGB write and the view
    // matrix are changed.
    m_Batch.Flush();
    SetTextureCombinerCaching(false);
    device.SetSRGBWrite(false);
    device.SetViewMatrix(m_Loop->worldToCamera);
    // Draws the renderables left up to, but not including, endQueue. With no pass entries at all,
    // every renderable of the queue range is drawn here.
    for (; renderable != renderables.end() && renderable->first < m_Loop->endQueue; ++renderable)
        if (renderable->first >= firstQueue)
            renderable->second->RenderRenderable(renderable->first);
}
