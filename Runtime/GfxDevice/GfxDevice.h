#pragma once
// GfxDevice: the one interface through which the engine renders. Exactly one device exists while
// the engine runs; it is created at start-up (InitializeGfxDevice) and reached through
// GetGfxDevice. Main thread only, except CreateTextureID, which is atomic.
//
// The virtual operations keep a fixed slot order (the numbers in the comments). The base class
// implements the device-independent ones (the from-properties setters, texture IDs, statistics,
// the defaults); the back ends implement the rest. Operations a back end cannot perform are
// logged with the back end's source path and ignored; creation operations then answer null.
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <string>

class Matrix4x4f;
class GpuProgram;
class RenderTexture;
class VBO;
class DynamicVBO;
class ImageReference;
struct SkinMeshInfo;
struct VertexBufferData;
struct IndexBufferData;
struct MaterialPropertyBlock;
namespace Quelvar
{
class ShaderErrors;
struct ChannelAssigns;
class PropertySheet;
class SubProgram;
struct SerializedFloat;
struct SerializedVector;
struct TextureStage;
}

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice(); // 0, 1

    virtual void InvalidateState() = 0; // 2
    virtual void Reserved3(int value) { m_Reserved3 = value; } // 3
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0; // 4
    virtual void SetInvertProjection(bool) {} // 5
    virtual bool GetInvertProjection() const { return false; } // 6

    // State objects, one per distinct descriptor, kept for the device's life. A descriptor with a
    // value outside its enumeration is refused (null, logged once per value); setting null
    // leaves the device's state as it is.
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0; // 7
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0; // 8
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0; // 9
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0; // 10
    virtual void SetBlendStateFromProperties(const DeviceBlendState* state, const Quelvar::SerializedFloat& alphaRef, const Quelvar::PropertySheet* props); // 11
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0; // 12
    virtual void SetRasterState(const DeviceRasterState* state) = 0; // 13
    virtual void SetDepthState(const DeviceDepthState* state) = 0; // 14
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0; // 15
    virtual void SetSRGBWrite(bool) {} // 16
    virtual bool GetSRGBWrite() { return false; } // 17
    virtual void SetUserBackfaceMode(bool enable) = 0; // 18
    virtual void SetDrawFlag(bool) {} // 19
    virtual bool GetDrawFlag() const { return false; } // 20

    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, DeviceTransformType type); // 21
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0; // 22
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0; // 23: also resets the world matrix to identity
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0; // 24
    virtual void GetWorldViewMatrix(Matrix4x4f& outMatrix) = 0; // 25
    virtual const float* GetWorldMatrix() const = 0; // 26
    virtual const float* GetViewMatrix() const = 0; // 27
    virtual const float* GetProjectionMatrix() const = 0; // 28
    virtual const float* GetDeviceProjectionMatrix() const = 0; // 29: the projection as the API uses it
    virtual void SetInverseScale(float invScale); // 30
    virtual void SetNormalizationBackface(int normalization, bool backface) = 0; // 31
    virtual void SetFixedFunctionLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0; // 32
    virtual void SetMaterialFromProperties(const Quelvar::SerializedVector& ambient, const Quelvar::SerializedVector& diffuse,
                                           const Quelvar::SerializedVector& specular, const Quelvar::SerializedVector& emissive,
                                           const Quelvar::SerializedFloat& shininess, const Quelvar::PropertySheet* props); // 33
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) = 0; // 34
    virtual void SetColorFromProperties(const Quelvar::SerializedVector& color, const Quelvar::PropertySheet* props); // 35
    virtual void SetColor(const float color[4]) = 0; // 36: the constant vertex colour of meshes without one
    virtual void SetViewport(int x, int y, int width, int height) = 0; // 37
    virtual void GetViewport(int* outRect) const = 0; // 38: x, y, width, height

    virtual void SetScissorRect(int x, int y, int width, int height) = 0; // 39
    virtual void DisableScissor() = 0; // 40
    virtual bool IsScissorEnabled() const = 0; // 41
    virtual void GetScissorRect(int outRect[4]) const = 0; // 42

    virtual TextureCombinersHandle* CreateTextureCombiners(int count, const Quelvar::TextureStage* stages, const Quelvar::PropertySheet* props) = 0; // 43
    virtual bool DeleteTextureCombiners(TextureCombinersHandle*& combiners) = 0; // 44: frees and nulls
    virtual void SetTextureCombiners(TextureCombinersHandle* combiners, const Quelvar::PropertySheet* props) = 0; // 45
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) = 0; // 46: bias +inf leaves it
    virtual void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMaps) = 0; // 47
    virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const Matrix4x4f& matrix) = 0; // 48
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block) {} // 49

    virtual GpuProgram* CreateGpuProgram(const std::string& source, Quelvar::ShaderErrors& outErrors); // 50
    virtual void SetShaders(Quelvar::SubProgram* const programs[kShaderTypeCount], const Quelvar::PropertySheet* props) = 0; // 51
    virtual bool IsShaderActive(ShaderType type) const = 0; // 52
    virtual void DestroySubProgram(Quelvar::SubProgram* subprogram) = 0; // 53
    virtual void Reserved54(void*) {} // 54

    virtual void DisableLights(int startLight) = 0; // 55
    virtual void SetLight(int light, const GfxVertexLight& data) = 0; // 56
    virtual void SetAmbient(const float ambient[4]) = 0; // 57
    virtual void SetFogFromProperties(FogMode fogMode, const Quelvar::SerializedFloat& fogStart, const Quelvar::SerializedFloat& fogEnd,
                                      const Quelvar::SerializedFloat& fogDensity, const Quelvar::SerializedVector& fogColor,
                                      const Quelvar::PropertySheet* props); // 58
    virtual void EnableFog(const GfxFogParams& fog) = 0; // 59
    virtual void DisableFog() = 0; // 60

    virtual VBO* CreateVBO() = 0; // 61
    virtual void DeleteVBO(VBO* vbo) = 0; // 62
    virtual DynamicVBO* GetDynamicVBO() = 0; // 63: null while the back end has none

    // CPU skinning and batching (64-73), device-independent (GfxDeviceBatching.cpp). Skinning
    // jobs run on the job scheduler's workers between BeginSkinning and EndSkinning; SkinMesh
    // takes ownership of the record's skin matrices on every path. One batch is open at a
    // time: Begin, the meshes, End.
    virtual void BeginSkinning(int maxSkinCount); // 64
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo); // 65: false when the stream cannot be mapped
    virtual void EndSkinning(); // 66
    virtual void BeginStaticBatching(const Quelvar::ChannelAssigns& channels, GfxPrimitiveType topology); // 67
    virtual int StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount); // 68
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, DeviceTransformType transformType); // 69
    virtual bool BeginDynamicBatching(const Quelvar::ChannelAssigns& channels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology); // 70
    virtual int DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                 const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount); // 71
    virtual void EndDynamicBatching(DeviceTransformType transformType); // 72
    virtual void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls); // 73

    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim, RenderTextureFormat format, uint32_t createFlags) = 0; // 74
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int depthFormat, uint32_t createFlags) = 0; // 75
    virtual void DestroyRenderSurface(RenderSurfaceHandle& rs) = 0; // 76
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int face, uint32_t flags) = 0; // 77
    virtual void SetRenderTarget(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int face, uint32_t flags)
    {
        SetRenderTargets(count, colorHandles, depthHandle, face, flags);
    } // 78
    virtual void DiscardContents(RenderSurfaceHandle& rs) {} // 79
    virtual void Reserved80(void*) {} // 80
    virtual RenderSurfaceHandle GetActiveRenderColorSurface() = 0; // 81
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0; // 82
    virtual bool IsRenderTargetSizeSupported(int width, int height) const; // 83
    virtual void SetSurfaceOption(RenderSurfaceHandle, int, int) {} // 84

    virtual TextureID CreateTextureID(); // 85
    virtual void FreeTextureID(TextureID) {} // 86
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                                 int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) = 0; // 87
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, int format) = 0; // 88
    virtual void UploadTextureCube(TextureID texture, const uint8_t* srcData, int faceDataSize, int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0; // 89
    virtual void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags) = 0; // 90
    virtual void DeleteTexture(TextureID texture) = 0; // 91
    virtual bool ResetStatsAtFrameEnd() const { return false; } // 92

    virtual void BeginFrame() = 0; // 93
    virtual void EndFrame() = 0; // 94
    virtual void PresentFrame() = 0; // 95
    virtual bool IsValidState() = 0; // 96
    virtual bool HandleInvalidState() { return true; } // 97
    virtual void Reserved98(void*) {} // 98
    virtual bool Reserved99() { return true; } // 99
    virtual void FinishRendering() = 0; // 100
    // Draw fences: batching and skinning stamp the meshes they read with a token, and a mesh
    // waits for its token before its geometry changes. Both back ends answer 0 and never wait.
    virtual int IssueSyncToken() { return 0; } // 101
    virtual int PeekNextSyncToken() { return 0; } // 102
    virtual void WaitForSyncToken(int) {} // 103
    virtual void Reserved104(void*) {} // 104
    virtual void Reserved105(void*) {} // 105

    virtual void ImmediateVertex(float x, float y, float z) = 0; // 106
    virtual void ImmediateNormal(float x, float y, float z) = 0; // 107
    virtual void ImmediateColor(float r, float g, float b, float a) = 0; // 108: clamped to 0..1
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0; // 109
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0; // 110
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0; // 111: Triangles to Lines
    virtual void ImmediateEnd() = 0; // 112

    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0; // 113
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) = 0; // 114
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) = 0; // 115
    virtual void BeforeDrawCall(bool immediateMode) = 0; // 116
    virtual void Reserved117(void*) {} // 117
    virtual bool IsPositionRequiredForTexGen(int unit) const = 0; // 118
    virtual bool IsNormalRequiredForTexGen(int unit) const = 0; // 119
    virtual bool IsPositionRequiredForTexGen() const = 0; // 120
    virtual bool IsNormalRequiredForTexGen() const = 0; // 121
    virtual void Reserved122(void*) {} // 122

    virtual void ResetFrameStats(); // 123
    virtual void BeginFrameStats(); // 124
    virtual void EndFrameStats(); // 125
    virtual void SaveDrawStats(); // 126
    virtual void RestoreDrawStats(); // 127
    virtual void Reserved128(void*) {} // 128
    virtual void ReleaseAndInvalidate() {} // 129
    virtual RenderTextureFormat GetDefaultRTFormat() const { return kRTFormatARGB32; } // 130
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const { return kRTFormatARGBHalf; } // 131
    virtual int Reserved132() { return 0; } // 132
    virtual int Reserved133(int) { return 0; } // 133
    virtual void Reserved134(void*) {}
    virtual void Reserved135(void*) {}
    virtual void Reserved136(void*) {}
    virtual void Reserved137(void*) {}
    virtual void Reserved138(void*) {}
    virtual void Reserved139(void*) {}
    virtual void Reserved140(void*) {}
    virtual int Reserved141() { return 0; }
    virtual void Reserved142(void*) {}
    virtual void Reserved143(void*) {}
    virtual void Reserved144(void*) {}
    virtual void Reserved145(void*) {}
    virtual void Reserved146(void*) {}
    virtual void Reserved147(void*) {}
    virtual void Reserved148(void*) {}
    virtual void Reserved149(void*) {}
    virtual void Reserved150(void*) {}
    virtual void Reserved151(void*) {}
    virtual void InvalidateTextureCombiners() {} // 152: forgets the cached combiner state (the next set applies again)

    // Device-independent state, read by other areas.
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    BuiltinParamIndices& GetBuiltinParamIndices() { return m_BuiltinParamIndices; }
    // The per-object index table in effect for each program kind.
    BuiltinParamIndices* GetCurrentBuiltinParamIndices(int kind) const { return m_CurrentBuiltinParamIndices[kind]; }
    void SetCurrentBuiltinParamIndices(int kind, BuiltinParamIndices* indices) { m_CurrentBuiltinParamIndices[kind] = indices; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    // The render texture set last (null: the screen) and its colour format, which the device
    // reads (depth formats drop colour writes); the device never calls into the texture.
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    RenderTextureFormat GetActiveRenderTextureFormat() const { return m_ActiveRenderTextureFormat; }
    void SetActiveRenderTexture(RenderTexture* rt, RenderTextureFormat colorFormat = kRTFormatARGB32)
    {
        m_ActiveRenderTexture = rt;
        m_ActiveRenderTextureFormat = colorFormat;
    }
    bool IsInsideFrame() const { return m_InsideFrame; }
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }

