#pragma once
// Per-object light selection of the forward and vertex-lit render loops: which of the camera's
// visible lights reach one object, how important each is, and how they split between the main
// directional light of the base pass, per-pixel additional passes, up to four vertex lights and
// spherical-harmonics (SH) lighting. The result is appended to the loop's per-frame memory block
// and handed to the device before the object's base pass. Main thread only.
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class BuiltinShaderParamValues;
class Light;
struct VisibleNode;

// One light that reaches an object, with its importance.
struct LightWithImportance
{
    Light* light;
    float importance;
    uint8_t onScreen; // copied from the visible-light record
};
typedef dynamic_array<LightWithImportance> LightImportanceList;

// Growable byte buffer of a render loop's per-frame records: every append is padded to 16 bytes,
// and records are addressed by offset (an append may move the storage).
class RenderLoopMemoryBlock
{
public:
    // Reserves bytes (rounded up to 16) at the end, the storage growing at least twofold;
    // returns their offset.
    size_t Append(size_t bytes);
    void Clear() { m_Data.resize_uninitialized(0); }
    size_t GetSize() const { return m_Data.size(); }
    uint8_t* At(size_t offset) { return m_Data.data() + offset; }
    const uint8_t* At(size_t offset) const { return m_Data.data() + offset; }

private:
    dynamic_array<uint8_t> m_Data;
};

enum { kSHCoefficientCount = 9, kSHFloatCount = 27, kMaxForwardVertexLights = 4 };

// Forward lights of one object. The light pointers follow the header: first the additional
// (per-pixel) lights, then the vertex lights.
struct ForwardLightsBlock
{
    float sh[kSHFloatCount];        // coefficient k, channel c at 3k + c
    const Light* mainLight;         // the directional light of the base pass, or null
    int addLightCount;
    int vertexLightCount;           // 0..4
    float lastAddLightBlend;        // 0..1
    float lastVertexLightBlend;     // 0..1

    const Light* const* GetLights() const { return reinterpret_cast<const Light* const*>(this + 1); }
};

// Lights of one vertex-lit object: a count, then the lights (the header is padded to a pointer's
// alignment so that the lights after it are aligned).
struct alignas(alignof(const void*)) VertexLightsBlock
{
    int lightCount;
    const Light* const* GetLights() const { return reinterpret_cast<const Light* const*>(this + 1); }
};

// Appends the lights of the visible list that reach the object to output, sorted by descending
// importance (with the render-mode bias); returns the number appended.
int FindLightsForObject(const VisibleLights& lights, const AABB& worldBounds, const AABB& localBounds,
                        const Matrix4x4f& objectToWorld, float invScale, uint32_t layerMask,
                        LightImportanceList& output, bool bakedLit);

// Appends one forward lights block for the node's object; returns its offset in the buffer.
// noBasePass: the object is drawn with its vertex-lit pass (all lights become vertex lights).
size_t FindForwardLightsForObject(const LightManager& manager, const VisibleNode& node, bool lightmapped,
                                  bool dualLightmaps, bool noBasePass, int pixelLightCount, bool noAddPass,
                                  const ColorRGBAf& ambient, RenderLoopMemoryBlock& buffer, LightImportanceList& scratch);
// The same over a list of visible lights and a main-light candidate (null: none).
size_t FindForwardLightsForObject(const VisibleLights& lights, const Light* mainLight, const VisibleNode& node,
                                  bool lightmapped, bool dualLightmaps, bool noBasePass, int pixelLightCount,
                                  bool noAddPass, const ColorRGBAf& ambient, RenderLoopMemoryBlock& buffer,
                                  LightImportanceList& scratch);

// Appends the vertex-lit light list of the node's object (at most the device's lights, capped at
// 8, most important first); returns its offset.
size_t FindVertexLightsForObject(const VisibleLights& lights, const VisibleNode& node, bool bakedLit,
                                 RenderLoopMemoryBlock& buffer, LightImportanceList& scratch);

// Adds one light, scaled by weight, to 27 SH coefficients as seen from the node's object.
void AddLightToSH(const VisibleNode& node, const Light& light, float coefficients[kSHFloatCount], float weight);

// Packs 27 coefficients into "mirel_SHAr" .. "mirel_SHC".
void SetSHConstants(const float coefficients[kSHFloatCount], BuiltinShaderParamValues& values);

// The SH, vertex-light and main-light shader values of a forward base pass.
void SetupForwardBaseLights(const ForwardLightsBlock& block);
