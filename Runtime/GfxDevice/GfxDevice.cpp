/*
 * Holds the current device and the device-independent part of GfxDevice. The from-properties
 * setters evaluate serialized values against a property sheet and pass plain numbers to the
 * virtual setters that a back end implements. SetGfxDevice changes s_Device and the shader state's
 * view of it together, so shader code reaches the same device as callers of GetGfxDevice.
 * Statistics gather in m_Stats, with one saved copy beside it, and three callback slots let code
 * above the device release or restore its resources.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Platform/Linux/Clock.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "Runtime/GfxDevice/GpuProgramFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/ShaderStateDevice.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <atomic>
#include <cstring>

namespace
{
// Not owned: nothing here deletes the device, but its destructor clears this pointer.
GfxDevice* s_Device = nullptr;

// The shader state's view of the main device, installed while there is one (SetGfxDevice).
class MainDeviceForShaderState final : public Quelvar::ShaderStateDevice
{
public:
    BuiltinShaderParamValues& GetBuiltinValues() override { return s_Device->GetBuiltinParamValues(); }
    // kGfxRendererNull is also the value m_Renderer starts with, so a back end that never sets its
    // renderer counts as the null device.
    bool IsNullDevice() const override { return s_Device->GetRenderer() == kGfxRendererNull; }
    GpuProgram* CreateGpuProgram(const std::string& source, Quelvar::ShaderErrors& errors) override
    {
        return s_Device->CreateGpuProgram(source, errors);
    }
    void DestroySubProgram(Quelvar::SubProgram* subProgram) override { s_Device->DestroySubProgram(subProgram); }
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dimension, float bias) override
    {
        s_Device->SetTexture(shaderType, unit, samplerUnit, texture, dimension, bias);
    }
    void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity, const Matrix4x4f& matrix) override
    {
        s_Device->SetTextureTransform(unit, dimension, texGen, identity, matrix);
    }
};

// Has no state and reads s_Device on each call, so one object serves whichever device is current.
// constinit makes it ready before any dynamic initializer runs.
constinit MainDeviceForShaderState s_MainDeviceForShaderState;

// Process-wide texture IDs: the first is 11 and IDs are never reused.
std::atomic<uint32_t> s_TextureIDCounter{10};
} // namespace

int GetPrimitiveCount(int count, GfxPrimitiveType type)
{
    // Integer division drops incomplete primitives: 7 indices of a triangle list make 2 triangles.
    // Quads count as two triangles each, so 10 indices make 2 quads and the result is 4. In a
    // strip each index after the first two adds a triangle, so 6 make 4.
    switch (type)
    {
    case kPrimitiveTriangles: return count / 3;
    case kPrimitiveTriangleStrip: return count - 2;
    case kPrimitiveQuads: return (count / 4) * 2;
    case kPrimitiveLines: return count / 2;
    case kPrimitiveLineStrip: return count - 1;
    case kPrimitivePoints: return count;
    }
    return 0;
}

GfxStencilState MakeDefaultStencilState()
{
    GfxStencilState state;
    // Fields not set below stay 0. With both functions at Always and all 8 mask bits set, the
    // default state lets each pixel pass and keeps the stored value.
    std::memset(&state, 0, sizeof(state));
    state.readMask = 255;
    state.writeMask = 255;
    state.stencilFuncFront = kFuncAlways;
    state.stencilFuncBack = kFuncAlways;
    return state; // operations are 0 (Keep)
}

GfxDevice::GfxDevice()
{
    std::memset(&m_FogParams, 0, sizeof(m_FogParams));
    m_BuiltinParamIndices.Reset();
    // Until SetCurrentBuiltinParamIndices installs another table, each program kind uses the
    // device's own. These pointers refer into this object, so a copied device would still point at
    // the original's table.
    for (BuiltinParamIndices*& indices : m_CurrentBuiltinParamIndices)
        indices = &m_BuiltinParamIndices;
}

GfxDevice::~GfxDevice()
{
    // Destroying a device that is not the current one must leave the current one installed. For
    // the current one this also removes the shader state's view, which would otherwise go on using
    // a dead pointer.
    if (s_Device == this)
        SetGfxDevice(nullptr);
}

void GfxDevice::OnCreate()
{
    m_Stats.ResetDrawCounters();
    m_SavedStats.ResetDrawCounters();
    m_ActiveRenderTexture = nullptr;
    m_InsideFrame = false;
    for (BuiltinParamIndices*& indices : m_CurrentBuiltinParamIndices)
        indices = &m_BuiltinParamIndices;
}

void GfxDevice::SetBlendStateFromProperties(const DeviceBlendState* state, const Quelvar::SerializedFloat& alphaRef, const Quelvar::PropertySheet* props)
{
    SetBlendState(state, Quelvar::SerializedFloat::Evaluate(alphaRef, props));
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, DeviceTransformType type)
{
    SetWorldMatrix(matrix);
    // The low two bits of type are the normalization mode and bit 2 is the backface flag: type 5
    // (binary 101) gives normalization 1 with backface true.
    SetNormalizationBackface(type & 3, ((type >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    // The inverse scale travels in the fourth component, and the first three are overwritten with
    // 0 along with it.
    m_BuiltinParamValues.SetInstanceScale(0.0f, 0.0f, 0.0f, invScale);
}

void GfxDevice::SetMaterialFromProperties(const Quelvar::SerializedVector& ambient, const Quelvar::SerializedVector& diffuse,
                                          const Quelvar::SerializedVector& specular, const Quelvar::SerializedVector& emissive,
                                          const Quelvar::SerializedFloat& shininess, const Quelvar::PropertySheet* props)
{
    float a[4], d[4], s[4], e[4];
    Quelvar::SerializedVector::Evaluate(a, ambient, props);
    Quelvar::SerializedVector::Evaluate(d, diffuse, props);
    Quelvar::SerializedVector::Evaluate(s, specular, props);
    Quelvar::SerializedVector::Evaluate(e, emissive, props);
    SetMaterial(a, d, s, e, Quelvar::SerializedFloat::Evaluate(shininess, props));
}

void GfxDevice::SetColorFromProperties(const Quelvar::SerializedVector& color, const Quelvar::PropertySheet* props)
{
    float c[4];
    Quelvar::SerializedVector::Evaluate(c, color, props);
    SetColor(c);
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, Quelvar::ShaderErrors& outErrors)
{
    // The leading :: selects the free function. Without it the name would find this member and the
    // call would recurse without end.
    return ::CreateGpuProgram(source, outErrors);
}

void GfxDevice::SetFogFromProperties(FogMode fogMode, const Quelvar::SerializedFloat& fogStart, const Quelvar::SerializedFloat& fogEnd,
                                     const Quelvar::SerializedFloat& fogDensity, const Quelvar::SerializedVector& fogColor,
                                     const Quelvar::PropertySheet* props)
{
    GfxFogParams fog;
    fog.mode = fogMode;
    fog.start = Quelvar::SerializedFloat::Evaluate(fogStart, props);
    fog.end = Quelvar::SerializedFloat::Evaluate(fogEnd, props);
    fog.density = Quelvar::SerializedFloat::Evaluate(fogDensity, props);
    Quelvar::SerializedVector::Evaluate(fog.color, fogColor, props);
    // Called for whatever fogMode was passed, with no test here, and m_FogParams is not written;
    // both are left to the back end's EnableFog.
    EnableFog(fog);
}

// Call once per finished batch. Merging 5 objects into one draw adds 1 to batches and 5 to
// batchedObjects.
void GfxDevice::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    ++m_Stats.batches;
    m_Stats.batchedObjects += batchedCalls;
    m_Stats.batchedTriangles += batchedTris;
    m_Stats.batchedVertices += batchedVerts;
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height) const
{
    return width <= gGraphicsCaps.maxRenderTextureSize && height <= gGraphicsCaps.maxRenderTextureSize;
}

TextureID GfxDevice::CreateTextureID()
{
    return CreateTextureIDWithoutDevice();
}

TextureID CreateTextureIDWithoutDevice()
{
    // fetch_add returns the value before the addition, so the + 1 yields the number this call
    // reserved: 10 becomes 11 for the first caller. Concurrent callers get different IDs.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetDrawCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.insideFrame = true;
    m_Stats.frameStart = GetTimeSinceStartup();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.insideFrame = false;
    // Adds to the running sum, so several begin and end pairs accumulate: a pair 0.25 apart raises
    // renderTime by 0.25. Each end needs its own begin, or the span is measured from an older
    // frameStart.
    m_Stats.renderTime += static_cast<float>(GetTimeSinceStartup() - m_Stats.frameStart);
}

// There is one saved copy, so saves do not nest: a second save replaces the first.
// RestoreDrawStats then drops whatever was counted since the last save.
void GfxDevice::SaveDrawStats()
{
    m_SavedStats.CopyDrawCountersFrom(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyDrawCountersFrom(m_SavedStats);
}

// Clears the counters only. renderTime, extraValue and the insideFrame and frameStart pair keep
// their values, so a reset between BeginFrameStats and EndFrameStats does not disturb the timing.
void GfxDeviceStats::ResetDrawCounters()
{
    renderTargetChanges = 0;
    vertexBufferUploads = vertexBufferUploadBytes = 0;
    indexBufferUploads = indexBufferUploadBytes = 0;
    drawCalls = triangles = primitives = vertices = 0;
    batches = batchedObjects = batchedTriangles = batchedVertices = 0;
    drawTime = batchingTime = 0;
    for (int32_t& counter : renderLoopCounters)
        counter = 0;
}

// Leaves out insideFrame and frameStart, so a restore inside a frame does not break its timing. A
// counter added to the statistics has to be added here and in ResetDrawCounters, or it will
// survive a restore or a reset.
void GfxDeviceStats::CopyDrawCountersFrom(const GfxDeviceStats& other)
{
    renderTargetChanges = other.renderTargetChanges;
    vertexBufferUploads = other.vertexBufferUploads;
    vertexBufferUploadBytes = other.vertexBufferUploadBytes;
    indexBufferUploads = other.indexBufferUploads;
    indexBufferUploadBytes = other.indexBufferUploadBytes;
    drawCalls = other.drawCalls;
    triangles = other.triangles;
    primitives = other.primitives;
    vertices = other.vertices;
    batches = other.batches;
    batchedObjects = other.batchedObjects;
    batchedTriangles = other.batchedTriangles;
    batchedVertices = other.batchedVertices;
    drawTime = other.drawTime;
    batchingTime = other.batchingTime;
    for (int i = 0; i < 7; ++i)
        renderLoopCounters[i] = other.renderLoopCounters[i];
    // These two are copied although ResetDrawCounters does not clear them, so a restore also takes
    // renderTime back to its saved value.
    extraValue = other.extraValue;
    renderTime = other.renderTime;
}

GfxDevice& GetGfxDevice()
{
    // There is no null test: a device must be set, which IsGfxDevicePresent tells.
    return *s_Device;
}

GfxDevice& GetGfxDeviceForTextureIDs()
{
    return *s_Device;
}

GfxDevice& GetGfxDeviceOverrideOrMain()
{
    return *s_Device; // nothing sets an override device
}

bool IsGfxDevicePresent()
{
    return s_Device != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    s_Device = device;
    // The view dereferences s_Device without a test, so it is withdrawn whenever the device
    // becomes null.
    Quelvar::SetShaderStateDevice(device != nullptr ? &s_MainDeviceForShaderState : nullptr);
}

namespace
{
// Each slot holds one callback; installing another replaces it, and null empties the slot, which
// turns the matching call into a no-op.
void (*s_ReleaseAllRenderTextures)() = nullptr;
void (*s_ReuploadAllTextures)() = nullptr;
void (*s_RebuildAllGpuPrograms)() = nullptr;
}

void SetReuploadAllTexturesCallback(void (*callback)())
{
    s_ReuploadAllTextures = callback;
}

void ReuploadAllTexturesOfDevice()
{
    if (s_ReuploadAllTextures != nullptr)
        s_ReuploadAllTextures();
}

void SetRebuildAllGpuProgramsCallback(void (*callback)())
{
    s_RebuildAllGpuPrograms = callback;
}

void RebuildAllGpuProgramsOfDevice()
{
    if (s_RebuildAllGpuPrograms != nullptr)
        s_RebuildAllGpuPrograms();
}

void SetReleaseAllRenderTexturesCallback(void (*callback)())
{
    s_ReleaseAllRenderTextures = callback;
}

void ReleaseAllRenderTexturesOfDevice()
{
    if (s_ReleaseAllRenderTextures != nullptr)
        s_ReleaseAllRenderTextures();
}
