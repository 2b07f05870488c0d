#pragma once
// GfxDeviceGLES20: the graphics device over OpenGL ES 2.0.
//
// OpenGL ES 2.0 has no fixed-function pipeline, so the device keeps the fixed-function state
// (lighting, material, fog, combiners, coordinate generation, alpha test) in DeviceStateGLES20 and
// turns it into a GL program at draw time. All other GL state (depth, blend, stencil, cull, polygon
// offset, colour mask, scissor, textures, program, buffer bindings) is mirrored in the same record
// and compared before every GL call; InvalidateState sets each cached value to one that no request
// can equal ("unknown"), so the next request issues its call. Main thread only (the thread that
// owns the context).
//
// The device is split by aspect: GfxDeviceGLES20.cpp (state, transforms, the slot table),
// GfxDeviceGLES20_Textures.cpp (textures, combiners, lights, clear, read-back),
// GfxDeviceGLES20_Immediate.cpp (immediate mode and the draw set-up),
// GfxDeviceGLES20_RenderSurfaces.cpp (render textures over framebuffer objects),
// GfxDeviceGLES20_TextureUpload.cpp (texture upload and read-back); the vertex buffers live in
// VBOGLES20. GLSL programs of shaders
// live in GlslGpuProgramGLES20, the generated fixed-function programs in
// FixedFunctionProgramGLES20.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCommon.h"
#include "Runtime/Math/Matrix4x4.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <map>
#include <vector>

class DynamicGLES2VBO;
class FixedFunctionProgramGLES20;
struct RenderSurfaceGLES20;
class GpuProgramParameters;
class EAGLContext;

enum { kMaxSupportedTextureUnitsGLES = 8 };

// What one GL program was last given by the draw set-up, so that a draw issues only the uniform
// calls that change something: the per-draw matrices are uploaded again only after the device's
// matrix generation or inverse scale moved, and each value parameter only when its value differs
// from the one uploaded last (16 floats per parameter, in the order of the parameter list).
struct ProgramUploadStateGLES20
{
    ProgramUploadStateGLES20();
    uint32_t matrixGeneration = 0; // 0: never uploaded
    float inverseScale = 0.0f;
    dynamic_array<float> values;
    dynamic_array<uint8_t> known;
    // The value of parameter `index` is not known any more (it was set by another path).
    void ForgetValue(size_t index)
    {
        if (index < known.size())
            known[index] = 0;
    }
};

// z and w of the fog parameter vector: scale and offset of linear fog, -1 / (end - start) and
// end / (end - start); both 0 for the other modes and for a range of at most 0.0001.
void ComputeLinearFogScaleOffset(const GfxFogParams& fog, float& outScale, float& outOffset);

struct TextureCombinersGLES20
{
    int count;
    std::vector<Quelvar::TextureStage> stages;
};

struct TextureUnitStateGLES20
{
    int texID;        // bound texture name; -1 unknown
    int texDim;       // TextureDimension; 0 unknown
    int combColor;    // colour combiner word; -1 unknown
    int combAlpha;
    float color[4];   // combiner constant colour
    int texGen;       // TexGenMode; -1 unknown
    Matrix4x4f textureMatrix;
    bool identityMatrix;
    bool needsPosition;
    bool needsNormal;

    void Invalidate();
};

// One immediate-mode vertex: 124 bytes.
struct ImmediateVertexGLES20
{
    float vertex[3];
    float normal[3];
    uint8_t color[4]; // red first
    float texCoords[kMaxSupportedTextureUnitsGLES][3];
};
static_assert(sizeof(ImmediateVertexGLES20) == 124);

struct ImmediateModeGLES20
{
    ImmediateModeGLES20();
    ~ImmediateModeGLES20();
    ImmediateModeGLES20(const ImmediateModeGLES20&) = delete; // owns its index array
    ImmediateModeGLES20& operator=(const ImmediateModeGLES20&) = delete;

