#pragma once
// Stand-in for the renderers of the scene-rendering area: Renderer (abstract) and MeshRenderer
// with their whole serialized form (materials, shadows, lightmap index and tiling, static-batch
// and light-probe fields), so that levels store renderers and a level load can shift their
// lightmap indices. Not here yet: the scene of cullable renderers, bounds, drawing, the update
// queue and the visibility callbacks; the scene-rendering area replaces this file. Main thread
// only.
#include "Runtime/BaseClasses/GameObject.h"   // Component needs it complete
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/StandIn/ClassReference.h"

#include <cstdint>
#include <vector>

class Transform;

// Scale x, scale y, offset x, offset y of the lightmap coordinates ("Vector4f").
struct LightmapTilingOffset
{
    float x = 1.0f;
    float y = 1.0f;
    float z = 0.0f;
    float w = 0.0f;

    DECLARE_SERIALIZE_NO_PPTR(Vector4f)
};

// What the rendering side sees of every renderer: the lightmap index and tiling and the shadow
// flags. Lightmap index 255 means not lightmapped; 254 has an index but counts as not
// lightmapped; 0-253 index the lightmap list of the lightmap settings.
class BaseRenderer
{
public:
    static constexpr int kNoLightmap = 255;
    static constexpr int kLightmapIndexWithoutLightmap = 254;

    explicit BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}

    // The index byte as an int, 255 as -1.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex; }
    // The index byte itself.
    int GetLightmapIndexByte() const { return m_LightmapIndex; }
    bool IsLightmapped() const { return m_LightmapIndex < kLightmapIndexWithoutLightmap; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmap; }
    // -1 stores 255; 0-255 store the value; anything else stores 255 with an error.
    void SetLightmapIndex(int index);

    const LightmapTilingOffset& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    uint8_t GetRendererType() const { return m_RendererType; }

protected:
    LightmapTilingOffset m_LightmapTilingOffset;
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = kNoLightmap;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
};

class Renderer : public Component, public BaseRenderer
{
public:
    static constexpr int kClassID = ClassID(Renderer);

    typedef ClassReference<ClassID(Material)> MaterialReference;

    Renderer(MemLabelId label, ObjectCreationMode mode, uint8_t rendererType);

    int GetClassID() const override { return kClassID; }

    // After the Component fields: "m_Enabled", "m_CastShadows", "m_ReceiveShadows",
    // "m_LightmapIndex", "m_LightmapTilingOffset", "m_Materials", "m_SubsetIndices",
    // "m_StaticBatchRoot", "m_UseLightProbes" (aligned to 4), "m_LightProbeAnchor".
    DECLARE_OBJECT_SERIALIZE()

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // index must be below the material count.
    const MaterialReference& GetMaterial(int index) const { return m_Materials[index]; }
    void SetMaterial(int index, const MaterialReference& material) { m_Materials[index] = material; }
    void SetMaterialCount(int count) { m_Materials.resize(static_cast<size_t>(count)); }

    // The scene's message answers come with the scene; nothing is registered yet.
    static void InitializeClass() {}
    static void CleanupClass() {}
    static void RegisterClass();

protected:
    std::vector<MaterialReference> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<Transform> m_LightProbeAnchor;
    bool m_Enabled = true;
    bool m_UseLightProbes = false;
};

// Draws the mesh its game object's mesh filter gives it (with the scene-rendering area); no
// serialized fields of its own.
class MeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID(MeshRenderer);
    static constexpr uint8_t kRendererType = 1;

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }

    static void InitializeClass() {}
    static void CleanupClass() {}
    static void RegisterClass();
};

// The object when its class derives from Renderer, else null.
Renderer* CastToRenderer(Object* object);
