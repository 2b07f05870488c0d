#pragma once
// BaseRenderer: what the culler, the render loops, the device's batch queue and the scene of
// cullable renderers see of every renderer: the lightmap index and tiling, the shadow flags,
// the renderer type, the cached world transform and bounds (RendererTransformCache), an
// optional block of per-renderer shader values, and the virtual operations (draw a subset,
// recompute the transform cache, became visible or invisible, layer, materials, subsets). The
// component side is Renderer (Runtime/Filters/Renderer.h). Main thread only.
//
// Every virtual operation is defined in this header, so code that only calls them (the
// device's batch queue) needs nothing else of the renderers.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class Shader;
namespace Mirel
{
class Material;
}
namespace Quelvar
{
struct ChannelAssigns;
}

// The renderer type byte. The batch queue also knows the particle renderer's 7.
enum RendererType
{
    kRendererNone = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererParticle = 7,
};

// Scale x, scale y, offset x, offset y of the lightmap coordinates.
struct LightmapTilingOffset
{
    float x = 1.0f;
    float y = 1.0f;
    float z = 0.0f;
    float w = 0.0f;

    DECLARE_SERIALIZE_NO_PPTR(Vector4f)
};

// The cached world transform and bounds, copied as one record into the culler's visible list.
struct RendererTransformCache
{
    Matrix4x4f worldMatrix = Matrix4x4f::identity; // the matrix used to draw
    AABB worldAABB = AABB::zero;                   // bounds in world space
    AABB localAABB = AABB::zero;                   // bounds in the space of worldMatrix
    float invScale = 0.0f;                         // 1 / uniform scale of the drawing transform
    int transformType = 0;                         // bits of TransformType (Transform.h)
};

// Per-renderer shader values: entries {property ID, type (1 vector or float, 4 matrix), column
// count (1 or 4), offset into the values in floats}. The renderer applies, hands on and frees it.
struct PropertyOverrideBlock
{
    struct Entry
    {
        int propertyID;
        uint8_t type;
        uint8_t columns;
        int offset;
    };
    dynamic_array<Entry> entries;
    dynamic_array<float> values;
};

class BaseRenderer
{
public:
    static constexpr int kNoLightmap = 255;
    static constexpr int kLightmapIndexWithoutLightmap = 254;

    explicit BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}
    virtual ~BaseRenderer() { delete m_PropertyOverrides; }
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset with the world matrix already set.
    virtual void Render(int subsetIndex, const Quelvar::ChannelAssigns& channels) = 0;
    // Recomputes the transform cache (the caller clears the dirty flags).
    virtual void RefreshTransformCache() = 0;
    virtual void NotifyVisible() { m_IsVisibleInScene = true; }
    virtual void NotifyInvisible() { m_IsVisibleInScene = false; }
    // The game object's layer.
    virtual int GetLayer() const = 0;
    // Subtracted from the camera distance of the renderer's render objects.
    virtual float GetSortingBias() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    // The instance ID of the material of one slot (0: none).
    virtual int32_t GetMaterialInstanceID(int index) const = 0;
    virtual int GetSubmeshForMaterial(int index) const { return index; }
    // 0: not statically batched.
    virtual int GetStaticBatchKey() const { return 0; }
    // Whether the batch queue may hand the draw to its type's multi-item render (mesh particles
    // draw themselves).
    virtual bool JoinsBatches() const { return true; }

    // The world bounds, refreshing the cache first when the transform or bounds changed.
    AABB GetWorldBounds()
    {
        if (m_TransformDirty || m_BoundsDirty)
        {
            RefreshTransformCache();
            m_TransformDirty = false;
            m_BoundsDirty = false;
        }
        return m_TransformInfo.worldAABB;
    }
    const RendererTransformCache& GetTransformInfo() const { return m_TransformInfo; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }
    // For the culler, which refreshes the cache itself before copying it.
    void ClearDirtyFlags() { m_TransformDirty = m_BoundsDirty = false; }

    // The index byte as an int, 255 as -1.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex; }
    int GetLightmapIndexByte() const { return m_LightmapIndex; }
    bool IsLightmapped() const { return m_LightmapIndex < kLightmapIndexWithoutLightmap; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmap; }
    // -1 stores 255; 0-255 store the value; anything else stores 255 with an error.
    void SetLightmapIndex(int index);

    const LightmapTilingOffset& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const LightmapTilingOffset& tiling) { m_LightmapTilingOffset = tiling; }
    uint8_t GetRendererType() const { return m_RendererType; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    // Set by became-visible, cleared by became-invisible.
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }

    // Copies the per-renderer shader values that the subshader's passes read into the material
    // (vectors as colours, single floats, 4x4 matrices; other entries ignored) and makes the
    // device's fixed-function combiners read them again. False without a block; true with one,
    // also when the subshader reads none of its values. Defined with the renderer component
    // (BaseRendererOverrides.cpp, which needs materials).
    bool ApplyPropertyOverrides(Mirel::Material& material, Shader& shader, int subShaderIndex) const;

    // The per-renderer shader values (null: none); the renderer takes ownership of a new block.
    const PropertyOverrideBlock* GetPropertyOverrides() const { return m_PropertyOverrides; }
    // With an override block, hands its values to the device for the next draw.
    void SetPropertyOverridesOnDevice(GfxDevice& device) const;
    void SetPropertyOverrides(PropertyOverrideBlock* block)
    {
        if (block != m_PropertyOverrides)
            delete m_PropertyOverrides;
        m_PropertyOverrides = block;
    }

protected:
    LightmapTilingOffset m_LightmapTilingOffset;
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = kNoLightmap;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    RendererTransformCache m_TransformInfo;
    PropertyOverrideBlock* m_PropertyOverrides = nullptr;
};

// Before each object is drawn: the device's inverse scale, its object-scale vector (0, 0, LOD
// fade, inverse scale) and the global keyword "ENABLE_LOD_FADE", off for a fade of exactly 0.999
// and on otherwise.
void SetLODFadeAndInverseScale(GfxDevice& device, float lodFade, float invScale);

// True when any of the four floats differ.
inline bool Float4NotEqual(const float* a, const float* b)
{
    return a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3];
}
