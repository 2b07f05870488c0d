#pragma once
// GfxDeviceGLES: the graphics device over OpenGL ES 1.1 (fixed function, no shaders).
//
// Every pass runs on the fixed-function pipeline; the per-stage colour maths of a pass become
// GL_COMBINE texture environments, and texture-coordinate generation (which OpenGL ES 1.1 lacks)
// is emulated by feeding positions or normals as texture coordinates and loading a texture matrix
// before each draw. The device mirrors every piece of GL state it sets and compares before each
// call; InvalidateState sets each cached value to one no request can equal, so the next request
// reaches GL. Main thread only.
//
// Split by aspect: GfxDeviceGLES.cpp (state, transforms, lighting, textures, small slots),
// GfxDeviceGLES_Combiners.cpp (combiners, coordinate generation, immediate mode),
// GfxDeviceGLES_RenderSurfaces.cpp (render textures over the OES framebuffer objects),
// GfxDeviceGLES_TextureUpload.cpp (texture upload and read-back); vertex buffers in VBOGLES.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCommon.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>

class DynamicGLESVBO;
struct RenderSurfaceGLES;

enum { kMaxTextureUnitsGLES1 = 8, kMaxLightsGLES1 = 8 };

struct DeviceBlendStateGLES : DeviceBlendState
{
    GLenum glAlphaFunc;
};

struct TextureUnitStateGLES
{
    int texID;          // bound texture; -1 unknown
    int combColor;      // RGB combiner word applied; -1 unknown
    int combAlpha;
    int texGen;         // TexGenMode; -1 unknown
    Matrix4x4f textureMatrix;
    float bias;         // mip bias sent; 1e6 so that any real bias differs
    bool identityMatrix;
    bool identityLoaded; // GL_TEXTURE holds the identity
    bool enabled;        // GL_TEXTURE_2D on
    bool needsPosition;
    bool needsNormal;

    void Invalidate();
};

struct LightStateGLES
{
    int enabled;        // -1 unknown
    float quadAtten;    // -1 unknown
    float spotAngle;    // -1000 unknown
};

// One immediate-mode vertex: 92 bytes.
struct ImmediateVertexGLES
{
    float vertex[3];
    float normal[3];
    uint8_t color[4]; // red first
    float texCoords[kMaxTextureUnitsGLES1][2];
};
static_assert(sizeof(ImmediateVertexGLES) == 92);

struct ImmediateModeGLES
{
    enum { kQuadIndexQuads = 256, kFlushVertices = 252 };
    ImmediateModeGLES();

    dynamic_array<ImmediateVertexGLES> vertices;
    ImmediateVertexGLES current;
    GfxPrimitiveType mode = kPrimitiveTriangles;
    uint16_t quadIndices[kQuadIndexQuads * 6];
};

// A pass's stages as this back end keeps them: the stage array is the pass's own (not copied).
struct TextureCombinersGLES
{
    int count;
    const Quelvar::TextureStage* stages;
};

// The 1.1 device's mirror: the shared GL state (depthFunc caches the CompareFunction) and the
// fixed-function state OpenGL ES 1.1 keeps itself.
struct DeviceStateGLES : GLESCommonState
{
    DeviceStateGLES();

    GLuint sharedFramebuffer = 0;
    int blending;
    int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    int alphaFunc;
    float alphaValue;
    bool mirroredWinding = false;
    bool userBackface = false;
    int normalization;
    int lighting;
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
    float ambient[4];
    float matShininess;
    int colorMaterial;
    float color[4];
    TextureUnitStateGLES textures[kMaxTextureUnitsGLES1];
    uint32_t positionTexGen = 0; // bit per unit
    uint32_t normalTexGen = 0;
    LightStateGLES lights[kMaxLightsGLES1];
    const TextureCombinersGLES* currentCombiners = nullptr;
    const Quelvar::PropertySheet* currentCombinerProps = nullptr;

    std::map<StateDescriptorKey<GfxBlendState>, DeviceBlendStateGLES> blendStates;
    float currAlphaRef = 0.0f;

    ImmediateModeGLES immediate;

    Matrix4x4f viewMatrix;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
};

class GfxDeviceGLES : public GfxDeviceGLESCommon
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;
    GfxDeviceGLES(const GfxDeviceGLES&) = delete;
    GfxDeviceGLES& operator=(const GfxDeviceGLES&) = delete;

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
    const float* GetWorldMatrix() const override { return m_State.worldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override { return m_State.viewMatrix.GetPtr(); }
    const float* GetProjectionMatrix() const override { return m_State.projectionMatrix.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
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

    void SetShaders(Quelvar::SubProgram* const programs[kShaderTypeCount], const Quelvar::PropertySheet* props) override;
    bool IsShaderActive(ShaderType) const override { return false; }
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
    RenderSurfaceHandle GetActiveRenderColorSurface() override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;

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
    bool IsPositionRequiredForTexGen() const override { return m_State.positionTexGen != 0; }
    bool IsNormalRequiredForTexGen() const override { return m_State.normalTexGen != 0; }

    void ReleaseAndInvalidate() override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    void InvalidateTextureCombiners() override;

    // The format a texture of `format` is uploaded as, with whether it goes up compressed and
    // whether it must be decoded in software first (logged by format family).
    static int ChooseUploadFormat(int format, bool& outCompressed, bool& outDecompress);

    // The window's framebuffer name, learned once (0 when the query fails).
    GLuint GetDefaultFramebuffer();
    // False when the active colour surface has a depth format.
    bool IsColorWriteAllowed() const;

    const DeviceStateGLES& GetState() const { return m_State; }

private:
    void ApplyFrontFace();
    void LoadModelViewMatrix();
    void ApplyCombinerWords(TextureUnitStateGLES& unit, uint32_t rgb, uint32_t alpha);
    void EnsureSharedFramebuffer();
    void SetupImmediateArrays();

    DeviceStateGLES m_State;
    DynamicGLESVBO* m_DynamicVBO = nullptr; // owned; deleted by InvalidateState
    List<VBO> m_VBOs;                       // every buffer made by CreateVBO (not owned)
    RenderSurfaceGLES* m_ActiveColorSurface = nullptr; // null: the back buffer
    RenderSurfaceGLES* m_ActiveDepthSurface = nullptr;
    int m_ActiveFace = -1;
    GLint m_DefaultFramebuffer = -1;
};

// Runs the OpenGL ES 1.1 probe on gGraphicsCaps and constructs the device. The context must be
// OpenGL ES 1.1 and current; null when the GL table lacks the fixed-function entry points.
GfxDevice* CreateGLESGfxDevice();