    enum { kMaxQuads = 2048, kQuadIndexBufferQuads = 1024 };

    dynamic_array<ImmediateVertexGLES20> vertices;
    ImmediateVertexGLES20 current;
    GfxPrimitiveType mode = kPrimitiveTriangles;
    uint16_t* quadIndices = nullptr; // kMaxQuads * 6
    GLuint quadIndexBuffer = 0;      // GL index buffer, made on first use
    EAGLContext* quadIndexBufferContext = nullptr; // the context that owns quadIndexBuffer
    // What the last batch pointed its attributes at, and the attribute cache's change count just
    // after: while both hold, the next batch's attribute set-up would change nothing.
    const uint8_t* attributesMemory = nullptr;
    uint64_t attributesGeneration = 0;
    int attributesTexUnits = -1, attributesMaxAttribs = -1;
};

// The 2.0 device's mirror: the shared GL state (depthFunc caches the GL enum; GL_NEVER means the
// depth test is off) and the fixed-function state the device turns into programs.
struct DeviceStateGLES20 : GLESCommonState
{
    DeviceStateGLES20();

    GLuint auxiliaryFramebuffer = 0;
    int blending;
    int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    int blendOp, blendOpAlpha;
    int alphaFunc;        // CompareFunction of the emulated alpha test
    float alphaValue;
    bool appBackfaceMode;     // mirrored winding
    bool userBackfaceMode;
    int normalization;
    bool lighting;
    bool separateSpecular;
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
    float ambient[4];
    float matShininess;   // 0..128
    int colorMaterial;
    float color[4];       // fixed-function colour
    TextureUnitStateGLES20 textures[kMaxSupportedTextureUnitsGLES];
    int textureCount;     // units in use
    uint32_t positionTexGen; // bit per unit
    uint32_t normalTexGen;
    int vertexLightCount;
    int vertexLightTypes[kMaxSupportedTextureUnitsGLES];
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    uint32_t matrixDirtyBits; // bits 0, 1: model-view stale; bit 2: projection changed
    bool vertexColorAttribute;
    Quelvar::SubProgram* activeGpuProgram;
    const Quelvar::PropertySheet* activeProperties;
    GLuint activeProgramName; // cached glUseProgram argument
    bool activeProgramKnown;
    GLuint arrayBuffer;        // cached GL_ARRAY_BUFFER binding
    GLuint elementArrayBuffer; // cached GL_ELEMENT_ARRAY_BUFFER binding
    bool buffersKnown;

    std::map<StateDescriptorKey<GfxBlendState>, DeviceBlendState> blendStates;

    struct MaterialProperty // 16 bytes
    {
        int nameIndex;
        int type;  // 1 vector, 4 matrix
        int count;
        int firstValue;
    };
    // The per-draw property block: a renderer's overrides for the next draw only.
    dynamic_array<MaterialProperty> materialProperties;
    dynamic_array<float> materialPropertyValues;

    ImmediateModeGLES20 immediate;

    // Bumped whenever the world, view or projection matrix changes; programs remember the value
    // they uploaded their matrices for.
    uint32_t matrixGeneration = 1;
};

// Empties the per-draw property block (no entry, no value); its storage and capacities stay, so
// the next block needs no allocation.
void ResetParameterValueBuffer(DeviceStateGLES20& state);

