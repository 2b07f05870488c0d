#pragma once
// The forward render loop: draws one list of render objects (opaque or transparent) of a camera
// whose rendering path is forward. Per object it picks the forward subshader (or the vertex-lit
// one), selects the lights that reach it, keeps the usable passes by light mode, sorts the pass
// entries, renders the shadow maps the visible receivers need, and draws every entry with its
// lights, lightmaps and shadows; the additional per-pixel lights are drawn one pass each within
// their scissor rectangle; consecutive draws of the same state are batched. Main thread only.
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Light;
class RenderTexture;
namespace Quelvar
{
class SubShader;
}

// Bits of a pass entry's packed word: pass index (0-7), light mode (8-15), first usable pass of
// the object (24), the object has two or more usable passes (25).
enum
{
    kForwardPassIndexMask = 0xFF,
    kForwardLightModeShift = 8,
    kForwardFirstPass = 1 << 24,
    kForwardMultiPass = 1 << 25,
};

struct ForwardObjectRecord
{
    float invScale;
    float lodFade;
    size_t lightsOffset;       // of the object's forward lights block in the loop's light buffer
    int subShaderIndex;        // -1: no forward or vertex-lit subshader (no pass entries)
    bool insideShadowRange;    // a shadow receiver of this list
};

struct ForwardPassEntry
{
    int objectIndex;
    uint32_t data; // packed word
};

// A light with shadows that reaches receivers through their additional passes.
struct ForwardShadowLight
{
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    Vector3f receiverMin;
    Vector3f receiverMax;
    Light* light;
    RenderTexture* shadowTexture;
};

// The pass orders of the opaque and the transparent list, over the list being drawn.
struct ForwardOpaqueLess
{
    const RenderObject* objects;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};
struct ForwardTransparentLess
{
    const RenderObject* objects;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

// Whether a pass is drawn for an object: noBasePass marks the vertex-lit subshader drawn instead
// of a forward one; hasAddLights: the object's lights block has additional lights.
bool IsForwardPassUsable(bool softVegetation, bool passNeedsSoftVegetation, int lightMode, bool lightmapped, bool rgbm, bool noBasePass, bool hasAddLights);

// The state that decides whether two consecutive draws share a batch.
struct ForwardDrawState
{
    uint8_t rendererType = 0;
    int transformType = 0;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    Mirel::Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = -1;
    int lightMode = -1;
    int passIndex = -1;
    const ForwardLightsBlock* lights = nullptr;
    bool receiveShadows = false;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
};
bool ForwardStateEquals(const ForwardDrawState& a, const ForwardDrawState& b);

// The receivers' shadow values of one shadow map: "_World2Shadow", "_ShadowMapTexture", the four
// sampling offsets of half a texel and the distance fade.
void SetupShadowMapConstants(Camera& camera, RenderTexture& shadowMap, const Matrix4x4f& worldToShadow, bool dualLightmaps, float shadowStrength);

class ForwardShaderRenderLoop
{
public:
    explicit ForwardShaderRenderLoop(RenderLoop& owner);
    ForwardShaderRenderLoop(const ForwardShaderRenderLoop&) = delete;
    ForwardShaderRenderLoop& operator=(const ForwardShaderRenderLoop&) = delete;

    // Builds the records and pass entries of the list, sorts them and draws them.
    void PrepareRender(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool sRGB);
    void PerformRendering(Light* mainShadowLight, ShadowCullData& cullData, bool sRGBWrite);
    // The light's shadow map over the receivers (null: no shadows from it).
    RenderTexture* RenderLightShadowMaps(ShadowCullData& cullData, Light& light, const MinMaxAABB& receiverBounds, bool softAllowed,
                                         bool dualLightmaps, Matrix4x4f outMatrices[kMaxShadowCascades]);
    // The main directional light's shadows gathered into a screen-size texture.
    RenderTexture* CollectShadows(RenderTexture* shadowMap, Light& light, const Matrix4x4f matrices[kMaxShadowCascades], ShadowCullData& cullData,
                                  bool softAllowed, bool dualLightmaps);

    // The last preparation's results (kept until the next one).
    const dynamic_array<ForwardObjectRecord>& GetObjectRecords() const { return m_Objects; }
    const dynamic_array<ForwardPassEntry>& GetPassEntries() const { return m_Passes; }
    const dynamic_array<int>& GetShadowReceivers() const { return m_ShadowReceivers; }
    const dynamic_array<ForwardShadowLight>& GetAdditionalShadowLights() const { return m_ShadowLights; }
    const MinMaxAABB& GetMainLightReceiverBounds() const { return m_MainLightReceiverBounds; }
    Light* GetMainShadowLight() const { return m_MainShadowLight; }
    const ForwardLightsBlock& GetLightsBlock(const ForwardObjectRecord& record) const
    {
        return *reinterpret_cast<const ForwardLightsBlock*>(m_LightBuffer.At(record.lightsOffset));
    }

private:
    void AddShadowReceiver(int objectIndex, const ForwardLightsBlock& block, const VisibleNode& node, const Quelvar::SubShader& subShader,
                           const ShadowCullData& cullData);

    RenderLoop* m_Loop;
    RenderObjectList* m_RenderObjects = nullptr;
    dynamic_array<ForwardObjectRecord> m_Objects;
    RenderLoopMemoryBlock m_LightBuffer;
    LightImportanceList m_LightScratch;
    dynamic_array<ForwardPassEntry> m_Passes;
    dynamic_array<ForwardShadowLight> m_ShadowLights;
    MinMaxAABB m_MainLightReceiverBounds;
    dynamic_array<int> m_ShadowReceivers;
    Light* m_MainShadowLight = nullptr;
    BatchRenderer m_Batch;
};
