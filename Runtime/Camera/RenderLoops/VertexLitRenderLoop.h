#pragma once
// The vertex-lit render loop: draws one list of render objects (opaque or transparent) of a
// camera whose rendering path is vertex lit. Each object is drawn with its shader's vertex-lit
// subshader, its fixed-function lights and its lightmap; no shadows, no per-pixel passes. Per
// object a record and one pass entry per usable pass; the entries are sorted, renderables are
// drawn between queues and consecutive draws of the same state are batched. Main thread only.
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/Combiners/TextureCombinerCaching.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Bits of a pass entry's packed word besides the pass index (bits 0-7).
enum { kVertexLitFirstPass = 1 << 16, kVertexLitMultiPass = 1 << 17 };

struct VertexLitObjectRecord
{
    float invScale;
    float lodFade;
    size_t lightsOffset; // of the object's vertex-lit light list in the loop's light buffer
    int subShaderIndex;  // -1: no vertex-lit subshader (the object has no pass entries)
};

struct VertexLitPassEntry
{
    int objectIndex;
    uint32_t data; // packed word
};

// The pass orders of the opaque and the transparent list, over the list being drawn.
struct VertexLitOpaqueLess
{
    const RenderObject* objects;
    bool operator()(const VertexLitPassEntry& a, const VertexLitPassEntry& b) const;
};
struct VertexLitTransparentLess
{
    const RenderObject* objects;
    bool operator()(const VertexLitPassEntry& a, const VertexLitPassEntry& b) const;
};

// Whether a pass of a vertex-lit subshader is drawn for an object.
bool IsVertexPassUsable(bool softVegetation, bool passNeedsSoftVegetation, int lightMode, bool lightmapped, bool rgbm);

class VertexLitRenderLoop
{
public:
    explicit VertexLitRenderLoop(RenderLoop& owner);
    VertexLitRenderLoop(const VertexLitRenderLoop&) = delete;
    VertexLitRenderLoop& operator=(const VertexLitRenderLoop&) = delete;

    // Builds the records and pass entries of the list, sorts them and draws them.
    void PrepareRender(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool sRGB);
    void PerformRendering(bool sRGBWrite);

    // The last preparation's results (kept until the next one).
    const dynamic_array<VertexLitObjectRecord>& GetObjectRecords() const { return m_Objects; }
    const dynamic_array<VertexLitPassEntry>& GetPassEntries() const { return m_Passes; }
    const VertexLightsBlock& GetLightList(const VertexLitObjectRecord& record) const
    {
        return *reinterpret_cast<const VertexLightsBlock*>(m_LightBuffer.At(record.lightsOffset));
    }

private:
    RenderLoop* m_Loop;
    RenderObjectList* m_RenderObjects = nullptr;
    dynamic_array<VertexLitObjectRecord> m_Objects;
    RenderLoopMemoryBlock m_LightBuffer;
    LightImportanceList m_LightScratch;
    dynamic_array<VertexLitPassEntry> m_Passes;
    BatchRenderer m_Batch;
};