class GfxDeviceGLES20 : public GfxDeviceGLESCommon
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetUserBackfaceMode(bool enable) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& outMatrix) override;
    const float* GetWorldMatrix() const override;
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override;
    const float* GetDeviceProjectionMatrix() const override;
    void SetNormalizationBackface(int normalization, bool backface) override;
    void SetFixedFunctionLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;

    TextureCombinersHandle* CreateTextureCombiners(int count, const Quelvar::TextureStage* stages, const Quelvar::PropertySheet* props) override;
    bool DeleteTextureCombiners(TextureCombinersHandle*& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle* combiners, const Quelvar::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMaps) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const Matrix4x4f& matrix) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;

    void SetShaders(Quelvar::SubProgram* const programs[kShaderTypeCount], const Quelvar::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Quelvar::SubProgram* subprogram) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim, RenderTextureFormat format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int face, uint32_t flags) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface() override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    // Discards the attachments of the bound framebuffer (colour; depth and stencil) through the
    // discard extension, clearing them too on GPUs that want it.
    void DiscardSurfaceContents(bool discardColor, bool discardDepth, RenderSurfaceHandle depthSurface);

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, int format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int faceDataSize, int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;


    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;

    void ReleaseAndInvalidate() override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    int Reserved133(int value) override { return value; }

    // Cached GL state changes for the back end's own modules (vertex set-up, programs, surfaces).
    void UseProgram(GLuint program);
    void BindArrayBuffer(GLuint buffer);
    void BindElementArrayBuffer(GLuint buffer);
    void SetVertexColorAttribute(bool fromStream) { m_State.vertexColorAttribute = fromStream; }
    // A GL buffer is being deleted: a cached binding of it becomes 0, as GL does.
    void ForgetBufferBinding(GLuint buffer);
    // The device's streaming buffer (also the CPU memory of immediate mode).
    DynamicGLES2VBO& GetDynamicGLES2VBO() { return *m_DynamicVBO; }

    // The format a texture of `format` is uploaded as: itself when the GPU takes it, else its
    // fallback (compressed data is then decoded first: outDecompress, with a console warning).
    static int ChooseUploadFormat(int format, bool& outCompressed, bool& outDecompress);
    // GL internal format and byte size of one compressed level.
    static size_t GetCompressedImageSize(int format, int width, int height, GLenum& outInternalFormat);
    // Uploads the value parameters of the current program from the property sheet (null: the
    // global sheet); built-in names answer from the device's built-in values.
    void UploadValueParameters(GpuProgramParameters& params, ProgramUploadStateGLES20& upload, const Quelvar::PropertySheet* props);

    const DeviceStateGLES20& GetState() const { return m_State; }

private:
    void ApplyFrontFace();
    void UpdateModelViewMatrix();
    void ApplyFixedFunctionProgram(FixedFunctionProgramGLES20& program, const Quelvar::PropertySheet* props);
    void UploadPerDrawMatrices(const BuiltinParamIndices& indices);
    void UploadMaterialProperties(GpuProgramParameters& params, ProgramUploadStateGLES20& upload);
    const float* GetPropertyValue(int nameIndex, int components, const Quelvar::PropertySheet& props, float scratch[16]) const;
    void DrawImmediateBatch();
    void EnsureAuxiliaryFramebuffer();
    void QueryWindowFramebuffer();
    // Copies a rectangle of the bound framebuffer into level 0 of a 2D texture, at its origin.
    void CopyFramebufferIntoTexture(GLuint texture, int x, int y, int width, int height);
    // Refuses (logged) an upload whose format, size or data cannot make a texture.
    bool CheckTextureUpload(const uint8_t* srcData, int srcSize, int width, int height, int format, int mipCount, int faces);

    DeviceStateGLES20 m_State;
    DynamicGLES2VBO* m_DynamicVBO = nullptr; // owned
    List<VBO> m_VBOs;                        // every buffer made by CreateVBO (not owned)
    RenderSurfaceGLES20* m_ActiveColorSurface = nullptr; // null: the window
    RenderSurfaceGLES20* m_ActiveDepthSurface = nullptr;
    int m_ActiveCubeFace = -1;
    GLint m_WindowFramebuffer = -1; // queried once, on the first Clear or target change
};

// Runs the OpenGL ES 2.0 probe on gGraphicsCaps and constructs the device. The context must be
// OpenGL ES 2.0 and current; null when the GL table lacks required entry points.
GfxDevice* CreateGLES20GfxDevice();