protected:
    // The common creation step every back-end constructor runs.
    void OnCreate();

    BuiltinShaderParamValues m_BuiltinParamValues;
    BuiltinParamIndices m_BuiltinParamIndices;
    BuiltinParamIndices* m_CurrentBuiltinParamIndices[kShaderTypeCount];
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    RenderTextureFormat m_ActiveRenderTextureFormat = kRTFormatARGB32;
    bool m_InsideFrame = false;
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    bool m_UsesOpenGLTextureCoords = true;
    bool m_UsesHalfTexelOffset = false;
    int m_Reserved3 = 0;
};

// The current device (set once by device creation); null before.
GfxDevice& GetGfxDevice();
GfxDevice& GetGfxDeviceForTextureIDs();
GfxDevice& GetGfxDeviceOverrideOrMain();
bool IsGfxDevicePresent();
// The next ID of the process-wide texture-ID counter that CreateTextureID draws from; for
// textures made before the device exists (the built-in resources load first). Atomic.
TextureID CreateTextureIDWithoutDevice();
void SetGfxDevice(GfxDevice* device);
// What a device runs when its surfaces are lost or recreated: the textures area installs the
// release of every render texture (it lives above the device). Null: nothing to release.
void SetReleaseAllRenderTexturesCallback(void (*callback)());
void ReleaseAllRenderTexturesOfDevice();
// The rest of what a device restores after its context was lost, installed by the areas that own
// the lists (both live above the device): the textures area uploads every loaded texture again,
// the shaders area rebuilds the GPU programs of every loaded shader. Null: nothing to restore.
void SetReuploadAllTexturesCallback(void (*callback)());
void ReuploadAllTexturesOfDevice();
void SetRebuildAllGpuProgramsCallback(void (*callback)());
void RebuildAllGpuProgramsOfDevice();

// The largest number of indices the mesh renderer merges into one static batch.
inline constexpr int GetStaticBatchIndexLimit() { return 0xC000; }
